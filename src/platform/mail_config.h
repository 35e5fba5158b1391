#pragma once
// Where outgoing mail goes when it is not handed to a mail client: the SMTP
// server from section [Mail] of "_Brindle.ini" in the user's configuration
// folder, overridden by VISTEL_SMTP_* / VISTEL_MAIL_* environment variables.
//
//   [Mail]
//   SmtpUrl=smtp://mail.example.org:587   ; smtps://… for TLS from the start
//   SmtpUser=…            SmtpPassword=…
//   SmtpTls=try           ; try (default: STARTTLS when offered), required, off
//   SmtpCaFile=/etc/ssl/company-ca.pem   ; extra trusted certificates (optional)
//   From=reports@example.org
//   FromName=Buchhaltung

#include <filesystem>
#include <string>
#include <string_view>

namespace vistel::platform {

enum class SmtpTls { Try, Required, Off };

struct SmtpSettings {
    std::string url;
    std::string user;
    std::string password;
    SmtpTls tls = SmtpTls::Try;
    std::string caFile;   // certificates to trust besides the system's
    std::string from;     // envelope sender and From address; empty: user@host
    std::string fromName;
    bool configured() const { return !url.empty(); }
};

// $XDG_CONFIG_HOME/_Brindle.ini, else ~/.config/_Brindle.ini.
std::filesystem::path BrindleIniPath();

// Reads section [Mail] of INI text (the program's INI reading: names without
// regard to case, values trimmed, ';' and '#' comments). Unknown keys are ignored.
SmtpSettings ParseSmtpSettings(std::string_view iniText);

// The settings in effect: the INI file (missing or unreadable: none), then the
// environment variables VISTEL_SMTP_URL, VISTEL_SMTP_USER, VISTEL_SMTP_PASSWORD,
// VISTEL_SMTP_TLS, VISTEL_SMTP_CA_FILE, VISTEL_MAIL_FROM and
// VISTEL_MAIL_FROM_NAME over it.
SmtpSettings LoadSmtpSettings();

} // namespace vistel::platform
