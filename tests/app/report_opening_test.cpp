/*
 * Drives the start window through the ways a report reaches the preview: a file named on the
 * command line, a missing file, a damaged file, and the start button clicked twice. The tests
 * share one QApplication, each runs in its own XDG folders and prints to an in-memory print system
 * with one office printer. The texts that would reach the error display are collected, so a test
 * can count them or show them when it fails.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "app/error_display.h"
#include "app/start_window.h"
#include "app_test_env.h"
#include "platform/memory_print_system.h"
#include "platform/printer.h"
#include "preview/qr_printer_link.h"
#include "preview/standard_preview.h"
#include "reportprinter/qr_printer.h"

namespace vistel::app {
namespace {

std::vector<preview::TQRStandardPreview*> Previews() {
    std::vector<preview::TQRStandardPreview*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<preview::TQRStandardPreview*>(w); p && p->isVisible()) out.push_back(p);
    return out;
}

void Settle() {
    // Several rounds let deferred deletions, and events posted by the handlers of earlier events,
    // all run before the test checks the widget list.
    for (int i = 0; i < 5; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

class ReportOpening : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        preview::InstallStandardPreview();
        // Error texts are collected instead of shown, so an assertion can print them and a test
        // can count them.
        SetErrorDisplayHook([this](const QString& text) { errors << text; });
        auto system = std::make_shared<platform::MemoryPrintSystem>();
        system->AddDestination(platform::MemoryPrintSystem::OfficePrinter("Office"), true);
        platform::SetCurrentPrintSystem(system);
        platform::ResetApplicationPrinter();
        // Not a first run: the options exist, nothing gets registered.
        platform::Registry reg(platform::RootKey::CurrentUser);
        reg.OpenKey(kOptionsKey, true);
        reg.WriteInteger(kMailOptionValue, 0);
    }
    void TearDown() override { SetErrorDisplayHook({}); }

    QString Fixture(const char* name) { return QString::fromStdString((vistel::test::FixtureDir() / name).string()); }

    test::XdgSandbox sandbox;
    QStringList errors;
};

TEST_F(ReportOpening, CommandLineFileOpensOnTopAtPageOne) {
    const QString file = Fixture("three-pages.brp");
    // Only the first argument is taken as the report file; ParamFile equals it below.
    TVistel window({file, QStringLiteral("/ignored/second.brp")});
    window.FormShow();
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    preview::TQRStandardPreview* form = window.PreviewForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(window.ParamFile(), file);
    EXPECT_EQ(form->windowTitle(), file) << "the caption is the argument, unchanged";
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->Button(QStringLiteral("Save"))->isVisible()) << "no Export button";
    EXPECT_TRUE(form->Button(QStringLiteral("Load"))->isVisible());
    Settle();  // the posted page notice arrives after the load
    EXPECT_EQ(form->Status()->text(), "Page 1 of 3");
    EXPECT_EQ(form->QRPreview()->PageNumber(), 1);
    EXPECT_EQ(window.Report()->ReportPrinter()->PageTotal(), 3);

    form->close();
    Settle();
    EXPECT_TRUE(Previews().empty());
    EXPECT_TRUE(window.Button1->isEnabled()) << "the start window goes on";
}

TEST_F(ReportOpening, MissingFileShowsOnlyTheStartWindow) {
    // A missing file shows no error and creates neither a report nor a preview.
    TVistel window({QStringLiteral("no-such-report.brp")});
    window.FormShow();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(window.Report(), nullptr);
    EXPECT_TRUE(Previews().empty());
}

TEST_F(ReportOpening, DamagedFileIsReportedThroughTheErrorDisplay) {
    const std::string bad = (sandbox / "bad.brp").string();
    // Twelve bytes are far shorter than the 124-byte header, so the file cannot be read as a
    // report, and exactly one error text must reach the hook.
    vistel::test::WriteBytes(bad, {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'p', 'o', 'r', 't'});
    TVistel window({QString::fromStdString(bad)});
    Guarded(&window, [&] { window.FormShow(); });
    EXPECT_EQ(errors.size(), 1);
    window.CloseReports();
}

TEST_F(ReportOpening, ReportansichtStartenTwiceOpensTwoPreviews) {
    TVistel window;
    window.FormShow();
    std::size_t seenInner = 0;
    // The outer click does not return until the inner timer closes both previews, which is why
    // seenInner can be checked right after it; this preview, unlike one opened from the command
    // line, is not kept on top.
    QTimer::singleShot(50, [&] {
        ASSERT_EQ(Previews().size(), 1u);
        EXPECT_FALSE(Previews().front()->windowFlags() & Qt::WindowStaysOnTopHint);
        QTimer::singleShot(50, [&] {
            seenInner = Previews().size();
            for (auto* p : Previews()) p->close();
        });
        window.Button1Click();  // the first click is still waiting
    });
    window.Button1Click();
    EXPECT_EQ(seenInner, 2u);
    Settle();
    EXPECT_TRUE(Previews().empty());
}

} // namespace
} // namespace vistel::app
