/*
 * Routes every reported failure to one display: a replaceable hook or, when none is set, a modal
 * critical message box titled with the application's display name. ErrorText turns any exception
 * into text, and TApplication::notify catches whatever escapes event handling and sends it there.
 */
#include "app/error_display.h"

#include <QFont>
#include <QMessageBox>
#include <stdexcept>

namespace vistel::app {
namespace {
// A function-local static, so the hook exists on first use whatever the order of static
// initialisation.
std::function<void(const QString&)>& Hook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void SetErrorDisplayHook(std::function<void(const QString&)> hook) { Hook() = std::move(hook); }

void ShowError(const QString& text, QWidget* owner) {
    // An empty std::function tests false, so clearing the hook brings the message box back.
    if (Hook()) {
        Hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok, owner);
    box.exec();
}

QString ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

void InstallFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowError(ErrorText(std::current_exception()));
        return false;
    }
}

} // namespace vistel::app
