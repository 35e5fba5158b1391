/*
 * Tests the export framework: the filter library's file-dialog list and factory, the TQRPositions
 * index used to lay out cells, the table-building TQRAbstractExportFilter and the Windows-1252
 * conversion. GridFilter is a minimal table filter whose WritePage prints its grid as text, so
 * each test can compare the whole output file. In use, Start opens the target, items go in by
 * TextOut, EndPage builds the grid and calls WritePage, and Finish completes the file. The tests
 * check that a file is written only when Finish is reached after a successful Start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/abstract_export_filter.h"
#include "export/export_filter_library.h"
#include "export/positions.h"
#include "export/windows1252.h"
#include "support/files.h"

namespace vistel::exporter {
namespace {

// A table filter that writes its grid as text: one line per row, cells
// separated by ';', then a line "--" per page.
class GridFilter : public TQRAbstractExportFilter {
public:
    using TQRAbstractExportFilter::TQRAbstractExportFilter;
    std::string FilterName() const override { return "Grid"; }
    std::string FileExtension() const override { return "GRD"; }
    // Called by the base once per ended page; rows and columns count from 1.
    void WritePage() override {
        ++pagesWritten;
        for (int r = 1; r <= RowCount(); ++r) {
            std::string line;
            // Cells are joined with ';' and no separator goes before the first.
            for (int c = 1; c <= ColumnCount(); ++c) line += (c > 1 ? ";" : "") + CellText(r, c);
            // WriteLine ends each line with "\r\n", as the expected file contents show.
            WriteLine(line);
        }
        WriteLine("--");
    }
    int pagesWritten = 0;
};

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Text(TQRExportFilter& f, double x, double y, const std::string& t) {
    // Every item gets the default font, the colour 0xFFFFFF and left alignment; only position and
    // text vary.
    f.TextOut(x, y, ExportFont{}, 0xFFFFFF, Alignment::LeftJustify, t);
}

TEST(ExportFilterLibrary, FilterListOffersTheReportTypeFirstThenTheFiltersInOrder) {
    struct Html : TQRExportFilter {
        using TQRExportFilter::TQRExportFilter;
        std::string FilterName() const override { return "HTML document"; }
        std::string FileExtension() const override { return "HTM"; }
    };
    struct Csv : TQRExportFilter {
        using TQRExportFilter::TQRExportFilter;
        std::string FilterName() const override { return "CSV-Datenformat"; }
        std::string FileExtension() const override { return "CSV"; }
    };
    TQRExportFilterLibrary lib;
    // Even with no filters the list holds the Report entry. Each registered filter then adds "Name
    // (*.EXT)|*.EXT" in registration order.
    EXPECT_EQ(lib.FilterList(), "Report(*.BRP)|*.BRP");
    lib.Register(FilterClass<Html>());
    lib.Register(FilterClass<Csv>());
    EXPECT_EQ(lib.FilterList(),
              "Report(*.BRP)|*.BRP|HTML document (*.HTM)|*.HTM|CSV-Datenformat (*.CSV)|*.CSV");
    ASSERT_EQ(lib.Filters().size(), 2u);
    // The index counts registered filters from 0, so 1 is the CSV filter; index 2 is past the end
    // and gives no filter.
    auto made = lib.CreateFilter(1, "/tmp/x.csv");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->FilterName(), "CSV-Datenformat");
    EXPECT_EQ(made->FileName(), "/tmp/x.csv");
    EXPECT_FALSE(lib.CreateFilter(2, "x"));
}

TEST(ExportFilter, BaseTextsAreTheAbstractOnes) {
    // The base filter's name and description are the fixed abstract texts and its extension is
    // empty.
    TQRExportFilter f("");
    EXPECT_EQ(f.Description(), "Abstract non-working export filter");
    EXPECT_EQ(f.FilterName(), "Abstract filter");
    EXPECT_EQ(f.FileExtension(), "");
}

// Positions are indexed by rounded value in ascending order, starting at 1. Values that round to 0
// or below, NaN, or values far outside the int range get index 0 and are not counted; {5, 0, 10}
// gives indexes 1, 0, 2 and a count of 2.
TEST(Positions, CoordinatesRoundingToTheSameIntegerShareAPosition) {
    struct Case { std::vector<double> values; std::vector<int> indexes; int count; };
    const std::vector<Case> cases = {
        {{100.2, 100.4}, {1, 1}, 1},
        {{100.2, 100.6}, {1, 2}, 2},
        {{5, 0, 10}, {1, 0, 2}, 2},
        {{30, 20, 10}, {3, 2, 1}, 3},
        {{-4, 2.5, 2.4}, {0, 1, 1}, 1},      // 2.5 rounds to 2 (ties to even)
        {{3.5, 4.4}, {1, 1}, 1},             // 3.5 rounds to 4
        {{0, 0.3}, {0, 0}, 0},               // 0.3 joins the position of 0
        {{std::nan(""), 1e300, 7}, {0, 0, 1}, 1},
    };
    for (const auto& c : cases) {
        TQRPositions p;
        p.BeginUpdate();
        for (double v : c.values) p.Add(v);
        // Indexes are read only after EndUpdate closes the batch of Add calls.
        p.EndUpdate();
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(p.IndexOf(c.values[i]), c.indexes[i]) << "value " << c.values[i];
        EXPECT_EQ(p.Count(), c.count);
    }
}

TEST(AbstractExportFilter, ArrangesPagesIntoGridsAndKeepsTheFirstItemPerCell) {
    test::TempDir dir;
    const auto out = dir / "out.grd";
    GridFilter f(out.string());
    f.Start(2100, 2970, ExportFont{});
    // The first EndPage, before any NewPage, writes an empty page; that is the leading "--" in the
    // expected file.
    f.EndPage(); // the run opens the first page this way
    f.NewPage();
    // x 100.2 and 100.4 round to column 1, and 299.8 to 300.1 to column 2. y 50 is row 1, and 79.9
    // to 80.3 round to 80, row 2.
    Text(f, 100.2, 50, "a");
    Text(f, 300, 50, "b");
    Text(f, 100.4, 80, "c");
    Text(f, 299.8, 80.3, "d");
    // "dup" lands in d's cell and is dropped because the first item per cell is kept.
    Text(f, 300.1, 79.9, "dup"); // same cell as d, arrives later
    Text(f, 0, 80, "gone");      // column 0 is not output
    f.EndPage();
    EXPECT_EQ(f.RowCount(), 2);
    EXPECT_EQ(f.ColumnCount(), 2);
    f.NewPage();
    Text(f, 10, 10, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    f.EndPage();
    f.Finish();
    EXPECT_EQ(f.pagesWritten, 3);
    // The third page's UTF-8 text is written in Windows-1252 single bytes.
    EXPECT_EQ(ReadText(out), "--\r\na;b\r\nc;d\r\n--\r\nGr\xFC\xDF" "e \x80\r\n--\r\n");
}

TEST(AbstractExportFilter, EmptyPageHasAnEmptyGridAndStillWrites) {
    test::TempDir dir;
    GridFilter f((dir / "e.grd").string());
    f.Start(100, 100, ExportFont{});
    f.EndPage();
    // With no items the grid is 0 by 0, yet WritePage still runs once, and reading a cell outside
    // the grid gives "".
    EXPECT_EQ(f.RowCount(), 0);
    EXPECT_EQ(f.ColumnCount(), 0);
    EXPECT_EQ(f.pagesWritten, 1);
    EXPECT_EQ(f.CellText(1, 1), "");
    f.Finish();
}

TEST(AbstractExportFilter, FailedOrAbandonedExportKeepsTheOldFile) {
    test::TempDir dir;
    const auto out = dir / "keep.grd";
    test::WriteBytes(out, {'o', 'l', 'd'});
    {
        // Leaving scope without Finish must keep the old file and leave no other file in the
        // folder; the directory holds exactly one entry.
        GridFilter f(out.string());
        f.Start(100, 100, ExportFont{});
        Text(f, 1, 1, "new");
        f.EndPage();
        // destroyed without Finish: abandoned
    }
    EXPECT_EQ(ReadText(out), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    {
        GridFilter f(out.string());
        f.Start(100, 100, ExportFont{});
        Text(f, 1, 1, "new");
        f.EndPage();
        // Only after Finish is the old content replaced by the new page.
        f.Finish();
    }
    EXPECT_EQ(ReadText(out), "new\r\n--\r\n");
}

TEST(AbstractExportFilter, UnwritableTargetRaisesAnErrorNamingTheFile) {
    test::TempDir dir;
    GridFilter inMissingFolder((dir / "no" / "x.grd").string());
    try {
        // A target in a missing folder makes Start throw ExportError whose message includes the
        // file name; a folder as the target also throws.
        inMissingFolder.Start(1, 1, ExportFont{});
        FAIL() << "no error";
    } catch (const ExportError& e) {
        EXPECT_NE(std::string(e.what()).find("x.grd"), std::string::npos) << e.what();
    }
    GridFilter onFolder(dir.path().string());
    EXPECT_THROW(onFolder.Start(1, 1, ExportFont{}), ExportError);
}

TEST(AbstractExportFilter, NeverStartedWritesNothing) {
    test::TempDir dir;
    GridFilter f((dir / "n.grd").string());
    // Without Start, TextOut, EndPage and Finish write nothing and WritePage is never called.
    Text(f, 1, 1, "x");
    f.EndPage();
    f.Finish();
    EXPECT_EQ(f.pagesWritten, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "n.grd"));
}

TEST(Windows1252, ConvertsBothWaysAndReplacesWhatItCannotHold) {
    // Characters with no Windows-1252 form, truncated sequences and overlong sequences become '?'.
    // The overlong two-byte sequence gives one '?' per byte.
    EXPECT_EQ(Utf8ToWindows1252("\xE2\x82\xAC\xC3\xA4\xE2\x80\x9E"), "\x80\xE4\x84");
    EXPECT_EQ(Utf8ToWindows1252("\xE4\xB8\xAD"), "?");           // CJK
    EXPECT_EQ(Utf8ToWindows1252("a\xC3"), "a?");                 // truncated
    EXPECT_EQ(Utf8ToWindows1252("\xC0\xAF"), "??");              // overlong
    EXPECT_EQ(Windows1252ToUtf8("\x80\xE4\x84"), "\xE2\x82\xAC\xC3\xA4\xE2\x80\x9E");
}

} // namespace
} // namespace vistel::exporter
