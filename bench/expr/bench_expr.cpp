// Evaluations per second of typical report expressions: compiled once,
// evaluated once per record, as the generation loop does.
#include <benchmark/benchmark.h>

#include <string>

#include "expr/evaluator.h"

using namespace vistel::expr;

namespace {

// Built once on first use: 1000 rows with Qty = i % 17 (0 to 16) and Price = 0.25 * i (0 to
// 249.75), shared by every evaluation benchmark.
MemoryDataSet& Orders() {
    static MemoryDataSet data = [] {
        MemoryDataSet set("Orders", {{"Qty", FieldType::Integer}, {"Price", FieldType::Float}, {"Name", FieldType::String}});
        for (int i = 0; i < 1000; ++i) set.AddRow({std::int64_t{i % 17}, 0.25 * i, std::string("item")});
        return set;
    }();
    return data;
}

// Compiles the text once, then evaluates it once per iteration on the current row and moves the
// cursor on, wrapping to the first row after the last. list is declared in this frame, so it stays
// alive until the loop ends.
void Evaluate(benchmark::State& state, const char* text, bool aggregating) {
    MemoryDataSet& data = Orders();
    const DataSetList list{&data};
    TQREvaluator evaluator;
    evaluator.SetDataSets(&list);
    evaluator.Compile(text);
    evaluator.SetAggregating(aggregating);
    // Each benchmark starts at the first row, because the data set is shared and an earlier run
    // leaves its cursor elsewhere.
    data.First();
    for (auto _ : state) {
        if (data.AtEnd()) data.First();
        benchmark::DoNotOptimize(evaluator.Evaluate());
        data.Next();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Arithmetic(benchmark::State& state) { Evaluate(state, "Qty * Price + INT(Price / 3) - 1", false); }
// Row 9: Qty 9 > 8, so Price 2.25 doubles to 4.5, and 4.5 >= 10 is false.
void BM_Condition(benchmark::State& state) { Evaluate(state, "IF(Qty > 8, Price * 2, Price) >= 10", false); }
void BM_Aggregate(benchmark::State& state) { Evaluate(state, "SUM(Qty * Price)", true); }
void BM_Format(benchmark::State& state) { Evaluate(state, "FORMATNUMERIC('#,##0.00', Qty * Price)", false); }

void BM_Compile(benchmark::State& state) {
    TQREvaluator evaluator;
    for (auto _ : state) evaluator.Compile("Qty * Price + INT(Price / 3) - 1");
}

// Compile time of long texts must grow no faster than their length: a chain
// of subtractions (each right part is copied and swapped) and deep nesting.
void BM_CompileLongChain(benchmark::State& state) {
    std::string text = "1";
    // Text length is 1 + 6n, e.g. 601 characters for n = 100. Steady bytes per second across the
    // range means compile time grows linearly.
    for (int i = 0; i < state.range(0); ++i) text += "-[Qty]";
    TQREvaluator evaluator;
    for (auto _ : state) evaluator.Compile(text);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_CompileDeepNesting(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    const std::string text = std::string(depth, '(') + "1" + std::string(depth, ')');
    TQREvaluator evaluator;
    for (auto _ : state) evaluator.Compile(text);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_CompileLongChain)->Range(100, 100000);
BENCHMARK(BM_CompileDeepNesting)->Range(100, 100000);
BENCHMARK(BM_Arithmetic);
BENCHMARK(BM_Condition);
BENCHMARK(BM_Aggregate);
BENCHMARK(BM_Format);
BENCHMARK(BM_Compile);
BENCHMARK_MAIN();
