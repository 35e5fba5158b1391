/*
 * Builds the fixed-size start window over the drawn background and wires its controls.
 * Construction creates the controls, then FormCreate sets the version and paragraph texts, the
 * program paths and the key store access; the first showEvent centres the window and runs
 * FormShow, which loads the mail option, mirrors the association into its check box and opens a
 * report named on the command line. Five of the eight click connections run inside Guarded, so a
 * thrown error appears in a message box and the window stays. Closing the window closes the other
 * top-level windows and quits.
 */
#include "app/start_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>

#include "app/error_display.h"
#include "app/start_picture.h"
#include "platform/program_paths.h"
#include "platform/version_info.h"

namespace vistel::app {
namespace {

// Fonts by pixel height as the window was laid out (96 dpi): 8 pt = 11 px,
// 10 pt = 13 px, 11 pt = 15 px, 12 pt = 16 px.
QFont Face(const char* family, int pixels, bool bold = false) {
    // The SansSerif style hint lets font matching fall back to a sans face when the named family
    // is absent.
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

constexpr int kPt8 = 11, kPt10 = 13, kPt11 = 15, kPt12 = 16;
constexpr int kIconSpecCapacity = 139;

} // namespace

const QString StartTexts::kCaption = QStringLiteral("Brindle® - Vistel");
const QString StartTexts::kSlogan = QStringLiteral("Brindle® – Ihre Berichte, klar und verlässlich.");
const QString StartTexts::kMaintenanceParagraph = QStringLiteral(
    "Brindle® Wartung plant Inspektionen,\n"
    "Reparaturen und Serviceeinsätze,\n"
    "verwaltet Anlagen und Verträge und\n"
    "hält jeden Auftrag mit Bericht fest –\n"
    "für Handwerk und Technikdienste.");
const QString StartTexts::kTradeParagraph = QStringLiteral(
    "Brindle® Handel führt Angebote,\n"
    "Aufträge, Lager und Rechnungen in\n"
    "einem Programm zusammen und liefert\n"
    "alle Auswertungen als Report – vom\n"
    "Ladengeschäft bis zum Großhandel.");
const QString StartTexts::kMaintenanceAddress = QStringLiteral("norvell.example/wartung");
const QString StartTexts::kTradeAddress = QStringLiteral("norvell.example/handel");
const QString StartTexts::kFooter =
    QStringLiteral("© Norvell Software – alle Rechte vorbehalten.");

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Base handling runs first; clicked fires only for a left-button release inside the label, so
    // a press dragged off the label and released outside does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// CustomizeWindowHint with the listed hints leaves only a title bar, system menu and close button;
// the fixed-size hint and setFixedSize keep the client area at 634 × 471.
TVistel::TVistel(QStringList arguments, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("Vistel"));
    setWindowTitle(StartTexts::kCaption);
    setWindowIcon(ProgramIcon());
    setFixedSize(kClientWidth, kClientHeight);
    setFont(Face("MS Sans Serif", kPt8));
    // BuildControls must come first: FormCreate writes into VersionLabel1, Label3, Label4 and
    // Label7.
    BuildControls();
    FormCreate();
}

TVistel::~TVistel() {
    // Reports and their previews go before the key store access is dropped; after main's own
    // CloseReports call this one finds no previews and an empty list.
    CloseReports();
    FormDestroy();
}

void TVistel::BuildControls() {
    const auto label = [this](QLabel* l, int x, int y, int w, int h, const QFont& font, const QString& text = {}) {
        l->setParent(this);
        l->setGeometry(x, y, w, h);
        l->setFont(font);
        l->setText(text);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    const auto link = [](QLabel* l) {
        l->setCursor(Qt::PointingHandCursor);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        l->setStyleSheet(QStringLiteral("color: #ff0000;"));
    };
    const auto separator = [this](int x, int y, int w) {
        auto* f = new QFrame(this);
        f->setGeometry(x, y, w, 1);
        f->setFrameShape(QFrame::NoFrame);
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        f->setPalette(p);
        return f;
    };
    const auto box = [this](int x, int y) {
        auto* c = new QCheckBox(this);
        c->setGeometry(x, y, 17, 17);
        c->setFocusPolicy(Qt::NoFocus);
        c->setStyleSheet(QStringLiteral("QCheckBox { background: white; } QCheckBox::indicator { width: 13px; height: 13px; }"));
        return c;
    };

    // Created first so every later sibling is stacked above it; the 640 × 480 picture is shown
    // from the top-left corner, so its right 6 and bottom 9 px fall outside the 634 × 471 window.
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, kClientWidth, kClientHeight);
    Image1->setPixmap(QPixmap::fromImage(StartPicture()));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label12 = label(new QLabel, 24, 40, 233, 45, Face("Arial", kPt12, true), StartTexts::kSlogan);
    Label12->setWordWrap(true);
    Label3 = label(new QLabel, 30, 136, 233, 85, Face("Arial", kPt8));
    Label3->setWordWrap(true);
    Label5 = label(new TClickLabel, 84, 224, 176, 18, Face("Arial", kPt11, true), StartTexts::kMaintenanceAddress);
    link(Label5);
    Label4 = label(new QLabel, 30, 304, 233, 85, Face("Arial", kPt8));
    Label4->setWordWrap(true);
    Label6 = label(new TClickLabel, 72, 400, 188, 18, Face("Arial", kPt11, true), StartTexts::kTradeAddress);
    link(Label6);
    // A zero size followed by adjustSize makes the label exactly as large as its text.
    Label11 = label(new QLabel, 20, 451, 0, 0, Face("Arial", kPt8), StartTexts::kFooter);
    Label11->setStyleSheet(QStringLiteral("color: #808080;"));
    Label11->adjustSize();
    Label7 = label(new QLabel, 420, 144, 161, 13, Face("Arial", kPt10, true));
    Label7->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    CheckBox2 = box(300, 210);
    Label1 = label(new TClickLabel, 320, 212, 0, 0, Face("MS Sans Serif", kPt8, true),
                   QStringLiteral("Brindle®-Reportdateien mit Vistel verknüpfen"));
    Label1->adjustSize();
    Shape1 = separator(295, 228, 341);
    Label9 = label(new QLabel, 320, 232, 307, 33, Face("Arial", kPt8),
                   QStringLiteral("Hiermit wird Vistel automatisch als Standardanwendung für Dateien mit der Endung "
                                  "*.brp (Brindle®-Report) verknüpft."));
    Label9->setWordWrap(true);

    CheckBox1 = box(300, 298);
    Label2 = label(new TClickLabel, 320, 300, 0, 0, Face("MS Sans Serif", kPt8, true),
                   QStringLiteral("Vistel bei Mailfunktion verwenden"));
    Label2->adjustSize();
    Shape2 = separator(295, 315, 341);
    Label8 = label(new QLabel, 320, 320, 303, 49, Face("Arial", kPt8),
                   QStringLiteral("Bewirkt, dass Vistel bei Verwendung der Mailfunktion in den Brindle®-Produkten als "
                                  "Anhang mitgesendet wird, falls der Empfänger kein Vistel installiert hat."));
    Label8->setWordWrap(true);
    Label13 = label(new QLabel, 320, 362, 273, 29, Face("Arial", kPt8),
                    QStringLiteral("Achtung: Die Emailfunktion steht nur zur Verfügung, wenn Brindle® installiert ist."));
    Label13->setWordWrap(true);
    Label13->setStyleSheet(QStringLiteral("color: #ff0000;"));

    Button1 = new QPushButton(QStringLiteral("Reportansicht starten"), this);
    Button1->setGeometry(404, 400, 133, 33);
    Button1->setFocusPolicy(Qt::NoFocus);
    Shape3 = separator(295, 440, 346);
    Label10 = label(new TClickLabel, 417, 448, 0, 0, Face("MS Sans Serif", kPt8, true), QStringLiteral("Programm beenden"));
    Label10->adjustSize();
    Label10->setCursor(Qt::PointingHandCursor);

    VersionLabel1 = new TVersionLabel(this);
    VersionLabel1->move(268, 24);
    VersionLabel1->setFont(Face("Arial", kPt8, true));
    VersionLabel1->setVisible(false);

    // Toggling either check box, by the user or through a caption click, runs its handler; changes
    // made while m_updating is set are ignored by the handlers.
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { Guarded(this, [this] { CheckBox2Click(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { Guarded(this, [this] { CheckBox1Click(); }); });
    connect(static_cast<TClickLabel*>(Label1), &TClickLabel::clicked, this, [this] { Guarded(this, [this] { Label1Click(); }); });
    connect(static_cast<TClickLabel*>(Label2), &TClickLabel::clicked, this, [this] { Guarded(this, [this] { Label2Click(); }); });
    connect(static_cast<TClickLabel*>(Label5), &TClickLabel::clicked, this, [this] { Label5Click(); });
    connect(static_cast<TClickLabel*>(Label6), &TClickLabel::clicked, this, [this] { Label6Click(); });
    connect(static_cast<TClickLabel*>(Label10), &TClickLabel::clicked, this, [this] { Label10Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button1Click(); }); });
}

void TVistel::FormCreate() {
    VersionLabel1->SetVersionResource(TVersionResources::vrFileVersion);
    VersionLabel1->SetVersionResourceKey(QStringLiteral("FileVersion"));
    VersionLabel1->SetLangCharset(QStringLiteral("-1"));
    VersionLabel1->SetShowInfoPrefix(false);
    VersionLabel1->RefreshInfo();
    // The caption reads "Version 1.1 (" plus the file version string from VersionLabel1 plus ")";
    // the version label itself stays hidden.
    Label7->setText(QStringLiteral("Version 1.1 (") + VersionLabel1->InfoString() + QLatin1Char(')'));
    Label4->setText(StartTexts::kTradeParagraph);
    Label3->setText(StartTexts::kMaintenanceParagraph);
    m_updating = false;
    // Program paths are set up before ProgramPath and RunningProgramPath are read for the
    // executable and icon entries.
    platform::InitProgramPaths();
    m_reportExt = QStringLiteral(".brp");
    m_exeName = QString::fromStdString(platform::RunningProgramPath());
    m_fileTypeName = QStringLiteral("Brindle-Report");
    m_iconSpec = QString::fromStdString(platform::CutToCapacity(platform::ProgramPath() + "brindle.ico", kIconSpecCapacity));
    // The key store access is created last and starts on the per-user root; each method using it
    // sets its own root before reading or writing.
    m_registry = std::make_unique<platform::Registry>(platform::RootKey::CurrentUser);
}

void TVistel::FormShow() {
    // Order matters: on a first run LoadMailOption registers the file type, and RefreshAssociation
    // then finds the new key and ticks the association box; the command-line report opens last,
    // over the already visible window.
    LoadMailOption();
    RefreshAssociation();
    OpenCommandLineReport();
}

void TVistel::FormDestroy() { m_registry.reset(); }

void TVistel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_shown limits centring and FormShow to the first show, so re-showing the window does not
    // reload the options or reopen the report.
    if (m_shown) return;
    m_shown = true;
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // Centres on the whole screen: for a 1920 × 1080 screen and a 640 × 500 frame the window
        // moves to (960 − 320, 540 − 250) = (640, 290).
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    Guarded(this, [this] { FormShow(); });
}

void TVistel::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A refused close leaves everything open; m_closing makes the shutdown run once even if
    // closeEvent is delivered again.
    if (!event->isAccepted() || m_closing) return;
    // The start window is the program: closing it ends the run and every preview.
    m_closing = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->parent()) w->close();
    // Main turns off quitting on the last closed window, so the event loop is ended explicitly
    // here.
    QCoreApplication::quit();
}

void TVistel::OpenAddress(const QString& address) {
    // The result of the desktop's attempt is ignored, as a failed browser start is not ours to report.
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + address));
}

void TVistel::Label5Click() { OpenAddress(StartTexts::kMaintenanceAddress); }
void TVistel::Label6Click() { OpenAddress(StartTexts::kTradeAddress); }
// close() goes through closeEvent, which ends the whole program.
void TVistel::Label10Click() { close(); }

} // namespace vistel::app
