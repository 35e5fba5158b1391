#pragma once
// UTF-8 (the program's strings) to UTF-16 (the platform's wide text records).

#include <string>
#include <string_view>

namespace vistel::emf {

// Malformed sequences become U+FFFD, one per offending byte; never throws.
std::u16string Utf8ToUtf16(std::string_view utf8);

} // namespace vistel::emf
