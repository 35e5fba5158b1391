/*
 * Drives the start window through its registry-backed settings. Each fixture test gets a sandbox,
 * font substitutes and an error hook that collects displayed texts, then builds a TVistel and
 * calls FormShow or show. The window reads the mail option under the current-user options key and
 * the file-type keys under the classes root. The tests check the fixed layout, first-run
 * registration of the report extension, toggling of the mail option, how partial registrations are
 * judged, and that a registry type error stops startup. A last plain test covers how program and
 * work paths are built and cut.
 */
#include "app/start_window.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include "app/error_display.h"
#include "app_test_env.h"
#include "platform/desktop_integration.h"
#include "platform/program_paths.h"

namespace vistel::app {
namespace {

using platform::Registry;
using platform::RootKey;

class StartWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        InstallFontSubstitutes();
        // Every text sent to the error display lands in errors, so tests assert on messages.
        // TearDown resets the hook because the lambda captures this and must not be reached after
        // the fixture is gone.
        SetErrorDisplayHook([this](const QString& text) { errors << text; });
    }
    void TearDown() override { SetErrorDisplayHook({}); }

    Registry Classes() { return Registry(RootKey::ClassesRoot); }
    std::int32_t MailValue() {
        Registry reg(RootKey::CurrentUser);
        // This is EXPECT rather than ASSERT because an ASSERT cannot sit in a function returning a
        // value. A missing key is reported and the read still runs.
        EXPECT_TRUE(reg.OpenKey(kOptionsKey, false));
        return reg.ReadInteger(kMailOptionValue);
    }
    void SetMailValue(std::int32_t value) {
        Registry reg(RootKey::CurrentUser);
        // Opening with create set makes the options key exist even in a fresh sandbox, before the
        // window's first start.
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        reg.WriteInteger(kMailOptionValue, value);
    }

    test::XdgSandbox sandbox;
    QStringList errors;
};

TEST_F(StartWindow, LayoutAndTexts) {
    TVistel window;
    EXPECT_EQ(window.windowTitle(), "Brindle® - Vistel");
    EXPECT_EQ(window.size(), QSize(634, 471));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
    EXPECT_EQ(window.Label7->text(), "Version 1.1 (1.1.0.13)");
    EXPECT_EQ(window.Button1->geometry(), QRect(404, 400, 133, 33));
    EXPECT_EQ(window.CheckBox2->geometry(), QRect(300, 210, 17, 17));
    EXPECT_EQ(window.Shape3->geometry(), QRect(295, 440, 346, 1));
    EXPECT_EQ(window.Label9->geometry(), QRect(320, 232, 307, 33));
    EXPECT_EQ(window.Label10->pos(), QPoint(417, 448));
    EXPECT_EQ(window.Label1->text(), "Brindle®-Reportdateien mit Vistel verknüpfen");
    EXPECT_FALSE(window.VersionLabel1->isVisibleTo(&window));
    EXPECT_EQ(window.Image1->pixmap().size(), QSize(640, 480));
    EXPECT_EQ(QFontInfo(window.Label3->font()).family(), "Liberation Sans") << "Arial resolves to its metric twin";
    EXPECT_EQ(QFontInfo(window.Label1->font()).family(), "Liberation Sans") << "MS Sans Serif is substituted";
    EXPECT_EQ(window.ReportExt(), ".brp");
    EXPECT_EQ(window.FileTypeName(), "Brindle-Report");
    // IconSpec is the program path with the icon name appended directly. That only yields a valid
    // path because ProgramPath ends in a slash, as checked on the next line.
    EXPECT_EQ(window.IconSpec(), QString::fromStdString(platform::ProgramPath()) + "brindle.ico");
    EXPECT_TRUE(platform::ProgramPath().ends_with('/'));
}

TEST_F(StartWindow, FirstRunStoresTheMailOptionAndRegistersTheFileType) {
    TVistel window;
    // No options key exists yet, so this is a first run: FormShow writes mail value 1 and
    // registers the file type.
    window.FormShow();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(MailValue(), 1);
    EXPECT_TRUE(window.CheckBox1->isChecked());
    EXPECT_TRUE(window.CheckBox2->isChecked());
    Registry reg = Classes();
    ASSERT_TRUE(reg.OpenKey("\\Brindle-Report\\Shell\\Open\\command", false));
    // The program path is written without quotes, even with blanks in it.
    EXPECT_EQ(reg.ReadString(""), window.ExeName().toStdString() + " \"%1\"");
    ASSERT_TRUE(reg.OpenKey("\\.brp", false));
    EXPECT_EQ(reg.ReadString(""), "Brindle-Report");
    EXPECT_EQ(reg.ReadString("Content Type"), "text/plain");
    ASSERT_TRUE(reg.OpenKey("\\Brindle-Report\\DefaultIcon", false));
    EXPECT_EQ(reg.ReadString(""), window.IconSpec().toStdString() + ",0");
    EXPECT_TRUE(platform::DesktopIntegration::FromEnvironment().Installed());

    // Unregistering keeps the options key, so the next start registers nothing.
    window.Label1Click();
    EXPECT_FALSE(window.CheckBox2->isChecked());
    EXPECT_FALSE(Classes().KeyExists("\\Brindle-Report"));
    EXPECT_FALSE(Classes().KeyExists("\\.brp"));
    EXPECT_FALSE(platform::DesktopIntegration::FromEnvironment().Installed());
    TVistel again;
    again.FormShow();
    EXPECT_FALSE(again.Associated());
    // The stored 1 survives unregistering, so the mail option stays on while the association stays
    // off.
    EXPECT_TRUE(again.MailViewer());
}

TEST_F(StartWindow, MailOptionReadsNonZeroAsOnAndTogglingWritesZero) {
    // Any non-zero stored value counts as on, as 5 shows here.
    SetMailValue(5);
    TVistel window;
    window.FormShow();
    EXPECT_TRUE(window.MailViewer());
    EXPECT_TRUE(window.CheckBox1->isChecked());
    EXPECT_EQ(window.Label2->toolTip(), "Klick = bei Mail wird diese Programm nicht übertragen!?");
    // Clicking the label toggles the option, stores 0 and swaps the tooltip. Clicking the checkbox
    // afterwards toggles it back to 1.
    window.Label2Click();
    EXPECT_EQ(MailValue(), 0);
    EXPECT_FALSE(window.CheckBox1->isChecked());
    EXPECT_EQ(window.Label2->toolTip(), "Klick = bei Mail wird diese Programm übertragen!?");
    window.CheckBox1->click();
    EXPECT_EQ(MailValue(), 1);
    EXPECT_FALSE(Classes().KeyExists("\\Brindle-Report")) << "not a first run: nothing registered";
}

TEST_F(StartWindow, PartialRegistrationsFollowTheTypeKey) {
    SetMailValue(1);
    // Creating only a subkey brings the type key into being without the extension key.
    Classes().CreateKey("\\Brindle-Report\\DefaultIcon");
    TVistel window;
    window.FormShow();
    EXPECT_TRUE(window.Associated()) << "the type key alone counts";
    window.CheckBox2->click();
    EXPECT_FALSE(Classes().KeyExists("\\Brindle-Report"));
    EXPECT_FALSE(window.CheckBox2->isChecked());

    // This is the reverse case: only the extension key exists, and it does not count as an
    // association.
    Classes().CreateKey("\\.brp");
    window.RefreshAssociation();
    EXPECT_FALSE(window.Associated());
    window.UnregisterFileType();
    EXPECT_TRUE(Classes().KeyExists("\\.brp")) << "nothing is deleted without the type key";
}

TEST_F(StartWindow, RegistryErrorStopsFormShowAndIsShown) {
    {
        Registry reg(RootKey::CurrentUser);
        ASSERT_TRUE(reg.OpenKey(kOptionsKey, true));
        // The value is stored as a string, so the window's integer read of the mail value fails
        // with a type error.
        reg.WriteString(kMailOptionValue, "1");
    }
    const std::string report = (sandbox / "a.brp").string();
    vistel::test::WriteBytes(report, {1, 2, 3});
    TVistel window({QString::fromStdString(report)});
    // show lets FormShow run through the event loop. The registry error stops it before the file
    // given on the command line is opened.
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(), "Ungültiger Datentyp für 'MailEXE'");
    EXPECT_TRUE(window.ParamFile().isEmpty()) << "the command-line file is not opened";
    window.close();
}

TEST(ProgramPaths, CurrentFolderPlusSlashCutToCapacity) {
    // The current folder "/" plus the appended slash gives "//"; the doubled slash is kept.
    platform::SetProgramPaths("/");
    EXPECT_EQ(platform::ProgramPath(), "//");
    const std::string deep = "/" + std::string(200, 'x');
    // A 201-character path is cut to 128 bytes for the program path and 64 bytes for the work
    // path.
    platform::SetProgramPaths(deep);
    EXPECT_EQ(platform::ProgramPath().size(), 128u);
    EXPECT_EQ(platform::WorkPath().size(), 64u);
    // ä takes two bytes in UTF-8, so keeping it would need 4 bytes. With capacity 3 only "/a"
    // remains.
    EXPECT_EQ(platform::CutToCapacity("/aä", 3), "/a") << "never half a character";
    // Restores the real paths so later tests in the same process see them.
    platform::InitProgramPaths();
}

} // namespace
} // namespace vistel::app
