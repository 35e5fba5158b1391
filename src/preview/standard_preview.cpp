/*
 * Builds and runs the report reading window. Build creates the page control, a status panel and a
 * toolbar of glyph and caption buttons, wires each button and window shortcut to a handler, and
 * binds the printer. Page handlers change the TQRPreview page number and then call UpdateStatus,
 * which reads the printer's page total. Key and wheel events arrive through a filter on the native
 * window handle; it stores the modifier set in m_shiftState, which FormKeyDown and WMMouseWheel
 * then read. Printer commands run inside Guarded, so their exceptions become error boxes, and
 * closing detaches the printer before the self-deleting window goes.
 */
#include "preview/standard_preview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>
#include <QWindow>

#include "export/export_filter_library.h"
#include "platform/posted_message.h"
#include "preview/glyphs.h"
#include "platform/program_paths.h"

namespace vistel::preview {
namespace {

// Fixed pixel heights. LayoutPanels stacks the toolbar lowest and the status panel above it, and
// gives the page control all the height that remains.
constexpr int kToolbarHeight = 29;
constexpr int kStatusHeight = 19;

// One mail command is shared by every preview window and kept in a function-local static, so it
// exists on first use. SetMailCommand replaces it, MailClick reads it, and an empty command makes
// the Mail button do nothing.
TQRStandardPreview::MailCommand& MailSlot() {
    static TQRStandardPreview::MailCommand command;
    return command;
}

// "MS Sans Serif" has no face here; the metric-compatible sans face stands in.
QFont WindowFont() {
    // The lambda runs once, on the first call. It adds the substitution only if none is registered
    // yet, so a mapping set elsewhere is kept.
    static const bool substituted = [] {
        if (QFont::substitutes(QStringLiteral("MS Sans Serif")).isEmpty())
            QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                       {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        return true;
    }();
    (void)substituted;
    // The font is 8 point. Qt resolves the family through the substitution list when the family
    // itself is absent.
    return QFont(QStringLiteral("MS Sans Serif"), 8);
}

// Combines the key event's modifiers with the mouse buttons held at this moment, which
// QGuiApplication reports apart from the event.
ShiftStateSet CurrentShiftState(const QKeyEvent& e) {
    Qt::KeyboardModifiers mods = e.modifiers();
    // The event of a modifier key itself reports the state before it; the
    // set wanted is the state after it.
    const bool press = e.type() == QEvent::KeyPress;
    // A press adds the key's own modifier and a release removes it. For example, pressing Shift
    // alone reports no Shift modifier, yet the set comes out with shift true.
    const auto adjust = [&](Qt::KeyboardModifier m) { mods = press ? (mods | m) : (mods & ~m); };
    if (e.key() == Qt::Key_Shift) adjust(Qt::ShiftModifier);
    if (e.key() == Qt::Key_Control) adjust(Qt::ControlModifier);
    if (e.key() == Qt::Key_Alt) adjust(Qt::AltModifier);
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    ShiftStateSet s;
    s.shift = mods & Qt::ShiftModifier;
    s.ctrl = mods & Qt::ControlModifier;
    s.alt = mods & Qt::AltModifier;
    s.left = buttons & Qt::LeftButton;
    s.right = buttons & Qt::RightButton;
    s.middle = buttons & Qt::MiddleButton;
    return s;
}

} // namespace

// Each slot is wired to a modal Qt dialog, and every lambda blocks until the user answers.
PreviewDialogs PreviewDialogs::Standard() {
    PreviewDialogs d;
    d.getOpenFileName = [](QWidget* parent, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    d.getSaveFileName = [](QWidget* parent, const QStringList& filters,
                           const QString& suffix) -> std::optional<std::pair<QString, int>> {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(suffix);
        dialog.setDirectory(QDir::currentPath());
        // The window asks about overwriting itself, in its own words.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        // A cancel, or an accepted dialog with no file, yields nothing, so callers can tell a
        // cancel from a choice.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        // The index is 1-based. Choosing the third filter gives indexOf 2, so 3 is returned. An
        // unmatched filter gives indexOf -1, which becomes 0.
        return std::pair{dialog.selectedFiles().front(),
                         static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
    };
    // The boxes carry an empty title, so only the text shows.
    d.showMessage = [](QWidget* parent, const QString& text) { QMessageBox::information(parent, QString(), text); };
    d.showError = [](QWidget* parent, const QString& text) { QMessageBox::critical(parent, QString(), text); };
    d.askYesNo = [](QWidget* parent, const QString& text) {
        return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    return d;
}

// The picture is stretched over the whole frame first. The painter ends before QFrame paints its
// sunken border over the picture.
void PreviewToolbar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    PaintPicture(p, QStringLiteral("TOOLBARIMAGE"), QRectF(rect()));
    p.end();
    QFrame::paintEvent(event);
}

// The base resize runs first, so OnResize sees the new width; the window uses this to keep the
// exit button at the right edge.
void PreviewToolbar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (OnResize) OnResize();
}

// Replaces the command for all windows, including ones already open, because MailClick reads the
// slot at click time.
void TQRStandardPreview::SetMailCommand(MailCommand command) { MailSlot() = std::move(command); }

// Creates a top-level window (parent null) around a printer the caller must keep alive; a null
// printer disables the printer commands.
TQRStandardPreview::TQRStandardPreview(QWidget* owner, PreviewPrinter* printer, bool showExport,
                                       bool showOpen, bool showSetup, bool showMail)
    : QWidget(nullptr) {
    Build(printer, showExport, showOpen, showSetup, showMail);
}

// m_ownedPrinter is initialised before Build runs, so m_printer points at the owned object.
TQRStandardPreview::TQRStandardPreview(QWidget* owner, std::unique_ptr<PreviewPrinter> printer,
                                       bool showExport, bool showOpen, bool showSetup, bool showMail)
    : QWidget(nullptr), m_ownedPrinter(std::move(printer)) {
    Build(m_ownedPrinter.get(), showExport, showOpen, showSetup, showMail);
}

// Members are destroyed after this body runs, and QWidget deletes its children only after that.
// Deleting m_preview explicitly here is therefore the only way it goes before m_ownedPrinter.
TQRStandardPreview::~TQRStandardPreview() {
    // The control lets go of the printer before an owned printer goes.
    delete m_preview;
    m_preview = nullptr;
}

// Makes a square 25-pixel button at x = left with a 16-pixel glyph. The object name is what
// Button() finds it by. With no focus, a click leaves keyboard focus where it was.
QToolButton* TQRStandardPreview::MakeGlyphButton(const char* name, int left, const QString& hint,
                                                 const char* glyph) {
    auto* b = new QToolButton(m_toolbar);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, 2, 25, 25);
    b->setToolTip(hint);
    b->setIcon(GlyphIcon(QString::fromLatin1(glyph)));
    b->setIconSize(QSize(16, 16));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Makes a flat button with its caption beside a glyph iconSide pixels square. A tooltip is set
// only for a non-empty hint, so Mail, given an empty hint, has none.
QToolButton* TQRStandardPreview::MakeCaptionButton(const char* name, int left, int width,
                                                   const QString& caption, const QString& hint,
                                                   const char* glyph, int iconSide) {
    auto* b = new QToolButton(m_toolbar);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, 2, width, 25);
    b->setText(caption);
    // The window's own shortcuts carry the accelerators, so that they also
    // work while a button is hidden.
    b->setShortcut(QKeySequence());
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setIcon(GlyphIcon(QString::fromLatin1(glyph), iconSide));
    b->setIconSize(QSize(iconSide, iconSide));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true); // flat
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The order matters. m_preview must exist before its callbacks are set, and m_toolbar before any
// button, because each button is created as a toolbar child.
void TQRStandardPreview::Build(PreviewPrinter* printer, bool showExport, bool showOpen, bool showSetup,
                               bool showMail) {
    setObjectName(QStringLiteral("QRStandardPreview"));
    // With this attribute, close() frees the window, so no caller may use the pointer after
    // closing it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report anzeigen"));
    setWindowIcon(GlyphIcon(QStringLiteral("MAINICON"), 32));
    setFont(WindowFont());
    // This is the start size in pixels; the stored placement replaces it on the first show.
    resize(702, 536);

    m_preview = new TQRPreview(this);
    m_preview->setObjectName(QStringLiteral("QRPreview"));
    // The hint has only a long part: no tooltip, the text shows in status bars.
    m_preview->setStatusTip(QStringLiteral("Blättern = Scrollrad (Shift oder Strg) hoch / runter"));
    m_preview->SetZoom(270);
    // The page area takes no keyboard focus (a scroll box never did), so the
    // page keys do not scroll the new page on top of turning it.
    m_preview->setFocusPolicy(Qt::NoFocus);
    // The control calls back with itself and a number. The lambdas forward these to the handlers
    // that refresh the status line and the gauge.
    m_preview->OnPageAvailable = [this](TQRPreview* s, int n) { QRPreviewPageAvailable(s, n); };
    m_preview->OnProgressUpdate = [this](TQRPreview* s, int p) { QRPreviewProgressUpdate(s, p); };

    m_statusPanel = new QWidget(this);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    m_panel1 = new QWidget(m_statusPanel);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    // This placeholder stays until the first UpdateStatus replaces it with the page line.
    m_status = new QLabel(QStringLiteral("In bearbeitung..."), m_panel1);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->move(2, 3);

    m_toolbar = new PreviewToolbar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_toolbar->setLineWidth(1);

    auto* fit = MakeGlyphButton("ZoomToFit", 3, QStringLiteral("Ganze Seite"), "QRZOOMTOFITBITMAP");
    auto* z100 = MakeGlyphButton("ZoomTo100", 28, QStringLiteral("Zoom 100%"), "QRZOOMTO100BITMAP");
    auto* width = MakeGlyphButton("ZoomToWidth", 53, QStringLiteral("Zoom ganze Seite"), "QRZOOMTOWIDTHBITMAP");
    // A QButtonGroup is exclusive by default, so checking one zoom button unchecks the other two.
    m_zoomGroup = new QButtonGroup(this);
    for (auto* b : {fit, z100, width}) {
        b->setCheckable(true);
        m_zoomGroup->addButton(b);
    }
    connect(fit, &QToolButton::clicked, this, [this] { ZoomToFitClick(); });
    connect(z100, &QToolButton::clicked, this, [this] { ZoomTo100Click(); });
    connect(width, &QToolButton::clicked, this, [this] { ZoomToWidthClick(); });

    // The page buttons sit 25 pixels apart, from x = 83 to 158.
    connect(MakeGlyphButton("FirstPage", 83, QStringLiteral("Erste Seite"), "QRFIRSTPAGEBITMAP"),
            &QToolButton::clicked, this, [this] { FirstPageClick(); });
    connect(MakeGlyphButton("PrevPage", 108, QStringLiteral("Vorherige Seite"), "QRPREVPAGEBITMAP"),
            &QToolButton::clicked, this, [this] { PrevPageClick(); });
    connect(MakeGlyphButton("NextPage", 133, QStringLiteral("Nächste Seite"), "QRNEXTPAGEBITMAP"),
            &QToolButton::clicked, this, [this] { NextPageClick(); });
    connect(MakeGlyphButton("LastPage", 158, QStringLiteral("Letzte Seite"), "QRLASTPAGEBITMAP"),
            &QToolButton::clicked, this, [this] { LastPageClick(); });

    // Each caption button starts where the previous one ends. For example, Save at 340 plus width
    // 82 puts Mail at 422, and 422 + 76 puts Load at 498.
    auto* setup = MakeCaptionButton("PrintSetup", 190, 75, QStringLiteral("Set&up"),
                                    QStringLiteral("Drucker einstellen"), "QRPRINTSETUPBITMAP");
    auto* print = MakeCaptionButton("Print", 265, 75, QStringLiteral("&Drucken"), QStringLiteral("Drucken"),
                                    "QRPRINTBITMAP");
    auto* save = MakeCaptionButton("Save", 340, 82, QStringLiteral("&Exportieren"), QStringLiteral("Speichern"),
                                   "QRSAVEBITMAP");
    auto* mail = MakeCaptionButton("Mail", 422, 76, QStringLiteral("Mail"), QString(), "MAILGLYPH", 20);
    auto* load = MakeCaptionButton("Load", 498, 75, QStringLiteral("&Öffnen"), QStringLiteral("Öffnen"),
                                   "QROPENBITMAP");
    connect(setup, &QToolButton::clicked, this, [this] { PrintSetupClick(); });
    connect(print, &QToolButton::clicked, this, [this] { PrintClick(); });
    connect(save, &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(mail, &QToolButton::clicked, this, [this] { MailClick(); });
    connect(load, &QToolButton::clicked, this, [this] { LoadClick(); });

    // Exit is a push button, and ToolbarResize moves it whenever the toolbar is resized.
    m_exit = new QPushButton(QStringLiteral("&Beenden"), m_toolbar);
    m_exit->setObjectName(QStringLiteral("Exit"));
    // The empty sequence drops the accelerator that the & would create; the window shortcut below
    // carries Alt+B instead.
    m_exit->setShortcut(QKeySequence());
    m_exit->setIcon(GlyphIcon(QStringLiteral("EXITGLYPH")));
    m_exit->setLayoutDirection(Qt::RightToLeft); // glyph right of the text
    m_exit->setFocusPolicy(Qt::NoFocus);
    m_exit->setGeometry(619, 2, 75, 25);
    connect(m_exit, &QPushButton::clicked, this, [this] { ExitClick(); });
    m_toolbar->OnResize = [this] { ToolbarResize(); };

    // Accelerators of the captions, and Esc for the cancel button.
    const auto shortcut = [this](const QKeySequence& keys, QAbstractButton* button) {
        // Each shortcut belongs to the window. Activating it calls click(), which emits clicked
        // and so runs the same handler as a mouse click.
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, button, &QAbstractButton::click);
    };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_U), setup);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_D), print);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_E), save);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Odiaeresis), load);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_B), m_exit);
    // Esc and Alt+B both end in ExitClick.
    shortcut(QKeySequence(Qt::Key_Escape), m_exit);

    // The placement is kept in a settings file under the given section. It is restored on the
    // first show and saved on close.
    m_formPosition = new TFormPosition(this);
    m_formPosition->IniFileName = QStringLiteral("_Brindle.ini");
    m_formPosition->Bereich = QStringLiteral("QRPreview");
    m_formPosition->SaveNewKey = true;
    m_formPosition->REG_CanCreate = false;

    // Construction, in order: bind the printer, caption, gauge, glyphs, flags.
    m_printer = printer;
    m_preview->AttachPrinter(printer);
    // With a printer, the job title replaces the default caption; with none, the default stays.
    if (printer) setWindowTitle(printer->JobTitle());
    m_gauge = new TQRGauge(m_statusPanel);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    // The gauge sits at the panel's left, 100 pixels wide and 3 pixels shorter than the panel.
    m_gauge->setGeometry(2, 2, 100, kStatusHeight - 3);
    m_gauge->setValue(0);
    m_gauge->setTextVisible(false); // an empty bar, not "0%"
    m_gauge->setVisible(true);
    // setChecked does not emit clicked, so no zoom handler runs here; only the button state starts
    // in wide-page mode.
    width->setChecked(true);
    // Only these four buttons depend on the flags; the zoom, page, print and exit buttons always
    // show.
    load->setVisible(showOpen);
    save->setVisible(showExport);
    setup->setVisible(showSetup);
    mail->setVisible(showMail);
    // Places the panels for the start size; every later size goes through resizeEvent.
    LayoutPanels();
}

// findChild searches the toolbar's children recursively by object name and returns null for an
// unknown name.
QAbstractButton* TQRStandardPreview::Button(const QString& name) const {
    return m_toolbar->findChild<QAbstractButton*>(name);
}

// Stacks the panels from the bottom up and clamps every top at 0. At height 536, the toolbar
// starts at 507, the status panel at 488, and the page control gets 488 pixels. Panel1 stays 128
// wide at the panel's right end.
void TQRStandardPreview::LayoutPanels() {
    const int w = width(), h = height();
    const int toolbarTop = std::max(0, h - kToolbarHeight);
    const int statusTop = std::max(0, toolbarTop - kStatusHeight);
    m_toolbar->setGeometry(0, toolbarTop, w, kToolbarHeight);
    m_statusPanel->setGeometry(0, statusTop, w, kStatusHeight);
    m_panel1->setGeometry(std::max(0, w - 128), 0, 128, kStatusHeight);
    m_status->resize(124, kStatusHeight - 4);
    m_preview->setGeometry(0, 0, w, statusTop);
}

// The panels are laid out first, so the page control has its new size before the page is laid out
// again.
void TQRStandardPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPanels();
    // FormResize: lay the page out again at the current zoom.
    m_preview->LayoutPage();
}

// Keeps the exit button 2 pixels from the right edge. On a 702-wide toolbar, its left edge lands
// at 702 - 75 - 2 = 625.
void TQRStandardPreview::ToolbarResize() {
    m_exit->move(m_toolbar->width() - m_exit->width() - 2, m_exit->y());
}

// Refreshes the status right after showing, so the initial placeholder text does not remain.
void TQRStandardPreview::ShowPreview() {
    show();
    UpdateStatus();
}

// Without a printer the total reads 0. The page number comes from the control, giving text such as
// "Page 3 of 12".
void TQRStandardPreview::UpdateStatus() {
    const int total = m_printer ? m_printer->PageTotal() : 0;
    m_status->setText(QStringLiteral("Page %1 of %2").arg(m_preview->PageNumber()).arg(total));
}

// The native window handle is only reliably there once the window is shown, so the filter is
// attached here and re-attached on every show.
void TQRStandardPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (auto* w = windowHandle()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    // The placement is restored only on the first show, so a later show keeps wherever the user
    // moved the window.
    if (!m_placementRestored) {
        m_placementRestored = true;
        m_formPosition->RestorePosition();
    }
}

// m_closing makes the clean-up run once even if close events repeat. The event is always accepted,
// so the window never refuses to close.
void TQRStandardPreview::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        m_formPosition->SavePosition();
        if (m_printer) Guarded([this] { m_printer->SetShownInPreview(false); });
        // The window frees itself once closed; it lets go of the printer now,
        // so a printer that goes before the window's deferred deletion is
        // never touched again.
        Guarded([this] { m_preview->AttachPrinter(nullptr); });
    }
    event->accept();
}

// Catches only std::exception and its subclasses, and passes their what() text to
// Dialogs.showError; other thrown types propagate.
void TQRStandardPreview::Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        Dialogs.showError(this, QString::fromStdString(e.what()));
    }
}

// Handles only events of the native window handle; events of every other watched object go to the
// base filter.
bool TQRStandardPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            m_shiftState = CurrentShiftState(*key);
            if (event->type() == QEvent::KeyPress) FormKeyDown(key->key());
            return false; // the key goes on to the focused control
        }
        if (event->type() == QEvent::Wheel) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Only the vertical wheel turns pages or scrolls; the phase
            // events of touch pads carry no rotation and are no step.
            if (wheel->angleDelta().y() != 0) WMMouseWheel(wheel->angleDelta().y());
            // Wheel events are consumed even when they carry no vertical step, so the page control
            // never scrolls on its own as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Ctrl alone, with no other modifier or mouse button held, turns PageUp and PageDown into first
// and last page. Any other combination, such as Ctrl+Shift, moves one page.
void TQRStandardPreview::FormKeyDown(int key) {
    const bool ctrlOnly = m_shiftState == ShiftStateSet::Ctrl();
    switch (key) {
    case Qt::Key_PageUp: ctrlOnly ? FirstPageClick() : PrevPageClick(); break;
    case Qt::Key_PageDown: ctrlOnly ? LastPageClick() : NextPageClick(); break;
    case Qt::Key_End: LastPageClick(); break;
    case Qt::Key_Home: FirstPageClick(); break;
    default: break;
    }
}

// A positive or zero delta means up. Shift alone turns pages, Ctrl alone jumps to the ends, and
// anything else scrolls by 100 per step. The modifier set is the one stored at the last key event,
// not one read from the wheel event.
void TQRStandardPreview::WMMouseWheel(int delta) {
    const bool up = delta >= 0;
    enum { Scroll, Page, End } mode = Scroll;
    if (m_shiftState == ShiftStateSet::Shift()) mode = Page;
    else if (m_shiftState == ShiftStateSet::Ctrl()) mode = End;
    if (mode == Scroll) {
        auto* bar = m_preview->verticalScrollBar();
        bar->setValue(bar->value() + (up ? -100 : 100)); // the bar keeps it within its range
    } else if (mode == Page) {
        up ? PrevPageClick() : NextPageClick();
    } else {
        up ? FirstPageClick() : LastPageClick();
    }
}

// Each zoom handler first processes pending events, then changes the zoom.
void TQRStandardPreview::ZoomToFitClick() {
    platform::ProcessMessages();
    m_preview->FitPageZoom();
}

void TQRStandardPreview::ZoomTo100Click() {
    platform::ProcessMessages();
    // The button's zoom is 17 per cent, as it always was.
    m_preview->SetZoom(17);
}

void TQRStandardPreview::ZoomToWidthClick() {
    platform::ProcessMessages();
    m_preview->FitWidthZoom();
}

void TQRStandardPreview::FirstPageClick() {
    m_preview->SetPageNumber(1);
    UpdateStatus();
}

// No bounds check is made here, so on page 1 this asks the control for page 0 and leaves the range
// to SetPageNumber.
void TQRStandardPreview::PrevPageClick() {
    m_preview->SetPageNumber(m_preview->PageNumber() - 1);
    UpdateStatus();
}

void TQRStandardPreview::NextPageClick() {
    m_preview->SetPageNumber(m_preview->PageNumber() + 1);
    UpdateStatus();
}

void TQRStandardPreview::LastPageClick() {
    // Without a printer there is no total, so the page stays unchanged and only the status is
    // refreshed.
    if (m_printer) m_preview->SetPageNumber(m_printer->PageTotal());
    UpdateStatus();
}

// If RequestPrintSetup returns true, it handled the setup. Otherwise the dialog runs, and Tag
// changes only when the dialog returns a value: 0 when accepted, 1 when rejected.
void TQRStandardPreview::PrintSetupClick() {
    if (!m_printer) return;
    Guarded([this] {
        if (m_printer->RequestPrintSetup(this)) return;
        if (const auto accepted = m_printer->RunPrintSetupDialog()) Tag = *accepted ? 0 : 1;
    });
}

// Stretching is switched on before every print of the stored pages.
void TQRStandardPreview::PrintClick() {
    if (!m_printer) return;
    Guarded([this] {
        m_printer->SetStretchToPage(true);
        m_printer->PrintStoredPages();
    });
}

void TQRStandardPreview::MailClick() {
    // The reference binds to the shared command, which receives this window; an empty command
    // makes the click do nothing.
    if (const auto& command = MailSlot()) Guarded([&] { command(*this); });
}

// Each check has its own outcome. A cancelled dialog returns silently, a missing file gets a
// message, and a folder or unreadable file gets an error.
void TQRStandardPreview::LoadClick() {
    const QString path = Dialogs.getOpenFileName(this, QStringLiteral("Brindle-Report file (*.BRP *.brp)"));
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.exists()) {
        Dialogs.showMessage(this, QStringLiteral("File does not exist"));
        return;
    }
    // Clear words for what the load could only report vaguely.
    if (info.isDir()) {
        Dialogs.showError(this, QStringLiteral("%1 ist ein Ordner, keine Reportdatei.").arg(path));
        return;
    }
    if (!info.isReadable()) {
        Dialogs.showError(this, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
        return;
    }
    if (!m_printer) return;
    const QString name = info.fileName();
    setWindowTitle(name);
    // The job title is the name up to its first dot, so "Monat.Juni.brp" gives "Monat"; a name
    // without a dot stays whole.
    m_printer->SetJobTitle(name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.'))));
    m_printer->SetFileName(info.absoluteFilePath());
    // Only the load itself is guarded. The title and file name are already set whether or not the
    // load succeeds.
    try {
        m_printer->LoadReportFile(info.absoluteFilePath());
    } catch (const std::exception& e) {
        Dialogs.showError(this, QString::fromStdString(e.what()));
    }
    // Page 1 is shown again whether or not the load worked, so the window
    // never shows a page of a report that is gone.
    m_preview->SetPageNumber(1);
    m_preview->ShowPageAgain(1);
    UpdateStatus();
}

// The working directory ends at the work path, so the save dialog opens there; it is set back to
// the program path afterwards.
void TQRStandardPreview::SaveClick() {
    QDir::setCurrent(QString::fromStdString(platform::ProgramPath()));
    QDir::setCurrent(QString::fromStdString(platform::WorkPath()));
    QStringList filters;
    const QStringList parts =
        QString::fromStdString(exporter::ExportFilterLibrary().FilterList()).split(QLatin1Char('|'));
    // The list alternates entries separated by '|', and only the first of each pair is kept. An
    // unpaired last entry is dropped, so "A|*.a|B|*.b|C" gives A and B.
    for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    Guarded([&] {
        const auto chosen = Dialogs.getSaveFileName(this, filters, QStringLiteral("BRP"));
        if (!chosen) return;
        const auto& [path, index] = *chosen;
        if (QFileInfo::exists(path) &&
            !Dialogs.askYesNo(this, QStringLiteral("Datei existiert bereits! Überschreiben?\n\r") + path))
            return;
        if (!m_printer) return;
        // Index 1, and 0 for an unmatched filter, saves the report file itself. From 2 on, the
        // index maps to library filters counted from 0, so index 3 creates filter 1. A null filter
        // exports nothing.
        if (index <= 1) {
            m_printer->SaveReportFile(path);
        } else {
            auto filter = exporter::ExportFilterLibrary().CreateFilter(static_cast<std::size_t>(index - 2),
                                                                       path.toStdString());
            if (filter) m_printer->RequestExport(*filter);
        }
    });
    // This always runs, because Guarded catches std::exception failures of the save.
    QDir::setCurrent(QString::fromStdString(platform::ProgramPath()));
}

// Clears the shown flag, then close() triggers closeEvent, which saves the placement and detaches
// the printer.
void TQRStandardPreview::ExitClick() {
    if (m_printer) Guarded([this] { m_printer->SetShownInPreview(false); });
    close();
}

void TQRStandardPreview::QRPreviewPageAvailable(TQRPreview*, int) { UpdateStatus(); }

// The value is clamped to 0..100 for the bar, and the gauge shows only strictly between those
// bounds. It is hidden for 0, for 100, and for -5 (clamped to 0).
void TQRStandardPreview::QRPreviewProgressUpdate(TQRPreview*, int progress) {
    m_gauge->setValue(std::clamp(progress, 0, 100));
    m_gauge->setVisible(progress > 0 && progress < 100);
}

} // namespace vistel::preview
