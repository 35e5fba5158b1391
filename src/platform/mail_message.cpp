/*
 * Checks a message before it is handed on: a loose test of mailbox address syntax, the display
 * name of an attachment path, and a pre-flight test that each attachment exists, is a regular file
 * and opens for reading. CheckAttachments only probes each file and closes it again, so a later
 * open can still fail and callers must handle that.
 */
#include "platform/mail_message.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistel::platform {

bool IsMailAddress(std::string_view text) {
    const auto at = text.rfind('@');
    // The last '@' splits the local part from the domain, and both must be non-empty, so "@x" and
    // "a@" fail.
    if (at == std::string_view::npos || at == 0 || at + 1 >= text.size()) return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
    }
    const auto domain = text.substr(at + 1);
    return domain.front() != '.' && domain.back() != '.' && domain.find("..") == std::string_view::npos;
}

std::string AttachmentFileName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

MailResult CheckAttachments(const MailMessage& message) {
    if (message.attachments.size() > 2) return MailResult::TooManyFiles;
    if (message.attachments.empty()) return MailResult::Failure;
    for (const auto& path : message.attachments) {
        if (path.empty()) return MailResult::AttachmentNotFound;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno == EACCES) return MailResult::AttachmentOpenFailure;
            return MailResult::AttachmentNotFound;
        }
        if (!S_ISREG(info.st_mode)) return MailResult::AttachmentOpenFailure;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return MailResult::AttachmentOpenFailure;
        ::close(fd);
    }
    return MailResult::Success;
}

} // namespace vistel::platform
