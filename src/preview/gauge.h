#pragma once
// The preview's status panel uses the progress bar of the printing layer.
#include "print_dialogs/gauge.h"

namespace vistel::preview {
using print::TQRGauge;
}
