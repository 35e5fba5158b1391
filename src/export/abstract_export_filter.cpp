/*
 * Collects a page's text items as they arrive, then on EndPage ranks their distinct X and Y
 * positions into column and row numbers and hands the grid to WritePage. Output goes through one
 * stream, opened in Start and committed in Finish. Between pages the entries and the cell table
 * are cleared, so Cell only ever sees the current page.
 */
#include "export/abstract_export_filter.h"

#include "export/positions.h"
#include "export/windows1252.h"

namespace vistel::exporter {

TQRAbstractExportFilter::~TQRAbstractExportFilter() = default;

void TQRAbstractExportFilter::Start(int pageWidth, int pageHeight, const ExportFont& font) {
    // Creating the stream throws ExportError on failure, before any state changes.
    CreateStream(FileName());
    m_entries.clear();
    m_reportFont = font;
    m_started = true;
}

void TQRAbstractExportFilter::TextOut(double x, double y, const ExportFont& font, std::uint32_t,
                                      Alignment alignment, const std::string& text) {
    // The background colour is not kept; the position stays raw until Arrange replaces it with
    // grid numbers.
    m_entries.push_back({Utf8ToWindows1252(text), x, y, alignment, font});
}

void TQRAbstractExportFilter::EndPage() {
    // The first EndPage of a run arrives before any text; a filter that was
    // never started has nowhere to write.
    if (!m_started) return;
    // Entries are cleared after writing, so a following NewPage finds nothing left over.
    ProcessPage();
    m_entries.clear();
    m_cellIndex.clear();
}

void TQRAbstractExportFilter::NewPage() {
    m_entries.clear();
    m_cellIndex.clear();
}

void TQRAbstractExportFilter::Finish() {
    m_entries.clear();
    m_cellIndex.clear();
    m_reportFont = ExportFont{};
    // Only a started filter commits, and resetting the flag makes a second Finish leave the file
    // alone.
    if (m_started) CloseStream();
    m_started = false;
}

void TQRAbstractExportFilter::CreateStream(const std::string& fileName) {
    m_stream = std::make_unique<FileExportStream>(fileName);
}

void TQRAbstractExportFilter::CloseStream() {
    if (!m_stream) return;
    // Moving the stream out leaves m_stream null even when Commit throws; the local is then
    // destroyed and its temporary file removed.
    auto stream = std::move(m_stream);
    stream->Commit();
}

void TQRAbstractExportFilter::ProcessPage() {
    Arrange();
    WritePage();
}

// For items at (100.2, 50), (300, 50) and (100.4, 80), both 100.x values round to 100 and share
// column 1, giving cells (row 1, col 1), (1, 2) and (2, 1).
void TQRAbstractExportFilter::Arrange() {
    TQRPositions columns;
    columns.BeginUpdate();
    for (const auto& e : m_entries) columns.Add(e.X);
    columns.EndUpdate();
    TQRPositions rows;
    rows.BeginUpdate();
    for (const auto& e : m_entries) rows.Add(e.Y);
    rows.EndUpdate();
    for (auto& e : m_entries) {
        e.X = columns.IndexOf(e.X);
        e.Y = rows.IndexOf(e.Y);
    }
    m_columnCount = columns.Count();
    m_rowCount = rows.Count();

    // Both counts are at most the number of entries; a table is used only
    // while it stays proportionate to them.
    m_cellIndex.clear();
    const auto cells = static_cast<std::size_t>(m_rowCount) * static_cast<std::size_t>(m_columnCount);
    // For example 100 entries on 100 rows and 100 columns make 10000 cells, within 10496, so a
    // table is built; 1000 on 1000 by 1000 make a million and Cell scans instead.
    if (cells > 0 && cells <= 64 * m_entries.size() + 4096) {
        m_cellIndex.assign(cells, -1);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const int r = static_cast<int>(m_entries[i].Y), c = static_cast<int>(m_entries[i].X);
            // Index 0 marks a position the ranking skipped; such entries get no cell.
            if (r < 1 || c < 1) continue;
            auto& slot = m_cellIndex[static_cast<std::size_t>(r - 1) * m_columnCount + (c - 1)];
            // Keeping the first index matches the scan below, which also returns the earliest
            // entry.
            if (slot < 0) slot = static_cast<int>(i);
        }
    }
}

const TTextEntry* TQRAbstractExportFilter::Cell(int row, int col) const {
    if (row < 1 || col < 1 || row > m_rowCount || col > m_columnCount) return nullptr;
    if (!m_cellIndex.empty()) {
        const int i = m_cellIndex[static_cast<std::size_t>(row - 1) * m_columnCount + (col - 1)];
        return i < 0 ? nullptr : &m_entries[static_cast<std::size_t>(i)];
    }
    for (const auto& e : m_entries)
        if (e.X == col && e.Y == row) return &e;
    return nullptr;
}

std::string TQRAbstractExportFilter::CellText(int row, int col) const {
    const auto* e = Cell(row, col);
    return e ? e->Text : std::string();
}

void TQRAbstractExportFilter::WriteString(std::string_view text) {
    // Writing before Start, or after Finish or a failed commit, finds no stream and throws.
    if (!m_stream) throw ExportError("Cannot write export file " + FileName() + ": it is not open");
    m_stream->Write(text);
}

void TQRAbstractExportFilter::WriteLine(std::string_view text) {
    WriteString(text);
    WriteString("\r\n");
}

} // namespace vistel::exporter
