#pragma once
// The elements a compiled expression consists of, and the queue that holds
// them in prefix order. Evaluating an element takes its operands from the
// queue, so the first element's value is the value of the whole expression.

#include <cstddef>
#include <memory>
#include <vector>

#include "expr/data_set.h"
#include "expr/result.h"

namespace vistel::expr {

class TQRFiFo;

class TQREvElement {
public:
    TQREvElement() = default;
    virtual ~TQREvElement() = default;
    TQREvElement(const TQREvElement&) = delete;
    TQREvElement& operator=(const TQREvElement&) = delete;

    // The element's result; consumes its operands from the queue.
    virtual TQREvResult Value(TQRFiFo& fifo) = 0;
    // Clears accumulated state.
    virtual void Reset() {}
    bool IsAggregate() const { return m_isAggregate; }
    virtual bool IsArgumentEnd() const { return false; }

protected:
    bool m_isAggregate = false;
};

class TQRFiFo {
public:
    void Put(std::unique_ptr<TQREvElement> element) { m_items.push_back(std::move(element)); }
    void Start() { m_position = 0; }
    // The next element, or nullptr at the end.
    TQREvElement* Get() { return m_position < m_items.size() ? m_items[m_position++].get() : nullptr; }
    void SetAggregate(bool on) { m_aggregate = on; }
    bool Aggregate() const { return m_aggregate; }
    std::size_t Count() const { return m_items.size(); }
    TQREvElement& At(std::size_t i) { return *m_items[i]; }
    const TQREvElement& At(std::size_t i) const { return *m_items[i]; }

private:
    std::vector<std::unique_ptr<TQREvElement>> m_items;
    std::size_t m_position = 0;
    bool m_aggregate = false;
};

// Codes of the two-operand operators.
enum class TQREvOperator : int {
    LessThan = 0,
    LessOrEqual = 1,
    GreaterThan = 2,
    GreaterOrEqual = 3,
    Equal = 4,
    Unequal = 5,
    Plus = 6,
    Minus = 7,
    Or = 8,
    Mul = 9,
    Divide = 10,
    And = 11,
};

// Applies an operator to two evaluated operands.
TQREvResult ApplyOperator(TQREvOperator op, TQREvResult left, TQREvResult right);
// Negation: numbers change sign, booleans invert, anything else is error.
TQREvResult Negate(TQREvResult value);

class TQREvElementOperator final : public TQREvElement {
public:
    explicit TQREvElementOperator(TQREvOperator op) : m_op(op) {}
    TQREvResult Value(TQRFiFo& fifo) override;
    TQREvOperator Op() const { return m_op; }

private:
    TQREvOperator m_op;
};

// Negation of the next element: a leading "-" or "not".
class TQREvElementNegate final : public TQREvElement {
public:
    TQREvResult Value(TQRFiFo& fifo) override;
};

class TQREvElementConstant final : public TQREvElement {
public:
    explicit TQREvElementConstant(TQREvResult value) : m_value(std::move(value)) {}
    TQREvResult Value(TQRFiFo&) override { return m_value; }

private:
    TQREvResult m_value;
};

class TQREvElementString final : public TQREvElement {
public:
    explicit TQREvElementString(std::string_view text) : m_value(TQREvResult::String(text)) {}
    TQREvResult Value(TQRFiFo&) override { return m_value; }

private:
    TQREvResult m_value;
};

class TQREvElementArgumentEnd final : public TQREvElement {
public:
    TQREvResult Value(TQRFiFo&) override { return TQREvResult::Error(); }
    bool IsArgumentEnd() const override { return true; }
};

class TQREvElementError final : public TQREvElement {
public:
    TQREvResult Value(TQRFiFo&) override { return TQREvResult::Error(); }
};

// A field of a data set, read from its current record at evaluation.
class TQREvElementDataField final : public TQREvElement {
public:
    TQREvElementDataField(DataSet& dataSet, int field);
    TQREvResult Value(TQRFiFo&) override;

private:
    DataSet* m_dataSet;
    int m_field;
    FieldType m_type;
};

// Base of all functions. Value collects the argument results up to the
// argument-end element, runs Aggregate when the queue's aggregate switch is
// on, then Calculate.
class TQREvElementFunction : public TQREvElement {
public:
    TQREvResult Value(TQRFiFo& fifo) override;
    virtual void Aggregate() {}
    virtual TQREvResult Calculate() { return TQREvResult::Error(); }

protected:
    // Takes the argument elements up to the argument end, keeping their values.
    void CollectArguments(TQRFiFo& fifo);
    std::size_t ArgumentCount() const { return m_args.size(); }
    const TQREvResult& Argument(std::size_t i) const { return m_args[i].value; }
    TQREvResult& Argument(std::size_t i) { return m_args[i].value; }
    void ClearArguments() { m_args.clear(); }

    // Clears the argument list when it goes out of scope, also when a
    // calculation throws, so the next evaluation starts empty.
    class ArgumentGuard {
    public:
        explicit ArgumentGuard(TQREvElementFunction& f) : m_f(f) {}
        ~ArgumentGuard() { m_f.ClearArguments(); }
        ArgumentGuard(const ArgumentGuard&) = delete;
        ArgumentGuard& operator=(const ArgumentGuard&) = delete;

    private:
        TQREvElementFunction& m_f;
    };

private:
    std::vector<TQREvResultClass> m_args; // keeps its capacity between evaluations
};

} // namespace vistel::expr
