#include "export/positions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vistel::exporter {
namespace {

std::int64_t RoundHalfEven(double v) {
    // nearbyint follows the default rounding mode: nearest, ties to even.
    return static_cast<std::int64_t>(std::nearbyint(v));
}

} // namespace

void TQRPositions::BeginUpdate() {
    m_updating = true;
    m_entries.clear();
    m_byRounded.clear();
    m_count = 0;
}

void TQRPositions::Add(double value) {
    if (!Roundable(value)) return;
    const auto key = RoundHalfEven(value);
    if (m_byRounded.contains(key)) return;
    m_byRounded.emplace(key, m_entries.size());
    m_entries.push_back({value, 0, false});
}

void TQRPositions::EndUpdate() {
    m_updating = false;
    // Repeatedly taking the smallest unranked position is the same as
    // numbering them in ascending order; distinct positions never compare
    // equal since they round to different integers.
    std::vector<std::size_t> order(m_entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return m_entries[a].Position < m_entries[b].Position; });
    m_count = 0;
    for (const auto i : order) {
        if (!Rankable(m_entries[i].Position)) continue; // keeps index 0
        m_entries[i].Index = ++m_count;
        m_entries[i].Ranked = true;
    }
}

std::int32_t TQRPositions::IndexOf(double value) const {
    if (!Roundable(value)) return 0;
    const auto it = m_byRounded.find(RoundHalfEven(value));
    return it == m_byRounded.end() ? 0 : m_entries[it->second].Index;
}

} // namespace vistel::exporter
