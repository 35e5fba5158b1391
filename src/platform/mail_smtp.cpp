/*
 * Submits a message over SMTP with libcurl's easy interface. SendOverSmtp checks the settings,
 * recipient and attachments, and opens a MimeStream before any connection is made. curl then pulls
 * the message through ReadMime during one blocking curl_easy_perform, and curl's code and the
 * server's last reply code are mapped to a MailResult. Both public entry points call GlobalInit
 * before touching curl.
 */
#include "platform/mail_smtp.h"

#include "platform/mail_mime.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace vistel::platform {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 120; // a transfer slower than 1 byte/s for this long is given up

void GlobalInit() {
    static std::once_flag once;
    // call_once runs the global setup a single time, even when several threads send at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t ReadMime(char* buffer, size_t size, size_t count, void* user) {
    auto* stream = static_cast<MimeStream*>(user);
    const size_t got = stream->read(buffer, size * count);
    // A 0 return tells curl the upload is complete, so a read failure has to become an abort
    // rather than a silently shortened message.
    if (got == 0 && stream->failed()) return CURL_READFUNC_ABORT;
    return got;
}

bool SmtpScheme(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char c = url[i];
            if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != prefix[i]) return false;
        }
        return true;
    };
    return starts("smtp://") || starts("smtps://");
}

MailResult MapCurlResult(CURLcode code, long response, std::string_view error) {
    // curl's own code decides first, and the server's reply matters only for other codes. A 552
    // reply gives TextTooLarge, and error text naming RCPT or a 550, 551 or 553 reply gives
    // UnknownRecipient.
    switch (code) {
    case CURLE_OK: return MailResult::Success;
    case CURLE_LOGIN_DENIED: return MailResult::LoginFailure;
    case CURLE_OUT_OF_MEMORY: return MailResult::InsufficientMemory;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_READ_ERROR: return MailResult::AttachmentOpenFailure;
    default: break;
    }
    if (response == 552) return MailResult::TextTooLarge;
    if (error.find("RCPT") != std::string_view::npos || response == 550 || response == 551 || response == 553) {
        return MailResult::UnknownRecipient;
    }
    return MailResult::Failure;
}

} // namespace

std::string SenderAddress(const MailMessage& message, const SmtpSettings& settings) {
    if (IsMailAddress(message.originatorAddress)) return message.originatorAddress;
    if (IsMailAddress(settings.from)) return settings.from;
    const char* user = std::getenv("USER");
    char host[256] = {};
    // gethostname gets one byte less than the zeroed buffer, so a cut name stays NUL-terminated.
    // An error or an empty name becomes "localhost".
    if (::gethostname(host, sizeof host - 1) != 0 || !*host) std::snprintf(host, sizeof host, "localhost");
    const std::string local = user && *user ? user : "vistel";
    std::string domain = host;
    // A host without a dot gets ".localdomain", so "box" becomes "box.localdomain". If USER holds
    // characters that IsMailAddress rejects, the fixed fallback is returned.
    if (domain.find('.') == std::string::npos) domain += ".localdomain";
    const std::string candidate = local + "@" + domain;
    return IsMailAddress(candidate) ? candidate : "vistel@localhost.localdomain";
}

bool SmtpSupported() {
    GlobalInit();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    for (const char* const* protocol = info ? info->protocols : nullptr; protocol && *protocol; ++protocol) {
        if (std::string_view(*protocol) == "smtp") return true;
    }
    return false;
}

MailResult SendOverSmtp(const MailMessage& message, const SmtpSettings& settings, std::string* detail) {
    auto explain = [&](std::string text) {
        if (detail) *detail = std::move(text);
    };
    if (!settings.configured()) {
        explain("no SMTP server configured");
        return MailResult::UserAbort;
    }
    if (!SmtpScheme(settings.url)) {
        explain("SMTP server address must start with smtp:// or smtps://: " + settings.url);
        return MailResult::Failure;
    }
    if (!IsMailAddress(message.recipientAddress)) {
        explain("not a mail address: " + message.recipientAddress);
        return MailResult::InvalidRecipients;
    }

    MimeEnvelope envelope;
    envelope.fromAddress = SenderAddress(message, settings);
    envelope.fromName = message.originatorName.empty() ? settings.fromName : message.originatorName;
    MimeStream stream(message, envelope);
    // The stream is opened before curl is set up, so missing or unreadable attachments are
    // reported without contacting the server.
    if (const MailResult opened = stream.open(); opened != MailResult::Success) {
        explain("attachment missing or unreadable");
        return opened;
    }

    GlobalInit();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return MailResult::InsufficientMemory;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, ("<" + message.recipientAddress + ">").c_str()), &curl_slist_free_all);
    if (!recipients) return MailResult::InsufficientMemory;

    // Zeroed so that an empty buffer after the transfer means curl wrote no message, in which case
    // curl_easy_strerror supplies the text.
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    const std::string sender = "<" + envelope.fromAddress + ">";
    curl_easy_setopt(h, CURLOPT_URL, settings.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadMime);
    // curl keeps only this pointer. stream, sender, recipients and error must therefore outlive
    // curl_easy_perform, which they do as locals.
    curl_easy_setopt(h, CURLOPT_READDATA, &stream);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // Required maps to CURLUSESSL_ALL, which fails without TLS, and Try maps to CURLUSESSL_TRY,
    // which carries on in plain text. Anything else turns TLS off.
    const long tls = settings.tls == SmtpTls::Required ? CURLUSESSL_ALL
                     : settings.tls == SmtpTls::Try    ? CURLUSESSL_TRY
                                                       : CURLUSESSL_NONE;
    curl_easy_setopt(h, CURLOPT_USE_SSL, tls);
    if (!settings.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings.caFile.c_str());
    if (!settings.user.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, settings.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, settings.password.c_str());
    }

    const CURLcode code = curl_easy_perform(h);
    long response = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    if (code != CURLE_OK) explain(*error ? std::string(error) : std::string(curl_easy_strerror(code)));
    // A stream read failure takes precedence over curl's code, since curl reports it only as an
    // aborted transfer.
    if (stream.failed()) return MailResult::AttachmentOpenFailure;
    return MapCurlResult(code, response, error);
}

} // namespace vistel::platform
