#pragma once
// TQRCommonDialog: what every common dialog of the report engine shares:
// the show and close events, the help context, and running the dialog
// modally: other top-level windows are disabled while it is open, the
// active window comes back afterwards (also when the dialog raises), and
// the dialog opens centred horizontally, one third down the screen.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>



namespace vistel::print {

class TQRCommonDialog : public QObject {
    Q_OBJECT
public:
    explicit TQRCommonDialog(QObject* owner = nullptr);
    ~TQRCommonDialog() override;

    bool Ctl3D = true;
    int HelpContext = 0;
    std::function<void(TQRCommonDialog* sender)> OnClose;
    std::function<void(TQRCommonDialog* sender)> OnShow;

    virtual bool Execute() = 0;

    // The dialog window while it is open, null otherwise.
    QWidget* Handle() const { return m_handle; }

    // Where a dialog of `dialogSize` opens on a screen area `screen`.
    static QPoint CentredOneThirdDown(const QRect& screen, const QSize& dialogSize);

protected:
    // Runs `run` with `dialog` as this object's open window: the dialog is
    // placed when it first shows, the show and close events fire, the other
    // windows are disabled meanwhile. Returns what `run` returns.
    bool RunModal(QWidget* dialog, const std::function<bool()>& run);
    void DoShow();
    void DoClose();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_handle;
    bool m_placed = false;
};

} // namespace vistel::print
