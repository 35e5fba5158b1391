#pragma once
// The measures of a report layout: the page setup of a report (TQRPage), the
// size of a band (TQRBandSize) and the size and position of a printable
// control (TQRPrintableSize). Values are stored in tenths of a millimetre and
// read and written in the object's unit.

#include <array>
#include <vector>

#include "engine/units.h"
#include "print/paper_tables.h"
#include "print/printer_settings.h"

class QWidget;

namespace vistel::engine {

using print::TPrinterOrientation;

class TQRPage : public TQRUnitBase {
public:
    // A new page: A4 (Letter on U.S. systems), 10 mm (0.5 inch) margins.
    explicit TQRPage(TQRReport* report = nullptr);

    long double BottomMargin() const { return Get(kBottom, false); }
    long double Length() const { return Get(kLength, false); }
    long double TopMargin() const { return Get(kTop, false); }
    long double Width() const { return Get(kWidth, true); }
    long double LeftMargin() const { return Get(kLeft, true); }
    long double RightMargin() const { return Get(kRight, true); }
    long double ColumnSpace() const { return Get(kColumnSpace, true); }
    int Columns() const { return m_columns; }
    TPrinterOrientation Orientation() const { return m_orientation; }
    print::TQRPaperSize PaperSize() const { return m_paperSize; }
    bool Ruler() const { return m_ruler; }

    void SetBottomMargin(long double value);
    void SetLength(long double value);
    void SetTopMargin(long double value);
    void SetWidth(long double value);
    void SetLeftMargin(long double value);
    void SetRightMargin(long double value);
    void SetColumnSpace(long double value);
    void SetColumns(int columns);
    void SetOrientation(TPrinterOrientation orientation);
    void SetPaperSize(print::TQRPaperSize paper);
    void SetRuler(bool ruler);
    void SetUnits(TQRUnit unit) override;
    void Apply() override;

    // Native values, for the generation arithmetic.
    long double NativeLength() const { return m_values[kLength]; }
    long double NativeWidth() const { return m_values[kWidth]; }
    long double NativeTopMargin() const { return m_values[kTop]; }
    long double NativeLeftMargin() const { return m_values[kLeft]; }

    // The stored "Values" list: BottomMargin, Length, TopMargin, Width,
    // LeftMargin, RightMargin, ColumnSpace (native); reading applies it.
    std::vector<long double> WriteValues() const;
    void ReadValues(const std::vector<long double>& values);

    // The user resized the report panel at design time.
    void PanelResized(int widthPixels, int heightPixels);

private:
    enum Index { kBottom = 0, kLength, kTop, kWidth, kLeft, kRight, kColumnSpace, kCount };
    long double Get(Index i, bool horizontal) const { return FromNative(m_units, horizontal, m_values[i]); }
    void Store(Index i, bool horizontal, long double value) { m_values[i] = ToNative(m_units, horizontal, value); }
    void Relayout();
    void Repaint();

    std::array<long double, kCount> m_values{};
    int m_columns = 1;
    TPrinterOrientation m_orientation = TPrinterOrientation::poPortrait;
    print::TQRPaperSize m_paperSize = print::TQRPaperSize::A4;
    bool m_ruler = true;
};

// A band's size: Height and Width (new: 20 and 40 native units).
class TQRBandSize : public TQRUnitBase {
public:
    explicit TQRBandSize(QWidget* band = nullptr);
    long double Height() const { return FromNative(m_units, false, m_height); }
    long double Width() const { return FromNative(m_units, true, m_width); }
    void SetHeight(long double value);
    void SetWidth(long double value);
    void Apply() override;
    long double NativeHeight() const { return m_height; }
    std::vector<long double> WriteValues() const { return {m_height, m_width}; }
    void ReadValues(const std::vector<long double>& values);

private:
    QWidget* m_band;
    long double m_height = 20, m_width = 40;
};

// A printable control's size and position (all 20 native units when new).
class TQRPrintableSize : public TQRUnitBase {
public:
    explicit TQRPrintableSize(QWidget* control = nullptr);
    long double Height() const { return Get(false, m_height); }
    long double Left() const { return Get(true, m_left); }
    long double Top() const { return Get(false, m_top); }
    long double Width() const { return Get(true, m_width); }
    void SetHeight(long double value);
    void SetLeft(long double value);
    void SetTop(long double value);
    void SetWidth(long double value);
    // The control's zoom changed.
    void SetControlZoom(int zoom);
    void Apply() override;
    std::vector<long double> WriteValues() const { return {m_height, m_left, m_top, m_width}; }
    void ReadValues(const std::vector<long double>& values);
    // Zoom of the control's parent panel (100 without one).
    int ParentZoom() const { return m_parentZoom; }
    void SetParentZoom(int zoom) { m_parentZoom = zoom; }

private:
    long double Get(bool horizontal, long double v) const;
    QWidget* m_control;
    long double m_height = 20, m_left = 20, m_top = 20, m_width = 20;
    int m_parentZoom = 100;
};

} // namespace vistel::engine
