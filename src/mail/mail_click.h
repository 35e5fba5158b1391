#pragma once
// The preview window's mail command: a copy of the report on screen goes to
// the user's mail client under the report's own name, with a German body text
// and, when the user wants it and it lies in the start folder, the viewer's
// archive "BDVIEW.ZIP". The copy is written into a private temporary folder,
// never into the start folder, so no file of the user's is replaced or deleted.

#include <QDateTime>
#include <QString>

#include <functional>

class QWidget;

namespace vistel::platform {
class Registry;
}

namespace vistel::mail {

inline constexpr const char* kRecipientPlaceholder = "Bitte auswählen!";
inline constexpr const char* kViewerArchiveName = "BDVIEW.ZIP";
inline constexpr const char* kViewerDownloadAddress = "https://www.norvell.example/download/BDVIEW.EXE";

// The per-user mail option, as the start window writes it.
inline constexpr const char* kMailOptionKey = "\\SOFTWARE\\NORVELL\\Brindle\\Diruzedezu";
inline constexpr const char* kMailOptionValue = "MailEXE";

// Reads the mail option: false when the option key is missing, else whether
// "MailEXE" is non-zero. A missing "MailEXE" in an existing key, or one that is
// not an integer, raises the key store's RegistryError with its text.
bool ReadMailOption(platform::Registry& currentUser);
bool ReadMailOption(); // the user's key store

struct MailClickContext {
    // The report printer's title (the opened file's name without extension).
    QString reportName;
    // Saves the finished report to the given path; writes nothing for an
    // unfinished report. Its exceptions end the command.
    std::function<void(const QString& path)> saveReport;
    // The start folder (ProgramPath), where the viewer archive is looked for.
    QString startFolder;
    // The mail option (empty: ReadMailOption() on the user's key store).
    std::function<bool()> mailOption;
    QWidget* parent = nullptr;
    std::function<QDateTime()> now; // empty: the current time
};

// The process-wide recipient text; a new preview window empties it.
QString MailRecipientText();
void ResetMailRecipient();

// Text A (with the viewer archive) and text B (with the download address),
// lines separated by CR LF.
QString MailBodyWithArchive();
QString MailBodyWithDownload();

// Report name → attachment name: the file-name part without surrounding
// blanks and control characters, ".BRP" added when it holds no dot.
QString MailAttachmentName(const QString& reportName);

// "Brindle <Name> <short date> <long time>" in the default locale's formats.
QString MailSubject(const QString& name, const QDateTime& when);

// The whole command. Does nothing for an empty report name.
void MailClick(const MailClickContext& context);

// Private folders whose copy a mail client may still be reading (a compose
// window that is still open) are removed here; the application calls it at
// its end, and it runs at process exit as well.
void RemoveMailCopiesStillHeld();
int MailCopiesStillHeld();

} // namespace vistel::mail
