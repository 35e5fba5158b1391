/*
 * A 0..100 progress bar showing centred percent text; SetProgress clamps, so 130 shows 100% and -5
 * shows 0%.
 */
#include "print_dialogs/gauge.h"

#include <algorithm>

namespace vistel::print {

TQRGauge::TQRGauge(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    resize(100, 40);
    setTextVisible(true);
    setFormat(QStringLiteral("%p%"));
    setAlignment(Qt::AlignCenter);
}

void TQRGauge::SetProgress(int percent) { setValue(std::clamp(percent, 0, 100)); }

} // namespace vistel::print
