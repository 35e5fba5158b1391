/*
 * Measures text for the engine through Qt's font engine. ToQFont turns an emf::Font into a QFont
 * with a substituted family, kerning and hinting off, and a pixel size derived from the font
 * height. QtTextMeasurer keeps one cached Entry per font key, holding that QFont, its
 * QFontMetricsF, the ascent and descent rounded up, and a table of advances for code units below
 * 256 that fills as characters are first measured. advances() and metrics() return zeros for a
 * zero-height font before touching the cache; otherwise both go through entryFor, which builds the
 * Entry on first use.
 */
#include "emf_qt/qt_text_measurer.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace vistel::emf_qt {

namespace {

// One row of the substitution table: the face as a layout names it, the installed family used
// instead, and the style hint set on the QFont so that a fallback keeps the same kind of face.
struct Substitute {
    const char* face;
    const char* family;
    QFont::StyleHint hint;
};

// Metric-compatible faces from fonts-liberation2. fontconfig maps the first
// three itself, but not "MS Sans Serif" and its relatives (they fall to a
// face of other widths), so the whole table is applied here.
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans", QFont::SansSerif},
    {"Helvetica", "Liberation Sans", QFont::SansSerif},
    {"MS Sans Serif", "Liberation Sans", QFont::SansSerif},
    {"Microsoft Sans Serif", "Liberation Sans", QFont::SansSerif},
    {"MS Shell Dlg", "Liberation Sans", QFont::SansSerif},
    {"MS Shell Dlg 2", "Liberation Sans", QFont::SansSerif},
    {"Times New Roman", "Liberation Serif", QFont::Serif},
    {"Times", "Liberation Serif", QFont::Serif},
    {"MS Serif", "Liberation Serif", QFont::Serif},
    {"Courier New", "Liberation Mono", QFont::Monospace},
    {"Courier", "Liberation Mono", QFont::Monospace},
};

// Trims the name, then compares it with each row ignoring case and returns the first match, or
// null; " arial " matches the Arial row.
const Substitute* FindSubstitute(const QString& face) {
    const QString trimmed = face.trimmed();
    for (const auto& s : kSubstitutes)
        if (trimmed.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

// The 0x1F byte separates name and height so that a name ending in digits cannot run into the
// height. For Arial at height -16, bold, the key is "Arial", 0x1F, "-16b". Underline and
// strike-out are not in the key, so fonts differing only in those share one Entry.
std::string CacheKey(const emf::Font& f) {
    return f.name + '\x1f' + std::to_string(f.height()) + (f.bold ? "b" : "") + (f.italic ? "i" : "");
}

} // namespace

// A face with no row comes back trimmed, not exactly as given.
QString MetricCompatibleFamily(const QString& face) {
    const auto* s = FindSubstitute(face);
    return s ? QString::fromLatin1(s->family) : face.trimmed();
}

QFont ToQFont(const emf::Font& font) {
    const QString face = QString::fromStdString(font.name);
    QFont q(MetricCompatibleFamily(face));
    // The style hint is set only for substituted faces; other names keep Qt's default hint.
    if (const auto* s = FindSubstitute(face)) q.setStyleHint(s->hint);
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    // The height is widened to 64 bits before llabs so that the most negative int32 still has a
    // magnitude. The clamp to 1..100000 keeps the pixel size a valid int.
    const std::int32_t h = font.height();
    const std::int64_t magnitude = std::llabs(std::int64_t(h));
    q.setPixelSize(int(std::clamp<std::int64_t>(magnitude, 1, 100000)));
    if (h > 0) {
        // A positive height is the cell (ascent + descent): find the em that gives it.
        const QFontMetricsF m(q);
        const double cell = m.ascent() + m.descent();
        // One proportional step, so the resulting cell is only close to h. Worked example: with h
        // = 20, a face whose ascent + descent is 23 at 20 px is set to round(400 / 23) = 17 px.
        if (cell > 0) q.setPixelSize(std::max(1, int(std::lround(h * double(h) / cell))));
    }
    return q;
}

struct QtTextMeasurer::Entry {
    explicit Entry(const QFont& f) : font(f), fm(f) {
        ascii.fill(-1);
        // Subtracting 1e-6 before ceil keeps a float-noise ascent such as 12.0000001 at 12, while
        // 12.3 still becomes 13.
        metrics.ascent = std::int32_t(std::ceil(fm.ascent() - 1e-6));
        metrics.descent = std::int32_t(std::ceil(fm.descent() - 1e-6));
    }
    QFont font;
    QFontMetricsF fm;
    emf::FontMetrics metrics;
    std::array<std::int32_t, 256> ascii; // advances of U+0000..U+00FF, -1 = not yet measured
};

QtTextMeasurer::QtTextMeasurer() = default;
QtTextMeasurer::~QtTextMeasurer() = default;

QtTextMeasurer::Entry& QtTextMeasurer::entryFor(const emf::Font& font) {
    auto key = CacheKey(font);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        // Clearing happens before the insert, so the cache can hold 257 entries. An Entry&
        // returned here stays valid only until a later entryFor call clears the cache; advances
        // and metrics use it within one call.
        if (m_cache.size() > 256) m_cache.clear(); // bounded: reports use a handful of fonts
        it = m_cache.emplace(std::move(key), std::make_unique<Entry>(ToQFont(font))).first;
    }
    return *it->second;
}

std::vector<std::int32_t> QtTextMeasurer::advances(const emf::Font& font, std::u16string_view text) {
    // A zero height yields zeros without creating a cache entry.
    if (font.height() == 0) return std::vector<std::int32_t>(text.size(), 0);
    Entry& e = entryFor(font);
    std::vector<std::int32_t> out(text.size(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Each character is rounded on its own, so a string's width is the sum of whole-pixel
        // advances rather than the rounded width of the run.
        if (c < 256) {
            auto& cached = e.ascii[c];
            if (cached < 0) cached = std::int32_t(std::lround(e.fm.horizontalAdvance(QChar(c))));
            out[i] = cached;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            const QChar pair[2] = {QChar(c), QChar(text[i + 1])};
            out[i] = std::int32_t(std::lround(e.fm.horizontalAdvance(QString(pair, 2))));
            ++i; // the low surrogate advances 0
        } else {
            out[i] = std::int32_t(std::lround(e.fm.horizontalAdvance(QChar(c))));
        }
    }
    return out;
}

emf::FontMetrics QtTextMeasurer::metrics(const emf::Font& font) {
    // A zero height gives default-constructed metrics, again without touching the cache.
    if (font.height() == 0) return {};
    return entryFor(font).metrics;
}

} // namespace vistel::emf_qt
