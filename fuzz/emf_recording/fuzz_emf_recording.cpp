// Drives the recording canvas with operations decoded from the input (any
// coordinates, sizes, texts, save/restore sequences) and checks that what it
// records is a well-formed metafile: record frames, header totals and a
// handle table that is only used for live objects. Aborts on any violation.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "emf/recording_canvas.h"

namespace {

using namespace vistel::emf;

// Hands out the input bytes in order; once they run out every read returns 0, so decoding never
// fails and only more() ends the loop.
class Input {
public:
    Input(const std::uint8_t* d, std::size_t n) : m_d(d), m_n(n) {}
    bool more() const { return m_at < m_n; }
    std::uint8_t u8() { return m_at < m_n ? m_d[m_at++] : 0; }
    // Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513.
    std::int32_t i32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(u8()) << (8 * i);
        return std::int32_t(v);
    }
    // Mostly small coordinates, sometimes anything.
    std::int32_t coord() { return (u8() & 7) == 0 ? i32() : std::int32_t(std::int16_t(u8() | u8() << 8)); }
    std::string text() {
        std::string s;
        // Length 0 to 47 from one byte; the characters are raw bytes, so the string need not be
        // valid UTF-8.
        for (std::size_t n = u8() % 48; n > 0; --n) s.push_back(char(u8()));
        return s;
    }

private:
    const std::uint8_t* m_d;
    std::size_t m_n;
    std::size_t m_at = 0;
};

// Aborts instead of reading past the end, so a record field claimed beyond the buffer counts as a
// failure.
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size()) std::abort();
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void Check(std::span<const std::uint8_t> b) {
    // At least 108 bytes, first word 1, the signature word at 40, and the size at 48 equal to the
    // real size.
    if (b.size() < 108 || Get32(b, 0) != 1 || Get32(b, 40) != 0x464D4520 || Get32(b, 48) != b.size()) std::abort();
    // Only the low 16 bits hold the handle count; a created handle must lie in 1 .. handles - 1.
    const std::uint32_t handles = Get32(b, 56) & 0xFFFF;
    std::set<std::uint32_t> live;
    std::size_t at = 0, records = 0;
    std::uint32_t last = 0;
    while (at < b.size()) {
        const auto type = Get32(b, at), size = Get32(b, at + 4);
        // Size must be at least 8, a multiple of 4 and within what is left, so at always advances
        // and the walk ends exactly at the end.
        if (size < 8 || size % 4 || size > b.size() - at) std::abort();
        // A record shorter than 12 bytes has no argument word, so it is taken as 0.
        const auto arg = size >= 12 ? Get32(b, at + 8) : 0;
        if (type == 38 || type == 39 || type == 82) {
            // A create must use a nonzero handle below the count that isn't already live.
            if (arg == 0 || arg >= handles || !live.insert(arg).second) std::abort();
        } else if (type == 37) {
            // Selects with the top bit set aren't checked against the table; any other select
            // needs a live handle.
            if (!(arg & 0x80000000u) && !live.count(arg)) std::abort();
        } else if (type == 40) {
            if (live.erase(arg) != 1) std::abort();
        } else if (type == 84) { // text: string and advances inside the record
            const auto n = Get32(b, at + 44), offString = Get32(b, at + 48), offDx = Get32(b, at + 72);
            // Sums are done in 64 bits so a huge offset can't wrap; each of the n characters takes
            // 2 bytes and each advance 4.
            if (std::uint64_t(offString) + 2ull * n > size || std::uint64_t(offDx) + 4ull * n > size) std::abort();
        }
        last = type;
        at += size;
        ++records;
    }
    // The count at 52 must match, the last record must be type 14, and every created object must
    // have been deleted.
    if (records != Get32(b, 52) || last != 14 || !live.empty()) std::abort();
}

void Run(Input& in) {
    // Character width 300 to 1320 (300 + 255 × 4).
    FixedPitchTextMeasurer measurer(300 + in.u8() * 4);
    const std::int32_t w = 1 + (in.u8() | in.u8() << 8), h = 1 + (in.u8() | in.u8() << 8);
    // % binds before +, so ppi ranges over 1 .. 2400.
    const std::int32_t ppi = 1 + (in.u8() | in.u8() << 8) % 2400;
    RecordingCanvas c(w, h, {ppi, ppi, 0, 0}, measurer);
    const char* faces[] = {"Arial", "Times New Roman", "", "MS Sans Serif", "\xC3\xA9\xFF"};
    // At most 4000 operations per input keeps each run bounded.
    for (int ops = 0; in.more() && ops < 4000; ++ops) {
        switch (in.u8() % 20) {
        case 0: {
            Font f;
            f.name = faces[in.u8() % 5];
            // Either any 32-bit size or a signed byte, -128 .. 127.
            f.size = (in.u8() & 1) ? in.i32() : std::int8_t(in.u8());
            f.bold = in.u8() & 1, f.italic = in.u8() & 1, f.underline = in.u8() & 1;
            f.orientation = in.coord();
            f.color = Color(in.i32());
            c.setFont(f);
            break;
        }
        case 1: c.setPen({Color(in.i32()), in.coord(), PenStyle(in.u8() % 7)}); break;
        case 2: c.setBrush({Color(in.i32()), BrushStyle(in.u8() % 8)}); break;
        case 3: c.setTextAlign(TextAlign(in.u8() % 3)); break;
        case 4: c.setBackgroundMode(BackgroundMode(in.u8() % 2)); break;
        // x and y go into locals first because function argument order is unspecified; the braced
        // lists below are evaluated left to right, so they need no locals.
        case 5: { const auto x = in.coord(), y = in.coord(); c.textOut(x, y, in.text()); break; }
        case 6: c.rectangle({in.coord(), in.coord(), in.coord(), in.coord()}); break;
        case 7: c.ellipse({in.coord(), in.coord(), in.coord(), in.coord()}); break;
        case 8: { const auto x = in.coord(); c.moveTo(x, in.coord()); break; }
        case 9: { const auto x = in.coord(); c.lineTo(x, in.coord()); break; }
        case 10:
        case 11: {
            // 0 to 39 points, so empty polylines and polygons are exercised too.
            std::vector<Point> pts(in.u8() % 40);
            for (auto& p : pts) p = {in.coord(), in.coord()};
            if (in.u8() & 1) c.polyline(pts); else c.polygon(pts);
            break;
        }
        case 12: c.fillRect({in.coord(), in.coord(), in.coord(), in.coord()}); break;
        case 13: {
            Image img;
            img.width = 1 + in.u8() % 8;
            img.height = 1 + in.u8() % 8;
            // Pixels are either fully opaque or partly transparent.
            const std::uint32_t alpha = (in.u8() & 1) ? 0xFF000000u : 0x40000000u;
            img.pixels.assign(std::size_t(img.width) * img.height, alpha | 0x123456u);
            c.drawImage({in.coord(), in.coord(), in.coord(), in.coord()}, img);
            break;
        }
        case 14: c.setClipRect({in.coord(), in.coord(), in.coord(), in.coord()}); break;
        case 15: c.clearClip(); break;
        case 16: c.save(); break;
        // Restores aren't matched to saves, so unbalanced sequences are part of the input space.
        case 17: c.restore(); break;
        case 18: { const auto t = in.text(); (void)c.textWidth(t); (void)c.textHeight(t); break; }
        // Only 19 is left after % 20; ppi here ranges over 1 .. 256.
        default: c.setFontPixelsPerInch(1 + in.u8()); break;
        }
    }
    const auto mf = c.finish();
    Check(mf.bytes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    Run(in);
    return 0;
}
