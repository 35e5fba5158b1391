// Looks for a version-info block in arbitrary bytes (as a file image, so the
// ELF section walk runs too) and asks it the standard paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vistel::platform;
    const std::span<const std::uint8_t> bytes(data, size);
    for (const auto& block : {VersionBlock::Parse(bytes), FindVersionBlock(bytes)}) {
        if (!block) continue;
        for (const char* path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040704E4\\FileVersion",
                                 "\\StringFileInfo", "\\StringFileInfo\\040704E4"}) {
            const auto value = block->Query(path);
            if (!value) continue;
            if (value->bytes.size() > block->size() || (value->text && value->length * 2 > value->bytes.size()))
                std::abort();
            (void)value->Utf8();
        }
    }
    return 0;
}
