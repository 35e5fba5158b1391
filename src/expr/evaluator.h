#pragma once
// TQREvaluator compiles expression text into a queue of elements in prefix
// order and evaluates it as often as needed. Aggregate functions accumulate
// over the evaluations made while aggregating is on.
//
// Failures: parse problems become error elements and error results. Compile
// throws EConversionError for a number that cannot be converted; Evaluate
// throws EInvalidFloatOp for the square root of a negative number.

#include <memory>
#include <optional>
#include <string_view>

#include "expr/data_set.h"
#include "expr/elements.h"
#include "expr/result.h"

namespace vistel::expr {

class TQREvaluator {
public:
    // Nesting deeper than this compiles to an error element, so neither
    // compiling nor evaluating can exhaust the stack.
    static constexpr int kMaxDepth = 256;

    TQREvaluator();
    virtual ~TQREvaluator();
    TQREvaluator(const TQREvaluator&) = delete;
    TQREvaluator& operator=(const TQREvaluator&) = delete;

    // The data sets field references resolve through (not owned); nullptr,
    // the default, means none. Set before compiling.
    void SetDataSets(const DataSetList* dataSets) { m_dataSets = dataSets; }
    const DataSetList* DataSets() const { return m_dataSets; }

    void Compile(std::string_view text);
    void Release();
    bool Compiled() const { return m_compiled; }
    TQREvResult Evaluate();

    void ResetAggregates();
    bool HasAggregates() const;
    void SetAggregating(bool on);

    // The compiled queue, for inspection; nullptr when not compiled.
    const TQRFiFo* Queue() const { return m_fifo.get(); }

protected:
    // Appends the elements of a call: the function, its arguments and the
    // argument end; an error element for an unknown name with arguments; a
    // field reference for an unknown name without them.
    virtual void EvalFunction(std::string_view name, std::optional<std::string_view> arguments, int depth);
    // Appends a field element, or an error element when there is no such field.
    virtual void EvalDataField(std::string_view name);

    void Append(std::unique_ptr<TQREvElement> element);

private:
    void ParseExpression(std::string_view text, int depth);
    void ParseSimple(std::string_view text, int depth);
    void ParseTerm(std::string_view text, int depth);
    void ParseFactor(std::string_view text, int depth);
    void ParseNumber(std::string_view text);
    void ParseCall(std::string_view text, int depth);

    const DataSetList* m_dataSets = nullptr;
    std::unique_ptr<TQRFiFo> m_fifo;
    bool m_compiled = false;
};

} // namespace vistel::expr
