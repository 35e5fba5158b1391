/*
 * Builds the program-wide function table and answers lookups in it. RegisterStandardFunctions adds
 * each built-in function with a factory produced by the Make template. Add keeps names unique by
 * replacing an earlier entry in place, so that entry keeps its position in registration order.
 * Find scans by exact name. CreateElement turns a lookup into a new element and falls back to an
 * error element. QRFunctionLibrary fills the library inside a function-local static, so
 * registration runs once and finishes before any caller can look anything up.
 */
#include "expr/library.h"

#include "expr/functions.h"

namespace vistel::expr {

namespace {

// One instantiation per element class gives each entry a plain function pointer that builds a
// fresh, separately owned element on every call, so aggregate elements such as SUM never share
// running state.
template <typename T>
std::unique_ptr<TQREvElement> Make() {
    return std::make_unique<T>();
}

constexpr std::string_view kVendor = "Vistel";

// Entries() lists functions in the order of these calls. Each of the 21 names appears once here,
// so no call replaces another.
void RegisterStandardFunctions(TQRLibrary& lib) {
    const std::string vendor(kVendor);
    lib.Add(&Make<TQREvIfFunction>, "IF",
            "IF(<Exp>, <X>, <Y>)|Returns <X> or <Y> depending on the boolean expression <Exp>", "5BVV", vendor);
    lib.Add(&Make<TQREvStrFunction>, "STR", "STR(<X>)|Convert a numeric <X> to a string", "7N", vendor);
    lib.Add(&Make<TQREvUpperFunction>, "UPPER", "UPPER(<X>)|Converts a string to upper case letters", "7S", vendor);
    lib.Add(&Make<TQREvLowerFunction>, "LOWER", "LOWER(<X>)|Converts a string to lower case letters", "7S", vendor);
    lib.Add(&Make<TQREvPrettyFunction>, "PRETTY",
            "PRETTY(<X>)|Makes the first character upper case and the rest lower case", "7S", vendor);
    lib.Add(&Make<TQREvTimeFunction>, "TIME", "TIME|Return current time as a string", "1", vendor);
    lib.Add(&Make<TQREvDateFunction>, "DATE", "DATE|Return current date as a string", "1", vendor);
    lib.Add(&Make<TQREvCopyFunction>, "COPY", "COPY(<X>, <St>,<Len>)|Returns a substring of string X", "7SNN",
            vendor);
    lib.Add(&Make<TQREvSumFunction>, "SUM", "SUM(<X>)|Sums the numeric <X>", "3N", vendor);
    lib.Add(&Make<TQREvCountFunction>, "COUNT", "COUNT|Increments for each iteration", "3", vendor);
    lib.Add(&Make<TQREvMaxFunction>, "MAX", "MAX(<X>)|Returns the highest <X>", "3V", vendor);
    lib.Add(&Make<TQREvMinFunction>, "MIN", "MIN(<X>)|Returns the lowest <X>", "3V", vendor);
    lib.Add(&Make<TQREvAverageFunction>, "AVERAGE", "AVERAGE(<X>)|Returns the average of numeric <X>", "3N", vendor);
    lib.Add(&Make<TQREvTrue>, "TRUE", "TRUE|boolean value", "5", vendor);
    lib.Add(&Make<TQREvFalse>, "FALSE", "FALSE|boolean value", "5", vendor);
    lib.Add(&Make<TQREvIntFunction>, "INT", "INT(<X>)|Returns the integer part of <X>", "2N", vendor);
    lib.Add(&Make<TQREvFracFunction>, "FRAC", "FRAC(<X>)|Returns the fractional part of <X>", "2N", vendor);
    lib.Add(&Make<TQREvSQRTFunction>, "SQRT", "SQRT(<X>)|Returns square root of <X>", "2N", vendor);
    lib.Add(&Make<TQREvDivFunction>, "DIV", "DIV(<X>, <Y> | ", "2NN", vendor);
    lib.Add(&Make<TQREvTypeOfFunction>, "TYPEOF", "TYPEOF(<Exp>)|Returns the data type of <Exp>", "6N", vendor);
    lib.Add(&Make<TQREvFormatNumericFunction>, "FORMATNUMERIC",
            "FORMATNUMERIC(<F>,<N>|Formats numeric <N> using the mask in <F>", "7SN", vendor);
}

} // namespace

// Searches linearly for an equal name. On a match the whole entry is overwritten, factory
// included, so registering "SUM" again with another class keeps its place but changes what
// CreateElement builds. A new name is appended at the end.
void TQRLibrary::Add(ElementFactory elementClass, std::string name, std::string description, std::string signature,
                     std::string vendor) {
    TQRLibraryEntry entry{std::move(name), std::move(description), std::move(signature), std::move(vendor),
                          elementClass};
    for (auto& existing : m_entries) {
        if (existing.name == entry.name) {
            existing = std::move(entry);
            return;
        }
    }
    m_entries.push_back(std::move(entry));
}

// Uses case-sensitive byte equality, so "sum" does not find "SUM". The returned pointer points
// into the vector and goes stale when a later Add appends and the vector reallocates.
const TQRLibraryEntry* TQRLibrary::Find(std::string_view name) const {
    for (const auto& entry : m_entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

std::unique_ptr<TQREvElement> TQRLibrary::CreateElement(std::string_view name) const {
    const TQRLibraryEntry* entry = Find(name);
    // An unknown name and an entry without a factory both yield an error element instead of
    // nullptr, so the caller always gets an element to place.
    if (entry == nullptr || entry->elementClass == nullptr) return std::make_unique<TQREvElementError>();
    return entry->elementClass();
}

TQRFunctionLibrary& QRFunctionLibrary() {
    // The immediately invoked lambda runs once, under the C++ rules for local statics, so the
    // standard set is complete before the first reference is handed out.
    static TQRFunctionLibrary library = [] {
        TQRFunctionLibrary lib;
        RegisterStandardFunctions(lib);
        return lib;
    }();
    return library;
}

} // namespace vistel::expr
