#pragma once
// Helpers for the evaluator tests: evaluate one text and show the result as
// "KIND value", the way `vistel-convert eval` prints it.

#include <string>
#include <string_view>

#include "expr/evaluator.h"
#include "expr/expr_locale.h"
#include "expr/format_float.h"

namespace vistel::expr::test {

inline std::string Show(const TQREvResult& r) {
    std::string out(KindName(r.kind));
    switch (r.kind) {
    case TQREvResultType::Integer: return out + " " + std::to_string(r.integer);
    case TQREvResultType::Real: return out + " " + FormatGeneral(r.real, CurrentLocale());
    case TQREvResultType::String: return out + " " + r.text;
    case TQREvResultType::Boolean: return out + (r.boolean ? " True" : " False");
    case TQREvResultType::Error: break;
    }
    return out;
}

inline std::string Eval(std::string_view text, const DataSetList* dataSets = nullptr) {
    TQREvaluator evaluator;
    evaluator.SetDataSets(dataSets);
    evaluator.Compile(text);
    return Show(evaluator.Evaluate());
}

inline ExprLocale GermanLocale() {
    ExprLocale german;
    german.decimalSeparator = ",";
    german.thousandSeparator = ".";
    german.timeFormat = "%H:%M:%S";
    german.shortDateFormat = "%d.%m.%Y";
    return german;
}

} // namespace vistel::expr::test
