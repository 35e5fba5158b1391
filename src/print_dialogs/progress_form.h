#pragma once
// TQRProgressForm: the small tool window "Druck läuft!" that shows how far
// a report run has come, as a bar and "45%  erstellt", with a button that
// cancels the run. It reacts to the posted progress message (WM_USER) and
// reads the percentage from the report printer, not from the message.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "print_dialogs/gauge.h"

namespace vistel::print {

// What the window needs of the report printer.
class ProgressSource {
public:
    virtual ~ProgressSource() = default;
    virtual int Progress() const = 0;
    virtual void RequestCancel() = 0;
};

class TQRProgressForm : public QWidget {
    Q_OBJECT
public:
    // `source` is not owned.
    explicit TQRProgressForm(ProgressSource* source, QWidget* parent = nullptr);

    QLabel* Info() const { return m_info; }
    TQRGauge* Gauge() const { return m_gauge; }
    QPushButton* CancelButton() const { return m_cancel; }
    void CancelButtonClick();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ProgressMessage();

    ProgressSource* m_source;
    QLabel* m_info;
    TQRGauge* m_gauge;
    QWidget* m_toolBarPanel;
    QPushButton* m_cancel;
};

} // namespace vistel::print
