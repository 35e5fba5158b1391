/*
 * Keeps page, band and control measures in native units: setters convert from the object's current
 * unit with ToNative and getters convert back with FromNative. Apply turns the native width and
 * length into pixels and resizes the owning widget, with m_parentUpdating set meanwhile so that a
 * resize caused by Apply is not taken back as a user resize. TQRPage setters then ask the parent
 * report to lay out its bands again and repaint.
 */
#include "engine/page_setup.h"

#include <QWidget>

#include "engine/report.h"

namespace vistel::engine {

// ---- TQRPage ----------------------------------------------------------------

TQRPage::TQRPage(TQRReport* report) {
    m_parentReport = report;
    // Stores a zero bottom margin and resizes the report before any unit or paper is chosen; the
    // margin is replaced further down.
    SetBottomMargin(0);
    // The unit is set before the margins, so 0.5 is taken as inches and 10 as millimetres.
    SetUnits(UsMeasure() ? TQRUnit::Inches : TQRUnit::MM);
    SetPaperSize(UsMeasure() ? print::TQRPaperSize::Letter : print::TQRPaperSize::A4);
    const long double margin = UsMeasure() ? 0.5L : 10.0L;
    SetTopMargin(margin);
    SetBottomMargin(margin);
    SetLeftMargin(margin);
    SetRightMargin(margin);
    SetRuler(true);
    m_columns = 1;
}

void TQRPage::Relayout() {
    if (m_parentReport) m_parentReport->LayoutBands();
}

void TQRPage::Repaint() {
    if (m_parentReport) m_parentReport->update();
}

// Unlike the other margins, this one also calls Apply, which resizes the report panel.
void TQRPage::SetBottomMargin(long double value) {
    Store(kBottom, false, value);
    Apply();
    Relayout();
}

void TQRPage::SetLength(long double value) {
    // Only custom paper takes a length or width; SetPaperSize marks the paper Custom for a moment
    // so that its own calls get through.
    if (m_paperSize != print::TQRPaperSize::Custom) return;
    Store(kLength, false, value);
    Apply();
    Relayout();
}

void TQRPage::SetWidth(long double value) {
    if (m_paperSize != print::TQRPaperSize::Custom) return;
    Store(kWidth, true, value);
    Apply();
    Relayout();
}

void TQRPage::SetTopMargin(long double value) {
    Store(kTop, false, value);
    Relayout();
    Repaint();
}

void TQRPage::SetLeftMargin(long double value) {
    Store(kLeft, true, value);
    Relayout();
    Repaint();
}

void TQRPage::SetRightMargin(long double value) {
    Store(kRight, true, value);
    Relayout();
    Repaint();
}

void TQRPage::SetColumnSpace(long double value) {
    Store(kColumnSpace, true, value);
    Relayout();
    Repaint();
}

void TQRPage::SetColumns(int columns) {
    if (columns == m_columns || columns <= 0) return;
    m_columns = columns;
    Relayout();
    Repaint();
}

void TQRPage::SetRuler(bool ruler) {
    if (ruler == m_ruler) return;
    m_ruler = ruler;
    Repaint();
    // Re-sets the report's own units, which the report passes back to this page, repainting it.
    if (m_parentReport) m_parentReport->SetUnits(m_parentReport->Units());
}

void TQRPage::SetUnits(TQRUnit unit) {
    m_units = unit;
    Repaint();
}

void TQRPage::SetOrientation(TPrinterOrientation orientation) {
    m_orientation = orientation;
    SetPaperSize(m_paperSize);  // swaps a standard paper's width and length
}

void TQRPage::SetPaperSize(print::TQRPaperSize paper) {
    const int index = static_cast<int>(paper);
    // A standard paper's table sizes are stored with the unit set to MM between SwitchToPixels and
    // RestoreUnits, and with the paper marked Custom so SetWidth and SetLength accept them. In
    // landscape they are swapped: a 210 × 297 mm paper becomes 297 wide and 210 long. Default and
    // Custom paper only store the choice.
    if (paper != print::TQRPaperSize::Default && paper != print::TQRPaperSize::Custom) {
        SwitchToPixels();
        SetUnits(TQRUnit::MM);
        m_paperSize = print::TQRPaperSize::Custom;
        const long double width = print::PaperWidthMm(index), length = print::PaperLengthMm(index);
        if (m_orientation == TPrinterOrientation::poPortrait) {
            SetWidth(width);
            SetLength(length);
        } else {
            SetWidth(length);
            SetLength(width);
        }
        RestoreUnits();
        Relayout();
    }
    m_paperSize = paper;
}

void TQRPage::Apply() {
    // Returns with no report or when already inside an update; negative sizes are clamped to zero
    // pixels.
    if (m_parentUpdating || !m_parentReport) return;
    m_parentUpdating = true;
    const int w = RoundEven(FromNative(TQRUnit::Pixels, true, m_values[kWidth]));
    const int h = RoundEven(FromNative(TQRUnit::Pixels, false, m_values[kLength]));
    m_parentReport->resize(std::max(w, 0), std::max(h, 0));
    m_parentUpdating = false;
}

std::vector<long double> TQRPage::WriteValues() const { return {m_values.begin(), m_values.end()}; }

void TQRPage::ReadValues(const std::vector<long double>& values) {
    // Copies at most seven values in the WriteValues order; missing ones keep their value and
    // extra ones are dropped, then the report is resized.
    for (std::size_t i = 0; i < values.size() && i < m_values.size(); ++i) m_values[i] = values[i];
    Apply();
}

void TQRPage::PanelResized(int widthPixels, int heightPixels) {
    // Ignored while Apply is resizing the panel, for standard paper, and when the pixel size
    // already matches the stored one, which keeps a resize from looping back. Otherwise the new
    // pixel size becomes the custom width and length and the bands are laid out again.
    if (m_parentUpdating || m_paperSize != print::TQRPaperSize::Custom) return;
    if (widthPixels == RoundEven(FromNative(TQRUnit::Pixels, true, m_values[kWidth])) &&
        heightPixels == RoundEven(FromNative(TQRUnit::Pixels, false, m_values[kLength])))
        return;
    m_parentUpdating = true;
    SwitchToPixels();
    Store(kWidth, true, widthPixels);
    Store(kLength, false, heightPixels);
    RestoreUnits();
    m_parentUpdating = false;
    Relayout();
}

// ---- TQRBandSize ------------------------------------------------------------

TQRBandSize::TQRBandSize(QWidget* band) : m_band(band) {}

void TQRBandSize::SetHeight(long double value) {
    m_height = ToNative(m_units, false, value);
    Apply();
}

void TQRBandSize::SetWidth(long double value) {
    m_width = ToNative(m_units, true, value);
    Apply();
}

void TQRBandSize::Apply() {
    if (!m_band) return;
    m_parentUpdating = true;
    // Keeps the band's position and changes only its size, clamped to zero.
    m_band->setGeometry(m_band->x(), m_band->y(), std::max(0, RoundEven(FromNative(TQRUnit::Pixels, true, m_width))),
                        std::max(0, RoundEven(FromNative(TQRUnit::Pixels, false, m_height))));
    m_parentUpdating = false;
}

void TQRBandSize::ReadValues(const std::vector<long double>& values) {
    // Takes height then width without calling Apply, so the band's geometry is not updated here.
    if (values.size() > 0) m_height = values[0];
    if (values.size() > 1) m_width = values[1];
}

// ---- TQRPrintableSize -------------------------------------------------------

TQRPrintableSize::TQRPrintableSize(QWidget* control) : m_control(control) {}

long double TQRPrintableSize::Get(bool horizontal, long double v) const {
    long double result = FromNative(m_units, horizontal, v);
    // In pixels the result is scaled by the parent's zoom percent: 40 pixels at zoom 50 reads as
    // 20.
    if (m_units == TQRUnit::Pixels) result = result * m_parentZoom / 100;
    return result;
}

void TQRPrintableSize::SetHeight(long double value) {
    m_height = ToNative(m_units, false, value);
    Apply();
}
void TQRPrintableSize::SetLeft(long double value) {
    m_left = ToNative(m_units, true, value);
    Apply();
}
void TQRPrintableSize::SetTop(long double value) {
    m_top = ToNative(m_units, false, value);
    Apply();
}
void TQRPrintableSize::SetWidth(long double value) {
    m_width = ToNative(m_units, true, value);
    Apply();
}

void TQRPrintableSize::SetControlZoom(int zoom) {
    m_zoom = zoom;
    Apply();
}

void TQRPrintableSize::Apply() {
    if (!m_control) return;
    m_parentUpdating = true;
    const auto px = [this](bool horizontal, long double v) { return RoundEven(FromNative(TQRUnit::Pixels, horizontal, v)); };
    // Only width and height are clamped at zero; the position is passed as converted.
    m_control->setGeometry(px(true, m_left), px(false, m_top), std::max(0, px(true, m_width)), std::max(0, px(false, m_height)));
    m_parentUpdating = false;
}

void TQRPrintableSize::ReadValues(const std::vector<long double>& values) {
    // Same order as WriteValues; no Apply follows.
    long double* fields[] = {&m_height, &m_left, &m_top, &m_width};
    for (std::size_t i = 0; i < values.size() && i < 4; ++i) *fields[i] = values[i];
}

} // namespace vistel::engine
