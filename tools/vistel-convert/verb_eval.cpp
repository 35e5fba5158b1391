// vistel-convert eval EXPR...: compiles and evaluates each expression once
// (no aggregation, no data sets, locale from the environment) and prints
// its kind and value, tab-separated, one line per expression.
#include <cstdio>
#include <exception>
#include <string>

#include "expr/errors.h"
#include "expr/evaluator.h"
#include "expr/expr_locale.h"
#include "expr/format_float.h"
#include "verb.h"

namespace vistel::convert {

namespace {

std::string ValueText(const expr::TQREvResult& r) {
    switch (r.kind) {
    case expr::TQREvResultType::Integer: return std::to_string(r.integer);
    case expr::TQREvResultType::Real: return expr::FormatGeneral(r.real, expr::CurrentLocale());
    case expr::TQREvResultType::String: return r.text;
    case expr::TQREvResultType::Boolean: return r.boolean ? "True" : "False";
    case expr::TQREvResultType::Error: break;
    }
    return {};
}

int RunEval(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: vistel-convert eval EXPR...\n");
        return 2;
    }
    int status = 0;
    for (const std::string& text : args) {
        expr::TQREvaluator evaluator;
        try {
            evaluator.Compile(text);
            const expr::TQREvResult result = evaluator.Evaluate();
            const std::string line = std::string(expr::KindName(result.kind)) + "\t" + ValueText(result) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
    }
    return status;
}

const Verb kEval{{"eval", "eval EXPR...", "evaluate report expressions and print kind and value", &RunEval}};

} // namespace

} // namespace vistel::convert
