// render: draws a metafile (or the pages of a report file) to PNG, SVG or PDF.
#include "emf_qt/emf_player.h"
#include "emf_qt/render.h"
#include "verb.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<QGuiApplication> EnsureApplication() {
    if (QCoreApplication::instance()) return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vistel-convert";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Usage() {
    std::fprintf(stderr, "usage: vistel-convert render IN.emf OUT.(png|svg|pdf) [--dpi N]\n");
    return 2;
}

int RunRender(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    double dpi = 96;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dpi" && i + 1 < args.size()) {
            char* end = nullptr;
            dpi = std::strtod(args[++i].c_str(), &end);
            if (!end || *end || !(dpi >= 1 && dpi <= 2400)) {
                std::fprintf(stderr, "render: --dpi wants a number from 1 to 2400\n");
                return 2;
            }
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
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(in, bytes)) {
        std::fprintf(stderr, "render: cannot read %s\n", in.c_str());
        return 1;
    }
    auto app = EnsureApplication();
    vistel::emf_qt::RenderResult result;
    if (suffix == "png") result = vistel::emf_qt::RenderPng(bytes, out, dpi);
    else if (suffix == "svg") result = vistel::emf_qt::RenderSvg(bytes, out);
    else result = vistel::emf_qt::RenderPdf({std::span<const std::uint8_t>(bytes)}, out);
    for (const auto& warning : result.report.warnings) std::fprintf(stderr, "render: %s: %s\n", in.c_str(), warning.c_str());
    if (!result.ok) {
        std::fprintf(stderr, "render: %s: %s\n", in.c_str(), result.error.c_str());
        return 1;
    }
    return 0;
}

const vistel::convert::Verb kRender{{"render", "render IN.emf OUT.(png|svg|pdf) [--dpi N]",
                                     "draw a metafile to an image, SVG or PDF", &RunRender}};

} // namespace
