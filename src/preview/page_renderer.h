#pragma once
// How a page's metafile is drawn: stretched over a target rectangle of a
// QPainter. The EMF player supplies the real one; tests count calls.

#include <QRectF>
#include <functional>

#include "emf/metafile.h"

class QPainter;

namespace vistel::preview {

using PageRenderer = std::function<void(QPainter& painter, const emf::Metafile& page, const QRectF& target)>;

// The renderer the preview uses; replacing it affects pages painted later.
const PageRenderer& CurrentPageRenderer();
void SetPageRenderer(PageRenderer renderer);

} // namespace vistel::preview
