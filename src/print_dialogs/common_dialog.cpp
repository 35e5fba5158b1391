/*
 * RunModal disables the other visible top-level windows, installs this object as an event filter
 * on the dialog and runs the caller's loop. The filter places the dialog and fires OnShow on its
 * first Show event. The restore step re-enables the windows, reactivates the previous window and
 * fires OnClose only if the dialog was shown, on the normal and the exception path alike.
 */
#include "print_dialogs/common_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <vector>

namespace vistel::print {

TQRCommonDialog::TQRCommonDialog(QObject* owner) : QObject(owner) {}
TQRCommonDialog::~TQRCommonDialog() = default;

// Integer halves and thirds of the spare room: a 600 by 300 dialog on a 1920 by 1080 screen at the
// origin lands at 660, 260.
QPoint TQRCommonDialog::CentredOneThirdDown(const QRect& screen, const QSize& size) {
    return {screen.left() + (screen.width() - size.width()) / 2,
            screen.top() + (screen.height() - size.height()) / 3};
}

void TQRCommonDialog::DoShow() {
    if (OnShow) OnShow(this);
}

void TQRCommonDialog::DoClose() {
    if (OnClose) OnClose(this);
}

bool TQRCommonDialog::eventFilter(QObject* watched, QEvent* event) {
    // m_placed limits this to the first Show per RunModal, so later shows keep the user's
    // position; the event is passed on, not consumed.
    if (watched == m_handle && event->type() == QEvent::Show && !m_placed) {
        m_placed = true;
        auto* dialog = m_handle.data();
        const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
        if (screen) dialog->move(CentredOneThirdDown(screen->geometry(), dialog->frameGeometry().size()));
        DoShow();
    }
    return QObject::eventFilter(watched, event);
}

bool TQRCommonDialog::RunModal(QWidget* dialog, const std::function<bool()>& run) {
    QWidget* active = QApplication::activeWindow();
    // QPointer entries let the restore step skip windows deleted while the dialog runs.
    std::vector<QPointer<QWidget>> disabled;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != dialog && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            disabled.emplace_back(w);
        }
    }
    m_handle = dialog;
    m_placed = false;
    if (dialog) dialog->installEventFilter(this);
    const auto restore = [&] {
        if (dialog) dialog->removeEventFilter(this);
        const bool wasShown = m_placed;
        m_handle = nullptr;
        for (auto& w : disabled)
            if (w) w->setEnabled(true);
        if (active) active->activateWindow();
        if (wasShown) DoClose();
    };
    bool result = false;
    try {
        result = run();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

} // namespace vistel::print
