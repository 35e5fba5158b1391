// Handlers that draw text: EMR_EXTTEXTOUTW, EMR_EXTTEXTOUTA, EMR_SMALLTEXTOUT.
// Glyphs go through QRawFont at the positions the record's advance array
// gives, so layout survives font substitution.
#include "font_substitution.h"
#include "handlers.h"
#include "symbol_fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

namespace vistel::emf_qt::handlers {

namespace {

constexpr std::uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoGlyphIndex = 0x10, kEtoNoRect = 0x100,
                        kEtoSmallChars = 0x200, kEtoPdy = 0x2000;

struct TextRun {
    QPointF reference;          // logical
    QString text;
    std::vector<double> dx, dy; // logical advances, empty when absent
    std::uint32_t options = 0;
    QRectF rect;                // logical, valid when options say so
    bool hasRect = false;
};

// Windows-1252 bytes 0x80..0x9F; the rest is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

constexpr std::uint8_t kSymbolCharset = 2;

// Single-byte text: Windows-1252, except under a symbol charset, whose byte
// codes name the font's own glyphs and are kept as they are.
QString decode1252(ByteReader in, std::uint32_t count, std::uint8_t charSet) {
    const bool symbol = charSet == kSymbolCharset;
    QString s;
    s.reserve(static_cast<qsizetype>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t b = in.u8();
        s.append(QChar(!symbol && b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b)));
    }
    return s;
}

QString decode16(ByteReader in, std::uint32_t count) {
    QString s;
    s.reserve(static_cast<qsizetype>(count));
    for (std::uint32_t i = 0; i < count; ++i) s.append(QChar(char16_t(in.u16le())));
    return s;
}

// QRawFont per font, kept across pages: making one costs more than drawing a run.
QRawFont rawFontFor(const QFont& font) {
    static thread_local QHash<QString, QRawFont> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    if (cache.size() > 256) cache.clear();
    QRawFont raw = QRawFont::fromFont(font);
    cache.insert(key, raw);
    return raw;
}

double axisLength(double a, double b) { return std::sqrt(a * a + b * b); }

void drawRun(Player& p, TextRun run) {
    DcState& d = p.dc();
    if (run.options & kEtoGlyphIndex) return p.warn("glyph-index text cannot be drawn with substituted faces");
    const bool updateCp = d.textAlign & 1;
    if (updateCp) run.reference = d.current;
    const QTransform t = p.logicalToTarget();
    if (!p.transformUsable(t)) return;
    const double sx = axisLength(t.m11(), t.m12()), sy = axisLength(t.m21(), t.m22());

    // Opaque rectangle first, whatever the background mode.
    if ((run.options & kEtoOpaque) && run.hasRect) {
        p.applyClip();
        p.painter().setTransform(t);
        p.painter().setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Without smoothing: abutting opaque rectangles (a common way to paint
        // pictures cell by cell) must leave no seams.
        const bool smooth = p.painter().testRenderHint(QPainter::Antialiasing);
        p.painter().setRenderHint(QPainter::Antialiasing, false);
        p.painter().fillRect(run.rect.normalized(), d.bkColor);
        p.painter().setRenderHint(QPainter::Antialiasing, smooth);
    }
    if (run.text.isEmpty()) return;

    // Font size in target pixels. Negative heights are the em size, positive the cell.
    const FontSpec& f = d.font;
    // Symbol fonts draw their codes as the Unicode characters they stand for.
    const std::optional<QString> symbolText = MapSymbolText(f.face, run.text);
    if (symbolText) run.text = *symbolText;
    QFont font(symbolText ? SymbolReplacementFace() : SubstituteFace(f.face, f.pitchAndFamily));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::ForceOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    const int weight = f.weight <= 0 ? 400 : std::clamp(f.weight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    double em;
    if (f.height == 0) {
        const double refDpi = p.devicePixels().height() * 25.4 / p.deviceMillimeters().height();
        em = refDpi * 12.0 / 72.0 * axisLength(p.deviceToTarget().m21(), p.deviceToTarget().m22());
    } else {
        em = std::abs(double(f.height)) * sy;
    }
    if (!(em > 0.05) || !std::isfinite(em) || em > 1e5) return; // invisible or absurd
    // Glyphs are laid out at a working size of at least 64 pixels and scaled.
    const int work = em < 64 ? 64 : static_cast<int>(std::lround(std::min(em, 4096.0)));
    font.setPixelSize(work);
    double scale = em / work;
    if (f.height > 0) {
        const QFontMetricsF cell(font);
        const double h = cell.ascent() + cell.descent();
        if (h > 0) scale *= work / h;
    }
    const QRawFont raw = rawFontFor(font);
    const QFontMetricsF fm(font);
    // A given average character width narrows or widens the glyphs.
    double stretch = 1.0;
    if (f.width != 0 && fm.averageCharWidth() > 0) {
        stretch = std::clamp(std::abs(double(f.width)) * sx / (fm.averageCharWidth() * scale), 0.1, 10.0);
    }
    const double hscale = scale * stretch;

    // Glyphs and their positions along the baseline, in working-size units.
    const double toWork = sx / hscale; // logical x units → working units
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    std::vector<std::pair<QPointF, QString>> fallback; // characters the face lacks
    double x = 0, y = 0;
    const bool haveDx = run.dx.size() >= static_cast<std::size_t>(run.text.size());
    for (qsizetype i = 0; i < run.text.size(); ++i) {
        const bool pair = run.text[i].isHighSurrogate() && i + 1 < run.text.size() && run.text[i + 1].isLowSurrogate();
        const QString ch = run.text.mid(i, pair ? 2 : 1);
        quint32 glyph = 0;
        int count = 1;
        if (raw.isValid()) raw.glyphIndexesForChars(ch.constData(), ch.size(), &glyph, &count);
        double advance;
        if (haveDx) {
            advance = run.dx[static_cast<std::size_t>(i)] * toWork;
            if (pair) advance += run.dx[static_cast<std::size_t>(i) + 1] * toWork;
        } else if (glyph != 0) {
            QPointF adv;
            raw.advancesForGlyphIndexes(&glyph, &adv, 1);
            advance = adv.x();
        } else {
            advance = fm.horizontalAdvance(ch);
        }
        if (glyph != 0) {
            glyphs.push_back(glyph);
            positions.push_back(QPointF(x, y));
        } else if (!ch.trimmed().isEmpty() && ch[0] != QChar(0)) {
            fallback.emplace_back(QPointF(x, y), ch);
        }
        x += advance;
        if (run.dy.size() > static_cast<std::size_t>(i)) y -= run.dy[static_cast<std::size_t>(i)] * sy / scale;
        if (pair) ++i;
    }
    const double width = x;

    // Alignment: TA_CENTER 6, TA_RIGHT 2; TA_BASELINE 24, TA_BOTTOM 8, TA_TOP 0.
    const double ascent = fm.ascent(), descent = fm.descent();
    double x0 = 0, y0 = 0;
    if ((d.textAlign & 6) == 6) x0 = -width / 2;
    else if ((d.textAlign & 6) == 2) x0 = -width;
    if ((d.textAlign & 24) == 24) y0 = 0;
    else if ((d.textAlign & 24) == 8) y0 = -descent;
    else y0 = ascent;

    // Text stays upright whatever the mapping's y direction; the baseline follows the
    // x axis and the escapement. The escapement is counted in logical coordinates, so
    // a mapping that mirrors them turns it the other way: under a y-up mapping 270
    // degrees reads upward on the page.
    const QPointF origin = t.map(run.reference);
    const double baseline = std::atan2(t.m12(), t.m11()) * 180.0 / M_PI;
    const double turn = t.determinant() < 0 ? f.escapement / 10.0 : -f.escapement / 10.0;
    QTransform m;
    m.translate(origin.x(), origin.y());
    m.rotate(baseline + turn);
    m.scale(hscale, scale);
    if (!p.transformUsable(m)) return;

    p.applyClip();
    if ((run.options & kEtoClipped) && run.hasRect) {
        p.painter().setTransform(t);
        p.painter().setClipRect(run.rect.normalized(), p.painter().hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    QPainter& painter = p.painter();
    painter.setTransform(m);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (d.bkOpaque && !(run.options & kEtoOpaque)) painter.fillRect(QRectF(x0, y0 - ascent, width, ascent + descent), d.bkColor);
    painter.setPen(d.textColor);
    // Large glyphs are filled as outlines: the painter's glyph cache would render
    // each one into an image of its full size on the page, which a hostile font
    // height or stretch turns into gigabytes.
    constexpr double kMaxCachedGlyphPixels = 256.0;
    if (em * std::max(1.0, stretch) > kMaxCachedGlyphPixels) {
        QPainterPath outline;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            QPainterPath glyph = raw.pathForGlyph(glyphs[i]);
            glyph.translate(QPointF(x0, y0) + positions[i]);
            outline.addPath(glyph);
        }
        for (const auto& [pos, ch] : fallback) outline.addText(QPointF(x0, y0) + pos, font, ch);
        const double thickness = raw.isValid() ? std::max(1.0, raw.lineThickness()) : 1.0;
        if (f.underline) outline.addRect(QRectF(x0, y0 + raw.underlinePosition(), width, thickness));
        if (f.strikeOut) outline.addRect(QRectF(x0, y0 - ascent / 3.0, width, thickness));
        outline.setFillRule(Qt::WindingFill);
        painter.fillPath(outline, d.textColor);
        glyphs.clear();
        fallback.clear();
    }
    if (!glyphs.isEmpty()) {
        QGlyphRun glyphRun;
        glyphRun.setRawFont(raw);
        glyphRun.setGlyphIndexes(glyphs);
        glyphRun.setPositions(positions);
        glyphRun.setUnderline(f.underline);
        glyphRun.setStrikeOut(f.strikeOut);
        painter.drawGlyphRun(QPointF(x0, y0), glyphRun);
    }
    if (!fallback.empty()) {
        painter.setFont(font);
        for (const auto& [pos, ch] : fallback) painter.drawText(QPointF(x0, y0) + pos, ch);
    }
    if ((run.options & kEtoClipped) && run.hasRect) p.clipChanged();
    if (updateCp) {
        const double logicalWidth = width / toWork;
        d.current = run.reference + QPointF((d.textAlign & 6) == 2 ? -logicalWidth : logicalWidth, 0);
    }
}

// The EMRTEXT part of the text records, at the body reader's position; offsets count from
// the record's start.
bool readEmrText(Player& p, const Record& rec, ByteReader& in, bool wide, TextRun& run) {
    run.reference = ReadPointL(in);
    const std::uint32_t count = in.u32le();
    const std::uint32_t offString = in.u32le();
    run.options = in.u32le();
    if (!(run.options & kEtoNoRect)) {
        run.rect = ReadRectL(in);
        run.hasRect = true;
    }
    const std::uint32_t offDx = in.u32le();
    if (TooShort(p, in)) return false;
    if (count == 0) return true;
    const std::size_t unit = wide ? 2 : 1;
    if (count > rec.bytes.size() / unit) {
        p.damaged("character count beyond the record");
        return false;
    }
    ByteReader str = rec.at(offString, std::size_t(count) * unit);
    if (str.failed()) {
        p.damaged("text outside the record");
        return false;
    }
    run.text = wide ? decode16(str, count) : decode1252(str, count, p.dc().font.charSet);
    const bool pdy = run.options & kEtoPdy;
    const std::size_t dxBytes = std::size_t(count) * (pdy ? 8 : 4);
    if (offDx != 0) {
        ByteReader dx = rec.at(offDx, dxBytes);
        if (dx.failed()) {
            p.warn("advance array outside the record: natural widths used");
        } else {
            run.dx.resize(count);
            if (pdy) run.dy.resize(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                run.dx[i] = dx.i32le();
                if (pdy) run.dy[i] = dx.i32le();
            }
        }
    }
    return true;
}

void extTextOut(Player& p, const Record& rec, ByteReader& in, bool wide) {
    in.skip(16);         // bounds
    in.u32le();          // graphics mode
    in.skip(8);          // exScale, eyScale
    TextRun run;
    if (!readEmrText(p, rec, in, wide, run)) return;
    drawRun(p, std::move(run));
}

} // namespace

void ExtTextOutW(Player& p, const Record& rec, ByteReader& in) { extTextOut(p, rec, in, true); }
void ExtTextOutA(Player& p, const Record& rec, ByteReader& in) { extTextOut(p, rec, in, false); }

void SmallTextOut(Player& p, const Record&, ByteReader& in) {
    TextRun run;
    run.reference = ReadPointL(in);
    const std::uint32_t count = in.u32le();
    run.options = in.u32le();
    in.u32le();  // graphics mode
    in.skip(8);  // scales
    if (!(run.options & kEtoNoRect)) {
        run.rect = ReadRectL(in);
        run.hasRect = true;
    }
    if (TooShort(p, in)) return;
    const bool small = run.options & kEtoSmallChars;
    if (count > in.remaining() / (small ? 1 : 2)) return p.damaged("character count beyond the record");
    run.text = small ? decode1252(in.take(count), count, p.dc().font.charSet) : decode16(in.take(std::size_t(count) * 2), count);
    drawRun(p, std::move(run));
}

} // namespace vistel::emf_qt::handlers
