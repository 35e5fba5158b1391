#pragma once
// Text metrics for the canvases: how wide each character of a text is and how
// tall the font's cell is, in device pixels of the font's resolution. The
// recording canvas writes these advances into every text record, so a page
// lays out the same wherever it is played, even with another face.

#include <cstdint>
#include <string_view>
#include <vector>

#include "emf/canvas.h"

namespace vistel::emf {

struct FontMetrics {
    std::int32_t ascent = 0;  // pixels above the baseline
    std::int32_t descent = 0; // pixels below the baseline
    std::int32_t height() const noexcept { return ascent + descent; }
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // One integer advance per UTF-16 code unit of text, in pixels for
    // font.height(); the second unit of a surrogate pair advances 0.
    virtual std::vector<std::int32_t> advances(const Font& font, std::u16string_view text) = 0;
    virtual FontMetrics metrics(const Font& font) = 0;
};

// Measures without a font engine: every character one fixed fraction of the
// em wide. For the plain layer's tests, fuzzing and tools that have no fonts;
// real pages use the Qt measurer.
class FixedPitchTextMeasurer final : public TextMeasurer {
public:
    // advance = round(em × advancePerMille / 1000); ascent 80 %, descent 20 % of the em.
    explicit FixedPitchTextMeasurer(std::int32_t advancePerMille = 600) noexcept : m_perMille(advancePerMille) {}
    std::vector<std::int32_t> advances(const Font& font, std::u16string_view text) override;
    FontMetrics metrics(const Font& font) override;

private:
    std::int32_t m_perMille;
};

} // namespace vistel::emf
