#pragma once
// Text metrics through Qt's font engine, for the recording canvas and the
// report engine. Faces named by report layouts (Arial, Times New Roman,
// Courier New, "MS Sans Serif") are measured with metric-compatible faces, so
// lines break where they broke on the system the reports come from. Advances
// are whole pixels per character at the font's pixel height, without kerning,
// as the platform's text calls measure them.

#include <QFont>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "emf/text_measurer.h"

namespace vistel::emf_qt {

// The installed face that stands in for a face named by a page or layout:
// the metric-compatible substitute for the common Windows faces (matched
// without regard to case), otherwise the name itself for fontconfig to resolve.
QString MetricCompatibleFamily(const QString& face);

// A QFont for an engine font: substituted family, pixel size from
// font.height() (negative = em height; positive = cell height), weight, style,
// underline and strike-out, kerning and hinting off so metrics are linear.
QFont ToQFont(const emf::Font& font);

// Needs a QGuiApplication. Not thread-safe: one measurer per thread.
class QtTextMeasurer final : public emf::TextMeasurer {
public:
    QtTextMeasurer();
    ~QtTextMeasurer() override;
    QtTextMeasurer(const QtTextMeasurer&) = delete;
    QtTextMeasurer& operator=(const QtTextMeasurer&) = delete;

    std::vector<std::int32_t> advances(const emf::Font& font, std::u16string_view text) override;
    emf::FontMetrics metrics(const emf::Font& font) override;

private:
    struct Entry;
    Entry& entryFor(const emf::Font& font);

    std::unordered_map<std::string, std::unique_ptr<Entry>> m_cache;
};

} // namespace vistel::emf_qt
