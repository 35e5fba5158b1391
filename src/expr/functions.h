#pragma once
// The functions of the expression language. Each checks its own argument
// count and kinds and gives an error result when they do not fit.

#include <ctime>

#include "expr/elements.h"

namespace vistel::expr {

class TQREvIfFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvStrFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvUpperFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvLowerFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvPrettyFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvTimeFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvDateFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvCopyFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvTrue final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvFalse final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvIntFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvFracFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvSQRTFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvDivFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvTypeOfFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

class TQREvFormatNumericFunction final : public TQREvElementFunction {
public:
    TQREvResult Calculate() override;
};

// SUM: a running sum over the aggregated values. An integer running sum
// meeting a real value becomes a real sum.
class TQREvSumFunction : public TQREvElementFunction {
public:
    TQREvSumFunction() { m_isAggregate = true; }
    void Aggregate() override;
    TQREvResult Calculate() override;
    void Reset() override;

protected:
    bool m_hasValue = false;
    TQREvResult m_sum;
};

class TQREvAverageFunction final : public TQREvSumFunction {
public:
    void Aggregate() override;
    TQREvResult Calculate() override { return m_average; }
    void Reset() override;

private:
    std::int64_t m_count = 0;
    TQREvResult m_average; // error until something is aggregated
};

// MAX and MIN: the extreme value seen so far, as a whole result.
class TQREvExtremeFunction : public TQREvElementFunction {
public:
    explicit TQREvExtremeFunction(bool keepGreater) : m_keepGreater(keepGreater) { m_isAggregate = true; }
    void Aggregate() override;
    TQREvResult Calculate() override;
    void Reset() override;

private:
    bool m_keepGreater;
    bool m_hasValue = false;
    TQREvResult m_extreme;
};

class TQREvMaxFunction final : public TQREvExtremeFunction {
public:
    TQREvMaxFunction() : TQREvExtremeFunction(true) {}
};

class TQREvMinFunction final : public TQREvExtremeFunction {
public:
    TQREvMinFunction() : TQREvExtremeFunction(false) {}
};

// COUNT takes no arguments and counts the evaluations made while the
// aggregate switch is on.
class TQREvCountFunction final : public TQREvElementFunction {
public:
    TQREvCountFunction() { m_isAggregate = true; }
    TQREvResult Value(TQRFiFo& fifo) override;
    void Reset() override { m_count = 0; }

private:
    std::int32_t m_count = 0;
};

// The clock TIME and DATE read; replaceable for tests.
using ExprClock = std::time_t (*)();
void SetExprClock(ExprClock clock); // nullptr: the system clock

} // namespace vistel::expr
