/*
 * Computes the built-in functions' results. Plain functions work from their collected arguments in
 * Calculate and return an error result when the argument count or kinds do not fit. Integer
 * results wrap at 32 bits, and TIME and DATE read the clock through a replaceable hook and format
 * with the current ExprLocale. SUM, AVERAGE and the extreme functions keep state across Aggregate
 * calls until Reset, and their Calculate reports that state, an error before the first Aggregate;
 * COUNT counts in Value while the queue is aggregating.
 */
#include "expr/functions.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "expr/errors.h"
#include "expr/expr_locale.h"
#include "expr/format_float.h"
#include "expr/text.h"

namespace vistel::expr {

namespace {

using Kind = TQREvResultType;

// Null means the system clock; SetExprClock installs a replacement, for example a fixed time in
// tests.
ExprClock g_clock = nullptr;

std::time_t Now() { return g_clock != nullptr ? g_clock() : std::time(nullptr); }

std::tm LocalNow() {
    const std::time_t now = Now();
    std::tm moment{};
    // localtime_r fills the caller's tm, so concurrent calls do not share the static buffer that
    // localtime uses.
    localtime_r(&now, &moment);
    return moment;
}

// An integral double as a 32-bit integer, wrapping like integer arithmetic;
// nothing for infinity and NaN.
std::optional<std::int32_t> WrapToInt32(double integral) {
    if (!std::isfinite(integral)) return std::nullopt;
    // Reducing modulo 2^32 into [0, 2^32) and converting through uint32 gives two's-complement
    // wraparound: 3e9 becomes -1294967296, and -1 stays -1.
    double m = std::fmod(integral, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2, because its lower
// neighbour -3 is odd.
double RoundHalfEven(double x) {
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff > 0.5) return lower + 1;
    if (diff < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// Reals are rounded half to even and then wrapped, so a DIV of 7.5 by 2 divides 8 by 2; other
// kinds give no operand, which DIV turns into an error.
std::optional<std::int32_t> DivOperand(const TQREvResult& r) {
    if (r.kind == Kind::Integer) return r.integer;
    if (r.kind == Kind::Real) return WrapToInt32(RoundHalfEven(r.real));
    return std::nullopt;
}

} // namespace

void SetExprClock(ExprClock clock) { g_clock = clock; }

TQREvResult TQREvIfFunction::Calculate() {
    if (ArgumentCount() != 3 || Argument(0).kind != Kind::Boolean) return TQREvResult::Error();
    // The chosen argument is moved out and returned as it is, whatever its kind.
    return std::move(Argument(0).boolean ? Argument(1) : Argument(2));
}

TQREvResult TQREvStrFunction::Calculate() {
    if (ArgumentCount() != 1) return TQREvResult::Error();
    const TQREvResult& a = Argument(0);
    switch (a.kind) {
    // Any other kind, a string included, gives an error.
    case Kind::Integer: return TQREvResult::String(std::to_string(a.integer));
    case Kind::Real: return TQREvResult::String(FormatGeneral(a.real, CurrentLocale()));
    case Kind::Boolean: return TQREvResult::String(std::string_view(a.boolean ? "True" : "False"));
    default: return TQREvResult::Error();
    }
}

TQREvResult TQREvUpperFunction::Calculate() {
    if (ArgumentCount() != 1 || Argument(0).kind != Kind::String) return TQREvResult::Error();
    return TQREvResult::String(ToUpperText(Argument(0).text));
}

TQREvResult TQREvLowerFunction::Calculate() {
    if (ArgumentCount() != 1 || Argument(0).kind != Kind::String) return TQREvResult::Error();
    return TQREvResult::String(ToLowerText(Argument(0).text));
}

TQREvResult TQREvPrettyFunction::Calculate() {
    if (ArgumentCount() != 1 || Argument(0).kind != Kind::String) return TQREvResult::Error();
    return TQREvResult::String(PrettyText(Argument(0).text));
}

TQREvResult TQREvTimeFunction::Calculate() {
    if (ArgumentCount() != 0) return TQREvResult::Error();
    // FormatMoment yields an empty string for an unusable pattern, so TIME then returns an empty
    // string rather than an error.
    return TQREvResult::String(FormatMoment(LocalNow(), CurrentLocale().timeFormat));
}

TQREvResult TQREvDateFunction::Calculate() {
    if (ArgumentCount() != 0) return TQREvResult::Error();
    return TQREvResult::String(FormatMoment(LocalNow(), CurrentLocale().shortDateFormat));
}

TQREvResult TQREvCopyFunction::Calculate() {
    if (ArgumentCount() != 3 || Argument(0).kind != Kind::String || Argument(1).kind != Kind::Integer ||
        Argument(2).kind != Kind::Integer) {
        return TQREvResult::Error();
    }
    // A position before the first character counts from the first; a
    // negative length gives nothing.
    const std::int32_t position = Argument(1).integer;
    const std::int32_t length = Argument(2).integer;
    // A zero length also gives an empty string; position 1 and anything below it both map to index
    // 0.
    if (length <= 0) return TQREvResult::String(std::string_view{});
    const std::size_t start = position < 1 ? 0 : static_cast<std::size_t>(position) - 1;
    return TQREvResult::String(CharSlice(Argument(0).text, start, static_cast<std::size_t>(length)));
}

TQREvResult TQREvTrue::Calculate() {
    return ArgumentCount() == 0 ? TQREvResult::Bool(true) : TQREvResult::Error();
}

TQREvResult TQREvFalse::Calculate() {
    return ArgumentCount() == 0 ? TQREvResult::Bool(false) : TQREvResult::Error();
}

TQREvResult TQREvIntFunction::Calculate() {
    if (ArgumentCount() != 1) return TQREvResult::Error();
    const TQREvResult& a = Argument(0);
    if (a.kind == Kind::Integer) return TQREvResult::Int(a.integer);
    if (a.kind != Kind::Real) return TQREvResult::Error();
    // Truncation goes toward zero, so -2.7 gives -2; infinity and NaN give an error.
    const auto value = WrapToInt32(std::trunc(a.real));
    return value ? TQREvResult::Int(*value) : TQREvResult::Error();
}

TQREvResult TQREvFracFunction::Calculate() {
    if (ArgumentCount() != 1) return TQREvResult::Error();
    const TQREvResult& a = Argument(0);
    if (a.kind == Kind::Integer) return TQREvResult::Real(0.0);
    if (a.kind != Kind::Real) return TQREvResult::Error();
    // The sign is kept: -2.75 gives -0.75.
    return TQREvResult::Real(a.real - std::trunc(a.real));
}

TQREvResult TQREvSQRTFunction::Calculate() {
    if (ArgumentCount() != 1 || !Argument(0).IsNumber()) return TQREvResult::Error();
    const double x = Argument(0).AsReal();
    if (x < 0) throw EInvalidFloatOp();
    return TQREvResult::Real(std::sqrt(x));
}

TQREvResult TQREvDivFunction::Calculate() {
    if (ArgumentCount() != 2) return TQREvResult::Error();
    const auto a = DivOperand(Argument(0));
    const auto b = DivOperand(Argument(1));
    if (!a || !b || *b == 0) return TQREvResult::Error();
    // Dividing INT32_MIN by -1 overflows int32, so -1 is handled as unsigned negation, which wraps
    // INT32_MIN to itself. Other divisors use truncating division, so 7 DIV -2 gives -3.
    if (*b == -1) return TQREvResult::Int(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(*a)));
    return TQREvResult::Int(*a / *b);
}

TQREvResult TQREvTypeOfFunction::Calculate() {
    if (ArgumentCount() != 1) return TQREvResult::Error();
    return TQREvResult::String(KindName(Argument(0).kind));
}

TQREvResult TQREvFormatNumericFunction::Calculate() {
    if (ArgumentCount() != 2 || Argument(0).kind != Kind::String || !Argument(1).IsNumber()) {
        return TQREvResult::Error();
    }
    return TQREvResult::String(FormatFloat(Argument(0).text, Argument(1).AsReal(), CurrentLocale()));
}

// An error, once in the sum, stays until Reset; a wrong argument count, a non-number first value
// or a later string produces it. Two integers add with 32-bit wraparound through unsigned
// arithmetic, and once a real joins, the sum stays real. Later arguments that are neither strings
// nor numbers leave the sum unchanged.
void TQREvSumFunction::Aggregate() {
    if (ArgumentCount() != 1) {
        m_hasValue = true;
        m_sum = TQREvResult::Error();
        return;
    }
    const TQREvResult& a = Argument(0);
    if (!m_hasValue) {
        m_hasValue = true;
        m_sum = a.IsNumber() ? a : TQREvResult::Error();
        return;
    }
    if (m_sum.kind == Kind::Error) return;
    if (a.kind == Kind::String) {
        m_sum = TQREvResult::Error();
    } else if (m_sum.kind == Kind::Integer && a.kind == Kind::Integer) {
        m_sum.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_sum.integer) +
                                                  static_cast<std::uint32_t>(a.integer));
    } else if (a.IsNumber()) {
        m_sum = TQREvResult::Real(m_sum.AsReal() + a.AsReal());
    }
}

TQREvResult TQREvSumFunction::Calculate() { return m_hasValue ? m_sum : TQREvResult::Error(); }

void TQREvSumFunction::Reset() {
    m_hasValue = false;
    m_sum = TQREvResult::Error();
}

void TQREvAverageFunction::Aggregate() {
    TQREvSumFunction::Aggregate();
    // The count includes aggregations that turned the sum into an error, and the average is
    // recomputed each time as a real: 2 then 3 give 5 / 2 = 2.5.
    ++m_count;
    m_average = m_sum.IsNumber() ? TQREvResult::Real(m_sum.AsReal() / static_cast<double>(m_count))
                                 : TQREvResult::Error();
}

void TQREvAverageFunction::Reset() {
    TQREvSumFunction::Reset();
    m_count = 0;
    m_average = TQREvResult::Error();
}

// m_keepGreater picks maximum or minimum, and equal values keep the earlier one. Mixed kinds or a
// wrong argument count make the extreme an error until Reset, and the argument is moved from when
// it becomes the extreme.
void TQREvExtremeFunction::Aggregate() {
    if (ArgumentCount() != 1) {
        m_hasValue = true;
        m_extreme = TQREvResult::Error();
        return;
    }
    TQREvResult& a = Argument(0);
    if (!m_hasValue) {
        m_hasValue = true;
        m_extreme = std::move(a);
        return;
    }
    if (m_extreme.kind == Kind::Error) return;
    // Values of kinds that cannot be compared make the extreme an error.
    bool greater = false;
    bool less = false;
    // Integers and reals compare together as reals, strings by their text ordering, and booleans
    // with true above false.
    if (m_extreme.IsNumber() && a.IsNumber()) {
        greater = a.AsReal() > m_extreme.AsReal();
        less = a.AsReal() < m_extreme.AsReal();
    } else if (m_extreme.kind == Kind::String && a.kind == Kind::String) {
        greater = a.text > m_extreme.text;
        less = a.text < m_extreme.text;
    } else if (m_extreme.kind == Kind::Boolean && a.kind == Kind::Boolean) {
        greater = a.boolean && !m_extreme.boolean;
        less = !a.boolean && m_extreme.boolean;
    } else {
        m_extreme = TQREvResult::Error();
        return;
    }
    if (m_keepGreater ? greater : less) m_extreme = std::move(a);
}

TQREvResult TQREvExtremeFunction::Calculate() { return m_hasValue ? m_extreme : TQREvResult::Error(); }

void TQREvExtremeFunction::Reset() {
    m_hasValue = false;
    m_extreme = TQREvResult::Error();
}

TQREvResult TQREvCountFunction::Value(TQRFiFo& fifo) {
    // ArgumentGuard spans Value while CollectArguments takes this call's arguments from the queue.
    // The count rises, wrapping at 32 bits, only while the queue aggregates; otherwise the current
    // count is returned unchanged.
    const ArgumentGuard guard(*this);
    CollectArguments(fifo);
    if (ArgumentCount() != 0) return TQREvResult::Error();
    if (fifo.Aggregate()) m_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_count) + 1u);
    return TQREvResult::Int(m_count);
}

} // namespace vistel::expr
