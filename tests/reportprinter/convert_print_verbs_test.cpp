// The printers and print verbs of vistel-convert, run as a user runs them.
#include "support/files.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

struct Result {
    int exitCode;
    QString out;
    QString err;
};

// Runs the built tool with the given arguments, waits up to 60 seconds for it, and returns its
// exit code with stdout and stderr decoded as UTF-8.
Result Convert(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(VISTEL_BINARY_DIR "/tools/vistel-convert/vistel-convert"), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString Sample() { return QStringLiteral(VISTEL_SOURCE_DIR "/samples/sample.brp"); }

TEST(ConvertPrintVerbs, BadArgumentsAndUnknownPrintersAreRefused) {
    // Exit code 2 marks usage errors: a missing file argument, a non-numeric copy count, or a
    // surplus argument. Exit code 1 marks a failure at run time, such as an unknown printer name.
    EXPECT_EQ(Convert({"print"}).exitCode, 2);
    EXPECT_EQ(Convert({"print", Sample(), "--copies", "zero"}).exitCode, 2);
    EXPECT_EQ(Convert({"printers", "extra"}).exitCode, 2);
    const Result r = Convert({"print", Sample(), "--printer", "KeinSolcherDrucker"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("KeinSolcherDrucker") || r.err.contains("no printer")) << r.err.toStdString();
}

TEST(ConvertPrintVerbs, ListsAndPrintsOnTheCupsQueue) {
    const char* queue = std::getenv("VISTEL_TEST_PRINTER");
    // Needs a real CUPS queue named in the environment, and skips when the variable is unset or
    // empty.
    if (queue == nullptr || *queue == '\0') GTEST_SKIP() << "no CUPS queue";
    const Result list = Convert({"printers"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.out.contains(QString::fromUtf8(queue))) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("A4 210 x 297 mm"));

    vistel::test::TempDir dir;
    // A file that does not exist, with a valid queue, fails with exit code 1 and names the file on
    // stderr.
    const Result missing = Convert({"print", QString::fromStdString((dir / "fehlt.brp").string()), queue});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("fehlt.brp")) << missing.err.toStdString();

    const Result printed = Convert({"print", Sample(), queue, "--fit"});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_TRUE(printed.out.contains("3 pages sent to")) << printed.out.toStdString();

    // The queue's PDF arrives as sample-job_N.pdf: wait for it, then tidy up.
    const auto job = QRegularExpression("as job (\\d+)").match(printed.out);
    const char* outDir = std::getenv("VISTEL_TEST_PDF_DIR");
    // Without a job number in the output or an output directory, there is no PDF to wait for.
    if (!job.hasMatch() || outDir == nullptr) return;
    const std::filesystem::path pdf =
        std::filesystem::path(outDir) / ("sample-job_" + job.captured(1).toStdString() + ".pdf");
    // Polls every 100 ms for up to 300 tries, about 30 seconds, until the queue's PDF appears.
    for (int i = 0; i < 300 && !std::filesystem::exists(pdf); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf;
    std::filesystem::remove(pdf);
}

} // namespace
