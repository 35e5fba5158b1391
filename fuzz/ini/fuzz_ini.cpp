// Parses arbitrary bytes as an INI file, reads every value, writes one and
// checks that the document keeps it, that another entry read before still
// reads the same, and that reading is stable after a rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vistel::platform::IniDocument;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::Parse(text);
    for (const auto& section : doc.Sections())
        for (const auto& name : doc.Names(section)) {
            if (!doc.Value(section, name)) std::abort();
            (void)vistel::platform::ParseProfileInteger(*doc.Value(section, name));
        }
    const auto other = doc.Value("QRPreview", "PosiShowCmd");
    doc.SetValue("QRPreview", "PosiFlags", "42");
    const IniDocument again = IniDocument::Parse(doc.Serialize());
    if (again.Value("QRPreview", "PosiFlags") != std::optional<std::string>("42")) std::abort();
    if (again.Value("QRPreview", "PosiShowCmd") != other) std::abort();
    doc.EraseSection("QRPreview");
    if (doc.SectionExists("QRPreview")) std::abort();
    return 0;
}
