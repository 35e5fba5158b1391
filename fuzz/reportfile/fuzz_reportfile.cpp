// Opens arbitrary bytes as a report file and fetches pages in the orders the
// viewer uses (first, last, stepping both ways). Damage must end in
// StoreError, never a crash, a hang or a huge allocation.
#include "store/page_list.h"
#include "store/store_error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vistel::store;
    if (size > (1u << 24)) return 0;
    auto stream = TQRStream::CreateBuffered(INT32_MAX);
    if (size > 0) stream->Write(data, static_cast<std::int32_t>(size));
    TQRPageList list;
    try {
        list.OpenReportStream(std::move(stream), "fuzz.brp");
    } catch (const StoreError&) {
        return 0;
    }
    const std::int32_t count = list.PagesStored();
    const std::int32_t order[] = {1, count, 2, count - 1, count / 2, count / 2 + 1, count / 2 - 1, count + 1, 0};
    for (std::int32_t n : order) {
        try {
            const auto page = list.FetchPage(n);
            if (n >= 1 && n <= count && page.empty()) __builtin_trap(); // a stored page is never "none"
            if (n >= 1 && n <= count) list.RecordInfo(n);
        } catch (const StoreError&) {
        }
    }
    // A sequential walk over the first pages.
    for (std::int32_t n = 1; n <= std::min<std::int32_t>(count, 32); ++n) {
        try {
            list.FetchPage(n);
        } catch (const StoreError&) {
        }
    }
    return 0;
}
