#pragma once
// The mail component that sits on the preview window: mail settings as
// properties, the process-wide probe whether mail can leave the program at
// all, and a log-off of an open session on destruction. The program sends
// nothing through it; sending is SendMailWithAttachments.

#include <QObject>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace vistel::mail {

class EMapiDllError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EMapiUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kMapiUnavailableText = "MAPI services are not available on this system";
inline constexpr const char* kMapiDllErrorText = "GetProcAddress for MAPI.DLL function(s) failed";

// The availability probe, run once per process (the application runs it at
// start): mail can leave the program when xdg-email is present or an SMTP
// server is configured. Raises EMapiDllError when an SMTP server is configured
// but the libcurl in use cannot speak SMTP; the flag is set before that.
void RunMailProbe();
bool MailProbeAvailable(); // runs the probe on first use, keeping a raised error quiet
void ResetMailProbeForTesting();

// Names longer than 12 characters: keep the last 8 characters before a dot
// that stands after position 9 with the rest, then at most the last 12
// characters, then drop leading dots.
QString ShortenAttachmentName(const QString& name);

class TEmail : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Recipient READ Recipient WRITE SetRecipient)
    Q_PROPERTY(QStringList CC READ CC WRITE SetCC)
    Q_PROPERTY(QStringList Bcc READ Bcc WRITE SetBcc)
    Q_PROPERTY(QStringList Attachment READ Attachment WRITE SetAttachment)
    Q_PROPERTY(QString Subject READ Subject WRITE SetSubject)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Profile READ Profile WRITE SetProfile)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(bool ShowDialog MEMBER m_showDialog)
    Q_PROPERTY(bool Acknowledge MEMBER m_acknowledge)
    Q_PROPERTY(bool UnreadOnly MEMBER m_unreadOnly)
    Q_PROPERTY(bool UseDefProfile MEMBER m_useDefProfile)
    Q_PROPERTY(bool DownLoadFirst READ DownLoadFirst WRITE SetDownLoadFirst)
    Q_PROPERTY(bool NewSession READ NewSession WRITE SetNewSession)
    Q_PROPERTY(bool TruncAttFN MEMBER m_truncAttFN)
    Q_PROPERTY(bool UseLongMessageID MEMBER m_useLongMessageID)
    Q_PROPERTY(bool MapiAvail READ MapiAvail)

public:
    using TNotifyEvent = std::function<void(QObject* sender)>;
    using TMapiErrorEvent = std::function<void(QObject* sender, std::uint32_t errorCode)>;

    static constexpr std::uint32_t kForceDownload = 0x1000; // log-on flag of DownLoadFirst
    static constexpr std::uint32_t kNewSession = 0x2;       // log-on flag of NewSession
    static constexpr int kShortStringLength = 255;

    explicit TEmail(QObject* owner = nullptr);
    ~TEmail() override;

    QStringList Recipient() const { return m_recipient; }
    void SetRecipient(const QStringList& lines) { m_recipient = lines; }
    QStringList CC() const { return m_cc; }
    void SetCC(const QStringList& lines) { m_cc = lines; }
    QStringList Bcc() const { return m_bcc; }
    void SetBcc(const QStringList& lines) { m_bcc = lines; }
    QStringList Attachment() const { return m_attachment; }
    void SetAttachment(const QStringList& lines) { m_attachment = lines; }
    QString Subject() const { return m_subject; }
    void SetSubject(const QString& text) { m_subject = text.left(kShortStringLength); }
    QString Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text.left(kShortStringLength); }
    QString Profile() const { return m_profile; }
    void SetProfile(const QString& text) { m_profile = text.left(kShortStringLength); }
    QString Password() const { return m_password; }
    void SetPassword(const QString& text) { m_password = text.left(kShortStringLength); }
    bool DownLoadFirst() const { return m_downLoadFirst; }
    void SetDownLoadFirst(bool on);
    bool NewSession() const { return m_newSession; }
    void SetNewSession(bool on);
    bool MapiAvail() const { return MailProbeAvailable(); }
    std::uint32_t LogonFlags() const { return m_logonFlags; }

    // Raises EMapiUnavailable when mail cannot leave the program.
    virtual void CheckMapi() const;
    virtual QString ShortenAttachmentName(const QString& name) const { return mail::ShortenAttachmentName(name); }
    // Ends an open session; 0 when none is open. Runs CheckMapi first.
    int Logoff();

    TNotifyEvent OnBeforeLogon, OnAfterLogon, OnBeforeLogoff, OnAfterLogoff;
    TNotifyEvent OnBeforeSaveMail, OnAfterSaveMail, OnBeforeSendMail, OnAfterSendMail;
    TMapiErrorEvent OnMapiError;

protected:
    virtual void DoBeforeLogon();
    virtual void DoAfterLogon();
    virtual void DoBeforeLogoff();
    virtual void DoAfterLogoff();
    virtual void DoBeforeSaveMail();
    virtual void DoAfterSaveMail();
    virtual void DoBeforeSendMail();
    virtual void DoAfterSendMail();
    virtual void DoMapiError(std::uint32_t errorCode);

private:
    QStringList m_recipient, m_cc, m_bcc, m_attachment;
    QString m_subject, m_text, m_profile, m_password;
    bool m_showDialog = false, m_acknowledge = false, m_unreadOnly = false, m_useDefProfile = false;
    bool m_downLoadFirst = false, m_newSession = false;
    bool m_truncAttFN = true, m_useLongMessageID = true;
    std::uint32_t m_logonFlags = 0;
    std::uintptr_t m_session = 0; // sessions are never opened on this platform's mail route
};

} // namespace vistel::mail
