/*
 * Checks TVersionLabel against version blocks. The first test reads the block built into the
 * program's own binary, and the fixture writes blocks made by BuildVersionBlock into a temporary
 * file. Each label is configured through setters for prefix, resource, file and language code,
 * then read back through InfoString. Together they cover formatting, each failure text and the
 * language code fallback.
 */
#include "app/version_label.h"

#include <gtest/gtest.h>

#include "app_test_env.h"
#include "platform/version_info.h"

namespace vistel::app {
namespace {

const QString kProgram = QStringLiteral(VISTEL_BINARY_DIR "/vistel");

TEST(VersionLabel, ReadsTheProgramsEmbeddedBlock) {
    test::App();
    TVersionLabel label;
    label.SetShowInfoPrefix(false);
    label.SetFilename(kProgram);
    EXPECT_EQ(label.InfoString(), "1.1.0.13");
    EXPECT_EQ(label.LangCharset(), "040704E4") << "the first translation is kept";
    label.SetVersionResource(TVersionResources::vrProductVersion);
    EXPECT_EQ(label.InfoString(), "1.0.0.0");
    label.SetShowInfoPrefix(true);
    EXPECT_EQ(label.InfoString(), "Product Version: 1.0.0.0");
    label.SetVersionResource(TVersionResources::vrFlags);
    EXPECT_EQ(label.InfoString(), "Flags: ") << "a release build sets no flag";
    label.SetVersionResourceKey(QStringLiteral("ProductName"));
    EXPECT_EQ(label.InfoPrefix(), "ProductName");
}

class VersionLabelFile : public ::testing::Test {
protected:
    QString Write(const platform::VersionInfo& info) {
        const auto bytes = platform::BuildVersionBlock(info);
        // The block is placed after 64 bytes of 0xAA filler rather than at the start of the file,
        // so the label has to locate it inside the image.
        std::vector<std::uint8_t> image(64 + bytes.size(), 0xAA);
        std::copy(bytes.begin(), bytes.end(), image.begin() + 64);
        vistel::test::WriteBytes(m_dir / "prog", image);
        return QString::fromStdString((m_dir / "prog").string());
    }
    vistel::test::TempDir m_dir;
};

TEST_F(VersionLabelFile, EveryFailureBecomesItsText) {
    test::App();
    platform::VersionInfo info;
    info.fixed.fileFlags = platform::kFlagDebug | platform::kFlagPrivateBuild;
    info.translations = {{0x0407, 0x04E4}};
    // There is no CompanyName and an empty Comments value. A missing key and an empty value give
    // texts that differ only in the final exclamation mark.
    info.tables = {{"040704E4", {{"FileVersion", "2.0"}, {"Comments", ""}}}};
    const QString file = Write(info);

    const struct {
        TVersionResources resource;
        bool prefix;
        const char* expected;
    } cases[] = {
        {TVersionResources::vrFlags, false, "Debug Build, Private Build"},
        {TVersionResources::vrFileVersion, true, "File Version: 2.0"},
        {TVersionResources::vrCompanyName, false, "FEHLER: Keine Versionsinfo gefunden"},
        {TVersionResources::vrComments, false, "FEHLER: Keine Versionsinfo gefunden!"},
    };
    // A fresh label is made per case with the file set last, so each reading uses that case's
    // settings.
    for (const auto& c : cases) {
        TVersionLabel label;
        label.SetShowInfoPrefix(c.prefix);
        label.SetVersionResource(c.resource);
        label.SetFilename(file);
        EXPECT_EQ(label.InfoString(), QString::fromUtf8(c.expected));
    }

    TVersionLabel missing;
    missing.SetFilename(QString::fromStdString((m_dir / "nothing").string()));
    // A missing file fails before any key lookup, yet the default resource's prefix is still
    // shown.
    EXPECT_EQ(missing.InfoString(), "File Version: FEHLER: Keine Daten verfügbar!");

    info.translations.clear();
    TVersionLabel untranslated;
    untranslated.SetFilename(Write(info));  // before any other refresh reads the running program
    untranslated.SetShowInfoPrefix(false);
    EXPECT_EQ(untranslated.InfoString(), "FEHLER: Übersetzungsinfo nicht gefunden!");
    // -1 is the language code reported when the block has no translation entry.
    EXPECT_EQ(untranslated.LangCharset(), "-1");
    untranslated.SetLangCharset(QStringLiteral("040704E4"));
    EXPECT_EQ(untranslated.InfoString(), "2.0") << "an explicit code needs no translation table";
}

} // namespace
} // namespace vistel::app
