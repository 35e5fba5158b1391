#pragma once
// The send routine: one message with one recipient and one or two files,
// handed to the user's mail client (compose window) or, without the dialog
// flag, sent over the configured SMTP server. The outcome is shown to the
// user in German, through a presenter that tests can replace.

#include "platform/mail_message.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vistel::mail {

enum class MailNotice { Information, Error };

// Shows one result text. The default shows a message box with an OK button.
using MailPresenter = std::function<void(MailNotice kind, const QString& text)>;

// Installs presenter (empty: the message boxes again) and returns the one before.
MailPresenter SetMailPresenter(MailPresenter presenter);

// Parent window of the default message boxes (empty: the active window).
void SetMailParentWindow(QWidget* parent);

// The text shown for a result code, or nothing for codes that show nothing.
std::optional<QString> MailResultText(int result);

// Builds the message (no originator when both originator texts are empty; the
// second file only when its path is not empty), hands it on and shows the
// outcome: result 0 as information, the listed failures as errors, other
// codes not at all. Raises nothing. The result is returned for callers that
// need to know whether the client still holds the files.
platform::MailResult SendMailWithAttachments(const QString& subject, const QString& body,
                                             const QString& originatorName, const QString& originatorAddress,
                                             const QString& recipientName, const QString& recipientAddress,
                                             const QString& attachment1, const QString& attachment2,
                                             bool showDialog);

} // namespace vistel::mail
