/*
 * Implements the preview's mail command. MailClick saves a report copy into a fresh private
 * temporary folder and picks the body text and an optional viewer archive from the user's mail
 * option. It then hands both to SendMailWithAttachments with a subject built from the name and the
 * time. The recipient text is process-wide and gets a placeholder on first use. Each PrivateFolder
 * is removed when MailClick returns. The exception is a successful send with an existing copy: the
 * folder then moves to a process-wide HeldFolders list, which RemoveMailCopiesStillHeld or program
 * exit empties.
 */
#include "mail/mail_click.h"

#include "mail/send_mail.h"
#include "platform/key_store.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace vistel::mail {
namespace {

QString& RecipientText() {
    // Survives between calls; MailClick fills it only while it is empty.
    static QString text;
    return text;
}

// Folders handed to a mail client that may still read from them.
class HeldFolders {
public:
    // The static instance is destroyed at program exit, which removes whatever folders are still
    // held.
    ~HeldFolders() { removeAll(); }
    void add(std::filesystem::path folder) {
        // Every member locks the same mutex, so adds, removals and counts from several threads do
        // not race on the list.
        std::lock_guard lock(m_mutex);
        m_folders.push_back(std::move(folder));
    }
    void removeAll() {
        std::lock_guard lock(m_mutex);
        for (const auto& folder : m_folders) {
            std::error_code ec;
            // The error_code overload skips a folder that is gone or cannot be removed instead of
            // throwing, and the list is cleared either way.
            std::filesystem::remove_all(folder, ec);
        }
        m_folders.clear();
    }
    int count() {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_folders.size());
    }

private:
    std::mutex m_mutex;
    std::vector<std::filesystem::path> m_folders;
};

HeldFolders& Held() {
    static HeldFolders folders;
    return folders;
}

// A fresh folder only this user can read, for the attachment copy; removed
// with its content unless the copy is handed over to a mail client.
class PrivateFolder {
public:
    PrivateFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR is treated as unset. mkdtemp fills in the six X characters and creates
        // the folder with mode 0700.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vistel-mail-XXXXXX";
        // Throwing here leaves m_path empty, so no destructor removes anything.
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("Kein temporärer Ordner für die Mail-Kopie in " +
                                     std::filesystem::path(pattern).parent_path().string());
        }
        m_path = pattern;
    }
    ~PrivateFolder() {
        if (m_path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    // Clearing m_path stops the destructor from removing the folder; the held list owns it from
    // here on.
    void handOver() {
        Held().add(m_path);
        m_path.clear();
    }

private:
    std::filesystem::path m_path;
};

QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// Covers space and every code unit below it, such as tab, CR and NUL.
bool BlankOrControl(QChar c) { return c.unicode() <= 0x20; }

// The locale's long time without its time-zone part, as a desktop clock shows it.
QString LongTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        // Apostrophes toggle Qt's quoted-text mode and are still copied; only unquoted 't', the
        // time-zone letter, is dropped, so "HH:mm:ss t" becomes "HH:mm:ss".
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    return out.trimmed();
}

} // namespace

bool ReadMailOption(platform::Registry& currentUser) {
    // Returns false without reading when the key cannot be opened; otherwise 0 means off and any
    // other value means on.
    if (!currentUser.OpenKeyReadOnly(kMailOptionKey)) return false;
    const bool on = currentUser.ReadInteger(kMailOptionValue) != 0;
    currentUser.CloseKey();
    return on;
}

bool ReadMailOption() {
    platform::Registry registry(platform::RootKey::CurrentUser);
    return ReadMailOption(registry);
}

QString MailRecipientText() { return RecipientText(); }
void ResetMailRecipient() { RecipientText().clear(); }

QString MailBodyWithArchive() {
    return QStringLiteral("Um die angehängte \".BRP\"-Datei zu öffnen,\r\n"
                          "können Sie den freien BDVisteler installieren.\r\n"
                          "Entpacken Sie die beigefügte \"BDVIEW.ZIP\" in ein\r\n"
                          "beliebiges Verzeichnis und führen die \"SETUP.EXE\" aus!\r\n"
                          "Danach können Sie *.BRP-Dateien anzeigen und drucken.");
}

QString MailBodyWithDownload() {
    return QStringLiteral("Um die angehängte \".BRP\"-Datei zu öffnen,\r\n"
                          "können Sie den freien BDVisteler installieren.\r\n"
                          "Downloaden Sie den BDVisteler von  ") +
           QString::fromLatin1(kViewerDownloadAddress);
}

QString MailAttachmentName(const QString& reportName) {
    // lastIndexOf gives -1 when there is no slash, so +1 keeps the whole name.
    QString name = reportName.mid(reportName.lastIndexOf(QLatin1Char('/')) + 1);
    while (!name.isEmpty() && BlankOrControl(name.front())) name.remove(0, 1);
    while (!name.isEmpty() && BlankOrControl(name.back())) name.chop(1);
    // "." and ".." name folders, not files: they get the extension too.
    if (!name.contains(QLatin1Char('.')) || name == QLatin1String(".") || name == QLatin1String("..")) {
        name += QLatin1String(".BRP");
    }
    return name;
}

QString MailSubject(const QString& name, const QDateTime& when) {
    // A default QLocale, so the date and time follow the user's locale settings.
    const QLocale locale;
    return QStringLiteral("Brindle ") + name + QLatin1Char(' ') +
           locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), LongTimeFormat(locale));
}

void MailClick(const MailClickContext& context) {
    // An empty report name ends the command with nothing changed.
    if (context.reportName.isEmpty()) return;
    const QString start = context.startFolder.isEmpty() ? QDir::currentPath() : context.startFolder;
    QDir::setCurrent(start);
    const QString startFolder = WithSlash(start);
    const QString archive = startFolder + QLatin1String(kViewerArchiveName);

    // Step order matters: a broken option value ends the command before
    // anything is written or sent.
    const bool optionOn = context.mailOption ? context.mailOption() : ReadMailOption();
    // The archive is attached only when the option is on and the archive file exists in the start
    // folder.
    const bool attachViewer = optionOn && QFileInfo(archive).isFile();
    const QString name = MailAttachmentName(context.reportName);

    // Created before the save so the copy lands in the private folder; if a later step throws, the
    // destructor removes the folder and its content.
    PrivateFolder folder;
    const QString copy = QString::fromStdString((folder.path() / name.toStdString()).string());
    // Without a saveReport callback no copy is written, and the exists check below then keeps the
    // folder from being held.
    if (context.saveReport) context.saveReport(copy);

    if (RecipientText().isEmpty()) RecipientText() = QString::fromUtf8(kRecipientPlaceholder);
    const QString body = attachViewer ? MailBodyWithArchive() : MailBodyWithDownload();
    const QString second = attachViewer ? archive : QString();
    const QString subject = MailSubject(name, context.now ? context.now() : QDateTime::currentDateTime());

    // The parent window is set only for the duration of the send and cleared right after it.
    SetMailParentWindow(context.parent);
    const auto result = SendMailWithAttachments(subject, body, QString(), QString(), RecipientText(),
                                                RecipientText(), copy, second, true);
    SetMailParentWindow(nullptr);

    // A client that took the message may read the copy only when the user
    // sends; the folder then stays until the program ends.
    if (result == platform::MailResult::Success && QFileInfo::exists(copy)) folder.handOver();
    // Makes the start folder the current directory again after the send.
    QDir::setCurrent(start);
}

// Removes every held folder and its content and empties the list; later handOvers start a new
// list.
void RemoveMailCopiesStillHeld() { Held().removeAll(); }
int MailCopiesStillHeld() { return Held().count(); }

} // namespace vistel::mail
