/*
 * Factory constructors for expression results, plus the kind names TYPEOF reports. Each
 * constructor starts from a default error result and sets only the kind and its own payload field,
 * leaving the other payload fields at their defaults.
 */
#include "expr/result.h"

#include "expr/text.h"

namespace vistel::expr {

TQREvResult TQREvResult::Int(std::int32_t value) {
    TQREvResult r;
    r.kind = TQREvResultType::Integer;
    r.integer = value;
    return r;
}

TQREvResult TQREvResult::Real(double value) {
    TQREvResult r;
    r.kind = TQREvResultType::Real;
    r.real = value;
    return r;
}

TQREvResult TQREvResult::String(std::string_view value) {
    TQREvResult r;
    r.kind = TQREvResultType::String;
    // Cuts by characters, not bytes, so a multi-byte character at the limit is never split.
    r.text.assign(CutToChars(value, kMaxStringChars));
    return r;
}

TQREvResult TQREvResult::String(std::string&& value) {
    TQREvResult r;
    r.kind = TQREvResultType::String;
    r.text = std::move(value);
    // CutToChars returns a prefix view of the moved string, so resizing to that view's byte length
    // drops the excess in place without copying.
    r.text.resize(CutToChars(r.text, kMaxStringChars).size());
    return r;
}

TQREvResult TQREvResult::Bool(bool value) {
    TQREvResult r;
    r.kind = TQREvResultType::Boolean;
    r.boolean = value;
    return r;
}

TQREvResult TQREvResult::Error() { return TQREvResult{}; }

std::string_view KindName(TQREvResultType kind) {
    switch (kind) {
    case TQREvResultType::Integer: return "INTEGER";
    case TQREvResultType::Real: return "FLOAT";
    case TQREvResultType::String: return "STRING";
    case TQREvResultType::Boolean: return "BOOLEAN";
    case TQREvResultType::Error: break;
    }
    return "ERROR";
}

} // namespace vistel::expr
