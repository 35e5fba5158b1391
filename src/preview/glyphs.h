#pragma once
// The preview's own pictures, found by the resource names of the toolbar
// ("QRPRINTBITMAP", ...). They are SVG, drawn sharp at 1x and 2x.

#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

namespace vistel::preview {

// The resource path of a glyph name; empty for an unknown name.
QString GlyphPath(const QString& resourceName);
// An icon with pixmaps rendered at `side` and 2 x `side` pixels.
QIcon GlyphIcon(const QString& resourceName, int side = 16);
// Draws a named picture stretched over `target` (toolbar background).
void PaintPicture(QPainter& painter, const QString& resourceName, const QRectF& target);

} // namespace vistel::preview
