#include "platform/mail_config.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vistel::platform {
namespace {

constexpr std::size_t kMaxIniBytes = 1 << 20; // a settings file is small; read no more than this

std::string_view Trim(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    return text;
}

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
    else if (SameNoCase(key, "From")) settings.from = value;
    else if (SameNoCase(key, "FromName")) settings.fromName = value;
}

void FromEnvironment(SmtpSettings& settings) {
    static constexpr std::pair<const char*, const char*> kVariables[] = {
        {"VISTEL_SMTP_URL", "SmtpUrl"},     {"VISTEL_SMTP_USER", "SmtpUser"},
        {"VISTEL_SMTP_PASSWORD", "SmtpPassword"}, {"VISTEL_SMTP_TLS", "SmtpTls"},
        {"VISTEL_MAIL_FROM", "From"},       {"VISTEL_MAIL_FROM_NAME", "FromName"},
    };
    for (const auto& [variable, key] : kVariables) {
        if (const char* value = std::getenv(variable); value && *value) Apply(settings, key, value);
    }
}

} // namespace

std::filesystem::path BrindleIniPath() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        return std::filesystem::path(config) / "_Brindle.ini";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".config" / "_Brindle.ini";
}

SmtpSettings ParseSmtpSettings(std::string_view iniText) {
    SmtpSettings settings;
    bool inMail = false;
    while (!iniText.empty()) {
        const auto end = iniText.find('\n');
        std::string_view line = Trim(iniText.substr(0, end));
        iniText.remove_prefix(end == std::string_view::npos ? iniText.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            inMail = close != std::string_view::npos && SameNoCase(Trim(line.substr(1, close - 1)), "Mail");
            continue;
        }
        const auto equals = line.find('=');
        if (!inMail || equals == std::string_view::npos) continue;
        Apply(settings, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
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
