/*
 * Evaluates compiled elements. Elements that need operands pull them from the shared queue through
 * Get, so each subtree is consumed in the prefix order it was appended, and the queue's read
 * position is the only state linking them. Operators balance the kinds of their two results and
 * hand them to per-kind helpers. Functions gather argument results into their own list, run
 * Aggregate when the queue's switch is on, then Calculate.
 */
#include "expr/elements.h"

#include <cstdint>

namespace vistel::expr {

namespace {

using Kind = TQREvResultType;

// Integer arithmetic runs on unsigned bits and is cast back, so overflow wraps modulo 2^32 instead
// of being undefined: 2147483647 + 1 gives -2147483648.
std::int32_t Wrap(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }
std::uint32_t Bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

template <typename T>
TQREvResult Compare(TQREvOperator op, const T& a, const T& b) {
    switch (op) {
    case TQREvOperator::LessThan: return TQREvResult::Bool(a < b);
    case TQREvOperator::LessOrEqual: return TQREvResult::Bool(a <= b);
    case TQREvOperator::GreaterThan: return TQREvResult::Bool(a > b);
    case TQREvOperator::GreaterOrEqual: return TQREvResult::Bool(a >= b);
    case TQREvOperator::Equal: return TQREvResult::Bool(a == b);
    case TQREvOperator::Unequal: return TQREvResult::Bool(a != b);
    default: return TQREvResult::Error();
    }
}

// This relies on the six comparison codes being 0 to 5 in TQREvOperator. Reordering that enum
// changes which operators count as comparisons.
bool IsComparison(TQREvOperator op) { return static_cast<int>(op) <= static_cast<int>(TQREvOperator::Unequal); }

TQREvResult IntegerOp(TQREvOperator op, std::int32_t a, std::int32_t b) {
    if (IsComparison(op)) return Compare(op, a, b);
    switch (op) {
    case TQREvOperator::Plus: return TQREvResult::Int(Wrap(Bits(a) + Bits(b)));
    case TQREvOperator::Minus: return TQREvResult::Int(Wrap(Bits(a) - Bits(b)));
    case TQREvOperator::Mul: return TQREvResult::Int(Wrap(Bits(a) * Bits(b)));
    case TQREvOperator::Divide:
        if (b == 0) return TQREvResult::Error();
        // Integer division yields a real, so 7 / 2 is 3.5. A zero divisor gives an error result.
        return TQREvResult::Real(static_cast<double>(a) / static_cast<double>(b));
    // On integers "or" and "and" work bit by bit: 6 or 3 is 7, and 6 and 3 is 2.
    case TQREvOperator::Or: return TQREvResult::Int(a | b);
    case TQREvOperator::And: return TQREvResult::Int(a & b);
    default: return TQREvResult::Error();
    }
}

TQREvResult RealOp(TQREvOperator op, double a, double b) {
    if (IsComparison(op)) return Compare(op, a, b);
    switch (op) {
    case TQREvOperator::Plus: return TQREvResult::Real(a + b);
    case TQREvOperator::Minus: return TQREvResult::Real(a - b);
    case TQREvOperator::Mul: return TQREvResult::Real(a * b);
    case TQREvOperator::Divide:
        if (b == 0.0) return TQREvResult::Error();
        return TQREvResult::Real(a / b);
    default: return TQREvResult::Error();
    }
}

TQREvResult StringOp(TQREvOperator op, TQREvResult& a, const TQREvResult& b) {
    if (op == TQREvOperator::Plus) {
        // Appending in place changes only ApplyOperator's by-value left operand, which is then
        // moved into the result.
        a.text += b.text;
        return TQREvResult::String(std::move(a.text));
    }
    if (IsComparison(op)) return Compare(op, std::string_view(a.text), std::string_view(b.text));
    return TQREvResult::Error();
}

TQREvResult BooleanOp(TQREvOperator op, bool a, bool b) {
    switch (op) {
    case TQREvOperator::Equal: return TQREvResult::Bool(a == b);
    case TQREvOperator::Unequal: return TQREvResult::Bool(a != b);
    case TQREvOperator::Or: return TQREvResult::Bool(a || b);
    case TQREvOperator::And: return TQREvResult::Bool(a && b);
    default: return TQREvResult::Error();
    }
}

TQREvResult Next(TQRFiFo& fifo) {
    TQREvElement* element = fifo.Get();
    // An operand missing because the queue ran out evaluates as an error.
    return element != nullptr ? element->Value(fifo) : TQREvResult::Error();
}

} // namespace

TQREvResult ApplyOperator(TQREvOperator op, TQREvResult left, TQREvResult right) {
    // Balance the kinds: an integer meets a real as a real; any other
    // mismatch is an error.
    if (left.kind != right.kind) {
        if (left.kind == Kind::Integer && right.kind == Kind::Real) {
            // For 1 + 2.5 the integer 1 becomes real 1.0 and RealOp returns 3.5. Two errors have
            // equal kinds and reach the Error case below.
            left = TQREvResult::Real(left.integer);
        } else if (left.kind == Kind::Real && right.kind == Kind::Integer) {
            right = TQREvResult::Real(right.integer);
        } else {
            return TQREvResult::Error();
        }
    }
    switch (left.kind) {
    case Kind::Integer: return IntegerOp(op, left.integer, right.integer);
    case Kind::Real: return RealOp(op, left.real, right.real);
    case Kind::String: return StringOp(op, left, right);
    case Kind::Boolean: return BooleanOp(op, left.boolean, right.boolean);
    case Kind::Error: break;
    }
    return TQREvResult::Error();
}

TQREvResult Negate(TQREvResult value) {
    switch (value.kind) {
    // Going through unsigned bits keeps -2147483648 unchanged instead of overflowing.
    case Kind::Integer: return TQREvResult::Int(Wrap(0u - Bits(value.integer)));
    case Kind::Real: return TQREvResult::Real(-value.real);
    case Kind::Boolean: return TQREvResult::Bool(!value.boolean);
    default: return TQREvResult::Error();
    }
}

TQREvResult TQREvElementOperator::Value(TQRFiFo& fifo) {
    // Both operands are always evaluated, in order; "and" and "or" do not
    // short-circuit.
    TQREvResult left = Next(fifo);
    // The queue requires both reads: the right operand's elements follow the left's, so skipping
    // one would leave the read position inside an unread subtree.
    TQREvResult right = Next(fifo);
    return ApplyOperator(m_op, std::move(left), std::move(right));
}

TQREvResult TQREvElementNegate::Value(TQRFiFo& fifo) { return Negate(Next(fifo)); }

TQREvElementDataField::TQREvElementDataField(DataSet& dataSet, int field)
    : m_dataSet(&dataSet), m_field(field), m_type(dataSet.TypeOfField(field)) {}

TQREvResult TQREvElementDataField::Value(TQRFiFo&) {
    // An inactive data set gives an error result. Types without a case below, such as LargeInt,
    // Time, Memo and Blob, also give errors.
    if (!m_dataSet->Active()) return TQREvResult::Error();
    const FieldValue v = m_dataSet->ValueOfField(m_field);
    switch (m_type) {
    case FieldType::String:
    case FieldType::Date:
    case FieldType::DateTime: return TQREvResult::String(v.text);
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Word: return TQREvResult::Int(v.integer);
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return TQREvResult::Real(v.real);
    case FieldType::Boolean: return TQREvResult::Bool(v.boolean);
    default: return TQREvResult::Error();
    }
}

void TQREvElementFunction::CollectArguments(TQRFiFo& fifo) {
    // Bounded by the queue: every Get moves the read position forward.
    for (TQREvElement* element = fifo.Get(); element != nullptr && !element->IsArgumentEnd(); element = fifo.Get()) {
        // Each argument's Value consumes its own nested elements, so the next Get lands on the
        // following argument or on the end marker. The end marker is consumed and stops the loop.
        m_args.push_back({element->Value(fifo)});
    }
}

TQREvResult TQREvElementFunction::Value(TQRFiFo& fifo) {
    const ArgumentGuard guard(*this);
    CollectArguments(fifo);
    if (fifo.Aggregate()) Aggregate();
    return Calculate();
}

} // namespace vistel::expr
