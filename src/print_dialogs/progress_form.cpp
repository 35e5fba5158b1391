/*
 * Shows a small tool window with a gauge, a percentage label and a cancel button while a report
 * runs. A posted WM_USER message makes the window read the percentage from the ProgressSource and
 * redraw. The cancel button forwards to the same source. Both paths return at once when the source
 * is null.
 */
#include "print_dialogs/progress_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include "platform/posted_message.h"

namespace vistel::print {

TQRProgressForm::TQRProgressForm(ProgressSource* source, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_source(source) {
    setWindowTitle(QStringLiteral("Druck läuft!"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(196, 84);

    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("Info"));
    m_info->setGeometry(1, 13, 194, 18);
    m_info->setAlignment(Qt::AlignCenter);

    // The panel gets no geometry here; resizeEvent pins it to the bottom 29 pixels, which at the
    // 196 x 84 size is y 55 to 84.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("ToolBarPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setBackgroundRole(QPalette::Button);
    panel->setAutoFillBackground(true);
    m_toolBarPanel = panel;

    m_cancel = new QPushButton(QStringLiteral("Be&enden"), panel);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setFlat(true);
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_cancel->setLayoutDirection(Qt::RightToLeft); // glyph right of the text
    m_cancel->setGeometry(63, 2, 80, 25);
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    // FormCreate: the gauge, then one round of messages so the window paints.
    m_gauge = new TQRGauge(this);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setGeometry(10, 10, width() - 20, 15);
    m_gauge->setTextVisible(false);
    // Centres the window on the primary screen; with no screen it stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    platform::ProcessMessages();
}

void TQRProgressForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_toolBarPanel->setGeometry(0, height() - 29, width(), 29);
    m_gauge->setGeometry(10, 10, width() - 20, 15);
}

void TQRProgressForm::CancelButtonClick() {
    if (m_source) m_source->RequestCancel();
}

void TQRProgressForm::ProgressMessage() {
    if (!m_source) return;
    const int p = m_source->Progress();
    // Only multiples of five reach the display: 45 shows as "45%  erstellt" (two spaces from the
    // joined pieces), while 46 to 49 are ignored, so each shown step costs one message round.
    if (p % 5 != 0) return;
    m_gauge->SetProgress(p);
    m_info->setText(QString::number(p) + QStringLiteral("% ") + QStringLiteral(" erstellt"));
    platform::ProcessMessages();
}

bool TQRProgressForm::event(QEvent* e) {
    // Every posted message is consumed here, even one that is not WM_USER; all other events go on
    // to QWidget.
    if (const auto* msg = platform::AsPostedMessage(e)) {
        if (msg->message() == platform::WM_USER) ProgressMessage();
        return true;
    }
    return QWidget::event(e);
}

} // namespace vistel::print
