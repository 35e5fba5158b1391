/*
 * Picks the mail path for a message: with showDialog it goes to the mail client, otherwise over
 * SMTP, with settings loaded anew on each call.
 */
#include "platform/mail_submit.h"

#include "platform/mail_config.h"
#include "platform/mail_handoff.h"
#include "platform/mail_smtp.h"

namespace vistel::platform {

MailResult SubmitMail(const MailMessage& message, bool showDialog, std::string* detail) {
    if (showDialog) return HandOffToMailClient(message, detail);
    return SendOverSmtp(message, LoadSmtpSettings(), detail);
}

bool MailRouteAvailable() { return MailClientAvailable() || LoadSmtpSettings().configured(); }

} // namespace vistel::platform
