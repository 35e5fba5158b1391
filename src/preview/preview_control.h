#pragma once
// TQRPreview: the scrollable area that shows one page of a report printer
// at a zoom factor, with the automatic zooms "whole page" and "page width",
// and that turns the printer's posted page and progress messages into the
// events OnPageAvailable and OnProgressUpdate.

#include <QScrollArea>
#include <functional>

#include "preview/preview_image.h"

namespace vistel::preview {

class PreviewPrinter;

enum class ZoomMode { FitPage = 0, FitWidth = 1, FixedZoom = 2 };

class TQRPreview : public QScrollArea {
    Q_OBJECT
public:
    using TQRPageAvailableEvent = std::function<void(TQRPreview* sender, int pageNum)>;
    using TQRProgressUpdateEvent = std::function<void(TQRPreview* sender, int progress)>;

    explicit TQRPreview(QWidget* parent = nullptr);
    ~TQRPreview() override;

    void AttachPrinter(PreviewPrinter* printer);
    PreviewPrinter* Printer() const { return m_printer; }

    int PageNumber() const { return m_pageNumber; }
    void SetPageNumber(int n) { GoToPage(n); }
    int Zoom() const { return m_zoom; }
    void SetZoom(int z) { ChangeZoom(z); }
    ZoomMode Mode() const { return m_zoomMode; }

    void FitPageZoom();
    void FitWidthZoom();
    void LayoutPage();
    // Shows page n again, even when it is the current page.
    void ShowPageAgain(int n);

    TQRPreviewImage* Image() const { return m_image; }
    QWidget* Surface() const { return m_surface; }

    TQRPageAvailableEvent OnPageAvailable;
    TQRProgressUpdateEvent OnProgressUpdate;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool GoToPage(int n); // true when it fetched a page
    void ChangeZoom(int z);
    void ApplyZoomMode();
    void Detach();
    void ResetScrollBars();

    QWidget* m_surface;
    TQRPreviewImage* m_image;
    PreviewPrinter* m_printer = nullptr;
    int m_pageNumber = 1;
    int m_zoom = 100;
    ZoomMode m_zoomMode = ZoomMode::FixedZoom;
};

} // namespace vistel::preview
