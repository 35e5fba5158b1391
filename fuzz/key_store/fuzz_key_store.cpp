// Feeds arbitrary bytes to the key store parser and checks that what it keeps
// survives a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto first = vistel::platform::ParseKeyStore(text);
    const std::string written = vistel::platform::SerializeKeyStore(first.tree);
    const auto second = vistel::platform::ParseKeyStore(written);
    if (second.badLines != 0 || vistel::platform::SerializeKeyStore(second.tree) != written) std::abort();
    return 0;
}
