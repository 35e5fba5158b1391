#pragma once
// TQRPreviewImage: the page inside the preview control. Paints the white
// paper, the page stretched over the image, a black frame and a drop shadow.
//
// Playing a metafile is the expensive part, so the image keeps its last
// rendering: a picture of the visible part of the page plus a margin. Paint
// events inside that picture only copy it; the metafile is played again only
// when the visible part leaves the picture, the size changes or the page
// changes. The page itself is fetched (and decoded) only in ShowPage.

#include <QImage>
#include <QWidget>

#include "emf/metafile.h"

namespace vistel::preview {

class PreviewPrinter;

class TQRPreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit TQRPreviewImage(QWidget* parent = nullptr);

    void SetPrinter(PreviewPrinter* printer) { m_printer = printer; }
    PreviewPrinter* Printer() const { return m_printer; }

    // Fetches page n from the printer and paints it at once.
    void ShowPage(int n);
    int ShownPage() const { return m_shownPage; }
    bool HasPage() const { return m_hasPage; }
    // The page could not be read: it shows as blank paper.
    bool Damaged() const { return m_damaged; }
    const emf::Metafile& Page() const { return m_page; }
    int LayoutZoom() const { return m_zoom; }
    void SetLayoutZoom(int zoom) { m_zoom = zoom; }
    // Forgets the kept rendering (the next paint plays the metafile again).
    void DropRendering();
    // How often the metafile was played (for tests and benchmarks).
    int RenderCount() const { return m_renderCount; }

    // Paints the whole image into `painter` (no caching): the paper, the
    // page, the frame and the shadow for an image of size `size`.
    static void PaintPage(QPainter& painter, QSize size, const emf::Metafile* page, bool paper);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect VisibleRect() const;
    void Render(const QRect& area);

    PreviewPrinter* m_printer = nullptr;
    int m_shownPage = 1;
    emf::Metafile m_page;
    bool m_hasPage = false;
    bool m_damaged = false;
    int m_zoom = 100;
    // The kept rendering: `m_cache` shows `m_cacheRect` of the image.
    QImage m_cache;
    QRect m_cacheRect;
    int m_renderCount = 0;
};

} // namespace vistel::preview
