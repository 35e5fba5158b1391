/*
 * Turns one entry of a program file's version block into label text. Setting the resource picks a
 * look-up key and a prefix from a fixed table, and each property setter refreshes the text. The
 * refresh reads the version block of the named file, or of the running program when no file is
 * set. It then looks up either the fixed flags word or a string under a language-and-charset code,
 * which is fetched from the block's translation table and cached while it is still "-1".
 */
#include "app/version_label.h"

#include <array>
#include <cstdio>

#include "platform/version_info.h"

namespace vistel::app {
namespace {

struct ResourceEntry {
    TVersionResources resource;
    const char* key;
    const char* prefix;
};
constexpr std::array<ResourceEntry, 10> kResources{{
    {TVersionResources::vrCompanyName, "CompanyName", "Company Name:"},
    {TVersionResources::vrFileDescription, "FileDescription", "File Description:"},
    {TVersionResources::vrFileVersion, "FileVersion", "File Version:"},
    {TVersionResources::vrInternalName, "InternalName", "Internal Name:"},
    {TVersionResources::vrLegalCopyright, "LegalCopyright", "Legal Copyright:"},
    {TVersionResources::vrOriginalFilename, "OriginalFilename", "Original Filename:"},
    {TVersionResources::vrProductName, "ProductName", "Product Name:"},
    {TVersionResources::vrProductVersion, "ProductVersion", "Product Version:"},
    {TVersionResources::vrComments, "Comments", "Comments:"},
    {TVersionResources::vrFlags, "Flags", "Flags:"},
}};

// Values not in the table fall back to the FileVersion entry.
const ResourceEntry& EntryOf(TVersionResources resource) {
    for (const auto& e : kResources)
        if (e.resource == resource) return e;
    return kResources[2];
}

constexpr int kMaxPathLength = 255;

// The flags text of the fixed information.
QString FlagsText(const platform::VersionBlock& block) {
    const auto fixed = block.Query("\\");
    // Too short to hold the flags field counts as missing, never read past it.
    if (!fixed || (fixed->length >= 2 && fixed->bytes.size() < 32)) return QStringLiteral("FEHLER: Keine Versionsinfo gefunden!");
    // A length below 2 gives an empty flags text rather than an error text.
    if (fixed->length < 2) return QString();
    const auto& b = fixed->bytes;
    // Assembles the little-endian 32-bit word at bytes 28 to 31; the cast on the top byte keeps
    // that shift unsigned.
    const std::uint32_t flags = b[28] | (b[29] << 8) | (b[30] << 16) | (static_cast<std::uint32_t>(b[31]) << 24);
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 6> kFlags{{
        {0x01, ", Debug Build"},
        {0x02, ", Pre-Release Build"},
        {0x04, ", Patched Build"},
        {0x08, ", Private Build"},
        {0x10, ", InfoInferred"},
        {0x20, ", Special Build"},
    }};
    QString text;
    for (const auto& [bit, name] : kFlags)
        if (flags & bit) text += QString::fromLatin1(name);
    // Each name begins with ", ", so the first two characters are dropped: flags 0x03 give "Debug
    // Build, Pre-Release Build".
    if (text.startsWith(QLatin1Char(','))) text.remove(0, 2);
    return text;
}

} // namespace

QString VersionResourceKeyOf(TVersionResources resource) { return QString::fromLatin1(EntryOf(resource).key); }
QString InfoPrefixOf(TVersionResources resource) { return QString::fromLatin1(EntryOf(resource).prefix); }

TVersionLabel::TVersionLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(false);
    // Auto-size: the label takes the size of its text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TVersionLabel::SetVersionResource(TVersionResources resource) {
    m_resource = resource;
    // When the key changes, the key setter overwrites the prefix with the key, so the table prefix
    // has to be set after it. Each setter that sees a change refreshes, so this call can refresh
    // twice.
    SetVersionResourceKey(VersionResourceKeyOf(resource));
    SetInfoPrefix(InfoPrefixOf(resource));
}

void TVersionLabel::SetVersionResourceKey(const QString& key) {
    if (key == m_key) return;
    m_key = key;
    SetInfoPrefix(key);
}

void TVersionLabel::SetInfoPrefix(const QString& prefix) {
    if (prefix == m_prefix) return;
    m_prefix = prefix;
    RefreshInfo();
}

void TVersionLabel::SetShowInfoPrefix(bool show) {
    if (show == m_showPrefix) return;
    m_showPrefix = show;
    RefreshInfo();
}

void TVersionLabel::SetLangCharset(const QString& code) {
    if (code == m_langCharset) return;
    m_langCharset = code;
    RefreshInfo();
}

void TVersionLabel::SetFilename(const QString& file) {
    m_filename = file;
    RefreshInfo();
}

void TVersionLabel::SetDesigning(bool designing) {
    m_designing = designing;
    RefreshInfo();
}

void TVersionLabel::RefreshInfo() {
    setText(ComputeText());
    // With the fixed size policy set in the constructor, adjustSize makes the label exactly as
    // large as the new text.
    adjustSize();
    m_infoString = text();
}

QString TVersionLabel::ComputeText() {
    QString text;
    if (m_designing) {
        text = QStringLiteral("Keine Designinfo");
        if (m_showPrefix) text = m_prefix + QLatin1Char(' ') + text;
        return text;
    }
    std::string file = m_filename.isEmpty() ? platform::RunningProgramPath() : m_filename.toStdString();
    // Paths longer than 255 characters are cut to that length before the block is read.
    if (file.size() > kMaxPathLength) file.resize(kMaxPathLength);
    const auto block = platform::ReadVersionBlock(file);
    if (!block) {
        text = QStringLiteral("FEHLER: Keine Daten verfügbar!");
    } else if (m_resource == TVersionResources::vrFlags) {
        text = FlagsText(*block);
    } else {
        text = [&]() -> QString {
            if (m_langCharset == QLatin1String("-1")) {
                const auto translation = block->Query("\\VarFileInfo\\Translation");
                if (!translation || translation->length < 4 || translation->bytes.size() < 4)
                    return QStringLiteral("FEHLER: Übersetzungsinfo nicht gefunden!");
                const auto& b = translation->bytes;
                char code[9];
                // The first two 16-bit little-endian words become eight hex digits: bytes 07 04 B0
                // 04 give "040704B0".
                std::snprintf(code, sizeof code, "%04X%04X", b[0] | (b[1] << 8), b[2] | (b[3] << 8));
                // Because the code is stored, later refreshes skip the translation look-up and use
                // the stored code directly.
                m_langCharset = QString::fromLatin1(code);  // kept, without another refresh
            }
            const auto value = block->Query("\\StringFileInfo\\" + m_langCharset.toStdString() + "\\" + m_key.toStdString());
            if (!value) return QStringLiteral("FEHLER: Keine Versionsinfo gefunden");
            // A value of length 1 or less counts as missing, with a text that differs from the
            // not-found case only by its final exclamation mark.
            if (value->length <= 1) return QStringLiteral("FEHLER: Keine Versionsinfo gefunden!");
            return QString::fromStdString(value->Utf8());
        }();
    }
    if (m_showPrefix) text = m_prefix + QLatin1Char(' ') + text;
    return text;
}

} // namespace vistel::app
