#pragma once
// The export filter interface. A report run hands every printed text to a
// filter as a positioned item and tells it where pages start and end:
//   Start once; per page break EndPage then NewPage; TextOut in between;
//   at the end EndPage once more and Finish.
// Coordinates and the page size are in tenths of a millimetre.
// Text arrives as UTF-8; export files are written in Windows-1252.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vistel::exporter {

// The font a text was printed with, as far as an export needs it.
struct ExportFont {
    std::string name = "Arial";
    double size = 10;          // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint32_t color = 0;   // 0x00BBGGRR
    bool operator==(const ExportFont&) const = default;
};

// Text alignment of a printed item, in the engine's byte values.
enum class Alignment : std::uint8_t { LeftJustify = 0, RightJustify = 1, Center = 2 };

// A file error during an export: the message names the file and the reason.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TQRExportFilter {
public:
    explicit TQRExportFilter(std::string fileName) : m_fileName(std::move(fileName)) {}
    virtual ~TQRExportFilter() = default;
    TQRExportFilter(const TQRExportFilter&) = delete;
    TQRExportFilter& operator=(const TQRExportFilter&) = delete;

    virtual std::string Description() const { return "Abstract non-working export filter"; }
    virtual std::string FileExtension() const { return {}; } // without the dot
    virtual std::string FilterName() const { return "Abstract filter"; }
    virtual std::string Author() const { return "Vistel"; }

    virtual void Start(int pageWidth, int pageHeight, const ExportFont& font) {}
    virtual void EndPage() {}
    virtual void Finish() {}
    virtual void NewPage() {}
    virtual void TextOut(double x, double y, const ExportFont& font, std::uint32_t backgroundColor,
                         Alignment alignment, const std::string& text) {}

    const std::string& FileName() const { return m_fileName; }

private:
    std::string m_fileName;
};

} // namespace vistel::exporter
