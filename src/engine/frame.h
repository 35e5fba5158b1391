#pragma once
// TQRFrame: the frame lines a panel or a printable control draws around
// itself, with their colour, pen style and thickness in points.

#include <cstdint>

#include "emf/canvas.h"

class QWidget;

namespace vistel::engine {

enum class TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TQRFrame {
public:
    explicit TQRFrame(QWidget* owner = nullptr) : m_owner(owner) {}

    emf::Color Color() const { return m_color; }
    bool DrawTop() const { return m_draw[0]; }
    bool DrawBottom() const { return m_draw[1]; }
    bool DrawLeft() const { return m_draw[2]; }
    bool DrawRight() const { return m_draw[3]; }
    TPenStyle Style() const { return m_style; }
    int Width() const { return m_width; }

    void SetColor(emf::Color color);
    void SetDrawTop(bool on) { SetDraw(0, on); }
    void SetDrawBottom(bool on) { SetDraw(1, on); }
    void SetDrawLeft(bool on) { SetDraw(2, on); }
    void SetDrawRight(bool on) { SetDraw(3, on); }
    void SetStyle(TPenStyle style);
    void SetWidth(int points);

    bool AnyLine() const { return m_draw[0] || m_draw[1] || m_draw[2] || m_draw[3]; }
    // Draws the switched-on lines inside `rect` (left, top, right, bottom in
    // device pixels); fx and fy are the device pixels per native unit of the
    // output in each direction (the report printer's ScaleX and ScaleY).
    void Draw(emf::Canvas& canvas, const emf::Rect& rect, double fx, double fy) const;

    // Line thickness in device pixels for a factor (0 when nothing is drawn).
    int Thickness(double factor) const;

private:
    void SetDraw(int index, bool on);
    void Changed();

    QWidget* m_owner;
    emf::Color m_color = emf::kBlack;
    bool m_draw[4] = {false, false, false, false};
    TPenStyle m_style = TPenStyle::psSolid;
    int m_width = 1;
};

} // namespace vistel::engine
