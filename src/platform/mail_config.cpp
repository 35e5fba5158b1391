/*
 * Builds the SMTP settings in effect from two sources that pass through the same Apply step:
 * section [Mail] of the INI file, read up to a size cap, and then the environment variables, each
 * of which replaces the value the file gave. Keys are matched without regard to case, and keys
 * that are not known change nothing. A missing or unreadable file leaves the defaults for the
 * environment to fill.
 */
#include "platform/mail_config.h"

#include "platform/ascii_names.h"
#include "platform/ini_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vistel::platform {
namespace {

// 1 << 20 is 1048576 bytes; anything past that point in a longer file is never parsed.
constexpr std::size_t kMaxIniBytes = 1 << 20; // a settings file is small; read no more than this

// A value that is not recognised keeps the current setting, so "SmtpTls=maybe" leaves tls as it
// was, which is Try by default.
SmtpTls ParseTls(std::string_view value, SmtpTls fallback) {
    if (SameAsciiName(value, "required") || SameAsciiName(value, "yes")) return SmtpTls::Required;
    if (SameAsciiName(value, "off") || SameAsciiName(value, "no")) return SmtpTls::Off;
    if (SameAsciiName(value, "try")) return SmtpTls::Try;
    return fallback;
}

// Shared by the INI path and the environment path, so both set the same fields for the same key
// names.
void Apply(SmtpSettings& settings, std::string_view key, std::string_view value) {
    if (SameAsciiName(key, "SmtpUrl")) settings.url = value;
    else if (SameAsciiName(key, "SmtpUser")) settings.user = value;
    else if (SameAsciiName(key, "SmtpPassword")) settings.password = value;
    else if (SameAsciiName(key, "SmtpTls")) settings.tls = ParseTls(value, settings.tls);
    else if (SameAsciiName(key, "SmtpCaFile")) settings.caFile = value;
    else if (SameAsciiName(key, "From")) settings.from = value;
    else if (SameAsciiName(key, "FromName")) settings.fromName = value;
}

void FromEnvironment(SmtpSettings& settings) {
    static constexpr std::pair<const char*, const char*> kVariables[] = {
        {"VISTEL_SMTP_URL", "SmtpUrl"},     {"VISTEL_SMTP_USER", "SmtpUser"},
        {"VISTEL_SMTP_PASSWORD", "SmtpPassword"}, {"VISTEL_SMTP_TLS", "SmtpTls"}, {"VISTEL_SMTP_CA_FILE", "SmtpCaFile"},
        {"VISTEL_MAIL_FROM", "From"},       {"VISTEL_MAIL_FROM_NAME", "FromName"},
    };
    for (const auto& [variable, key] : kVariables) {
        // An empty variable counts as unset and therefore cannot clear a value taken from the INI
        // file.
        if (const char* value = std::getenv(variable); value && *value) Apply(settings, key, value);
    }
}

} // namespace

std::filesystem::path BrindleIniPath() { return IniFile::ResolvePath("_Brindle.ini"); }

SmtpSettings ParseSmtpSettings(std::string_view iniText) {
    SmtpSettings settings;
    const IniDocument document = IniDocument::Parse(iniText);
    for (const char* key : {"SmtpUrl", "SmtpUser", "SmtpPassword", "SmtpTls", "SmtpCaFile", "From", "FromName"}) {
        if (const auto value = document.Value("Mail", key)) Apply(settings, key, *value);
    }
    return settings;
}

SmtpSettings LoadSmtpSettings() {
    SmtpSettings settings;
    std::ifstream in(BrindleIniPath(), std::ios::binary);
    if (in) {
        std::string text;
        // The string is sized to the cap, filled by one read, and then cut back to the number of
        // bytes actually read (gcount).
        text.resize(kMaxIniBytes);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        settings = ParseSmtpSettings(text);
    }
    // Runs even when the file is missing, so environment variables alone can configure mail.
    FromEnvironment(settings);
    return settings;
}

} // namespace vistel::platform
