// Evaluating is the per-record inner loop of report generation: once the
// first evaluation has sized the argument lists, numeric expressions must
// not allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "expr/evaluator.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vistel::expr {
namespace {

TEST(EvaluatorAllocation, NumericEvaluationAllocatesNothing) {
    MemoryDataSet data("Orders", {{"Qty", FieldType::Integer}, {"Price", FieldType::Float}});
    data.AddRow({std::int64_t{3}, 2.5});
    const DataSetList list{&data};
    for (const char* text : {"Qty * Price + INT(Price / 3) - 1", "IF(Qty > 2, SUM(Price), MAX(Qty)) >= 10",
                             "DIV(Qty, 2) + COUNT + AVERAGE(Price)"}) {
        TQREvaluator evaluator;
        evaluator.SetDataSets(&list);
        evaluator.Compile(text);
        evaluator.SetAggregating(true);
        evaluator.Evaluate();
        const long before = g_allocations.load();
        for (int i = 0; i < 100; ++i) evaluator.Evaluate();
        EXPECT_EQ(g_allocations.load() - before, 0) << text;
    }
    // The counter sees allocations: long strings are copied per evaluation.
    TQREvaluator strings;
    strings.Compile("'a string longer than the small buffer'");
    const long before = g_allocations.load();
    strings.Evaluate();
    EXPECT_GT(g_allocations.load() - before, 0);
}

} // namespace
} // namespace vistel::expr
