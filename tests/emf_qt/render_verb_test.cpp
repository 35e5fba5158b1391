/*
 * Runs the built vistel-convert tool's render verb as a child process and checks its exit status,
 * its stderr text and the files it writes. Convert finds the binary under the build folder, waits
 * for it to finish and returns its status and stderr in a ToolRun. The single test renders a
 * three-page report to PDF and to PNG, and metafiles to SVG and PNG. It then runs a table of bad
 * calls and checks the status and message of each.
 */
#include "support/files.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vistel::emf_qt {
namespace {

// exitCode stays -1 when the binary is missing or does not finish in time, so the status checks
// fail for such runs instead of passing.
struct ToolRun {
    int exitCode = -1;
    std::string err;
};

// Runs vistel-convert as a user would, from its build folder.
ToolRun Convert(const QStringList& args) {
    const std::filesystem::path tool = std::filesystem::path(VISTEL_BINARY_DIR) / "tools/vistel-convert/vistel-convert";
    ToolRun run;
    if (!std::filesystem::exists(tool)) return run;
    QProcess process;
    process.start(QString::fromStdString(tool.string()), args);
    // The wait is 120000 ms, two minutes; on timeout the run is returned with status -1 and empty
    // stderr.
    if (!process.waitForFinished(120000)) return run;
    run.exitCode = process.exitCode();
    // Only stderr is kept; the tool's standard output is never read.
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Counts page objects by searching the raw bytes for "/Type /Page" and skipping matches that
// continue as "/Type /Pages", which are the page-tree nodes. For example, one "/Type /Pages" and
// two "/Type /Page" give 2. Only that exact spelling is found.
int CountPdfPages(const std::vector<std::uint8_t>& pdf) {
    const std::string text(pdf.begin(), pdf.end());
    int pages = 0;
    // The next search starts at at + 1, so every occurrence is visited once.
    for (std::size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        if (text.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

TEST(RenderVerb, DrawsReportPagesAndMetafilesAndExplainsFailures) {
    // Skipped rather than failed, because every Convert call would return -1 without the binary.
    if (!std::filesystem::exists(std::filesystem::path(VISTEL_BINARY_DIR) / "tools/vistel-convert/vistel-convert"))
        GTEST_SKIP() << "vistel-convert not built";
    test::TempDir dir;
    const QString report = QString::fromStdString((test::FixtureDir() / "three-pages.brp").string());
    const QString pdf = QString::fromStdString((dir / "report.pdf").string());
    // "--pages 2-3" of the three-page fixture must give a PDF with exactly 2 page objects.
    ToolRun run = Convert({"render", report, pdf, "--pages", "2-3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(CountPdfPages(test::ReadBytes(dir / "report.pdf")), 2);

    const QString png = QString::fromStdString((dir / "page.png").string());
    // A multi-page report rendered to one PNG name gives one file per page, page-1.png to
    // page-3.png, which the next line checks.
    run = Convert({"render", report, png, "--width", "200"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"page-1.png", "page-2.png", "page-3.png"}) EXPECT_TRUE(std::filesystem::exists(dir / name));

    const QString emf = QString::fromStdString((test::CorpusDir() / "emf" / "test-065.emf").string());
    run = Convert({"render", emf, QString::fromStdString((dir / "one.svg").string())});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // A 3 × 4 m picture is too large for an image at 96 dpi: drawn smaller, and said so.
    const QString huge = QString::fromStdString((test::CorpusDir() / "emf" / "test-158.emf").string());
    run = Convert({"render", huge, QString::fromStdString((dir / "huge.png").string())});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("exceeds the image limit; drawn at"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "huge.png"));

    struct Bad {
        QStringList args;
        int exitCode;
        const char* message;
    };
    const QString badEmf = QString::fromStdString(
        (test::CorpusDir() / "emf-bad" / "bad_corrupted_2014-12-02-215338.emf").string());
    // Usage errors (a page outside 1 to 3, an unsupported extension) must exit with 2; unreadable
    // or non-metafile input must exit with 1. Each message must appear in stderr.
    const Bad bad[] = {
        {{"render", report, pdf, "--pages", "4"}, 2, "the report has pages 1 to 3"},
        {{"render", emf, QString::fromStdString((dir / "x.bmp").string())}, 2, "must end in .png, .svg or .pdf"},
        {{"render", QString::fromStdString((dir / "missing.emf").string()), png}, 1, "cannot read"},
        {{"render", badEmf, QString::fromStdString((dir / "bad.png").string())}, 1, "not an enhanced metafile"},
    };
    for (const auto& b : bad) {
        run = Convert(b.args);
        EXPECT_EQ(run.exitCode, b.exitCode) << b.message;
        EXPECT_NE(run.err.find(b.message), std::string::npos) << run.err;
    }
    // A failed render must leave no partial output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.png"));
}

} // namespace
} // namespace vistel::emf_qt
