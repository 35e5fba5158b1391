#pragma once
// The typed value an expression evaluates to: one kind and its payload. Passed
// by value; function elements keep a list of them for their arguments.

#include <cstdint>
#include <string>
#include <string_view>

namespace vistel::expr {

// The numeric codes are part of the contract (group bands compare kinds).
enum class TQREvResultType : int { Integer = 0, Real = 1, String = 2, Boolean = 3, Error = 4 };

// Longest string a result holds, in characters; longer texts are cut.
inline constexpr std::size_t kMaxStringChars = 255;

struct TQREvResult {
    TQREvResultType kind = TQREvResultType::Error;
    std::int32_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::string text; // UTF-8, at most kMaxStringChars characters

    static TQREvResult Int(std::int32_t value);
    static TQREvResult Real(double value);
    static TQREvResult String(std::string_view value); // cuts to kMaxStringChars
    static TQREvResult String(std::string&& value);    // cuts to kMaxStringChars
    static TQREvResult Bool(bool value);
    static TQREvResult Error();

    bool IsNumber() const { return kind == TQREvResultType::Integer || kind == TQREvResultType::Real; }
    double AsReal() const { return kind == TQREvResultType::Integer ? static_cast<double>(integer) : real; }
};

// Wraps one result for the argument lists of function elements.
struct TQREvResultClass {
    TQREvResult value;
};

// "INTEGER", "FLOAT", "STRING", "BOOLEAN" or "ERROR", as TYPEOF gives them.
std::string_view KindName(TQREvResultType kind);

} // namespace vistel::expr
