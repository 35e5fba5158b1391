/*
 * Tests Registry on top of a file-backed KeyStore, and the store's text format. The fixture gives
 * each test a fresh store file in a temporary folder, shared by every Registry built in that test,
 * so values written through one handle are read back through another. The cases cover names that
 * ignore case, and paths that are absolute with a leading backslash or relative to the open key.
 * They also cover German error texts, a write-protected file, recursive deletion, refused names,
 * and how the parser counts and skips malformed lines.
 */
#include "platform/key_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/files.h"

namespace vistel::platform {
namespace {

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct KeyStoreTest : ::testing::Test {
    test::TempDir dir;
    // The store path is built from dir, so dir must be declared first, because members initialize
    // in declaration order.
    std::shared_ptr<KeyStore> store = std::make_shared<KeyStore>((dir / "cfg/vistel/registry").string());
};

TEST_F(KeyStoreTest, KeysExistWithoutValuesAndNamesIgnoreCase) {
    Registry reg(RootKey::ClassesRoot, store);
    EXPECT_FALSE(reg.KeyExists("Brindle-Report"));
    // CreateKey makes every missing level along the path.
    EXPECT_TRUE(reg.CreateKey("\\Brindle-Report\\Shell\\Open\\command"));
    EXPECT_TRUE(reg.KeyExists("\\brindle-report\\SHELL"));
    EXPECT_TRUE(reg.KeyExists("BRINDLE-REPORT\\shell\\open\\COMMAND"));
    Registry other(RootKey::CurrentUser, store);
    EXPECT_FALSE(other.KeyExists("Brindle-Report")) << "root keys are separate trees";
    ASSERT_TRUE(reg.OpenKey("\\Brindle-Report", false));
    // Names keep the spelling they were created with.
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Shell"});
    EXPECT_TRUE(reg.OpenKey("Shell", false)) << "relative to the current key";
    // CurrentPath drops the leading backslash and joins the opened levels.
    EXPECT_EQ(reg.CurrentPath(), "Brindle-Report\\Shell");
}

TEST_F(KeyStoreTest, ValuesRoundTripThroughTheFile) {
    {
        Registry reg(RootKey::CurrentUser, store);
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\NORVELL\\Brindle\\Diruzedezu", true));
        reg.WriteInteger("MailEXE", 1);
        reg.WriteInteger("Neg", -2);
        // An empty name is the key's default value. The text pushes quotes, a backslash, a newline
        // and non-ASCII letters through the file format.
        reg.WriteString("", "default \"quoted\" \\ back\nslash äöü");
        reg.WriteString("MailEXE2", "x");
    }
    Registry reg(RootKey::CurrentUser, store);
    ASSERT_TRUE(reg.OpenKey("\\software\\norvell\\brindle\\diruzedezu", false));
    EXPECT_EQ(reg.ReadInteger("mailexe"), 1);
    EXPECT_EQ(reg.ReadInteger("Neg"), -2);
    EXPECT_EQ(reg.ReadString(""), "default \"quoted\" \\ back\nslash äöü");
    // Writing under another case replaces the existing value, and the stored name keeps its first
    // spelling, MailEXE, as the file check shows.
    reg.WriteInteger("MAILEXE", 0);
    EXPECT_EQ(reg.ReadInteger("MailEXE"), 0);
    // The four names are MailEXE, Neg, the default value and MailEXE2.
    EXPECT_EQ(reg.GetValueNames().size(), 4u) << "rewriting keeps one value per name";
    EXPECT_NE(ReadText(store->path()).find("\"MailEXE\"=dword:00000000"), std::string::npos);
}

TEST_F(KeyStoreTest, ReadErrorsCarryTheirTexts) {
    Registry reg(RootKey::CurrentUser, store);
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    reg.WriteString("S", "5");
    // Runs call and returns the RegistryError text, or "no error" when nothing is thrown.
    const auto message = [&](auto&& call) {
        try {
            call();
        } catch (const RegistryError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { reg.ReadInteger("Missing"); }), "Konnte Daten für 'Missing' nicht holen");
    // A string value read as an integer is a type error and is not converted.
    EXPECT_EQ(message([&] { reg.ReadInteger("S"); }), "Ungültiger Datentyp für 'S'");
    // Without a current key, and with a key opened read-only, writes fail with the same set-data
    // text.
    reg.CloseKey();
    EXPECT_EQ(message([&] { reg.WriteInteger("V", 1); }), "Konnte Daten für 'V' nicht setzen");
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\K"));
    EXPECT_EQ(message([&] { reg.WriteInteger("V", 1); }), "Konnte Daten für 'V' nicht setzen");
}

TEST_F(KeyStoreTest, WriteProtectedStoreCountsAsNoFullAccess) {
    Registry reg(RootKey::ClassesRoot, store);
    reg.CreateKey("\\Brindle-Report");
    // With the file at 0444, KeyExists and OpenKey fail as if there were no full access, while
    // OpenKeyReadOnly still succeeds.
    ASSERT_EQ(::chmod(store->path().c_str(), 0444), 0);
    EXPECT_FALSE(reg.KeyExists("\\Brindle-Report"));
    EXPECT_FALSE(reg.OpenKey("\\Brindle-Report", false));
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\Brindle-Report"));
    EXPECT_FALSE(reg.DeleteKey("\\Brindle-Report"));
    try {
        reg.CreateKey("\\.brp");
        ADD_FAILURE() << "creating in a write-protected store must fail";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "Erzeugung von Schlüssel \\.brp misslungen");
    }
    ::chmod(store->path().c_str(), 0644);
    EXPECT_TRUE(reg.KeyExists("\\Brindle-Report")) << "the failed write left the file intact";
}

TEST_F(KeyStoreTest, DeleteKeyRemovesTheWholeTree) {
    Registry reg(RootKey::ClassesRoot, store);
    reg.CreateKey("\\A\\B\\C");
    reg.CreateKey("\\A2");
    ASSERT_TRUE(reg.OpenKey("\\A\\B", false));
    // Lower-case \a matches A and removes B and C beneath it.
    EXPECT_TRUE(reg.DeleteKey("\\a"));
    EXPECT_FALSE(reg.HasCurrentKey()) << "the deleted current key is closed";
    EXPECT_FALSE(reg.KeyExists("\\A\\B\\C"));
    // Deleting a key that no longer exists returns false.
    EXPECT_FALSE(reg.DeleteKey("\\A"));
    EXPECT_TRUE(reg.KeyExists("\\A2"));
}

TEST_F(KeyStoreTest, InvalidNamesFailCleanly) {
    Registry reg(RootKey::CurrentUser, store);
    // CreateKey refuses a 300-character name and a name containing a newline by throwing, while
    // OpenKey with create set just returns false.
    EXPECT_THROW(reg.CreateKey("\\" + std::string(300, 'x')), RegistryError);
    EXPECT_THROW(reg.CreateKey("\\bad\nname"), RegistryError);
    EXPECT_FALSE(reg.OpenKey("\\bad\nname", true));
}

TEST(KeyStoreFormat, ParserSkipsBadLinesAndKeepsTheRest) {
    // After the header, five lines are bad. The orphan value comes before any section, and
    // HKEY_NOWHERE is no known root. dword:123456789 needs more than 32 bits, the string lacks its
    // closing quote, and the hex list has the one-digit byte 7. The CRLF section line is accepted.
    const auto parsed = ParseKeyStore(
        "VISTEL-KEYSTORE 1\n"
        "\"orphan\"=dword:1\n"
        "[HKEY_NOWHERE\\X]\n"
        "[HKEY_CURRENT_USER\\A]\r\n"
        "\"n\"=dword:123456789\n"
        "\"s\"=\"unterminated\n"
        "\"b\"=hex:01,ff,7\n"
        "\"ok\"=hex:01,FF\n"
        "@=\"d\\x41\"\n");
    EXPECT_TRUE(parsed.headerOk);
    EXPECT_EQ(parsed.badLines, 5u);
    const KeyNode* a = parsed.tree.find(RootKey::CurrentUser, {"a"});
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->values.size(), 2u);
    // @ is the default value, and the \x41 escape gives the A in "dA".
    EXPECT_EQ(std::get<std::string>(a->values.at("").data), "dA");
    // Value names match regardless of case, so OK finds ok.
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(a->values.at("OK").data), (std::vector<std::uint8_t>{1, 255}));
    // Serializing and parsing again keeps both values, and the key is found as A although it was
    // written a.
    EXPECT_EQ(ParseKeyStore(SerializeKeyStore(parsed.tree)).tree.find(RootKey::CurrentUser, {"A"})->values.size(), 2u);
}

} // namespace
} // namespace vistel::platform
