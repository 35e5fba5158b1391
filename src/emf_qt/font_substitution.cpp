/*
 * Maps a requested face name to a family to draw with. It tries, in order, a fixed table of common
 * face names with metric-compatible substitutes, then the name itself if that family is installed,
 * then a choice made from the LOGFONT pitch and family bits. Installed families are read once from
 * QFontDatabase, lowercased and guarded by a mutex. Table and installed-family lookups both ignore
 * case and surrounding spaces.
 */
#include "font_substitution.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace vistel::emf_qt {

namespace {

const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kMono = QStringLiteral("Liberation Mono");

const QHash<QString, QString>& knownFaces() {
    // Built once on first use. The keys are lowercase to match the trimmed, lowercased key that
    // SubstituteFace builds.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const char* name : {"arial", "helvetica", "ms sans serif", "microsoft sans serif", "tahoma", "verdana",
                                 "segoe ui", "system", "ms shell dlg", "ms shell dlg 2", "arial unicode ms",
                                 "calibri", "trebuchet ms", "lucida sans unicode", "small fonts", "univers",
                                 "swiss", "helv", "arial black", "century gothic", "franklin gothic medium"})
            m.insert(QString::fromLatin1(name), kSans);
        for (const char* name : {"times new roman", "times", "ms serif", "cambria", "georgia", "book antiqua",
                                 "garamond", "roman", "tms rmn", "century schoolbook", "palatino linotype"})
            m.insert(QString::fromLatin1(name), kSerif);
        for (const char* name : {"courier new", "courier", "lucida console", "consolas", "fixedsys", "terminal",
                                 "modern", "ocr-b", "ocr a extended"})
            m.insert(QString::fromLatin1(name), kMono);
        m.insert(QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow"));
        m.insert(QStringLiteral("symbol"), QStringLiteral("Standard Symbols PS"));
        return m;
    }();
    return map;
}

bool installed(const QString& family) {
    static QMutex mutex;
    // Filled on the first call and not refreshed afterwards, so the set reflects the fonts present
    // at that moment.
    static QSet<QString> families;
    QMutexLocker lock(&mutex);
    if (families.isEmpty()) {
        for (const QString& f : QFontDatabase::families()) families.insert(f.toLower());
    }
    return families.contains(family.toLower());
}

} // namespace

QString SubstituteFace(const QString& face, std::uint8_t pitchAndFamily) {
    const QString key = face.trimmed().toLower();
    const auto known = knownFaces().constFind(key);
    if (known != knownFaces().constEnd()) {
        if (installed(*known)) return *known;
        // Only Liberation Sans Narrow ends in Narrow in the table, so Arial Narrow falls to Nimbus
        // Sans Narrow when that family is installed.
        if (known->endsWith(QStringLiteral("Narrow")) && installed(QStringLiteral("Nimbus Sans Narrow")))
            return QStringLiteral("Nimbus Sans Narrow");
        // A missing non-Liberation target, such as the Symbol substitute, falls to the serif face.
        // A missing Liberation face is still returned by name.
        if (*known != kSans && *known != kSerif && *known != kMono) return kSerif;
        return *known;
    }
    if (!key.isEmpty() && installed(face.trimmed())) return face.trimmed();
    // Low bits equal to 1 (FIXED_PITCH) win over the family nibble: 0x31 gives mono, 0x12 gives
    // serif.
    if ((pitchAndFamily & 0x3) == 1) return kMono;
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return kSerif; // FF_ROMAN
    case 0x30: return kMono;  // FF_MODERN
    default: return kSans;
    }
}

} // namespace vistel::emf_qt
