/*
 * Draws the start window's 640 × 480 background in code: a warm left column and a cool right panel
 * split at x = 282, a top band, two headings with red underlines, a fanned page emblem beside the
 * product mark, and the settings heading. ProgramIcon renders the program's SVG at four sizes into
 * one icon.
 */
#include "app/start_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "platform/desktop_integration.h"

namespace vistel::app {
namespace {

// The ink colour, used for the band, the headings, the mark and the page outlines.
const QColor kInk(0x1f, 0x3a, 0x5f);
const QColor kPaper(0xfb, 0xf8, 0xf1);
const QColor kMist(0xee, 0xf2, 0xf7);

// A small fanned stack of report pages, the program's emblem.
void DrawPages(QPainter& p, QPointF at) {
    // Pages are drawn back to front, i = 2 first, so the front page (i = 0) ends on top; page i
    // sits i·(9, 5) px further right and down and is turned −6 + 6i degrees, giving −6°, 0° and
    // +6°.
    for (int i = 2; i >= 0; --i) {
        p.save();
        p.translate(at + QPointF(i * 9.0, i * 5.0));
        p.rotate(-6.0 + i * 6.0);
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(i == 0 ? Qt::white : QColor(0xf6, 0xf7, 0xfa));
        p.drawRect(QRectF(0, 0, 46, 60));
        // Only the front page, the one left visible, gets a title bar, five lines alternating 34
        // and 28 px wide, and a red mark.
        if (i == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawRect(QRectF(6, 8, 26, 4));
            p.setBrush(QColor(0x9a, 0xa8, 0xba));
            for (int r = 0; r < 5; ++r) p.drawRect(QRectF(6, 18 + r * 7, r % 2 ? 28 : 34, 2.5));
            p.setBrush(QColor(0xc0, 0x39, 0x2b));
            p.drawRect(QRectF(30, 46, 10, 8));
        }
        p.restore();
    }
}

} // namespace

QImage StartPicture() {
    // A new RGB888 image is uninitialised; the two gradient fills, 282 + 358 = 640 px wide and
    // full height, cover every pixel.
    QImage image(640, 480, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Left: warm paper for the two editions; right: a cool panel for the settings.
    QLinearGradient left(0, 0, 0, 480);
    left.setColorAt(0, kPaper);
    left.setColorAt(1, QColor(0xf1, 0xeb, 0xde));
    p.fillRect(QRect(0, 0, 282, 480), left);
    QLinearGradient right(282, 0, 640, 480);
    right.setColorAt(0, QColor(0xf7, 0xf9, 0xfc));
    right.setColorAt(1, kMist);
    p.fillRect(QRect(282, 0, 358, 480), right);

    // A band across the top and the divider between the columns.
    p.fillRect(QRect(0, 0, 640, 8), kInk);
    p.fillRect(QRect(0, 8, 640, 2), QColor(0xc0, 0x39, 0x2b));
    p.fillRect(QRect(281, 24, 1, 416), QColor(0xd5, 0xcd, 0xbd));

    // Edition headings above the two paragraphs.
    QFont heading(QStringLiteral("Arial"));
    heading.setPixelSize(13);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(kInk);
    p.drawText(QPointF(30, 126), QStringLiteral("Brindle® Wartung"));
    p.drawText(QPointF(30, 294), QStringLiteral("Brindle® Handel"));
    // Each underline lies 4 px below its heading's baseline (126 → 130, 294 → 298).
    p.fillRect(QRect(30, 130, 60, 2), QColor(0xc0, 0x39, 0x2b));
    p.fillRect(QRect(30, 298, 60, 2), QColor(0xc0, 0x39, 0x2b));
    p.fillRect(QRect(24, 268, 236, 1), QColor(0xd5, 0xcd, 0xbd));

    // The product mark over the version line.
    DrawPages(p, QPointF(330, 52));
    QFont mark(QStringLiteral("Liberation Serif"));
    mark.setPixelSize(50);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(kInk);
    p.drawText(QRectF(400, 38, 220, 62), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Vistel"));
    QFont sub(QStringLiteral("Arial"));
    sub.setPixelSize(12);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    p.setFont(sub);
    p.setPen(QColor(0x5a, 0x6b, 0x80));
    p.drawText(QRectF(400, 100, 220, 20), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("REPORTBETRACHTER"));

    // Settings heading.
    p.setFont(heading);
    p.setPen(kInk);
    p.drawText(QPointF(300, 196), QStringLiteral("Einstellungen"));
    return image;
}

QIcon ProgramIcon() {
    const auto svg = platform::ProgramIconSvg();
    QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // The transparent fill is needed because a new QImage holds uninitialised data; the
        // renderer scales the drawing to the whole image.
        image.fill(Qt::transparent);
        QPainter p(&image);
        renderer.render(&p);
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace vistel::app
