#include "platform/mail_config.h"

#include "platform/ini_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vistel::platform {
namespace {

constexpr std::size_t kMaxIniBytes = 1 << 20; // a settings file is small; read no more than this

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

SmtpTls ParseTls(std::string_view value, SmtpTls fallback) {
    if (SameNoCase(value, "required") || SameNoCase(value, "yes")) return SmtpTls::Required;
    if (SameNoCase(value, "off") || SameNoCase(value, "no")) return SmtpTls::Off;
    if (SameNoCase(value, "try")) return SmtpTls::Try;
    return fallback;
}

void Apply(SmtpSettings& settings, std::string_view key, std::string_view value) {
    if (SameNoCase(key, "SmtpUrl")) settings.url = value;
    else if (SameNoCase(key, "SmtpUser")) settings.user = value;
    else if (SameNoCase(key, "SmtpPassword")) settings.password = value;
    else if (SameNoCase(key, "SmtpTls")) settings.tls = ParseTls(value, settings.tls);
    else if (SameNoCase(key, "SmtpCaFile")) settings.caFile = value;
    else if (SameNoCase(key, "From")) settings.from = value;
    else if (SameNoCase(key, "FromName")) settings.fromName = value;
}

void FromEnvironment(SmtpSettings& settings) {
    static constexpr std::pair<const char*, const char*> kVariables[] = {
        {"VISTEL_SMTP_URL", "SmtpUrl"},     {"VISTEL_SMTP_USER", "SmtpUser"},
        {"VISTEL_SMTP_PASSWORD", "SmtpPassword"}, {"VISTEL_SMTP_TLS", "SmtpTls"}, {"VISTEL_SMTP_CA_FILE", "SmtpCaFile"},
        {"VISTEL_MAIL_FROM", "From"},       {"VISTEL_MAIL_FROM_NAME", "FromName"},
    };
    for (const auto& [variable, key] : kVariables) {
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
        text.resize(kMaxIniBytes);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        settings = ParseSmtpSettings(text);
    }
    FromEnvironment(settings);
    return settings;
}

} // namespace vistel::platform
