/*
 * Tests TQRStandardPreview on a FakePrinter of five pages: layout and captions, paging by buttons,
 * keys and wheel, zoom modes, accelerators, closing, print and setup, opening, failed loads,
 * export and posted progress messages. The fixture replaces every dialog hook with a lambda. Each
 * lambda records what it was asked into a field and returns a scripted answer field, so a test
 * sets the answers first and then clicks. The window is a QPointer, so tests can check that
 * closing deleted it, and TearDown only closes a window still alive. Placement is kept in a
 * temporary config folder through XDG_CONFIG_HOME.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "export/export_filter_library.h"
#include "fake_printer.h"
#include "platform/posted_message.h"
#include "preview/standard_preview.h"
#include "support/files.h"

namespace vistel::preview {
namespace {

using test::FakePrinter;

// A preview window on a fake printer of 5 pages, with scripted dialogs and
// its placement kept in a private config folder.
class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config.path().string().c_str());
        printer.SetPages(5);
        // The window gets a pointer to the fixture's printer. TearDown closes the window while the
        // printer and config folder still exist.
        window = new TQRStandardPreview(nullptr, &printer, false, true, true, true);
        window->Dialogs.showMessage = [this](QWidget*, const QString& t) { messages << t; };
        window->Dialogs.showError = [this](QWidget*, const QString& t) { errors << t; };
        window->Dialogs.askYesNo = [this](QWidget*, const QString& t) {
            questions << t;
            return answerYes;
        };
        window->Dialogs.getOpenFileName = [this](QWidget*, const QString& filter) {
            openFilter = filter;
            return openAnswer;
        };
        window->Dialogs.getSaveFileName = [this](QWidget*, const QStringList& filters, const QString& suffix)
            -> std::optional<std::pair<QString, int>> {
            saveFilters = filters;
            saveSuffix = suffix;
            // An empty saveAnswer stands for a cancelled save dialog and returns nullopt.
            // Otherwise the path and the filter index chosen are returned.
            if (saveAnswer.isEmpty()) return std::nullopt;
            return std::pair{saveAnswer, saveIndex};
        };
        window->ShowPreview();
        window->activateWindow();
        // The window must be active so the key clicks sent to its handle are delivered to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override {
        if (window) window->close();
        QApplication::processEvents();
    }
    QWindow* Handle() { return window->windowHandle(); }
    QString StatusText() { return window->Status()->text(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Handle(), key, mods); }
    // The event carries only a vertical angle delta at point (100, 100) and no modifiers. Any
    // Shift or Ctrl mode must therefore come from key events the window saw earlier. sendEvent
    // delivers the event synchronously, so its effect can be checked on the next line.
    void Wheel(int delta) {
        QWheelEvent e(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Handle(), &e);
    }

    vistel::test::TempDir config;
    FakePrinter printer;
    QPointer<TQRStandardPreview> window;
    QStringList messages, errors, questions;
    bool answerYes = true;
    QString openAnswer, openFilter, saveAnswer, saveSuffix;
    QStringList saveFilters;
    // The save index counts from 1. Index 1 is the report format and 2 is the first registered
    // export filter, as the export test shows.
    int saveIndex = 1;
};

TEST_F(PreviewWindowTest, LayoutCaptionsHintsAndInitialState) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bericht")); // the printer's JobTitle
    EXPECT_EQ(window->size(), QSize(702, 536));
    // The 29-pixel toolbar sits at the bottom: 536 - 29 = 507. The 19-pixel status panel starts at
    // 536 - 48 = 488 and ends at 507, directly above the toolbar.
    EXPECT_EQ(window->Toolbar()->geometry(), QRect(0, 536 - 29, 702, 29));
    EXPECT_EQ(window->StatusPanel()->geometry(), QRect(0, 536 - 48, 702, 19));
    EXPECT_EQ(window->Gauge()->geometry(), QRect(2, 2, 100, 16));
    EXPECT_EQ(StatusText(), QStringLiteral("Page 1 of 5"));
    struct B { const char* name; QRect geometry; const char* text; const char* hint; bool visible; };
    const std::vector<B> buttons = {
        {"ZoomToFit", {3, 2, 25, 25}, "", "Ganze Seite", true},
        {"ZoomTo100", {28, 2, 25, 25}, "", "Zoom 100%", true},
        {"ZoomToWidth", {53, 2, 25, 25}, "", "Zoom ganze Seite", true},
        {"FirstPage", {83, 2, 25, 25}, "", "Erste Seite", true},
        {"PrevPage", {108, 2, 25, 25}, "", "Vorherige Seite", true},
        {"NextPage", {133, 2, 25, 25}, "", "Nächste Seite", true},
        {"LastPage", {158, 2, 25, 25}, "", "Letzte Seite", true},
        {"PrintSetup", {190, 2, 75, 25}, "Set&up", "Drucker einstellen", true},
        {"Print", {265, 2, 75, 25}, "&Drucken", "Drucken", true},
        {"Save", {340, 2, 82, 25}, "&Exportieren", "Speichern", false},
        {"Mail", {422, 2, 76, 25}, "Mail", "", true},
        {"Load", {498, 2, 75, 25}, "&Öffnen", "Öffnen", true},
        {"Exit", {702 - 75 - 2, 2, 75, 25}, "&Beenden", "", true},
    };
    // The last check in this loop requires every button to show either an icon or some text.
    for (const auto& b : buttons) {
        auto* button = window->Button(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->geometry(), b.geometry) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text)) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        EXPECT_EQ(button->isVisible(), b.visible) << b.name;
        EXPECT_FALSE(button->icon().isNull() && button->text().isEmpty()) << b.name;
    }
    EXPECT_TRUE(window->Button("ZoomToWidth")->isChecked());
    EXPECT_TRUE(window->QRPreview()->toolTip().isEmpty());
    EXPECT_TRUE(printer.shown);
}

TEST_F(PreviewWindowTest, PageButtonsStopAtTheEndsAndUpdateTheStatus) {
    // Going back from page 1 stays on page 1.
    window->PrevPageClick();
    EXPECT_EQ(StatusText(), QStringLiteral("Page 1 of 5"));
    window->Button("NextPage")->click();
    EXPECT_EQ(StatusText(), QStringLiteral("Page 2 of 5"));
    window->Button("LastPage")->click();
    EXPECT_EQ(StatusText(), QStringLiteral("Page 5 of 5"));
    window->NextPageClick();
    EXPECT_EQ(StatusText(), QStringLiteral("Page 5 of 5"));
    window->Button("FirstPage")->click();
    EXPECT_EQ(StatusText(), QStringLiteral("Page 1 of 5"));
}

TEST_F(PreviewWindowTest, PageKeysWithAndWithoutCtrl) {
    struct K { Qt::Key key; Qt::KeyboardModifiers mods; int page; };
    // The steps run in order, each starting from the page the previous one reached. Plain PageDown
    // goes from 1 to 2. Ctrl+PageDown jumps to 5. Ctrl+Shift+PageUp acts like a plain PageUp and
    // goes to 4. Ctrl+PageUp jumps to 1. End goes to 5 and Ctrl+Home to 1. PageUp on page 1 stays
    // on 1.
    const std::vector<K> steps = {
        {Qt::Key_PageDown, Qt::NoModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 5},
        {Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier, 4}, // not exactly Ctrl: one back
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_End, Qt::NoModifier, 5},
        {Qt::Key_Home, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::NoModifier, 1},
    };
    for (const auto& s : steps) {
        Key(s.key, s.mods);
        EXPECT_EQ(window->QRPreview()->PageNumber(), s.page) << s.key;
        EXPECT_EQ(StatusText(), QStringLiteral("Page %1 of 5").arg(s.page));
    }
}

TEST_F(PreviewWindowTest, WheelModeComesFromTheLastKeyEvent) {
    // At 300 % the page is taller than the view, so the scroll bar has room. Without a key held,
    // each wheel event scrolls 100 pixels in the direction of the delta's sign.
    window->QRPreview()->SetZoom(300);
    auto* bar = window->QRPreview()->verticalScrollBar();
    Wheel(-120); // no key: scroll by 100 pixels
    EXPECT_EQ(bar->value(), 100);
    Wheel(-1); // the amount does not count
    EXPECT_EQ(bar->value(), 200);
    Wheel(120);
    EXPECT_EQ(bar->value(), 100);

    // The Shift press is remembered by the window until its release. While held, wheel events step
    // one page, and a negative delta goes forward.
    QTest::keyPress(Handle(), Qt::Key_Shift, Qt::ShiftModifier);
    Wheel(-120); // Shift: pages
    EXPECT_EQ(window->QRPreview()->PageNumber(), 2);
    Wheel(120);
    EXPECT_EQ(window->QRPreview()->PageNumber(), 1);
    QTest::keyRelease(Handle(), Qt::Key_Shift, Qt::ShiftModifier);

    QTest::keyPress(Handle(), Qt::Key_Control, Qt::ControlModifier);
    Wheel(-120); // Ctrl: first / last page
    EXPECT_EQ(window->QRPreview()->PageNumber(), 5);
    Wheel(120);
    EXPECT_EQ(window->QRPreview()->PageNumber(), 1);
    QTest::keyRelease(Handle(), Qt::Key_Control, Qt::ControlModifier);
    // Once Ctrl is released, ShiftState is empty. The next wheel event scrolls again and leaves
    // the page at 1.
    EXPECT_EQ(window->ShiftState(), ShiftStateSet{});
    Wheel(-120);
    EXPECT_EQ(window->QRPreview()->PageNumber(), 1);
    EXPECT_EQ(StatusText(), QStringLiteral("Page 1 of 5"));
}

TEST_F(PreviewWindowTest, ZoomButtons) {
    window->Button("ZoomTo100")->click();
    EXPECT_EQ(window->QRPreview()->Zoom(), 17); // "Zoom 100%" is 17 per cent
    // The zoom buttons behave as one exclusive group: checking 100 % unchecks fit-width.
    EXPECT_TRUE(window->Button("ZoomTo100")->isChecked());
    EXPECT_FALSE(window->Button("ZoomToWidth")->isChecked());
    window->Button("ZoomToFit")->click();
    EXPECT_EQ(window->QRPreview()->Mode(), ZoomMode::FitPage);
    window->Button("ZoomToWidth")->click();
    EXPECT_EQ(window->QRPreview()->Mode(), ZoomMode::FitWidth);
    // The width is taken before the resize. Fit-width must recompute the page size when the window
    // grows. The Exit button keeps to the right edge at 900 - 75 - 2 = 823.
    const int w = window->QRPreview()->Image()->width();
    window->resize(900, 600); // the page follows the window's width
    QApplication::processEvents();
    EXPECT_GT(window->QRPreview()->Image()->width(), w);
    EXPECT_EQ(window->Button("Exit")->x(), 900 - 75 - 2);
}

TEST_F(PreviewWindowTest, AcceleratorsWorkAlsoOnHiddenButtons) {
    // Alt+E reaches Save although its button is hidden; the save dialog being asked with suffix
    // BRP proves it ran. Alt+D then prints, Alt+U requests setup, Alt+Ö opens the open dialog and
    // Alt+B closes the window.
    Key(Qt::Key_E, Qt::AltModifier); // Save is hidden
    EXPECT_EQ(saveSuffix, QStringLiteral("BRP"));
    Key(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(printer.log.contains("print"));
    Key(Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(printer.log.contains("setup request"));
    Key(Qt::Key_Odiaeresis, Qt::AltModifier);
    EXPECT_FALSE(openFilter.isEmpty());
    Key(Qt::Key_B, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull()); // closed and freed
}

TEST_F(PreviewWindowTest, EscClosesSavesThePlacementAndReleasesThePrinter) {
    // Escape closes the window. After the deferred deletion the printer is no longer shown or
    // attached, and the placement is found in the ini file of the temporary config folder.
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(printer.shown);
    EXPECT_EQ(printer.attached, nullptr);
    const auto ini = vistel::test::ReadBytes(config.path() / "_Brindle.ini");
    const std::string text(ini.begin(), ini.end());
    EXPECT_NE(text.find("[QRPreview]"), std::string::npos);
    EXPECT_NE(text.find("PosiNormPosR="), std::string::npos);
}

TEST_F(PreviewWindowTest, PrintStretchesAndSetupFallsBackToTheDialog) {
    window->Button("Print")->click();
    // Only the first log line that contains "stretch" is compared.
    EXPECT_EQ(printer.log.filter("stretch").value(0), QStringLiteral("stretch 1"));
    printer.log.clear();
    // When the printer refuses the setup request, the window falls back to the setup dialog, and
    // both steps are logged. Tag then holds 1, and it returns to 0 once a setup is accepted.
    printer.setupAccepted = false;
    window->PrintSetupClick();
    EXPECT_EQ(printer.log, (QStringList{"setup request", "setup dialog"}));
    EXPECT_EQ(window->Tag, 1);
    printer.setupAccepted = true;
    window->PrintSetupClick();
    EXPECT_EQ(window->Tag, 0);
    printer.log.clear();
    // With the printer's setup hook on, only the request is logged and no dialog follows.
    printer.setupHook = true; // the report's own setup
    window->PrintSetupClick();
    EXPECT_EQ(printer.log, QStringList{"setup request"});
}

TEST_F(PreviewWindowTest, OpenSetsCaptionTitleAndShowsPageOne) {
    vistel::test::TempDir dir;
    const auto file = dir / "a.b.brp";
    // Three bytes are enough because the fake printer does not parse the file; the window only
    // needs an existing file.
    vistel::test::WriteBytes(file, {1, 2, 3});
    // Moving to page 2 first shows that opening a file returns the view to page 1.
    window->NextPageClick();
    openAnswer = QString::fromStdString(file.string());
    window->Button("Load")->click();
    EXPECT_EQ(openFilter, QStringLiteral("Brindle-Report file (*.BRP *.brp)"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.b.brp"));
    // The window caption keeps the full name "a.b.brp", while the printer's title is cut at the
    // first dot, giving "a".
    EXPECT_EQ(printer.title, QStringLiteral("a"));
    EXPECT_EQ(printer.fileName, openAnswer);
    EXPECT_EQ(printer.log.filter("load").value(0), "load " + openAnswer);
    EXPECT_EQ(window->QRPreview()->PageNumber(), 1);
    EXPECT_EQ(printer.fetched.back(), 1);
    EXPECT_EQ(StatusText(), QStringLiteral("Page 1 of 5"));
}

TEST_F(PreviewWindowTest, OpenRefusesWhatIsNoReadableFile) {
    vistel::test::TempDir dir;
    // A path that does not exist gives a message. A folder gives an error naming the path. Neither
    // reaches the printer's load. An empty answer stands for a cancelled dialog and leaves the
    // caption unchanged.
    openAnswer = QString::fromStdString((dir / "gone.brp").string());
    window->LoadClick();
    EXPECT_EQ(messages, QStringList{"File does not exist"});
    openAnswer = QString::fromStdString(dir.path().string());
    window->LoadClick();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(openAnswer));
    EXPECT_FALSE(printer.log.join(' ').contains("load"));
    openAnswer.clear(); // cancelled
    window->LoadClick();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bericht"));
}

TEST_F(PreviewWindowTest, AFailedLoadShowsTheErrorAndLeavesAUsableEmptyWindow) {
    vistel::test::TempDir dir;
    const auto file = dir / "bad.brp";
    vistel::test::WriteBytes(file, {0});
    // With loadFails set, the fake printer's load fails. The window then shows one error naming
    // the file, an empty page and "Page 1 of 0", and paging forward changes nothing.
    printer.loadFails = true;
    openAnswer = QString::fromStdString(file.string());
    window->LoadClick();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("bad.brp"));
    EXPECT_EQ(StatusText(), QStringLiteral("Page 1 of 0"));
    EXPECT_FALSE(window->QRPreview()->Image()->HasPage()); // the old page is gone
    window->NextPageClick();
    EXPECT_EQ(StatusText(), QStringLiteral("Page 1 of 0"));
}

// This minimal filter only supplies the name and extension that the save dialog lists; its
// constructors are inherited.
struct NamedFilter : exporter::TQRExportFilter {
    using TQRExportFilter::TQRExportFilter;
    std::string FilterName() const override { return "CSV-Datenformat"; }
    std::string FileExtension() const override { return "CSV"; }
};

TEST_F(PreviewWindowTest, ExportSavesTheReportOrHandsAFilterOnAndAsksBeforeOverwriting) {
    auto& library = exporter::ExportFilterLibrary();
    // The filter library is shared by the whole process, so it is cleared before registering and
    // again at the end of the test.
    library.Clear();
    library.Register(exporter::FilterClass<NamedFilter>());
    vistel::test::TempDir dir;
    const QString target = QString::fromStdString((dir / "out.brp").string());
    saveAnswer = target;
    saveIndex = 1;
    window->SaveClick();
    // The report format always comes first, followed by each registered filter as its name and
    // "(*.EXT)".
    EXPECT_EQ(saveFilters, (QStringList{"Report(*.BRP)", "CSV-Datenformat (*.CSV)"}));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(printer.log.filter("save").value(0), "save " + target);

    saveIndex = 2;
    window->SaveClick();
    EXPECT_EQ(printer.log.filter("export").value(0), "export CSV-Datenformat " + target);

    // Once the target exists, saving asks before overwriting. Answering No writes nothing, and
    // answering Yes saves exactly once.
    vistel::test::WriteBytes(dir / "out.brp", {'k', 'e', 'e', 'p'});
    printer.log.clear();
    answerYes = false;
    saveIndex = 1;
    window->SaveClick();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QString::fromUtf8("Datei existiert bereits! Überschreiben?\n\r") + target);
    EXPECT_TRUE(printer.log.filter("save").isEmpty());
    answerYes = true;
    window->SaveClick();
    EXPECT_EQ(printer.log.filter("save").size(), 1);
    library.Clear();
}

TEST_F(PreviewWindowTest, PostedMessagesUpdateStatusAndGauge) {
    printer.SetPages(7);
    // The message at WM_USER + 1 carries the page count and the one at WM_USER the gauge value.
    // sendPostedEvents delivers both before the checks. A value of 100 hides the gauge again.
    platform::PostMessage(window->QRPreview(), platform::WM_USER + 1, 7, 0);
    platform::PostMessage(window->QRPreview(), platform::WM_USER, 40, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(StatusText(), QStringLiteral("Page 1 of 7"));
    EXPECT_EQ(window->Gauge()->value(), 40);
    EXPECT_TRUE(window->Gauge()->isVisible());
    platform::PostMessage(window->QRPreview(), platform::WM_USER, 100, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(window->Gauge()->isVisible());
}

} // namespace
} // namespace vistel::preview
