#pragma once
// The common base of the table-producing filters: collects a page's text
// items and arranges them into a grid of rows and columns; each filter
// writes the grid in WritePage.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_filter.h"
#include "export/export_stream.h"

namespace vistel::exporter {

// One positioned text item. X and Y are coordinates while the page is being
// collected and the column and row numbers after it is arranged.
struct TTextEntry {
    std::string Text; // Windows-1252
    double X = 0;
    double Y = 0;
    Alignment Align = Alignment::LeftJustify;
    ExportFont Font;
};

class TQRAbstractExportFilter : public TQRExportFilter {
public:
    using TQRExportFilter::TQRExportFilter;
    ~TQRAbstractExportFilter() override; // an unfinished export leaves no file

    void Start(int pageWidth, int pageHeight, const ExportFont& font) override;
    void TextOut(double x, double y, const ExportFont& font, std::uint32_t backgroundColor,
                 Alignment alignment, const std::string& text) override;
    void EndPage() override;
    void NewPage() override;
    void Finish() override;

    virtual void CreateStream(const std::string& fileName);
    virtual void CloseStream();
    virtual void ProcessPage();
    virtual void WritePage() {}

    // The first item, in arrival order, in row `row` and column `col`
    // (both from 1); null when the cell is empty.
    const TTextEntry* Cell(int row, int col) const;
    std::string CellText(int row, int col) const; // empty when the cell is empty

    int RowCount() const { return m_rowCount; }
    int ColumnCount() const { return m_columnCount; }
    const std::vector<TTextEntry>& Entries() const { return m_entries; }
    const ExportFont& ReportFont() const { return m_reportFont; }

protected:
    void WriteString(std::string_view text);
    void WriteLine(std::string_view text); // text, CR, LF
    ExportStream* Stream() const { return m_stream.get(); }
    void SetStream(std::unique_ptr<ExportStream> stream) { m_stream = std::move(stream); }

    int m_rowOffset = 0; // rows already written (spreadsheet filter)

private:
    void Arrange();

    std::vector<TTextEntry> m_entries;
    std::unique_ptr<ExportStream> m_stream;
    int m_rowCount = 0;
    int m_columnCount = 0;
    ExportFont m_reportFont;
    bool m_started = false;
    // Cell lookup: row-major table of the first entry per cell, built when
    // the grid is small enough; otherwise Cell scans the entries.
    std::vector<int> m_cellIndex;
};

} // namespace vistel::exporter
