#pragma once
// Arranging one axis of a page's text items: coordinates that round to the
// same integer share a position; positions greater than 0 are numbered from
// 1 in ascending order, the others get 0 (no cell).

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vistel::exporter {

struct TQRPositionEntry {
    double Position = 0;
    std::int32_t Index = 0; // 0 = none
    bool Ranked = false;
};

class TQRPositions {
public:
    void BeginUpdate();
    // Adds a coordinate: joins the position that rounds to the same integer
    // (nearest, ties to even), or appends a new one.
    void Add(double value);
    // Ranks the positions (see above).
    void EndUpdate();
    // The index of the position `value` belongs to; 0 when none.
    std::int32_t IndexOf(double value) const;
    // The largest index given, or 0.
    std::int32_t Count() const { return m_count; }
    const std::vector<TQRPositionEntry>& Entries() const { return m_entries; }
    bool Updating() const { return m_updating; }

private:
    // Ranking looks for the smallest position below this bound.
    static constexpr double kUpperBound = 9999999;
    static bool Rankable(double v) { return v > 0 && v < kUpperBound; }
    // NaN, infinities and huge values have no integer to round to: they
    // join no position and get index 0.
    static bool Roundable(double v) { return std::isfinite(v) && std::fabs(v) < 1e15; }

    std::vector<TQRPositionEntry> m_entries;
    std::unordered_map<std::int64_t, std::size_t> m_byRounded;
    std::int32_t m_count = 0;
    bool m_updating = false;
};

} // namespace vistel::exporter
