// The expression language: grammar, operators, errors and limits.
#include <gtest/gtest.h>

#include <string>

#include "expr/errors.h"
#include "expr/evaluator.h"
#include "expr_test_util.h"

namespace vistel::expr {
namespace {

using test::Eval;
using test::Show;

class EvaluatorTest : public ::testing::Test {
protected:
    // Show formats FLOAT results with CurrentLocale, so each test starts from the default locale;
    // with the German one, FormatGeneral turns 3.5 into "3,5".
    void SetUp() override { SetCurrentLocale(ExprLocale{}); }
};

// Pairs an expression with the text Show must produce for it: "KIND value", or just "ERROR".
struct Case {
    const char* text;
    const char* shown;
};

TEST_F(EvaluatorTest, GrammarAndOperators) {
    // The cases fix the rules by example. "8-3+2" is 7, so minus and plus chain left to right:
    // (8-3)+2, not 8-(3+2)=3. "8/4/2" is FLOAT 1 because division always yields FLOAT and also
    // groups to the left. Integers wrap at 32 bits, so 65536*65536, which is 2^32, gives 0. "not
    // 1" gives -1, a bitwise complement. A second comparison, or an and between comparisons
    // without parentheses, is an error.
    const Case cases[] = {
        // Precedence and the left-to-right chains of the sign swap.
        {"1+2*3", "INTEGER 7"},
        {"8-3-2", "INTEGER 3"},
        {"8/4/2", "FLOAT 1"},
        {"7/2", "FLOAT 3.5"},
        {"8-3+2", "INTEGER 7"},
        {"8-3+2-1", "INTEGER 6"},
        {"8/4*2", "FLOAT 4"},
        {"2*3/4", "FLOAT 1.5"},
        {" 1 + 2 ", "INTEGER 3"},
        // Signs.
        {"-5", "INTEGER -5"},
        {"3*-2", "INTEGER -6"},
        {"8-3*-2", "INTEGER 14"},
        {"8--3", "INTEGER 11"},
        {"+4", "INTEGER 4"},
        {"-(2+3)", "INTEGER -5"},
        {"--2.5", "FLOAT 2.5"},
        // not: a prefix test on the first three letters.
        {"not (1=1)", "BOOLEAN False"},
        {"NOT TRUE", "BOOLEAN False"},
        {"not 1", "INTEGER -1"},
        {"not 'a'", "ERROR"},
        // Comparisons: one only, strings by character codes.
        {"'A'='a'", "BOOLEAN False"},
        {"'a'<'b'", "BOOLEAN True"},
        {"'b'>='ab'", "BOOLEAN True"},
        {"1<2", "BOOLEAN True"},
        {"2<=2", "BOOLEAN True"},
        {"3<>3", "BOOLEAN False"},
        {"2>=3", "BOOLEAN False"},
        {"1=1.0", "BOOLEAN True"},
        {"TRUE=TRUE", "BOOLEAN True"},
        {"TRUE<FALSE", "ERROR"},
        {"1=1 and 2=2", "ERROR"},
        {"2=2=2", "ERROR"},
        // and / or: bitwise on integers, logical on booleans, only between blanks.
        {"6 or 1", "INTEGER 7"},
        {"6 AND 3", "INTEGER 2"},
        {"TRUE and FALSE", "BOOLEAN False"},
        {"FALSE Or TRUE", "BOOLEAN True"},
        {"1.5 or 1", "ERROR"},
        {"(1<2) and (2<3)", "BOOLEAN True"},
        {"1 and -1", "INTEGER 1"},
        {"not -1", "INTEGER 1"},
        // Kinds and errors.
        {"'ab'+'cd'", "STRING abcd"},
        {"1+'a'", "ERROR"},
        {"'a'-'b'", "ERROR"},
        {"TRUE+TRUE", "ERROR"},
        {"1/0", "ERROR"},
        {"1.5/0", "ERROR"},
        {"1+2.5", "FLOAT 3.5"},
        {"2147483647+1", "INTEGER -2147483648"},
        {"65536*65536", "INTEGER 0"},
        {"-2147483647-1", "INTEGER -2147483648"},
        // Numbers.
        {"1E5", "FLOAT 100000"},
        {"1.5E3", "FLOAT 1500"},
        {"2.", "FLOAT 2"},
        {"12abc", "ERROR"},
        // Malformed text gives error elements.
        {"'abc", "ERROR"},
        {"'", "ERROR"},
        {"(1+2", "ERROR"},
        {"1+2)", "ERROR"},
        {"()", "ERROR"},
        {"[abc", "ERROR"},
        {"@", "ERROR"},
        {"1 ? 2", "ERROR"},
        {"   ", "ERROR"},
        // Calls.
        {"FOO(1)", "ERROR"},
        {"IF (TRUE,1,2)", "ERROR"},
        {"if(true, 'y', 'n')", "STRING y"},
        {"IF(TRUE,1,2", "ERROR"},
        {"IF(1<2, 'a,b', 'c')", "STRING a,b"},
        {"IF(TRUE, (1,2), 3)", "ERROR"},
        {"IF(,TRUE,1,,2)", "INTEGER 1"},
        {"x", "ERROR"},
        {"[x]", "ERROR"},
        // The empty expression is a string of one blank.
        {"", "STRING  "},
    };
    // Streaming the text names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.shown) << c.text;
}

// The limit counts characters, not bytes: a 300-character literal keeps 255, and two 200-character
// strings joined give 400, cut to 255.
TEST_F(EvaluatorTest, StringsAreCutTo255Characters) {
    const std::string a(200, 'a');
    EXPECT_EQ(Eval("'" + std::string(300, 'x') + "'"), "STRING " + std::string(255, 'x'));
    EXPECT_EQ(Eval("'" + a + "'+'" + a + "'"), "STRING " + std::string(255, 'a'));
    std::string umlauts;
    for (int i = 0; i < 300; ++i) umlauts += "\xC3\xA4";
    // Each repeated two-byte UTF-8 sequence is one character, so 300 of them cut to 255 characters
    // leave 510 bytes. The raw result is read because Show would put the kind in front.
    TQREvaluator e;
    e.Compile("'" + umlauts + "'");
    EXPECT_EQ(e.Evaluate().text.size(), 255u * 2);
}

TEST_F(EvaluatorTest, QueueHoldsElementsInPrefixOrder) {
    // Before Compile there is no queue, and Evaluate gives ERROR.
    TQREvaluator e;
    EXPECT_FALSE(e.Compiled());
    EXPECT_EQ(Show(e.Evaluate()), "ERROR");
    e.Compile("1+2*3");
    ASSERT_TRUE(e.Compiled());
    // "1+2*3" is stored as + 1 * 2 3: five elements, the operators at positions 0 and 2, and the
    // constants 1 and 3 at positions 1 and 4.
    const TQRFiFo& q = *e.Queue();
    ASSERT_EQ(q.Count(), 5u);
    const auto* plus = dynamic_cast<const TQREvElementOperator*>(&q.At(0));
    const auto* mul = dynamic_cast<const TQREvElementOperator*>(&q.At(2));
    ASSERT_TRUE(plus && mul);
    EXPECT_EQ(plus->Op(), TQREvOperator::Plus);
    EXPECT_EQ(mul->Op(), TQREvOperator::Mul);
    EXPECT_TRUE(dynamic_cast<const TQREvElementConstant*>(&q.At(1)));
    EXPECT_TRUE(dynamic_cast<const TQREvElementConstant*>(&q.At(4)));
    // Release drops the queue, so q must not be used after this line.
    e.Release();
    EXPECT_FALSE(e.Compiled());
    EXPECT_EQ(e.Queue(), nullptr);
}

TEST_F(EvaluatorTest, BadNumbersRaiseConversionErrorsFromCompile) {
    // Each pass compiles "1" first, so the checks prove that a Compile that throws also discards
    // the earlier queue. 2147483648 is one above the largest 32-bit int: literals out of range
    // throw, while arithmetic results wrap.
    for (const char* text : {"99999999999", "2147483648", "1E", "1.2.3", "1E+5", "1e999", "1+2.5e"}) {
        TQREvaluator e;
        e.Compile("1");
        EXPECT_THROW(e.Compile(text), EConversionError) << text;
        EXPECT_FALSE(e.Compiled()) << text;
        EXPECT_EQ(Show(e.Evaluate()), "ERROR") << text;
    }
    // If Compile does not throw here nothing is checked; the loop above already asserts the throw.
    try {
        TQREvaluator e;
        e.Compile("2147483648");
    } catch (const EConversionError& error) {
        EXPECT_STREQ(error.what(), "'2147483648' is not a valid integer value");
    }
    // The largest 32-bit value itself is still accepted.
    EXPECT_EQ(Eval("2147483647"), "INTEGER 2147483647");
}

TEST_F(EvaluatorTest, DeepNestingGivesAnErrorNotAStackOverflow) {
    // Builds depth copies of open, then 1, then depth copies of close; depth 2 with "(" and ")"
    // gives "((1))".
    const auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "1";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    EXPECT_EQ(Eval(nested(100, "(", ")")), "INTEGER 1");
    EXPECT_EQ(Eval(nested(100, "INT(", ")")), "INTEGER 1");
    // At 100000 levels every form of nesting here (brackets, calls, signs, not and right-nested
    // sums) must end in ERROR, while 100 levels still evaluate.
    EXPECT_EQ(Eval(nested(100000, "(", ")")), "ERROR");
    EXPECT_EQ(Eval(nested(100000, "INT(", ")")), "ERROR");
    EXPECT_EQ(Eval(nested(100000, "-", "")), "ERROR");
    EXPECT_EQ(Eval(nested(100000, "not ", "")), "ERROR");
    EXPECT_EQ(Eval(nested(100000, "(1+", ")")), "ERROR");

    // After the first loop the chain holds 100 ones summing to 100; adding 100000 more terms must
    // give ERROR, so a flat chain is limited as well.
    std::string chain = "1";
    for (int i = 0; i < 99; ++i) chain += "+1";
    EXPECT_EQ(Eval(chain), "INTEGER 100");
    for (int i = 0; i < 100000; ++i) chain += "+1";
    EXPECT_EQ(Eval(chain), "ERROR");
}

TEST_F(EvaluatorTest, LongArgumentListsStayFlat) {
    // TYPEOF takes one argument, so the result is ERROR either way; the test passes only if Eval
    // returns at all for 50001 arguments.
    std::string text = "TYPEOF(1";
    for (int i = 0; i < 50000; ++i) text += ",1";
    text += ")";
    EXPECT_EQ(Eval(text), "ERROR"); // more than one argument
}

} // namespace
} // namespace vistel::expr
