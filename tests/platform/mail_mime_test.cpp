/*
 * Checks the MIME renderer against Python's email package as an independent reader. Each message
 * is rendered, written to a .eml file and parsed by test::ParseMail, and the decoded headers, body
 * and attachment bytes are compared with the input. Attachment contents come from a seeded
 * Mersenne Twister, so every run sees the same bytes. Further tests cover line breaks in header
 * text, folding of long subjects, attachment checks done before rendering, and the encoder helpers
 * against fixed expected strings.
 */
#include "mail_test_tools.h"
#include "platform/mail_mime.h"

#include <gtest/gtest.h>

#include <random>

namespace vistel::platform {
namespace {

using test::ParseMail;
using test::ReadBytes;
using test::TempDir;

// Keeps only the low byte of each 32-bit draw; the seed makes the bytes repeatable between runs.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(generator());
    return bytes;
}

// The parsed directory is created here because ParseMail writes its script, its facts file and the
// attachment files into it; RenderMime must also report Success.
test::ParsedMail RenderAndParse(const MailMessage& message, const TempDir& dir, MimeEnvelope envelope = {}) {
    MailResult result{};
    const std::string text = RenderMime(message, envelope, &result);
    EXPECT_EQ(result, MailResult::Success);
    test::WriteText(dir / "message.eml", text);
    std::filesystem::create_directory(dir / "parsed");
    return ParseMail(dir / "message.eml", dir / "parsed");
}

TEST(MailMime, StandardReaderSeesHeadersBodyAndTwoAttachmentsInOrder) {
    TempDir dir;
    const auto report = RandomBytes(100'000, 1);
    const auto archive = RandomBytes(58, 2);
    test::WriteBytes(dir / "Angebot 17.BRP", report);
    test::WriteBytes(dir / "BDVIEW.ZIP", archive);
    MailMessage message;
    message.subject = "Brindle Angebot 17.BRP 12.12.26 18:57:17 – Größe ≥ 1";
    message.body = "Um die angehängte \".BRP\"-Datei zu öffnen,\r\nZeile = zwei \r\n\r\nEnde.";
    message.recipientName = "Jürgen Müller";
    message.recipientAddress = "juergen@example.org";
    message.attachments = {(dir / "Angebot 17.BRP").string(), (dir / "BDVIEW.ZIP").string()};
    MimeEnvelope envelope;
    envelope.fromAddress = "reports@example.org";
    envelope.fromName = "Buchhaltung \"Nord\"";

    const auto parsed = RenderAndParse(message, dir, envelope);
    EXPECT_EQ(parsed.defects, "");
    EXPECT_EQ(parsed.headers.at("Subject"), message.subject);
    EXPECT_EQ(parsed.headers.at("To"), "Jürgen Müller <juergen@example.org>");
    // The display name with quotes comes back as a quoted string with its inner quotes
    // backslash-escaped, while the umlaut name in To needs no quoting.
    EXPECT_EQ(parsed.headers.at("From"), "\"Buchhaltung \\\"Nord\\\"\" <reports@example.org>");
    EXPECT_TRUE(parsed.headers.count("Date") && parsed.headers.count("Message-ID"));
    // A MIME reader hands text lines back with LF ends.
    EXPECT_EQ(parsed.body, "Um die angehängte \".BRP\"-Datei zu öffnen,\nZeile = zwei \n\nEnde.");
    // Names and bytes must match in order: 100,000 random bytes first, then 58.
    ASSERT_EQ(parsed.attachmentNames, (std::vector<std::string>{"Angebot 17.BRP", "BDVIEW.ZIP"}));
    EXPECT_EQ(ReadBytes(parsed.attachmentFiles[0]), report);
    EXPECT_EQ(ReadBytes(parsed.attachmentFiles[1]), archive);
}

TEST(MailMime, AttachmentBytesAndNamesSurviveAtEveryLineAndChunkBoundary) {
    // Sizes sit on base64 edges: 57 input bytes fill one 76-character line, 58 spill one byte onto
    // a second line, and 57*1024 plus one more probe a chunk boundary; the names add quotes, shell
    // syntax, umlauts, a 74-character name and a backslash.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, "leer.brp"},
        {1, "a"},
        {2, "Zwei Bytes.BRP"},
        {57, "genau eine Zeile.brp"},
        {58, "O'Brien \"Q4\" $(rm -rf x) `id` ;&|.BRP"},
        {57 * 1024, "Übersicht März.BRP"},
        {57 * 1024 + 1, std::string(70, 'x') + ".BRP"},
        {3 * 57 * 1024 + 5, "Bericht\\Back.brp"},
    };
    for (const auto& [size, name] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        // Seeding with the size gives each case different bytes that stay the same between runs.
        const auto bytes = RandomBytes(size, static_cast<unsigned>(size));
        test::WriteBytes(dir / name, bytes);
        MailMessage message;
        message.recipientAddress = "a@b.example";
        message.attachments = {(dir / name).string()};
        const auto parsed = RenderAndParse(message, dir);
        EXPECT_EQ(parsed.defects, "");
        ASSERT_EQ(parsed.attachmentNames, std::vector<std::string>{name});
        EXPECT_EQ(ReadBytes(parsed.attachmentFiles[0]), bytes);
    }
}

TEST(MailMime, LineBreaksInHeaderTextCannotAddHeaders) {
    TempDir dir;
    test::WriteText(dir / "r.brp", "x");
    MailMessage message;
    // Header text holds both CRLF and a bare LF; the expected results show each CR and each LF
    // turned into a space, so Bericht is followed by two spaces and no Bcc header appears.
    message.subject = "Bericht\r\nBcc: victim@example.org";
    message.recipientName = "A\nBcc: other@example.org";
    message.recipientAddress = "a@b.example";
    message.attachments = {(dir / "r.brp").string()};
    const auto parsed = RenderAndParse(message, dir);
    EXPECT_EQ(parsed.headers.count("Bcc"), 0u);
    EXPECT_EQ(parsed.headers.at("To"), "\"A Bcc: other@example.org\" <a@b.example>");
    EXPECT_EQ(parsed.headers.at("Subject"), "Bericht  Bcc: victim@example.org");
}

TEST(MailMime, LongSubjectsAreFoldedAndReadBackWhole) {
    TempDir dir;
    test::WriteText(dir / "r.brp", "x");
    MailMessage message;
    message.recipientAddress = "a@b.example";
    message.attachments = {(dir / "r.brp").string()};
    // One subject has long words separated by spaces, the other long unbroken text with multibyte
    // characters inside and at the end, so both must be folded and read back whole.
    const std::vector<std::string> subjects = {std::string(40, 'w') + " " + std::string(50, 'v') + " ende",
                                               std::string(30, 'a') + "ä" + std::string(100, 'b') + "€"};
    for (const auto& subject : subjects) {
        message.subject = subject;
        const std::string text = RenderMime(message, {});
        std::istringstream lines(text.substr(0, text.find("\r\n\r\n")));
        // Only the header block up to the first blank line is checked; getline leaves the CR on
        // each line, so 79 allows 78 characters plus the CR.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
        EXPECT_EQ(RenderAndParse(message, dir).headers.at("Subject"), subject);
    }
}

TEST(MailMime, AttachmentProblemsAreReportedBeforeAnyByteIsWritten) {
    TempDir dir;
    test::WriteText(dir / "r.brp", "x");
    const std::string good = (dir / "r.brp").string();
    struct Case {
        std::vector<std::string> attachments;
        MailResult expected;
    };
    // Each case must yield an empty text and the listed result. A missing second file after a good
    // one shows that every attachment is checked before rendering; a directory cannot be opened;
    // and no attachment at all is a Failure.
    const std::vector<Case> cases = {
        {{(dir / "missing.brp").string()}, MailResult::AttachmentNotFound},
        {{good, (dir / "missing.zip").string()}, MailResult::AttachmentNotFound},
        {{dir.path().string()}, MailResult::AttachmentOpenFailure},
        {{good, good, good}, MailResult::TooManyFiles},
        {{}, MailResult::Failure},
    };
    for (const auto& c : cases) {
        MailMessage message;
        message.recipientAddress = "a@b.example";
        message.attachments = c.attachments;
        MailResult result{};
        EXPECT_EQ(RenderMime(message, {}, &result), "");
        EXPECT_EQ(result, c.expected);
    }
}

TEST(MailMime, EncoderPieces) {
    EXPECT_EQ(Base64Lines(""), "");
    EXPECT_EQ(Base64Lines("M"), "TQ==\r\n");
    EXPECT_EQ(Base64Lines("Ma"), "TWE=\r\n");
    EXPECT_EQ(Base64Lines("Man"), "TWFu\r\n");
    // 58 zero bytes: the first 57 make one full line of 76 'A', and the last byte alone encodes as
    // AA== on a second line.
    EXPECT_EQ(Base64Lines(std::string(58, '\0')), std::string(76, 'A') + "\r\nAA==\r\n");

    // The '=' becomes =3D, a space or tab before a line end becomes =20 or =09, the bare LF
    // becomes CRLF, and ü becomes its two UTF-8 bytes.
    EXPECT_EQ(QuotedPrintable("a=b \r\nc\td\t\nü"), "a=3Db=20\r\nc\td=09\r\n=C3=BC");
    // 200 plain characters followed by 30 '=' signs, each encoded as three characters, force soft
    // line breaks; every line without its CR must stay within 76.
    const std::string qp = QuotedPrintable(std::string(200, 'x') + std::string(30, '='));
    std::istringstream lines(qp);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        EXPECT_LE(line.size(), 76u);
    }

    EXPECT_EQ(EncodeHeaderText("Plain ASCII", 9), "Plain ASCII");
    EXPECT_EQ(EncodeHeaderText("Größe", 9), "=?UTF-8?B?R3LDtsOfZQ==?=");
    {
        // tzset makes the C library reread TZ after it changes; the tzset after the block picks up
        // the zone that was restored.
        test::ScopedEnv zone("TZ", "UTC");
        tzset();
        EXPECT_EQ(MailDate(0), "Thu, 1 Jan 1970 00:00:00 +0000");
        test::ScopedEnv berlin("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        // 15,552,000 s is exactly 180 days after the epoch, at midnight UTC, which falls in
        // Central European summer time and shows as 02:00 +0200.
        EXPECT_EQ(MailDate(15'552'000), "Tue, 30 Jun 1970 02:00:00 +0200");
    }
    tzset();
    EXPECT_EQ(FreshToken(24).size(), 24u);
    // Two tokens of the same length must differ.
    EXPECT_NE(FreshToken(24), FreshToken(24));
}

TEST(MailMessageModel, AddressesAndFileNames) {
    for (const char* good : {"a@b.example", "first.last+tag@sub.example.org"}) EXPECT_TRUE(IsMailAddress(good)) << good;
    // Rejected: empty text, the placeholder, a missing local or domain part, a space, an empty
    // domain label, angle brackets, a CRLF followed by a header, and a domain starting with a dot.
    for (const char* bad : {"", "Bitte auswählen!", "@example.org", "a@", "a b@example.org", "a@b..c", "<a@b.c>",
                            "a@b.c\r\nBcc: x@y.z", "a@.b"}) {
        EXPECT_FALSE(IsMailAddress(bad)) << bad;
    }
    // Only the last path component becomes the attachment name; a bare name is returned unchanged.
    EXPECT_EQ(AttachmentFileName("/tmp/x/Angebot 17.BRP"), "Angebot 17.BRP");
    EXPECT_EQ(AttachmentFileName("BDVIEW.ZIP"), "BDVIEW.ZIP");
    MailMessage noFile;
    // An empty path counts as a missing file.
    noFile.attachments = {""};
    EXPECT_EQ(CheckAttachments(noFile), MailResult::AttachmentNotFound);
}

} // namespace
} // namespace vistel::platform
