/*
 * Measures text from the font's absolute height alone. Every code unit gets the same rounded
 * advance, and the metrics split the em 80/20.
 */
#include "emf/text_measurer.h"

#include <cstdlib>

namespace vistel::emf {

namespace {
std::int64_t EmOf(const Font& font) { return std::llabs(std::int64_t(font.height())); }
} // namespace

std::vector<std::int32_t> FixedPitchTextMeasurer::advances(const Font& font, std::u16string_view text) {
    // Rounds to the nearest pixel: em 16 at 600 per mille gives (9600 + 500) / 1000 = 10.
    const auto advance = std::int32_t((EmOf(font) * m_perMille + 500) / 1000);
    std::vector<std::int32_t> out(text.size(), advance);
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF) out[i] = 0;
    return out;
}

FontMetrics FixedPitchTextMeasurer::metrics(const Font& font) {
    const auto em = EmOf(font);
    // E.g. em 16 gives ascent (128 + 5) / 10 = 13 and descent 3.
    const auto ascent = std::int32_t((em * 8 + 5) / 10);
    return {ascent, std::int32_t(em) - ascent};
}

} // namespace vistel::emf
