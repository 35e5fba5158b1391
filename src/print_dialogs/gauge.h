#pragma once
// TQRGauge: the progress bar of the preview's status panel and of the
// progress window, range 0 to 100.

#include <QProgressBar>

namespace vistel::print {

class TQRGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit TQRGauge(QWidget* parent = nullptr);
    int Progress() const { return value(); }
    // Values outside 0..100 are held at the nearer end.
    void SetProgress(int percent);
};

} // namespace vistel::print
