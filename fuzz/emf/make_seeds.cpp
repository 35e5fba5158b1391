// Writes small metafiles built in code as seeds for the emf and emf_player fuzz
// targets: lines and shapes, text with advances, a bitmap, clipping, paths,
// mapping modes and save/restore. Usage: fuzz_emf_make_seeds FUZZ_DIR
#include "emf/emf_bytes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vistel::emf::test::EmfBytes;

// Packs each word low byte first, so Words({0x0102}) gives the bytes 02 01 00 00.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (auto w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

// Every seed starts from this same frame and device, so the seeds differ only in their records.
EmfBytes Page() { return EmfBytes{}.frame(0, 0, 10000, 10000).device(1000, 1000, 100, 100); }

std::vector<std::uint8_t> Shapes() {
    // Objects are created under handles 1 and 2 (types 38 and 39), selected with 37 and handle 1
    // deleted with 40 at the end, the create/select/delete pattern the recording check also
    // tracks.
    return Page()
        .record(38, {1, 0, 20, 0, 0x0000FF})
        .record(37, {1})
        .record(39, {2, 2, 0x00FF00, 3})
        .record(37, {2})
        .record(27, {10, 10})
        .record(54, {900, 900})
        .record(43, {100, 100, 400, 300})
        .record(42, {500, 500, 900, 800})
        .record(44, {100, 600, 400, 900, 50, 50})
        .record(47, {0, 0, 300, 300, 300, 150, 150, 0})
        .record(86, {0, 0, 100, 100, 3, 0x00000000, 0x00640064, 0x00000064})
        .record(91, {0, 0, 100, 100, 2, 6, 3, 3, 0, 0x00640064, 0x00000064, 0x00C800C8, 0x012C012C, 0x00C8012C})
        .record(40, {1})
        .bytes();
}

std::vector<std::uint8_t> Text() {
    // The -100 is cast so the word carries its two's-complement bits; six words, then eight single
    // bytes, then the face name make up the font body.
    std::vector<std::uint8_t> font = Words({1, static_cast<std::uint32_t>(-100), 0, 900, 0, 700});
    font.insert(font.end(), {1, 1, 0, 0, 0, 0, 0, 0x22});
    const std::u16string face = u"MS Sans Serif";
    // The face field is always 32 UTF-16 units: "MS Sans Serif" fills 13 and the other 19 are
    // zero.
    for (int i = 0; i < 32; ++i) {
        const char16_t c = i < int(face.size()) ? face[i] : 0;
        font.push_back(static_cast<std::uint8_t>(c));
        font.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // The 17 fixed body words take 68 bytes, so the string starts at 8 + 68 = 76 from the record
    // start; its 4 UTF-16 units (8 bytes) put the advances at 84.
    const std::uint32_t offString = 8 + 16 + 12 + 40, offDx = offString + 8;
    auto text = Words({0, 0, 0, 0, 1, 0, 0, 200, 200, 4, offString, 6, 0, 0, 500, 300, offDx});
    // Each ASCII character is written as a UTF-16 unit, low byte then 0, matching the count 4 in
    // the fixed words.
    for (char16_t c : std::u16string(u"Text")) text.push_back(static_cast<std::uint8_t>(c)), text.push_back(0);
    // One 4-byte advance per character, ending the body at 84 + 16 = 100 bytes from the record
    // start.
    for (auto b : Words({60, 60, 60, 60})) text.push_back(b);
    // The same text record is emitted twice, with other state records between the two copies.
    return Page().raw(82, font).record(37, {1}).record(22, {24}).record(24, {0x00FF0000}).raw(84, text)
        .record(18, {1}).record(22, {7}).raw(84, text).bytes();
}

std::vector<std::uint8_t> Bitmap() {
    // A 40-byte info header for a 3 × 2 image: 12 bytes of words, two 16-bit values, then six more
    // words, then the two colour words after it, 48 bytes in all.
    std::vector<std::uint8_t> bmi = Words({40, 3, 2});
    bmi.insert(bmi.end(), {1, 0, 8, 0});
    for (auto b : Words({0, 8, 0, 0, 2, 0, 0x000000FF, 0x0000FF00})) bmi.push_back(b);
    // Rows are padded to 4 bytes: 3 one-byte pixels per row round up to 4, so 2 rows need 8 bytes.
    const std::vector<std::uint8_t> bits = {0, 1, 0, 0, 1, 0, 1, 0};
    // The 18 body words take 72 bytes, so the info header starts at 8 + 72 = 80 and the bits at 80
    // + 48 = 128.
    const std::uint32_t offBmi = 8 + 72, offBits = offBmi + static_cast<std::uint32_t>(bmi.size());
    auto body = Words({0, 0, 1000, 1000, 0, 0, 0, 0, 3, 2, offBmi, static_cast<std::uint32_t>(bmi.size()), offBits,
                       8, 0, 0x00CC0020, 1000, 1000});
    body.insert(body.end(), bmi.begin(), bmi.end());
    body.insert(body.end(), bits.begin(), bits.end());
    return Page().raw(81, body).bytes();
}

std::vector<std::uint8_t> ClipPathMapping() {
    return Page()
        .record(17, {8})
        .record(9, {100, 100})
        .record(11, {1000, static_cast<std::uint32_t>(-1000)})
        .record(12, {0, 1000})
        .record(33, {})
        .record(30, {10, 10, 90, 90})
        .record(29, {40, 40, 60, 60})
        .record(59, {})
        .record(27, {0, 0})
        .record(54, {100, 0})
        .record(54, {50, 100})
        .record(61, {})
        .record(60, {})
        .record(63, {0, 0, 0, 0})
        .record(34, {0xFFFFFFFF})
        .record(35, {0x3F800000, 0x3F000000, 0, 0x3F800000, 0, 0})
        .record(36, {0x3F800000, 0, 0, 0x3F800000, 0x41200000, 0, 2})
        .record(43, {0, 0, 50, 50})
        .bytes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_emf_make_seeds FUZZ_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Each seed is built once here and the same bytes are written to both targets.
    const std::pair<const char*, std::vector<std::uint8_t>> seeds[] = {
        {"shapes.emf", Shapes()}, {"text.emf", Text()}, {"bitmap.emf", Bitmap()},
        {"clip-path-mapping.emf", ClipPathMapping()}, {"empty.emf", Page().bytes()},
    };
    for (const char* target : {"emf", "emf_player"}) {
        const auto dir = root / target / "seeds";
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds) {
            std::ofstream out(dir / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // The first file that cannot be written stops the run with exit code 1; the usage
            // error above gives 2.
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
                return 1;
            }
        }
    }
    return 0;
}
