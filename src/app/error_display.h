#pragma once
// The application's default error display: every failure that ends a user
// command arrives here and is shown in a message box with its text.

#include <QApplication>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

namespace vistel::app {

// Shows `text` in the default error display (a message box, or the hook).
void ShowError(const QString& text, QWidget* owner = nullptr);
// Replaces the message box, e.g. in tests; an empty function restores it.
void SetErrorDisplayHook(std::function<void(const QString&)> hook);

// Maps the window font "MS Sans Serif" (absent on Linux, and badly guessed by
// fontconfig) to the metric-compatible sans face.
void InstallFontSubstitutes();

// The text of an exception in flight.
QString ErrorText(const std::exception_ptr& error);

// Runs `command`; an exception ends it and goes to the default error display.
template <class F> bool Guarded(QWidget* owner, F&& command) {
    try {
        command();
        return true;
    } catch (...) {
        ShowError(ErrorText(std::current_exception()), owner);
        return false;
    }
}

// The application object: exceptions that escape an event handler reach the
// default error display instead of ending the program.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vistel::app
