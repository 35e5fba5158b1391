/*
 * Turns Qt strings into a platform mail message, hands it to platform::SubmitMail and tells the
 * user how it went. The presenter and the parent window are function-local statics that every call
 * shares. SetMailPresenter swaps the presenter; while it is empty, ShowInMessageBox shows the text
 * instead, or writes it to stderr when the process has no QApplication. SendMailWithAttachments
 * turns exceptions into result values, logs any detail text with qWarning, and maps the numeric
 * result through MailResultText to decide whether and how to tell the user.
 */
#include "mail/send_mail.h"

#include "platform/mail_submit.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QtDebug>

#include <cstdio>

namespace vistel::mail {
namespace {

// Stays empty until SetMailPresenter installs one; an empty presenter means the message-box path
// below is used.
MailPresenter& Presenter() {
    static MailPresenter presenter;
    return presenter;
}

// QPointer becomes null when its widget is destroyed, so a deleted parent falls back to the active
// window instead of dangling.
QPointer<QWidget>& ParentWindow() {
    static QPointer<QWidget> parent;
    return parent;
}

void ShowInMessageBox(MailNotice kind, const QString& text) {
    // Also true under a plain QCoreApplication, and when no application object exists at all.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets in this process (a command-line run): the text goes to stderr.
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    QWidget* parent = ParentWindow() ? ParentWindow().data() : QApplication::activeWindow();
    // An empty application display name falls back to the fixed title "Vistel".
    const QString title = QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Vistel")
                                                                           : QApplication::applicationDisplayName();
    if (kind == MailNotice::Information) QMessageBox::information(parent, title, text, QMessageBox::Ok);
    else QMessageBox::critical(parent, title, text, QMessageBox::Ok);
}

} // namespace

MailPresenter SetMailPresenter(MailPresenter presenter) {
    // The old presenter is moved out before the new one is stored, so a caller can restore it
    // later by passing the return value back in.
    MailPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

void SetMailParentWindow(QWidget* parent) { ParentWindow() = parent; }

// Codes missing from this switch, such as 4 or 6, give nullopt, and SendMailWithAttachments then
// shows nothing.
std::optional<QString> MailResultText(int result) {
    switch (result) {
    case 0: return QStringLiteral("Erfolgreich übergeben! (überprüfen Sie den Postausgang!)");
    case 1: return QStringLiteral("Benutzer hat Senden abgebrochen oder MAPI nicht installiert.");
    case 2: return QStringLiteral("Unbekannter Fehler.");
    case 3: return QStringLiteral("Benutzerlogin (z.B. bei Outlook) fehlgeschlagen.");
    case 5: return QStringLiteral("Nicht genug Speicher.");
    case 9: return QStringLiteral("Zu viele Dateien zum Anhängen.");
    case 10: return QStringLiteral("Zu viele Empfänger angegeben.");
    case 11: return QStringLiteral("Datei zum versenden nicht gefunden");
    case 12: return QStringLiteral("Datei zum versenden konnte nicht geöffnet werden.");
    case 14: return QStringLiteral("Empfänger im Adressbuch nicht gefunden. ");
    case 15: return QStringLiteral("Empfängertyp nicht MAPI_TO, MAPI_CC oder MAPI_BCC.");
    case 18: return QStringLiteral("Text zu groß.");
    case 21: return QStringLiteral("Emailadresse nicht angegeben!)");
    default: return std::nullopt;
    }
}

platform::MailResult SendMailWithAttachments(const QString& subject, const QString& body,
                                             const QString& originatorName, const QString& originatorAddress,
                                             const QString& recipientName, const QString& recipientAddress,
                                             const QString& attachment1, const QString& attachment2,
                                             bool showDialog) {
    platform::MailMessage message;
    message.subject = subject.toStdString();
    message.body = body.toStdString();
    message.originatorName = originatorName.toStdString();
    message.originatorAddress = originatorAddress.toStdString();
    message.recipientName = recipientName.toStdString();
    message.recipientAddress = recipientAddress.toStdString();
    message.attachments.push_back(attachment1.toStdString());
    // An empty second path sends one attachment; the first path is always added, even when empty.
    if (!attachment2.isEmpty()) message.attachments.push_back(attachment2.toStdString());

    std::string detail;
    // Preset so that an exception other than bad_alloc leaves the result at Failure, with the
    // exception text kept as the detail.
    platform::MailResult result = platform::MailResult::Failure;
    try {
        result = platform::SubmitMail(message, showDialog, &detail);
    } catch (const std::bad_alloc&) {
        result = platform::MailResult::InsufficientMemory;
    } catch (const std::exception& error) {
        detail = error.what();
    }
    // Detail text is only logged; the user sees the fixed German text for the code.
    if (!detail.empty()) qWarning().noquote() << "mail:" << QString::fromStdString(detail);

    const int code = static_cast<int>(result);
    // Example: code 0 gives the "Erfolgreich übergeben" information, code 9 the error "Zu viele
    // Dateien zum Anhängen.", and code 4 no notice at all.
    if (const auto text = MailResultText(code)) {
        const MailNotice kind = code == 0 ? MailNotice::Information : MailNotice::Error;
        // An installed presenter takes the place of the message boxes entirely.
        if (Presenter()) Presenter()(kind, *text);
        else ShowInMessageBox(kind, *text);
    }
    return result;
}

} // namespace vistel::mail
