// render: draws a metafile (or the pages of a report file) to PNG, SVG or PDF.
#include "emf_qt/emf_player.h"
#include "emf_qt/render.h"
#include "store/page_list.h"
#include "verb.h"
#include "verb_qt_common.h"

#include <QFileInfo>

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Reads the whole file into out as raw bytes and returns false only if it cannot be opened or the
// stream goes bad, so an empty file succeeds with out empty.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Usage() {
    std::fprintf(stderr, "usage: vistel-convert render IN.(emf|brp) OUT.(png|svg|pdf) [--dpi N | --width PX] [--pages LIST]\n"
                         "  LIST: page numbers and ranges of a report, e.g. 1-3,7 (all pages by default)\n"
                         "  PNG and SVG write one file per page (OUT-N.png) when more than one page is drawn\n");
    // Exit code 2 marks a command-line mistake, while RunRender keeps 1 for input or drawing
    // failures.
    return 2;
}

// "1-3,7" → {1, 2, 3, 7}; false on anything else.
bool ParsePages(const std::string& text, std::int32_t count, std::vector<std::int32_t>& pages) {
    // Splits on commas, where each part is a number or a range "a-b", and an open range "a-" runs
    // to count. Tracing "1-3,7" with count 9, part "1-3" pushes 1, 2, 3, then part "7" pushes 7,
    // and at moves past the end. An empty part, such as one after a trailing comma, fails because
    // strtol reads no digits.
    std::size_t at = 0;
    // The <= lets a final part that ends at the string's end be read, and after it at becomes size
    // + 1 and the loop stops.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        const std::size_t dash = part.find('-');
        char* end = nullptr;
        const long first = std::strtol(part.c_str(), &end, 10);
        long last = first;
        if (end == part.c_str()) return false;
        if (dash != std::string::npos) {
            const char* tail = part.c_str() + dash + 1;
            last = *tail ? std::strtol(tail, &end, 10) : count;
        }
        if (*end != 0 && dash == std::string::npos) return false;
        // Every page must lie in 1..count, so with count 0 any list is rejected.
        if (first < 1 || last < first || last > count) return false;
        for (long n = first; n <= last; ++n) pages.push_back(static_cast<std::int32_t>(n));
        at = comma + 1;
    }
    return !pages.empty();
}

// With several pages, inserts -N before the suffix in the same directory, so "out/r.png" for page
// 3 gives "out/r-3.png", while a single page keeps the given name.
QString PagePath(const QString& out, std::int32_t page, bool several) {
    if (!several) return out;
    const QFileInfo info(out);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-%1.").arg(page) + info.suffix());
}

int RunRender(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    double dpi = 96;
    int width = 0;
    std::string pageList;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option given as the last argument has no value, so it falls through to the "--" test
        // and prints the usage.
        if (args[i] == "--dpi" && i + 1 < args.size()) {
            char* end = nullptr;
            dpi = std::strtod(args[++i].c_str(), &end);
            // Trailing characters are rejected, and a NaN fails the range test as well.
            if (!end || *end || !(dpi >= 1 && dpi <= 2400)) {
                std::fprintf(stderr, "render: --dpi wants a number from 1 to 2400\n");
                return 2;
            }
        } else if (args[i] == "--width" && i + 1 < args.size()) {
            // atoi yields 0 for text that is not a number, which the range check then rejects.
            width = std::atoi(args[++i].c_str());
            if (width < 1 || width > 30000) {
                std::fprintf(stderr, "render: --width wants a number of pixels from 1 to 30000\n");
                return 2;
            }
        } else if (args[i] == "--pages" && i + 1 < args.size()) {
            pageList = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return Usage();
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) return Usage();
    const std::string& in = files[0];
    const QString out = QString::fromStdString(files[1]);
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != "png" && suffix != "svg" && suffix != "pdf") {
        std::fprintf(stderr, "render: %s: the output must end in .png, .svg or .pdf\n", files[1].c_str());
        return 2;
    }

    // The pages to draw: one metafile, or pages of a report file.
    std::vector<std::pair<std::int32_t, vistel::emf::Metafile>> pages;
    const bool report = QFileInfo(QString::fromStdString(in)).suffix().toLower() == "brp";
    int failures = 0;
    if (report) {
        vistel::store::TQRPageList list;
        list.OpenReportFile(in); // errors name the file; main() prints them
        const std::int32_t count = list.PagesStored();
        std::vector<std::int32_t> wanted;
        if (pageList.empty()) {
            for (std::int32_t n = 1; n <= count; ++n) wanted.push_back(n);
        } else if (!ParsePages(pageList, count, wanted)) {
            std::fprintf(stderr, "render: --pages %s: the report has pages 1 to %d\n", pageList.c_str(), count);
            return 2;
        }
        // Only reached when the report stores no pages and no list was given, since ParsePages
        // never succeeds with an empty list.
        if (wanted.empty()) {
            std::fprintf(stderr, "render: %s holds no pages\n", in.c_str());
            return 1;
        }
        for (std::int32_t n : wanted) {
            // A page that cannot be fetched is reported and counted, and drawing goes on with the
            // rest.
            try {
                pages.emplace_back(n, list.FetchPage(n));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "render: %s\n", e.what());
                ++failures;
            }
        }
    } else {
        if (!pageList.empty()) {
            std::fprintf(stderr, "render: --pages is for report files; %s is one metafile\n", in.c_str());
            return 2;
        }
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(in, bytes)) {
            std::fprintf(stderr, "render: cannot read %s\n", in.c_str());
            return 1;
        }
        pages.emplace_back(1, vistel::emf::Metafile(std::move(bytes)));
    }
    // An empty list here means every fetch failed, and those errors were already printed.
    if (pages.empty()) return 1;

    auto app = vistel::convert::EnsureGuiApplication();
    // Prints the result's note and warnings, tagged with the file and, for reports, the page
    // number, and counts only a result that is not ok as a failure.
    auto complain = [&](std::int32_t n, const vistel::emf_qt::RenderResult& result) {
        const std::string where = report ? in + " page " + std::to_string(n) : in;
        if (!result.note.empty()) std::fprintf(stderr, "render: %s: %s\n", where.c_str(), result.note.c_str());
        for (const auto& warning : result.report.warnings)
            std::fprintf(stderr, "render: %s: %s\n", where.c_str(), warning.c_str());
        if (!result.ok) {
            std::fprintf(stderr, "render: %s: %s\n", where.c_str(), result.error.c_str());
            ++failures;
        }
    };
    if (suffix == "pdf") {
        std::vector<std::span<const std::uint8_t>> spans;
        for (const auto& [n, page] : pages) spans.push_back(page.bytes());
        // All pages go into one PDF, so its single result is reported under the first page number.
        complain(pages.front().first, vistel::emf_qt::RenderPdf(spans, out));
    } else {
        const bool several = pages.size() > 1;
        for (const auto& [n, page] : pages) {
            const QString path = PagePath(out, n, several);
            if (suffix == "svg") {
                complain(n, vistel::emf_qt::RenderSvg(page.bytes(), path));
                continue;
            }
            double pageDpi = dpi;
            if (width > 0) {
                const QSize at96 = vistel::emf_qt::PageSizeAt(page.bytes(), 96);
                // --width overrides --dpi by scaling from the 96-dpi page size, so a page 800
                // pixels wide at 96 dpi with --width 1600 is drawn at 192 dpi. A zero width at 96
                // dpi keeps the --dpi value.
                if (at96.width() > 0) pageDpi = 96.0 * width / at96.width();
            }
            complain(n, vistel::emf_qt::RenderPng(page.bytes(), path, pageDpi));
        }
    }
    // Exits with 1 when any page failed, even though the other pages were written.
    return failures ? 1 : 0;
}

// Binds the verb name, its usage line and its summary to RunRender.
const vistel::convert::Verb kRender{{"render", "render IN.(emf|brp) OUT.(png|svg|pdf) [--dpi N|--width PX] [--pages LIST]",
                                     "draw a metafile or report pages to PNG, SVG or PDF", &RunRender}};

} // namespace
