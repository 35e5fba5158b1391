/*
 * Compiles expression text into a queue of elements and evaluates it. Parsing splits the text at
 * the leftmost top-level operator of each level in turn: comparison, then + - or, then * / and,
 * then factors. The operator is appended before its left and right parts, so the queue holds the
 * tree in prefix order. Because right parts nest, the operators in the right part of "-" and "/"
 * are swapped to keep left-to-right results. Names become library functions or data-set fields,
 * and too deep nesting becomes error elements. Evaluate rewinds the queue and takes the first
 * element's value.
 */
#include "expr/evaluator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "expr/errors.h"
#include "expr/library.h"
#include "expr/text.h"

namespace vistel::expr {

namespace {

// Precedence levels from loosest to tightest; each parse step looks only for operators of its own
// level.
enum class Level { Comparison, Simple, Term };

struct Match {
    TQREvOperator op;
    std::size_t leftEnd;    // the left part is text[0, leftEnd)
    std::size_t rightStart; // the right part is text[rightStart, end)
};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Names may also start with a non-ASCII character (UTF-8 lead byte).
bool StartsName(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0xC2; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The word must be given in lower case; only the text is folded, and what follows the word is not
// checked.
bool WordAt(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != word[i]) return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A "+" or "-" is a sign, not a two-operand operator, when nothing but
// blanks, another operator, or the word and/or/not comes before it. This
// keeps 3*-2 a product of 3 and -2.
bool IsSign(std::string_view text, std::size_t at) {
    std::size_t j = at;
    while (j > 0 && IsBlank(text[j - 1])) --j;
    if (j == 0) return true;
    const char c = text[j - 1];
    if (c == '+' || c == '-' || c == '*' || c == '/' || c == '<' || c == '>' || c == '=') return true;
    std::size_t k = j;
    while (k > 0 && IsAsciiLetter(text[k - 1])) --k;
    const bool wordStart = k == 0 || IsBlank(text[k - 1]);
    // Only a word of two or three letters that starts the text or follows a blank is checked. In
    // x-1 the word x is too short, so the minus is an operator.
    if (!wordStart || j - k < 2 || j - k > 3) return false;
    const std::string_view word = text.substr(k, j - k);
    if (WordAt(word, 0, "not") && word.size() == 3) return true;
    // "and" and "or" need something before them (k > 0), while "not" counts even at the very
    // start.
    return k > 0 && ((WordAt(word, 0, "and") && word.size() == 3) || (WordAt(word, 0, "or") && word.size() == 2));
}

// The operator of the level at position `at` (top level, inside the
// searched range), if one starts there.
std::optional<Match> OperatorAt(std::string_view text, std::size_t at, Level level) {
    const char c = text[at];
    const char next = text[at + 1];
    switch (level) {
    case Level::Comparison:
        if (c == '<') {
            if (next == '=') return Match{TQREvOperator::LessOrEqual, at, at + 2};
            if (next == '>') return Match{TQREvOperator::Unequal, at, at + 2};
            return Match{TQREvOperator::LessThan, at, at + 1};
        }
        if (c == '>') {
            if (next == '=') return Match{TQREvOperator::GreaterOrEqual, at, at + 2};
            return Match{TQREvOperator::GreaterThan, at, at + 1};
        }
        if (c == '=') return Match{TQREvOperator::Equal, at, at + 1};
        break;
    case Level::Simple:
        if ((c == '+' || c == '-') && !IsSign(text, at)) {
            return Match{c == '+' ? TQREvOperator::Plus : TQREvOperator::Minus, at, at + 1};
        }
        // The left part ends before the first blank. The right part starts at the blank after the
        // word, which Trim later removes: "a or b" splits into "a" and " b".
        if (c == ' ' && WordAt(text, at + 1, "or") && at + 3 < text.size() && text[at + 3] == ' ') {
            return Match{TQREvOperator::Or, at, at + 3};
        }
        break;
    case Level::Term:
        if (c == '*') return Match{TQREvOperator::Mul, at, at + 1};
        if (c == '/') return Match{TQREvOperator::Divide, at, at + 1};
        if (c == ' ' && WordAt(text, at + 1, "and") && at + 4 < text.size() && text[at + 4] == ' ') {
            return Match{TQREvOperator::And, at, at + 4};
        }
        break;
    }
    return std::nullopt;
}

// Calls visit(at) for every position from the second to the second-to-last
// character that lies outside quotes and parentheses; stops when it
// returns true.
template <typename Visit>
void ForEachTopLevel(std::string_view text, Visit&& visit) {
    bool quoted = false;
    // Signed so that an unmatched ")" drives it below zero, after which nothing is visited until a
    // later "(" brings it back.
    long depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\'') quoted = false;
            continue;
        }
        // The first and last characters are never visited, so a leading sign is not split on, and
        // OperatorAt can always read one character ahead.
        if (depth == 0 && i >= 1 && i + 2 <= text.size() && visit(i)) return;
        if (c == '\'') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
    }
}

// The leftmost operator of the level.
std::optional<Match> FindOperator(std::string_view text, Level level) {
    std::optional<Match> found;
    ForEachTopLevel(text, [&](std::size_t at) {
        found = OperatorAt(text, at, level);
        return found.has_value();
    });
    return found;
}

// The right part of "-" has its top-level "+" and "-" swapped, that of "/"
// its "*" and "/", so that chains compute from left to right although the
// right part nests.
std::string SwapOperators(std::string_view text, TQREvOperator op) {
    // For 10-3+2 the right part 3+2 becomes 3-2, so 10-(3-2) gives 9, the same as (10-3)+2. For
    // 8/2*4 the right part becomes 2/4, and 8/0.5 gives 16.
    std::string out(text);
    ForEachTopLevel(text, [&](std::size_t at) {
        const char c = text[at];
        // Signs are left alone, so in 10-3*-2 the -2 stays negative.
        if (op == TQREvOperator::Minus && (c == '+' || c == '-') && !IsSign(text, at)) {
            out[at] = c == '+' ? '-' : '+';
        } else if (op == TQREvOperator::Divide && (c == '*' || c == '/')) {
            out[at] = c == '*' ? '/' : '*';
        }
        return false;
    });
    return out;
}

// digits [. digits] [(E|e) digits]
bool IsRealText(std::string_view t) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < t.size() && IsDigit(t[i])) ++i;
        return i - start;
    };
    // Accepts 1.5e3, 2. and 7E-2; rejects 1e, 1.2.3 and text starting with a point.
    if (digits() == 0) return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        digits();
    }
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == t.size();
}

} // namespace

TQREvaluator::TQREvaluator() = default;

TQREvaluator::~TQREvaluator() { Release(); }

void TQREvaluator::Compile(std::string_view text) {
    Release();
    m_fifo = std::make_unique<TQRFiFo>();
    // Empty text compiles as a string constant of one blank.
    if (text.empty()) text = "' '";
    try {
        ParseExpression(text, 0);
    } catch (...) {
        Release();
        throw;
    }
    m_compiled = true;
}

void TQREvaluator::Release() {
    m_fifo.reset();
    m_compiled = false;
}

TQREvResult TQREvaluator::Evaluate() {
    if (!m_fifo) return TQREvResult::Error();
    // Start rewinds the read position, so each call re-reads the whole tree. The first element
    // consumes all of it through its operands.
    m_fifo->Start();
    TQREvElement* first = m_fifo->Get();
    return first != nullptr ? first->Value(*m_fifo) : TQREvResult::Error();
}

void TQREvaluator::ResetAggregates() {
    if (!m_fifo) return;
    for (std::size_t i = 0; i < m_fifo->Count(); ++i) m_fifo->At(i).Reset();
}

bool TQREvaluator::HasAggregates() const {
    if (!m_fifo) return false;
    for (std::size_t i = 0; i < m_fifo->Count(); ++i) {
        if (m_fifo->At(i).IsAggregate()) return true;
    }
    return false;
}

void TQREvaluator::SetAggregating(bool on) {
    if (m_fifo) m_fifo->SetAggregate(on);
}

// Requires a queue, which Compile creates before any parse step appends.
void TQREvaluator::Append(std::unique_ptr<TQREvElement> element) { m_fifo->Put(std::move(element)); }

void TQREvaluator::ParseExpression(std::string_view text, int depth) {
    // Past kMaxDepth an error element replaces the rest of the subtree, which bounds recursion on
    // deeply nested text.
    if (depth > kMaxDepth) return Append(std::make_unique<TQREvElementError>());
    const auto m = FindOperator(text, Level::Comparison);
    if (!m) return ParseSimple(text, depth);
    // Only one comparison: both parts are simple expressions.
    Append(std::make_unique<TQREvElementOperator>(m->op));
    ParseSimple(text.substr(0, m->leftEnd), depth + 1);
    ParseSimple(text.substr(m->rightStart), depth + 1);
}

void TQREvaluator::ParseSimple(std::string_view text, int depth) {
    if (depth > kMaxDepth) return Append(std::make_unique<TQREvElementError>());
    const auto m = FindOperator(text, Level::Simple);
    if (!m) return ParseTerm(text, depth);
    Append(std::make_unique<TQREvElementOperator>(m->op));
    // The left part lies before the leftmost + - or, so it holds none at top level and is parsed
    // as a term. The right part may hold more and recurses as a simple expression.
    ParseTerm(text.substr(0, m->leftEnd), depth + 1);
    const std::string_view right = text.substr(m->rightStart);
    if (m->op == TQREvOperator::Minus) {
        // The swapped copy is a temporary that lives until this call returns.
        ParseSimple(SwapOperators(right, m->op), depth + 1);
    } else {
        ParseSimple(right, depth + 1);
    }
}

void TQREvaluator::ParseTerm(std::string_view text, int depth) {
    if (depth > kMaxDepth) return Append(std::make_unique<TQREvElementError>());
    const auto m = FindOperator(text, Level::Term);
    if (!m) return ParseFactor(text, depth);
    Append(std::make_unique<TQREvElementOperator>(m->op));
    ParseFactor(text.substr(0, m->leftEnd), depth + 1);
    const std::string_view right = text.substr(m->rightStart);
    if (m->op == TQREvOperator::Divide) {
        ParseTerm(SwapOperators(right, m->op), depth + 1);
    } else {
        ParseTerm(right, depth + 1);
    }
}

void TQREvaluator::ParseFactor(std::string_view text, int depth) {
    if (depth > kMaxDepth) return Append(std::make_unique<TQREvElementError>());
    text = Trim(text);
    if (text.empty()) return Append(std::make_unique<TQREvElementError>());
    // Any factor that begins with the letters "not" is a negation.
    if (WordAt(text, 0, "not")) {
        Append(std::make_unique<TQREvElementNegate>());
        return ParseFactor(text.substr(3), depth + 1);
    }
    const char first = text.front();
    const char last = text.back();
    if (first == '\'') {
        // The text between the quotes is taken as it stands. A string without its closing quote
        // becomes an error element.
        if (text.size() >= 2 && last == '\'') return Append(std::make_unique<TQREvElementString>(text.substr(1, text.size() - 2)));
        return Append(std::make_unique<TQREvElementError>());
    }
    if (first == '(') {
        // Only the outer pair is stripped; the inside starts again at the comparison level.
        if (text.size() >= 2 && last == ')') return ParseExpression(text.substr(1, text.size() - 2), depth + 1);
        return Append(std::make_unique<TQREvElementError>());
    }
    // A leading + is dropped and a leading - negates the rest, so --2 is a negation of a negation
    // of 2.
    if (first == '+') return ParseFactor(text.substr(1), depth + 1);
    if (first == '-') {
        Append(std::make_unique<TQREvElementNegate>());
        return ParseFactor(text.substr(1), depth + 1);
    }
    if (IsDigit(first)) return ParseNumber(text);
    if (StartsName(first)) return ParseCall(text, depth);
    // The brackets are stripped, and the inside goes straight to field look-up without trying the
    // function library.
    if (first == '[' && text.size() >= 2 && last == ']') return EvalDataField(text.substr(1, text.size() - 2));
    Append(std::make_unique<TQREvElementError>());
}

void TQREvaluator::ParseNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // All digits make an integer constant. from_chars fails on values beyond int32, so 3000000000
    // throws rather than wrapping.
    if (i == text.size()) {
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) {
            throw EConversionError("'" + std::string(text) + "' is not a valid integer value");
        }
        return Append(std::make_unique<TQREvElementConstant>(TQREvResult::Int(value)));
    }
    for (std::size_t j = i; j < text.size(); ++j) {
        const char c = text[j];
        // Text such as 12abc becomes an error element without throwing. Only text made of number
        // characters but badly formed, like 1.2.3, throws below.
        if (!(IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')) {
            return Append(std::make_unique<TQREvElementError>());
        }
    }
    // The decimal point of expressions is always "."; the conversion does
    // not depend on the process locale.
    double value = 0;
    bool ok = IsRealText(text);
    if (ok) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        ok = ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
    }
    if (!ok) throw EConversionError("'" + std::string(text) + "' is not a valid floating point value");
    Append(std::make_unique<TQREvElementConstant>(TQREvResult::Real(value)));
}

void TQREvaluator::ParseCall(std::string_view text, int depth) {
    const std::size_t open = text.find('(');
    // Without a parenthesis the arguments stay nullopt, which lets EvalFunction fall back to a
    // data field. F() instead passes an empty argument text.
    if (open == std::string_view::npos) return EvalFunction(text, std::nullopt, depth);
    // Text with "(" that does not end in ")" is passed on with an empty name and an empty argument
    // text.
    if (text.back() != ')') return EvalFunction({}, std::string_view{}, depth);
    // The name is everything before the first "(", blanks included.
    EvalFunction(text.substr(0, open), text.substr(open + 1, text.size() - open - 2), depth);
}

void TQREvaluator::EvalFunction(std::string_view name, std::optional<std::string_view> arguments, int depth) {
    const std::string key = ToUpperText(name);
    const TQRLibraryEntry* entry = QRFunctionLibrary().Find(key);
    if (entry == nullptr) {
        // An unknown name with parentheses is an error; without them it is looked up as a field.
        if (arguments) return Append(std::make_unique<TQREvElementError>());
        return EvalDataField(name);
    }
    // The function element goes first, then each argument's elements, then the argument end, in
    // the order CollectArguments reads them back. A call without parentheses still gets the end
    // marker, so it has zero arguments.
    Append(QRFunctionLibrary().CreateElement(key));
    if (arguments) {
        // Split at top-level separators; the last character is never one.
        const std::string_view args = *arguments;
        bool quoted = false;
        long parens = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            const char c = args[i];
            if (quoted) {
                if (c == '\'') quoted = false;
            } else if (c == '\'') {
                quoted = true;
            } else if (c == '(') {
                ++parens;
            } else if (c == ')') {
                --parens;
            } else if (c == kArgumentSeparator && parens == 0) {
                // Separators inside quotes or nested parentheses do not split. Empty pieces are
                // skipped, so two adjacent separators yield no argument between them.
                if (i > start) ParseExpression(args.substr(start, i - start), depth + 1);
                start = i + 1;
            }
        }
        if (args.size() > start) ParseExpression(args.substr(start), depth + 1);
    }
    Append(std::make_unique<TQREvElementArgumentEnd>());
}

void TQREvaluator::EvalDataField(std::string_view name) {
    // Without data sets every field reference compiles to an error element.
    if (m_dataSets == nullptr) return Append(std::make_unique<TQREvElementError>());
    const std::size_t dot = name.find('.');
    for (DataSet* dataSet : *m_dataSets) {
        if (dataSet == nullptr) continue;
        // A dot qualifies the name: the part before the first dot picks the data set and the rest
        // the field, as in Orders.Total.
        if (dot != std::string_view::npos) {
            if (!SameName(dataSet->Name(), name.substr(0, dot))) continue;
            const int field = dataSet->FieldIndex(name.substr(dot + 1));
            if (field >= 0) return Append(std::make_unique<TQREvElementDataField>(*dataSet, field));
            // Later data sets with the same name are not tried.
            break; // the named data set has no such field
        }
        // An unqualified name takes the first data set, in list order, that has the field.
        const int field = dataSet->FieldIndex(name);
        if (field >= 0) return Append(std::make_unique<TQREvElementDataField>(*dataSet, field));
    }
    Append(std::make_unique<TQREvElementError>());
}

} // namespace vistel::expr
