#pragma once
// TQRStandardPreview: the window in which the user reads a report. The page
// control fills it; below are a one-line status panel and the toolbar with
// zoom, page and command buttons. All texts are German except "Page" and
// "of" in the status line.

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "preview/form_position.h"
#include "preview/gauge.h"
#include "preview/preview_control.h"
#include "preview/preview_printer.h"

class QButtonGroup;

namespace vistel::preview {

// The dialogs and message boxes the window opens. The defaults are Qt's;
// tests put their own in to drive the commands.
struct PreviewDialogs {
    // The chosen file, or an empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& filter)> getOpenFileName;
    // The chosen file and its 1-based filter index; nothing when cancelled.
    std::function<std::optional<std::pair<QString, int>>(QWidget* parent, const QStringList& filters,
                                                         const QString& defaultSuffix)>
        getSaveFileName;
    std::function<void(QWidget* parent, const QString& text)> showMessage;
    std::function<void(QWidget* parent, const QString& text)> showError;
    std::function<bool(QWidget* parent, const QString& text)> askYesNo;

    static PreviewDialogs Standard();
};

// The modifier keys and mouse buttons of the last key event, as one set.
struct ShiftStateSet {
    bool shift = false, alt = false, ctrl = false;
    bool left = false, right = false, middle = false;
    bool operator==(const ShiftStateSet&) const = default;
    static ShiftStateSet Shift() { return {true, false, false}; }
    static ShiftStateSet Ctrl() { return {false, false, true}; }
};

// The toolbar panel: its background picture is stretched over it.
class PreviewToolbar : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class TQRStandardPreview : public QWidget {
    Q_OBJECT
public:
    // `printer` is not owned and may be null; the flags show Save, Load,
    // PrintSetup and Mail.
    TQRStandardPreview(QWidget* owner, PreviewPrinter* printer, bool showExport, bool showOpen,
                       bool showSetup, bool showMail);
    // The same, keeping `printer` alive as long as the window.
    TQRStandardPreview(QWidget* owner, std::unique_ptr<PreviewPrinter> printer, bool showExport,
                       bool showOpen, bool showSetup, bool showMail);
    ~TQRStandardPreview() override;

    void ShowPreview();
    void UpdateStatus();

    // Handlers, with their usual names.
    void ZoomToFitClick();
    void ZoomTo100Click();
    void ZoomToWidthClick();
    void FirstPageClick();
    void PrevPageClick();
    void NextPageClick();
    void LastPageClick();
    void PrintSetupClick();
    void PrintClick();
    void SaveClick();
    void MailClick();
    void LoadClick();
    void ExitClick();
    void QRPreviewPageAvailable(TQRPreview* sender, int pageNum);
    void QRPreviewProgressUpdate(TQRPreview* sender, int progress);

    PreviewPrinter* Printer() const { return m_printer; }
    TQRPreview* QRPreview() const { return m_preview; }
    TQRGauge* Gauge() const { return m_gauge; }
    QLabel* Status() const { return m_status; }
    TFormPosition* FormPosition1() const { return m_formPosition; }
    QWidget* Toolbar() const { return m_toolbar; }
    QWidget* StatusPanel() const { return m_statusPanel; }
    QAbstractButton* Button(const QString& name) const; // by component name, e.g. "Save"
    ShiftStateSet ShiftState() const { return m_shiftState; }

    PreviewDialogs Dialogs = PreviewDialogs::Standard();
    int Tag = 0;

    // The mail command of the Mail button, installed by the program.
    using MailCommand = std::function<void(TQRStandardPreview& window)>;
    static void SetMailCommand(MailCommand command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build(PreviewPrinter* printer, bool showExport, bool showOpen, bool showSetup, bool showMail);
    void FormKeyDown(int key);
    void WMMouseWheel(int delta);
    void ToolbarResize();
    void LayoutPanels();
    QToolButton* MakeGlyphButton(const char* name, int left, const QString& hint, const char* glyph);
    QToolButton* MakeCaptionButton(const char* name, int left, int width, const QString& caption,
                                   const QString& hint, const char* glyph, int iconSide = 16);
    // Runs a command; its errors go to the error display.
    void Guarded(const std::function<void()>& command);

    std::unique_ptr<PreviewPrinter> m_ownedPrinter;
    PreviewPrinter* m_printer = nullptr;
    TQRPreview* m_preview = nullptr;
    QWidget* m_statusPanel = nullptr;
    QWidget* m_panel1 = nullptr;
    QLabel* m_status = nullptr;
    TQRGauge* m_gauge = nullptr;
    PreviewToolbar* m_toolbar = nullptr;
    QPushButton* m_exit = nullptr;
    QButtonGroup* m_zoomGroup = nullptr;
    TFormPosition* m_formPosition = nullptr;
    ShiftStateSet m_shiftState;
    bool m_placementRestored = false;
    bool m_closing = false;
};

} // namespace vistel::preview
