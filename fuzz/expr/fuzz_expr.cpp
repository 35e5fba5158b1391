// Compiles untrusted expression text and evaluates it a few times, with and
// without aggregation, over a small in-memory data set; the first byte picks
// the number mask FORMATNUMERIC gets through a field. Only the two
// documented exceptions may leave the evaluator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "expr/errors.h"
#include "expr/evaluator.h"
#include "expr/format_float.h"

using namespace vistel::expr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryDataSet* rows = [] {
        auto* set = new MemoryDataSet("Data", {{"n", FieldType::Integer},
                                               {"r", FieldType::Float},
                                               {"s", FieldType::String},
                                               {"b", FieldType::Boolean},
                                               {"d", FieldType::Date}});
        set->AddRow({std::int64_t{3}, 2.5, std::string("abc"), true, std::string("01.02.2026")});
        set->AddRow({std::int64_t{-7}, -0.125, std::string("\xC3\xA4x"), false, std::string()});
        return set;
    }();
    static const DataSetList list{rows};

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TQREvaluator evaluator;
    evaluator.SetDataSets(&list);
    try {
        evaluator.Compile(text);
    } catch (const EConversionError&) {
        return 0;
    }
    for (int pass = 0; pass < 3; ++pass) {
        evaluator.SetAggregating(pass < 2);
        rows->First();
        for (int record = 0; record < 2; ++record, rows->Next()) {
            try {
                const TQREvResult result = evaluator.Evaluate();
                if (result.kind == TQREvResultType::String && result.text.size() > 4 * kMaxStringChars) __builtin_trap();
                if (result.kind == TQREvResultType::Real) (void)FormatGeneral(result.real, ExprLocale{});
            } catch (const EInvalidFloatOp&) {
            }
        }
    }
    evaluator.ResetAggregates();
    (void)evaluator.HasAggregates();
    // The same text as a number mask.
    (void)FormatFloat(text, size % 2 ? 1234.5678 : -0.004, ExprLocale{});
    return 0;
}
