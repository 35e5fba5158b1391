/*
 * Converts measures between the native tenth of a millimetre and the selectable units, using the
 * screen resolution, the object's zoom and, for characters, the parent report's font size;
 * RoundEven turns converted values into clamped integers.
 */
#include "engine/units.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <cfenv>
#include <cmath>
#include <optional>

#include "engine/report.h"

namespace vistel::engine {
namespace {
std::optional<bool>& UsMeasureOverride() {
    static std::optional<bool> flag;
    return flag;
}
} // namespace

// A value set through SetUsMeasure wins; otherwise the locale is read once, on the first call, and
// later locale changes are not seen.
bool UsMeasure() {
    if (UsMeasureOverride()) return *UsMeasureOverride();
    static const bool us = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
    return us;
}
void SetUsMeasure(bool us) { UsMeasureOverride() = us; }
void ResetUsMeasure() { UsMeasureOverride().reset(); }

int ScreenResolution() {
    // Screens exist only under a GUI application, so a plain core application, or a zero or
    // negative reading, falls back to 96.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
            if (dpi > 0) return dpi;
        }
    return 96;
}

std::int32_t RoundEven(long double value) {
    if (!(value == value)) return 0;  // NaN
    if (value >= 2147483647.0L) return INT32_MAX;
    if (value <= -2147483648.0L) return INT32_MIN;
    // For example 2.5 gives 2 and 3.5 gives 4; NaN and out-of-range values were already handled
    // above.
    return static_cast<std::int32_t>(std::nearbyintl(value));  // the default mode rounds ties to even
}

TQRUnitBase::TQRUnitBase() : m_resolution(ScreenResolution()) {}

namespace {
constexpr long double kInchPerTenth = 0.003937007874015748L;
constexpr long double kCmPerInch = 0.3937007874015748L;  // inches per centimetre, as the character unit uses it

long double CharacterFactor(const TQRReport* report, bool horizontal) {
    // Without a parent report the size is taken as 10, and a negative size counts by its
    // magnitude.
    long double size = report ? std::fabs(static_cast<long double>(report->FontSize())) : 10.0L;
    if (size == 0) size = 10.0L;  // a zero font size would divide by zero
    return (horizontal ? 80.0L : 145.3L) / size * kCmPerInch;
}
} // namespace

long double TQRUnitBase::FromNative(TQRUnit unit, bool horizontal, long double x) const {
    switch (unit) {
    case TQRUnit::MM: return x * 0.1L;
    case TQRUnit::Inches: return x * kInchPerTenth;
    // At 96 pixels per inch and zoom 100, 254 native units (one inch) give 254 / (254/96) = 96
    // pixels.
    case TQRUnit::Pixels: return x / (254.0L / m_resolution) * m_zoom * 0.01L;
    case TQRUnit::Characters: return x / CharacterFactor(m_parentReport, horizontal) * 0.1L;
    default: return x;
    }
}

long double TQRUnitBase::ToNative(TQRUnit unit, bool horizontal, long double x) const {
    switch (unit) {
    case TQRUnit::MM: return x * 10.0L;
    case TQRUnit::Inches: return x * 254.0L;
    // A zoom of 0 yields 0 instead of dividing by zero.
    case TQRUnit::Pixels: return m_zoom == 0 ? 0 : x * (254.0L / m_resolution) / m_zoom * 100.0L;
    case TQRUnit::Characters: return x * CharacterFactor(m_parentReport, horizontal) * 10.0L;
    default: return x;
    }
}

void TQRUnitBase::SwitchToPixels() {
    // Calls do not nest: a second call before RestoreUnits saves Pixels as the unit to restore.
    m_savedUnits = m_units;
    m_units = TQRUnit::Pixels;
}

void TQRUnitBase::RestoreUnits() { m_units = m_savedUnits; }

} // namespace vistel::engine
