/*
 * Holds the process-wide mail availability probe and the TEmail members that do work. The probe
 * state is a function-local static. RunMailProbe records that it ran and the availability before
 * it may throw, so MailProbeAvailable, which MapiAvail calls, runs the probe only when it has not
 * run yet and can still report the result. The two flag setters keep the log-on flag word in step
 * with their booleans. Each Do* hook forwards to its callback only when one is set.
 */
#include "mail/email.h"

#include "platform/mail_config.h"
#include "platform/mail_handoff.h"
#include "platform/mail_smtp.h"

namespace vistel::mail {
namespace {

struct ProbeState {
    bool ran = false;
    bool available = false;
};

ProbeState& Probe() {
    static ProbeState state;
    return state;
}

} // namespace

void RunMailProbe() {
    ProbeState& state = Probe();
    state.ran = true;
    const bool smtpConfigured = platform::LoadSmtpSettings().configured();
    state.available = platform::MailClientAvailable() || smtpConfigured;
    if (smtpConfigured && !platform::SmtpSupported()) throw EMapiDllError(kMapiDllErrorText);
}

bool MailProbeAvailable() {
    if (!Probe().ran) {
        try {
            RunMailProbe();
        } catch (const EMapiDllError&) {
            // The flag is already set; the error belongs to the start-up probe.
        }
    }
    return Probe().available;
}

void ResetMailProbeForTesting() { Probe() = {}; }

QString ShortenAttachmentName(const QString& name) {
    if (name.size() <= 12) return name;
    QString result = name;
    // Example: "ReportForJanuary.BRP" has its dot at 1-based position 17, so mid(8) keeps
    // "rJanuary.BRP", 12 characters, which the next step leaves alone. Without a dot this step is
    // skipped and only the last 12 characters are kept.
    const qsizetype dot = name.indexOf(QLatin1Char('.')) + 1; // 1-based, 0 when none
    if (dot > 9) result = name.mid(dot - 9);
    if (result.size() > 12) result = result.right(12);
    while (!result.isEmpty() && result.front() == QLatin1Char('.')) result.remove(0, 1);
    return result;
}

TEmail::TEmail(QObject* owner) : QObject(owner) {}

TEmail::~TEmail() {
    if (m_session != 0) {
        try {
            Logoff();
        } catch (...) {
            // A failing log-off must not escape a destructor.
        }
    }
}

void TEmail::SetDownLoadFirst(bool on) {
    m_downLoadFirst = on;
    // Both setters share m_logonFlags, and each sets or clears only its own bit.
    m_logonFlags = on ? (m_logonFlags | kForceDownload) : (m_logonFlags & ~kForceDownload);
}

void TEmail::SetNewSession(bool on) {
    m_newSession = on;
    m_logonFlags = on ? (m_logonFlags | kNewSession) : (m_logonFlags & ~kNewSession);
}

void TEmail::CheckMapi() const {
    if (!MapiAvail()) throw EMapiUnavailable(kMapiUnavailableText);
}

int TEmail::Logoff() {
    // Runs before the session test, so Logoff throws EMapiUnavailable when mail is unavailable
    // even if no session is open.
    CheckMapi();
    if (m_session == 0) return 0;
    // The before-hook sees the session still set, and the after-hook runs once it is cleared.
    DoBeforeLogoff();
    m_session = 0;
    DoAfterLogoff();
    return 0;
}

// An empty std::function is skipped; subclasses can override these virtual hooks to change
// dispatch.
void TEmail::DoBeforeLogon() { if (OnBeforeLogon) OnBeforeLogon(this); }
void TEmail::DoAfterLogon() { if (OnAfterLogon) OnAfterLogon(this); }
void TEmail::DoBeforeLogoff() { if (OnBeforeLogoff) OnBeforeLogoff(this); }
void TEmail::DoAfterLogoff() { if (OnAfterLogoff) OnAfterLogoff(this); }
void TEmail::DoBeforeSaveMail() { if (OnBeforeSaveMail) OnBeforeSaveMail(this); }
void TEmail::DoAfterSaveMail() { if (OnAfterSaveMail) OnAfterSaveMail(this); }
void TEmail::DoBeforeSendMail() { if (OnBeforeSendMail) OnBeforeSendMail(this); }
void TEmail::DoAfterSendMail() { if (OnAfterSendMail) OnAfterSendMail(this); }
void TEmail::DoMapiError(std::uint32_t errorCode) { if (OnMapiError) OnMapiError(this, errorCode); }

} // namespace vistel::mail
