#pragma once
// What the player tests share: one application object for the whole test
// program, drawing a metafile into a white square, and little-endian words as
// record bytes. Each test file picks its own page geometry.
#include "emf_qt/emf_player.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vistel::emf_qt::harness {

// Qt needs an application object for fonts; one for the whole test program.
inline void App() {
    static int argc = 1;
    static char name[] = "emf_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv); // lives for the whole test program
}

inline QImage Draw(const std::vector<std::uint8_t>& bytes, PlayReport* report = nullptr, int size = 100) {
    App();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const PlayReport r = PlayMetafile(painter, bytes, QRectF(0, 0, size, size), PlayOptions{false});
    painter.end();
    if (report) *report = r;
    return image;
}

inline std::vector<std::uint8_t> Bytes(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (auto w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

} // namespace vistel::emf_qt::harness
