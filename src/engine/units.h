#pragma once
// Report measures and their units. Every measure of a layout is held in the
// native unit, a tenth of a millimetre, as a long double, and read or written
// in a selectable unit. TQRUnitBase converts; TQRPage, TQRBandSize and
// TQRPrintableSize (page_setup.h) hold the measures.

#include <cstdint>

namespace vistel::engine {

class TQRReport;

enum class TQRUnit : std::uint8_t { MM = 0, Inches = 1, Pixels = 2, Characters = 3, Native = 4 };

// True on a system that measures in U.S. units (taken once from the locale).
bool UsMeasure();
// For tests: fixes the flag (nullptr-like reset with `ResetUsMeasure`).
void SetUsMeasure(bool us);
void ResetUsMeasure();

// Screen pixels per inch, from the primary screen (96 without one).
int ScreenResolution();

// Rounds to the nearest integer, ties to even.
std::int32_t RoundEven(long double value);

class TQRUnitBase {
public:
    TQRUnitBase();
    virtual ~TQRUnitBase() = default;

    virtual long double FromNative(TQRUnit unit, bool horizontal, long double value) const;
    virtual long double ToNative(TQRUnit unit, bool horizontal, long double value) const;
    virtual TQRUnit GetUnits() const { return m_units; }
    virtual void Updated() { Apply(); }
    virtual void Apply() {}
    virtual void SetUnits(TQRUnit unit) { m_units = unit; }

    TQRUnit Units() const { return GetUnits(); }
    // Bracket temporary pixel conversions.
    void SwitchToPixels();
    void RestoreUnits();

    int Resolution() const { return m_resolution; }
    void SetResolution(int pixelsPerInch) { m_resolution = pixelsPerInch > 0 ? pixelsPerInch : 96; }
    int Zoom() const { return m_zoom; }
    void SetZoomValue(int zoom) { m_zoom = zoom; }
    TQRReport* ParentReport() const { return m_parentReport; }
    void SetParentReport(TQRReport* report) { m_parentReport = report; }
    bool ParentUpdating() const { return m_parentUpdating; }

protected:
    int m_resolution;
    TQRUnit m_units = TQRUnit::MM;
    TQRUnit m_savedUnits = TQRUnit::MM;
    TQRReport* m_parentReport = nullptr;
    bool m_parentUpdating = false;
    int m_zoom = 100;
};

} // namespace vistel::engine
