// Fuzzes the plain EMF reader: header, record iteration, census, and the DIB
// decoder on every bitmap-carrying record.
#include "emf/census.h"
#include "emf/dib.h"
#include "emf/emf_header.h"
#include "emf/record_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vistel::emf;
    const std::span<const std::uint8_t> bytes(data, size);
    const HeaderResult header = ParseHeader(bytes);
    if (header.ok()) {
        (void)ReportedSize(header.header, 96);
        (void)DescriptionUtf8(header.header);
    }
    // The census and the record walk below run whether or not the header parsed.
    const Census census = TakeCensus(bytes);
    (void)census.text();
    RecordReader reader(bytes);
    Record record;
    while (reader.next(record)) {
        // Only these two record types reach the DIB decoder; every other record is just iterated
        // past.
        if (record.type != 81 && record.type != 94) continue; // STRETCHDIBITS, CREATEDIBPATTERNBRUSHPT
        ByteReader body = record.body();
        std::uint32_t offBmi, cbBmi, offBits, cbBits;
        if (record.type == 81) {
            // Type 81 keeps its four bitmap offset/size words after 40 bytes of body, which is
            // where the Bitmap seed puts offBmi (body word 10).
            body.skip(16 + 24);
            offBmi = body.u32le(), cbBmi = body.u32le(), offBits = body.u32le(), cbBits = body.u32le();
        } else {
            body.skip(8);
            offBmi = body.u32le(), cbBmi = body.u32le(), offBits = body.u32le(), cbBits = body.u32le();
        }
        // Offsets count from the record start, so in the Bitmap seed offBmi is 80: the 8-byte
        // record header plus 72 body bytes.
        const ByteReader info = record.at(offBmi, cbBmi), bits = record.at(offBits, cbBits);
        // body is tested only after all four reads, so a body too short for them skips the record
        // here, as does an offset/size pair reaching outside the record.
        if (body.failed() || info.failed() || bits.failed()) continue;
        const DibImage image = DecodeDib(info.whole(), bits.whole());
        // A decoded image without an encoded payload must hold exactly width × height pixels, e.g.
        // 6 for a 3 × 2 bitmap; both factors become size_t before multiplying.
        if (image.ok() && image.encoded.empty() &&
            image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
            __builtin_trap();
    }
    return 0;
}
