#pragma once
// The function library: registered functions by name, each with its
// description, argument signature and vendor text, and a factory for its
// element class.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "expr/elements.h"

namespace vistel::expr {

using ElementFactory = std::unique_ptr<TQREvElement> (*)();

struct TQRLibraryEntry {
    std::string name;
    std::string description; // syntax text, then the description text
    std::string signature;   // category digit, then one letter per argument
    std::string vendor;
    ElementFactory elementClass = nullptr;
};

class TQRLibrary {
public:
    virtual ~TQRLibrary() = default;
    // Registers an entry; a name registered again replaces its entry in place.
    void Add(ElementFactory elementClass, std::string name, std::string description, std::string signature,
             std::string vendor);
    // The entry of that name (exact, names are upper case), or nullptr.
    const TQRLibraryEntry* Find(std::string_view name) const;
    // A new element of the registered class, or an error element.
    std::unique_ptr<TQREvElement> CreateElement(std::string_view name) const;
    const std::vector<TQRLibraryEntry>& Entries() const { return m_entries; }

private:
    std::vector<TQRLibraryEntry> m_entries; // in registration order
};

class TQRFunctionLibrary final : public TQRLibrary {};

// The program-wide function library, filled with the standard functions on
// first use.
TQRFunctionLibrary& QRFunctionLibrary();

// The separator between function arguments.
inline constexpr char kArgumentSeparator = ',';

} // namespace vistel::expr
