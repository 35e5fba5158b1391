#pragma once
// Helpers of the mail tests: an independent MIME reader (Python's email
// package) that turns a message into plain facts, percent-decoding of mailto
// URLs, and scoped environment variables.

#include "support/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vistel::test {

// Sets (or with nullopt removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
        if (const char* old = std::getenv(m_name.c_str())) m_old = old;
        if (value) ::setenv(m_name.c_str(), value->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

inline std::string ReadText(const std::filesystem::path& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, {text.begin(), text.end()});
}

// What a standard MIME reader sees in a message.
struct ParsedMail {
    std::map<std::string, std::string> headers; // decoded: From, To, Subject, Date, Message-ID, Bcc
    std::string body;                          // decoded text part, line ends as in the message
    std::vector<std::string> attachmentNames;
    std::vector<std::filesystem::path> attachmentFiles; // their decoded bytes, written to files
    std::string defects;
};

// Parses messageFile with /usr/bin/python3's email package; attachments are
// written as outDir/0, outDir/1, …
inline ParsedMail ParseMail(const std::filesystem::path& messageFile, const std::filesystem::path& outDir) {
    const auto script = outDir / "parse.py";
    WriteText(script, R"(import sys, email, email.policy
msg = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
out = open(sys.argv[2] + '/facts', 'w', encoding='utf-8', newline='')
def put(key, value):
    out.write(key + '\t' + value.replace('\\', '\\\\').replace('\r', '\\r').replace('\n', '\\n') + '\n')
for h in ('From', 'To', 'Subject', 'Date', 'Message-ID', 'Bcc'):
    if msg[h] is not None: put('header:' + h, str(msg[h]))
n = 0
for part in msg.walk():
    if part.is_multipart(): continue
    if part.get_content_disposition() == 'attachment':
        put('attachment', part.get_filename())
        open(sys.argv[2] + '/' + str(n), 'wb').write(part.get_payload(decode=True))
        n += 1
    else:
        put('body', part.get_payload(decode=True).decode(part.get_content_charset()))
for d in msg.defects: put('defect', type(d).__name__)
)");
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + messageFile.string() + "' '" + outDir.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    ParsedMail parsed;
    std::istringstream facts(ReadText(outDir / "facts"));
    for (std::string line; std::getline(facts, line);) {
        const auto tab = line.find('\t');
        std::string key = line.substr(0, tab), raw = line.substr(tab + 1), value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                const char c = raw[++i];
                value += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
            } else {
                value += raw[i];
            }
        }
        if (key.rfind("header:", 0) == 0) parsed.headers[key.substr(7)] = value;
        else if (key == "body") parsed.body = value;
        else if (key == "defect") parsed.defects += value + " ";
        else if (key == "attachment") {
            parsed.attachmentFiles.push_back(outDir / std::to_string(parsed.attachmentNames.size()));
            parsed.attachmentNames.push_back(value);
        }
    }
    return parsed;
}

inline std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A mailto: URL split into its fields (decoded), repeated fields in order.
inline std::multimap<std::string, std::string> MailtoFields(const std::string& url, std::string* to = nullptr) {
    std::multimap<std::string, std::string> fields;
    const auto question = url.find('?');
    if (to) *to = PercentDecode(url.substr(7, question == std::string::npos ? std::string::npos : question - 7));
    if (question == std::string::npos) return fields;
    std::istringstream query(url.substr(question + 1));
    for (std::string pair; std::getline(query, pair, '&');) {
        const auto equals = pair.find('=');
        fields.emplace(pair.substr(0, equals), PercentDecode(pair.substr(equals + 1)));
    }
    return fields;
}

} // namespace vistel::test
