/*
 * Implements the recording canvas on top of EmfWriter. Before each drawing record, it brings the
 * recorded device context (m_dc) in line with the wanted pen, brush, font, alignment and colours.
 * It writes create, select and delete records only where the wanted value differs from the one
 * last recorded. save and restore keep a stack of Saved snapshots in step with the writer's SaveDC
 * and RestoreDC, so m_dc stays true after a restore. An object is deleted once neither the current
 * DC nor any saved state selects it.
 */
#include "emf/recording_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "emf/text_encoding.h"

namespace vistel::emf {

namespace {

std::int32_t ClampI32(double v) {
    if (!(v > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(std::lround(v));
}

// Worked example: a 4960-pixel-wide page at 600 dpi gives a frame right of 4960 * 2540 / 600 =
// 20997.33, stored as 20997 hundredths of a millimetre.
EmfWriter::Header MakeHeader(std::int32_t width, std::int32_t height, const ReferenceDevice& d,
                             std::u16string description) {
    if (width < 1 || height < 1) throw std::invalid_argument("metafile page size must be positive");
    if (d.pixelsPerInchX < 1 || d.pixelsPerInchY < 1 || d.widthPixels < 0 || d.heightPixels < 0)
        throw std::invalid_argument("reference device resolution must be positive");
    const double dx = d.pixelsPerInchX, dy = d.pixelsPerInchY;
    // A zero device size falls back to the page size; a negative one was rejected above.
    const std::int32_t devW = d.widthPixels > 0 ? d.widthPixels : width;
    const std::int32_t devH = d.heightPixels > 0 ? d.heightPixels : height;
    EmfWriter::Header h;
    h.frame = {0, 0, ClampI32(width * 2540.0 / dx), ClampI32(height * 2540.0 / dy)};
    h.deviceWidth = devW;
    h.deviceHeight = devH;
    // The max keeps the sizes at least 1: a 1-pixel device at 600 dpi is 0.04 mm, which would
    // round to 0.
    h.millimetersWidth = std::max(1, ClampI32(devW * 25.4 / dx));
    h.millimetersHeight = std::max(1, ClampI32(devH * 25.4 / dy));
    h.micrometersWidth = std::max(1, ClampI32(devW * 25400.0 / dx));
    h.micrometersHeight = std::max(1, ClampI32(devH * 25400.0 / dy));
    h.description = std::move(description);
    return h;
}

bool SameFontObject(const Font& a, const Font& b) {
    // The colour is the text colour, not part of the font object.
    return a.name == b.name && a.height() == b.height() && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.orientation == b.orientation &&
           a.charset == b.charset;
}

// Every case adds kTaTop, so y is the top of the text box, which is where textOut starts its
// bounds. Any other TextAlign value is recorded as left.
std::uint32_t AlignFlags(TextAlign a) {
    switch (a) {
    case TextAlign::Right: return EmfWriter::kTaRight | EmfWriter::kTaTop;
    case TextAlign::Center: return EmfWriter::kTaCenter | EmfWriter::kTaTop;
    default: return EmfWriter::kTaLeft | EmfWriter::kTaTop;
    }
}

} // namespace

RecordingCanvas::RecordingCanvas(std::int32_t width, std::int32_t height, const ReferenceDevice& device,
                                 TextMeasurer& measurer, std::u16string description)
    : m_writer(MakeHeader(width, height, device, std::move(description))), m_measurer(measurer),
      m_device(device), m_width(width), m_height(height) {
    // setFont keeps this value, so the font's pixels-per-inch stays the device's vertical
    // resolution until setFontPixelsPerInch changes it.
    m_font.pixelsPerInch = device.pixelsPerInchY;
}

void RecordingCanvas::checkOpen() const {
    if (m_finished) throw std::logic_error("drawing on a finished metafile page");
}

// --- tools ------------------------------------------------------------------

void RecordingCanvas::setFont(const Font& font) {
    const auto ppi = m_font.pixelsPerInch;
    m_font = font;
    m_font.pixelsPerInch = ppi;
}

void RecordingCanvas::setFontPixelsPerInch(std::int32_t pixelsPerInch) {
    if (pixelsPerInch < 1) throw std::invalid_argument("pixels per inch must be positive");
    m_font.pixelsPerInch = pixelsPerInch;
}

void RecordingCanvas::setPen(const Pen& pen) { m_pen = pen; }

void RecordingCanvas::setBrush(const Brush& brush) {
    m_brush = brush;
    m_state.bkColor = brush.color;
    // A brush change also sets the text background: a solid brush makes it opaque in the brush's
    // colour, any other style transparent. So a later setBackgroundMode overrides it, and a later
    // setBrush resets it.
    m_state.bkMode = brush.style == BrushStyle::Solid ? BackgroundMode::Opaque : BackgroundMode::Transparent;
}

// Handle 0 stands for the stock default and would match here, so callers rule it out first.
bool RecordingCanvas::referencedBySaved(std::uint32_t handle) const {
    return std::any_of(m_saved.begin(), m_saved.end(), [handle](const Saved& s) {
        return s.dc.pen == handle || s.dc.brush == handle || s.dc.font == handle;
    });
}

// Selects the new object, then deletes the one it replaced unless a saved
// state will select it again on restore.
void RecordingCanvas::replaceObject(std::uint32_t& slot, std::uint32_t created) {
    // Selecting first means the old object is no longer selected in the DC when its delete record
    // is written.
    m_writer.selectObject(created);
    const auto old = slot;
    slot = created;
    if (old != 0 && !referencedBySaved(old)) m_writer.deleteObject(old);
}

void RecordingCanvas::realizePen() {
    // Repeated drawing with an unchanged pen writes no records. The first use finds penValue empty
    // and creates the pen.
    if (m_dc.penValue && *m_dc.penValue == m_pen) return;
    replaceObject(m_dc.pen, m_writer.createPen(m_pen.style, m_pen.width, m_pen.color));
    m_dc.penValue = m_pen;
}

void RecordingCanvas::realizeBrush() {
    if (m_dc.brushValue && *m_dc.brushValue == m_brush) return;
    replaceObject(m_dc.brush, m_writer.createBrush(m_brush.style, m_brush.color));
    m_dc.brushValue = m_brush;
}

void RecordingCanvas::realizeFont() {
    // SameFontObject ignores the colour, so a colour-only change writes no new font; realizeText
    // records it as the text colour instead.
    if (m_dc.fontValue && SameFontObject(*m_dc.fontValue, m_font)) return;
    EmfWriter::LogFont lf;
    lf.height = m_font.height();
    // Escapement and orientation get the same angle, so the glyphs turn with the baseline.
    lf.escapement = m_font.orientation;
    lf.orientation = m_font.orientation;
    lf.weight = m_font.bold ? 700 : 400;
    lf.italic = m_font.italic;
    lf.underline = m_font.underline;
    lf.strikeOut = m_font.strikeOut;
    lf.charSet = m_font.charset;
    lf.faceName = Utf8ToUtf16(m_font.name);
    replaceObject(m_dc.font, m_writer.createFont(lf));
    m_dc.fontValue = m_font;
}

void RecordingCanvas::realizeText() {
    const auto align = AlignFlags(m_state.align);
    if (m_dc.align != align) m_writer.setTextAlign(align), m_dc.align = align;
    // Only the low 24 bits are kept and compared.
    const auto color = m_font.color & 0xFFFFFF;
    if (m_dc.textColor != color) m_writer.setTextColor(color), m_dc.textColor = color;
    const auto mode = m_state.bkMode == BackgroundMode::Opaque ? EmfWriter::kOpaque : EmfWriter::kTransparent;
    if (m_dc.bkMode != mode) m_writer.setBkMode(mode), m_dc.bkMode = mode;
    const auto bk = m_state.bkColor & 0xFFFFFF;
    // The background colour is written only in opaque mode, so m_dc.bkColor can lag behind until
    // text is next drawn opaque.
    if (mode == EmfWriter::kOpaque && m_dc.bkColor != bk) m_writer.setBkColor(bk), m_dc.bkColor = bk;
}

// --- text -------------------------------------------------------------------

void RecordingCanvas::textOut(std::int32_t x, std::int32_t y, std::string_view text) {
    checkOpen();
    if (text.empty()) return;
    const auto wide = Utf8ToUtf16(text);
    auto advances = m_measurer.advances(m_font, wide);
    advances.resize(wide.size(), 0); // a measurer that miscounts must not break the record
    // The advances are summed in 64 bits so that long text cannot overflow before ClampI32.
    const std::int64_t width = std::accumulate(advances.begin(), advances.end(), std::int64_t(0));
    const auto metrics = m_measurer.metrics(m_font);
    realizeFont();
    realizeText();
    std::int64_t left = x;
    // Worked example: x = 1000 and width 301 give left 699 for right alignment, and 1000 - 150 =
    // 850 for centre alignment, since the division truncates.
    if (m_state.align == TextAlign::Right) left = std::int64_t(x) - width;
    if (m_state.align == TextAlign::Center) left = std::int64_t(x) - width / 2;
    const Rect bounds{ClampI32(double(left)), y, ClampI32(double(left + width)),
                      ClampI32(double(y) + metrics.height())};
    // The reference point stays at x, because the recorded alignment flags make the player place
    // the text; bounds only feeds the writer's extent.
    m_writer.extTextOut({x, y}, wide, advances, bounds);
}

// Neither this nor textHeight calls checkOpen, and neither writes records, so both still work
// after finish.
std::int32_t RecordingCanvas::textWidth(std::string_view text) {
    const auto wide = Utf8ToUtf16(text);
    const auto advances = m_measurer.advances(m_font, wide);
    return ClampI32(double(std::accumulate(advances.begin(), advances.end(), std::int64_t(0))));
}

std::int32_t RecordingCanvas::textHeight(std::string_view) { return m_measurer.metrics(m_font).height(); }

// --- shapes -----------------------------------------------------------------

void RecordingCanvas::rectangle(const Rect& r) {
    checkOpen();
    realizePen();
    realizeBrush();
    m_writer.rectangle(r);
}

void RecordingCanvas::ellipse(const Rect& r) {
    checkOpen();
    realizePen();
    realizeBrush();
    m_writer.ellipse(r);
}

void RecordingCanvas::moveTo(std::int32_t x, std::int32_t y) {
    checkOpen();
    m_writer.moveTo({x, y});
}

void RecordingCanvas::lineTo(std::int32_t x, std::int32_t y) {
    checkOpen();
    realizePen();
    m_writer.lineTo({x, y});
}

void RecordingCanvas::polyline(std::span<const Point> points) {
    checkOpen();
    // With fewer than two points nothing is drawn and no pen record is written.
    if (points.size() < 2) return;
    realizePen();
    m_writer.polyline(points);
}

void RecordingCanvas::polygon(std::span<const Point> points) {
    checkOpen();
    if (points.size() < 2) return;
    realizePen();
    realizeBrush();
    m_writer.polygon(points);
}

// A rectangle drawn with the null pen covers one pixel less on the right and
// at the bottom, so it is recorded one pixel larger to fill exactly r.
void RecordingCanvas::fillRect(const Rect& r) {
    checkOpen();
    // A clear brush, or an empty or inverted rectangle, writes nothing. Worked example: r
    // {10,10,20,20} is recorded as {10,10,21,21}.
    if (m_brush.style == BrushStyle::Clear || r.right <= r.left || r.bottom <= r.top) return;
    realizeBrush();
    // The null pen is selected through the writer without touching m_dc, so the pen it displaced
    // has to be selected again afterwards.
    m_writer.selectStockObject(EmfWriter::StockObject::NullPen);
    const auto grow = [](std::int32_t v) { return v == std::numeric_limits<std::int32_t>::max() ? v : v + 1; };
    m_writer.rectangle({r.left, r.top, grow(r.right), grow(r.bottom)});
    // With no pen of our own selected, the stock black pen, the DC's default, is put back.
    if (m_dc.pen != 0) m_writer.selectObject(m_dc.pen);
    else m_writer.selectStockObject(EmfWriter::StockObject::BlackPen);
}

void RecordingCanvas::drawImage(const Rect& dest, const Image& image) {
    checkOpen();
    // Only a zero extent is skipped; a reversed rectangle is passed to the writer as it is.
    if (dest.right == dest.left || dest.bottom == dest.top) return;
    m_writer.drawImage(dest, image);
}

// --- clipping and state -----------------------------------------------------

void RecordingCanvas::setClipRect(const Rect& r) {
    checkOpen();
    // Resetting first makes the new rectangle replace the previous clip rather than narrow it.
    m_writer.resetClip();
    m_writer.intersectClipRect(r);
}

void RecordingCanvas::clearClip() {
    checkOpen();
    m_writer.resetClip();
}

void RecordingCanvas::save() {
    checkOpen();
    m_writer.saveDC();
    // The snapshot includes m_dc, so after the matching RestoreDC the record of selected objects
    // and state matches the player's DC again.
    m_saved.push_back({m_font, m_pen, m_brush, m_state, m_dc});
}

// Restores the tools and the recorded DC; objects created since the save and
// no longer selected anywhere are deleted. An unbalanced restore does nothing.
void RecordingCanvas::restore() {
    checkOpen();
    // An unbalanced call returns here, so no RestoreDC goes past the writer's saved states.
    if (m_saved.empty()) return;
    Saved saved = std::move(m_saved.back());
    m_saved.pop_back();
    m_writer.restoreDC(-1);
    const std::uint32_t current[3] = {m_dc.pen, m_dc.brush, m_dc.font};
    const std::uint32_t restored[3] = {saved.dc.pen, saved.dc.brush, saved.dc.font};
    // Objects the restored DC selects again are kept, as are any still held by an older saved
    // state.
    for (int i = 0; i < 3; ++i)
        if (current[i] != 0 && current[i] != restored[i] && !referencedBySaved(current[i]))
            m_writer.deleteObject(current[i]);
    m_font = saved.font;
    m_pen = saved.pen;
    m_brush = saved.brush;
    m_state = saved.state;
    m_dc = saved.dc;
}

Metafile RecordingCanvas::finish() {
    // The restore loop unwinds every save so that m_dc describes the top-level DC. The stock
    // defaults are then selected before each delete, so no deleted object is still selected.
    checkOpen();
    while (!m_saved.empty()) restore();
    // Leave no object behind: select the defaults, then delete ours.
    if (m_dc.pen != 0) m_writer.selectStockObject(EmfWriter::StockObject::BlackPen), m_writer.deleteObject(m_dc.pen);
    if (m_dc.brush != 0)
        m_writer.selectStockObject(EmfWriter::StockObject::WhiteBrush), m_writer.deleteObject(m_dc.brush);
    if (m_dc.font != 0)
        m_writer.selectStockObject(EmfWriter::StockObject::SystemFont), m_writer.deleteObject(m_dc.font);
    m_dc = Recorded{};
    // Set before the writer finishes, so any later drawing call throws in checkOpen.
    m_finished = true;
    return m_writer.finish();
}

} // namespace vistel::emf
