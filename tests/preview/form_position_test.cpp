/*
 * Drives TFormPosition against a real QWidget, saving and restoring its geometry and show state
 * either in an INI file in a private config folder or in the platform registry. Values are written
 * as text by Store and read back through IniText, so each test can plant malformed values or read
 * what was written. Problems go to OnError, which records each report as a pair of a box flag and
 * a text. Tests count these reports to see that every value is still tried after one fails.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform/key_store.h"
#include "preview/form_position.h"
#include "support/files.h"

namespace vistel::preview {
namespace {

class FormPositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the config home at the temporary folder, so the INI file lands where IniText and
        // Store look for it.
        qputenv("XDG_CONFIG_HOME", config.path().string().c_str());
        window.setObjectName("QRStandardPreview");
        position = new TFormPosition(&window);
        position->IniFileName = "_Brindle.ini";
        position->Bereich = "QRPreview";
        // Lets the first restore write the missing defaults; the registry test turns this off.
        position->SaveNewKey = true;
        position->OnError = [this](TFormPosition*, bool box, const QString& t) { reports << QPair{box, t}; };
    }
    std::string IniText() {
        const auto bytes = vistel::test::ReadBytes(config.path() / "_Brindle.ini");
        return {bytes.begin(), bytes.end()};
    }
    // Replaces the whole file, so keys left over from an earlier case cannot leak into the next.
    void Store(const std::map<std::string, std::string>& values) {
        std::string text = "[QRPreview]\n";
        for (const auto& [k, v] : values) text += k + "=" + v + "\n";
        vistel::test::WriteBytes(config.path() / "_Brindle.ini", {text.begin(), text.end()});
    }
    vistel::test::TempDir config;
    QWidget window;
    TFormPosition* position;
    QList<QPair<bool, QString>> reports;
};

TEST_F(FormPositionTest, BereichDefaultsToTheOwnersName) {
    QWidget w;
    w.setObjectName("Vorschau");
    EXPECT_EQ(TFormPosition(&w).Bereich, "Vorschau");
}

// Nothing is stored yet, so the restore writes defaults and the window keeps its geometry.
TEST_F(FormPositionTest, FirstRestoreWritesAllTenDefaultsAndMovesNothing) {
    window.setGeometry(50, 60, 300, 200);
    position->RestorePosition();
    EXPECT_EQ(window.geometry(), QRect(50, 60, 300, 200));
    const std::string text = IniText();
    EXPECT_NE(text.find("PosiShowCmd=1"), std::string::npos);
    for (const char* name : TFormPosition::kValueNames)
        EXPECT_NE(text.find(std::string(name) + "="), std::string::npos) << name;
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(FormPositionTest, SaveThenRestorePutsTheWindowBack) {
    window.setGeometry(40, 30, 320, 240);
    position->SavePosition();
    window.setGeometry(0, 0, 100, 100);
    position->RestorePosition();
    EXPECT_EQ(window.geometry(), QRect(40, 30, 320, 240));
}

TEST_F(FormPositionTest, StoredValuesAreReadByTheRules) {
    // Hexadecimal after 0x, maximised read as normal, right edge not beyond
    // the left one: not applied.
    struct Case { std::map<std::string, std::string> values; bool applied; QRect geometry; };
    // Case one: 0x64 is 100 and 0X1F4 is 500, giving QRect(100, 20, 400, 300), and show state 3
    // does not maximise. Case two: left and right are both 300, so nothing is applied. Case three:
    // "abc" is read as 0, giving QRect(0, 5, 200, 100).
    const std::vector<Case> cases = {
        {{{"PosiNormPosL", "0x64"}, {"PosiNormPosT", "20"}, {"PosiNormPosR", "0X1F4"}, {"PosiNormPosB", "320"},
          {"PosiShowCmd", "3"}}, true, QRect(100, 20, 400, 300)},
        {{{"PosiNormPosL", "300"}, {"PosiNormPosR", "300"}, {"PosiNormPosB", "300"}}, false, {}},
        {{{"PosiNormPosL", "abc"}, {"PosiNormPosT", "5"}, {"PosiNormPosR", "200"}, {"PosiNormPosB", "105"}},
         true, QRect(0, 5, 200, 100)},
    };
    for (const auto& c : cases) {
        // Resets the state before each case, so a window maximised by an earlier case cannot hide
        // a wrong geometry.
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(7, 8, 90, 90);
        Store(c.values);
        position->RestorePosition();
        EXPECT_EQ(window.geometry(), c.applied ? c.geometry : QRect(7, 8, 90, 90));
        EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    }
}

TEST_F(FormPositionTest, MinimisedIsStoredAsTwoAndUsedAsRead) {
    Store({{"PosiShowCmd", "2"}, {"PosiNormPosR", "100"}, {"PosiNormPosB", "100"}});
    position->RestorePosition();
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
}

TEST_F(FormPositionTest, EmptyFileNameOrRegistryPathIsReportedOnceWithABox) {
    position->IniFileName = "  ";
    position->RestorePosition();
    // Registry mode with no path set gives the second report.
    position->SaveToINI = false;
    position->SavePosition();
    // One report per store problem, not one per value.
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0], (QPair<bool, QString>{true, "INI - Datei existiert nicht!"}));
    EXPECT_EQ(reports[1], (QPair<bool, QString>{true, "Registrystring erwartet!"}));
}

TEST_F(FormPositionTest, AnUnwritableStoreIsReportedAndTheRestIsStillTried) {
    position->IniFileName = QString::fromStdString((config.path() / "missing" / "sub" / "x.ini").string());
    std::filesystem::create_directories(config.path() / "missing");
    // A file named like the folder that must hold the INI file makes every write fail.
    vistel::test::WriteBytes(config.path() / "missing" / "sub", {1}); // a file where a folder should be
    position->SavePosition();
    // One report for each value, the first with a box: a failed write does not stop the rest from
    // being tried.
    EXPECT_EQ(reports.size(), 10);
    EXPECT_TRUE(reports.value(0).first);
}

} // namespace
} // namespace vistel::preview

namespace vistel::preview {
namespace {

TEST_F(FormPositionTest, RegistryModeStoresDwordsBelowRegPathAndReportsItsErrors) {
    position->SaveToINI = false;
    position->REG_RootKey = HKeys::kHKEY_CURRENT_USER;
    position->RegPath = "\\SOFTWARE\\NORVELL\\Vistel";
    position->SaveNewKey = false;
    // Without creation the key is missing: reads fall back silently, writes
    // are reported with a box.
    window.setGeometry(10, 10, 50, 50);
    // The missing key is reported once per value, without a box, and the geometry is left as it
    // was.
    position->RestorePosition();
    EXPECT_EQ(window.geometry(), QRect(10, 10, 50, 50));
    ASSERT_EQ(reports.size(), 10);
    EXPECT_FALSE(reports[0].first);
    reports.clear();
    position->SavePosition();
    ASSERT_EQ(reports.size(), 10);
    EXPECT_TRUE(reports[0].first);
    reports.clear();

    // With creation allowed, the first save creates the key under RegPath plus the Bereich name.
    position->REG_CanCreate = true;
    window.setGeometry(40, 30, 320, 240);
    position->SavePosition();
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).second.toStdString();
    window.setGeometry(0, 0, 100, 100);
    position->RestorePosition();
    EXPECT_EQ(window.geometry(), QRect(40, 30, 320, 240));
    platform::Registry reg(platform::RootKey::CurrentUser);
    // The key path and, below, the value name are matched without regard to case.
    ASSERT_TRUE(reg.OpenKey("\\software\\norvell\\vistel\\QRPreview", false));
    EXPECT_EQ(reg.GetDataType("PosiNormPosR"), platform::ValueType::Integer);
    // 40 + 320: the right edge is stored, not the width.
    EXPECT_EQ(reg.ReadInteger("posinormposr"), 360);
}

} // namespace
} // namespace vistel::preview
