// Reads arbitrary bytes as a profile file, writes a value into it and checks
// that the value reads back and that every other entry read before still
// reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/ini_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/vistel-fuzz-ini-" + std::to_string(::getpid()) + ".ini";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    vistel::platform::IniProfile ini(path);
    const auto other = ini.ReadString("QRPreview", "PosiShowCmd");
    (void)ini.ReadInteger("QRPreview", "PosiFlags", 7);
    try {
        ini.WriteInteger("QRPreview", "PosiFlags", -12345);
    } catch (const vistel::platform::IniError&) {
        std::remove(path.c_str());
        return 0;
    }
    if (ini.ReadInteger("QRPreview", "PosiFlags", 0) != -12345) std::abort();
    if (ini.ReadString("QRPreview", "PosiShowCmd") != other) std::abort();
    std::remove(path.c_str());
    return 0;
}
