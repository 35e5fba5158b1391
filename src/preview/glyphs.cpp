/*
 * Maps the toolbar's resource names to SVG files in the compiled-in Qt resource bundle and turns
 * them into icons or stretched pictures. GlyphPath is the one lookup that both drawing helpers go
 * through, and it registers the bundle on its first call, so neither helper needs any setup of its
 * own.
 */
#include "preview/glyphs.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

static void InitPreviewResources() { Q_INIT_RESOURCE(preview); }

namespace vistel::preview {
namespace {

const QHash<QString, QString>& Names() {
    static const QHash<QString, QString> names = {
        {"QRZOOMTOFITBITMAP", "zoom_to_fit"},   {"QRZOOMTO100BITMAP", "zoom_to_100"},
        {"QRZOOMTOWIDTHBITMAP", "zoom_to_width"}, {"QRFIRSTPAGEBITMAP", "first_page"},
        {"QRPREVPAGEBITMAP", "prev_page"},      {"QRNEXTPAGEBITMAP", "next_page"},
        {"QRLASTPAGEBITMAP", "last_page"},      {"QRPRINTSETUPBITMAP", "print_setup"},
        {"QRPRINTBITMAP", "print"},             {"QRSAVEBITMAP", "save"},
        {"QROPENBITMAP", "open"},               {"MAILGLYPH", "mail"},
        {"EXITGLYPH", "exit"},                  {"TOOLBARIMAGE", "toolbar"},
        {"MAINICON", "window_icon"},
    };
    return names;
}

} // namespace

QString GlyphPath(const QString& resourceName) {
    // A function-local static is initialised exactly once, so Q_INIT_RESOURCE runs before the
    // first lookup and never again.
    static const bool loaded = (InitPreviewResources(), true);
    (void)loaded;
    const auto it = Names().find(resourceName);
    // An unknown name gives an empty path, so the renderer built from it is invalid: GlyphIcon
    // then returns a null icon and PaintPicture draws nothing.
    if (it == Names().end()) return {};
    return QStringLiteral(":/vistel/preview/%1.svg").arg(*it);
}

QIcon GlyphIcon(const QString& resourceName, int side) {
    QSvgRenderer svg(GlyphPath(resourceName));
    QIcon icon;
    if (!svg.isValid()) return icon;
    // Pixmaps with device pixel ratios 1 and 2 let the icon pick a sharp one on normal and
    // high-density screens. For example, a side of 16 gives 16×16 and 32×32.
    for (int scale : {1, 2}) {
        QPixmap pm(side * scale, side * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, pm.width(), pm.height()));
        p.end();
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    return icon;
}

void PaintPicture(QPainter& painter, const QString& resourceName, const QRectF& target) {
    QSvgRenderer svg(GlyphPath(resourceName));
    if (!svg.isValid()) return;
    // Ignoring the aspect ratio fills the target exactly, even when its proportions differ from
    // the picture's.
    svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
    svg.render(&painter, target);
}

} // namespace vistel::preview
