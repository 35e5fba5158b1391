// Evaluations per second of typical report expressions: compiled once,
// evaluated once per record, as the generation loop does.
#include <benchmark/benchmark.h>

#include <string>

#include "expr/evaluator.h"

using namespace vistel::expr;

namespace {

MemoryDataSet& Orders() {
    static MemoryDataSet data = [] {
        MemoryDataSet set("Orders", {{"Qty", FieldType::Integer}, {"Price", FieldType::Float}, {"Name", FieldType::String}});
        for (int i = 0; i < 1000; ++i) set.AddRow({std::int64_t{i % 17}, 0.25 * i, std::string("item")});
        return set;
    }();
    return data;
}

void Evaluate(benchmark::State& state, const char* text, bool aggregating) {
    MemoryDataSet& data = Orders();
    const DataSetList list{&data};
    TQREvaluator evaluator;
    evaluator.SetDataSets(&list);
    evaluator.Compile(text);
    evaluator.SetAggregating(aggregating);
    data.First();
    for (auto _ : state) {
        if (data.AtEnd()) data.First();
        benchmark::DoNotOptimize(evaluator.Evaluate());
        data.Next();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Arithmetic(benchmark::State& state) { Evaluate(state, "Qty * Price + INT(Price / 3) - 1", false); }
void BM_Condition(benchmark::State& state) { Evaluate(state, "IF(Qty > 8, Price * 2, Price) >= 10", false); }
void BM_Aggregate(benchmark::State& state) { Evaluate(state, "SUM(Qty * Price)", true); }
void BM_Format(benchmark::State& state) { Evaluate(state, "FORMATNUMERIC('#,##0.00', Qty * Price)", false); }

void BM_Compile(benchmark::State& state) {
    TQREvaluator evaluator;
    for (auto _ : state) evaluator.Compile("Qty * Price + INT(Price / 3) - 1");
}

} // namespace

BENCHMARK(BM_Arithmetic);
BENCHMARK(BM_Condition);
BENCHMARK(BM_Aggregate);
BENCHMARK(BM_Format);
BENCHMARK(BM_Compile);
BENCHMARK_MAIN();
