// The function library, aggregates and field references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "expr/errors.h"
#include "expr/evaluator.h"
#include "expr/functions.h"
#include "expr/library.h"
#include "expr_test_util.h"

namespace vistel::expr {
namespace {

using test::Eval;
using test::Show;

class FunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { SetCurrentLocale(ExprLocale{}); }
    // Removes any fixed clock and resets the locale, so a test that sets either cannot change the
    // results of the next one.
    void TearDown() override {
        SetExprClock(nullptr);
        SetCurrentLocale(ExprLocale{});
    }
};

// Expression text and the Show output expected for it.
struct Case {
    const char* text;
    const char* shown;
};

TEST_F(FunctionsTest, EveryFunctionChecksItsArguments) {
    // Each function answers wrong kinds or counts of arguments with ERROR. COPY counts from 1,
    // treats 0 as 1, cuts a long length at the end and needs integer start and length. DIV rounds
    // both operands and truncates the quotient, and the results match rounding halves to even: 7.5
    // and 8.5 both become 8 and give 4, while 9.5 becomes 10 and gives 5. DIV(7, -2.5) divides 7
    // by -2, and -3.5 truncates to -3; 0.4 rounds to 0 and gives ERROR.
    const Case cases[] = {
        {"IF(1<2, 'y', 'n')", "STRING y"},
        {"IF(FALSE, 1, 2.5)", "FLOAT 2.5"},
        {"IF(1, 2, 3)", "ERROR"},
        {"IF(TRUE, 1)", "ERROR"},
        {"STR(12)", "STRING 12"},
        {"STR(-2.5)", "STRING -2.5"},
        {"STR(1/3)", "STRING 0.333333333333333"},
        {"STR(TRUE)", "STRING True"},
        {"STR('a')", "ERROR"},
        {"UPPER('abc\xC3\xA4')", "STRING ABC\xC3\x84"},
        {"LOWER('ABC\xC3\x84')", "STRING abc\xC3\xA4"},
        {"UPPER(1)", "ERROR"},
        {"PRETTY('hELLO wORLD')", "STRING Hello world"},
        {"PRETTY('\xC3\xA4PFEL')", "STRING \xC3\x84pfel"},
        {"PRETTY('')", "STRING "},
        {"COPY('Hello', 2, 3)", "STRING ell"},
        {"COPY('Hello', 4, 10)", "STRING lo"},
        {"COPY('Hello', 9, 2)", "STRING "},
        {"COPY('Hello', 0, 2)", "STRING He"},
        {"COPY('Hello', 2, -1)", "STRING "},
        {"COPY('Hello', 2.0, 3)", "ERROR"},
        {"COPY('\xC3\xA4\xC3\xB6\xC3\xBC', 2, 1)", "STRING \xC3\xB6"},
        {"TRUE", "BOOLEAN True"},
        {"FALSE()", "BOOLEAN False"},
        {"TRUE(1)", "ERROR"},
        {"INT(7.9)", "INTEGER 7"},
        {"INT(-7.9)", "INTEGER -7"},
        {"INT(5)", "INTEGER 5"},
        {"INT(4294967296.5)", "INTEGER 0"},
        {"INT('a')", "ERROR"},
        {"FRAC(2.75)", "FLOAT 0.75"},
        {"FRAC(-2.75)", "FLOAT -0.75"},
        {"FRAC(3)", "FLOAT 0"},
        {"SQRT(16)", "FLOAT 4"},
        {"SQRT(2.25)", "FLOAT 1.5"},
        {"SQRT(TRUE)", "ERROR"},
        {"DIV(7.5, 2)", "INTEGER 4"},
        {"DIV(8.5, 2)", "INTEGER 4"},
        {"DIV(9.5, 2)", "INTEGER 5"},
        {"DIV(-7, 2)", "INTEGER -3"},
        {"DIV(7, -2.5)", "INTEGER -3"},
        {"DIV(7, 0)", "ERROR"},
        {"DIV(7, 0.4)", "ERROR"},
        {"DIV(-2147483647-1, -1)", "INTEGER -2147483648"},
        {"DIV(7)", "ERROR"},
        {"TYPEOF(1)", "STRING INTEGER"},
        {"TYPEOF(1.5)", "STRING FLOAT"},
        {"TYPEOF('x')", "STRING STRING"},
        {"TYPEOF(TRUE)", "STRING BOOLEAN"},
        {"TYPEOF(1+'a')", "STRING ERROR"},
        {"TYPEOF(1, 2)", "ERROR"},
        {"FORMATNUMERIC('#,##0.00', 1234.5)", "STRING 1,234.50"},
        {"FORMATNUMERIC('000', 7)", "STRING 007"},
        {"FORMATNUMERIC(1, 7)", "ERROR"},
        {"FORMATNUMERIC('0', 'a')", "ERROR"},
        {"COUNT", "INTEGER 0"},
        {"COUNT(1)", "ERROR"},
        {"SUM(5)", "ERROR"},
        {"Time(1)", "ERROR"},
    };
    // Without data sets or aggregation, COUNT gives 0 and SUM gives ERROR. INT(4294967296.5) gives
    // 0 because its integer part, 2^32, is cut to 32 bits.
    for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.shown) << c.text;
}

TEST_F(FunctionsTest, TimeAndDateUseTheLocalesFormats) {
    // TZ=UTC with tzset makes the fixed clock value format to the same hour on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    SetExprClock([]() -> std::time_t { return 1772629509; }); // 2026-03-04 13:05:09 UTC
    SetCurrentLocale(test::GermanLocale());
    EXPECT_EQ(Eval("TIME"), "STRING 13:05:09");
    EXPECT_EQ(Eval("time()"), "STRING 13:05:09");
    EXPECT_EQ(Eval("DATE"), "STRING 04.03.2026");
    // The en_US time format uses a 12-hour clock with AM/PM, so the same moment shows as 01:05:09
    // PM.
    SetCurrentLocale(ExprLocale::Named("en_US.UTF-8", "en_US.UTF-8"));
    EXPECT_EQ(Eval("TIME"), "STRING 01:05:09 PM");
    EXPECT_EQ(Eval("DATE"), "STRING 03/04/2026");
}

TEST_F(FunctionsTest, SquareRootOfANegativeNumberThrowsAndLeavesNoArguments) {
    MemoryDataSet data("data", {{"v", FieldType::Float}});
    // The first row makes SQRT fail; the second succeeds.
    data.AddRow({-1.0});
    data.AddRow({4.0});
    const DataSetList list{&data};
    TQREvaluator e;
    e.SetDataSets(&list);
    e.Compile("TYPEOF(SQRT(v))");
    // The failure leaves Evaluate as an EInvalidFloatOp exception, not as an ERROR result.
    EXPECT_THROW(e.Evaluate(), EInvalidFloatOp);
    data.Next();
    // Had the failed run left its argument behind, TYPEOF would see two arguments and give ERROR,
    // as TYPEOF(1, 2) does. STRING FLOAT shows that nothing was left over.
    EXPECT_EQ(Show(e.Evaluate()), "STRING FLOAT");
}

// Evaluates the compiled evaluator once per record with aggregation on.
std::string AggregateOver(TQREvaluator& e, MemoryDataSet& data) {
    // First() rewinds the shared data set, since several cases reuse it. The last Evaluate runs
    // with aggregation off, so it reads the accumulated value without adding the current record
    // again.
    e.SetAggregating(true);
    for (data.First(); !data.AtEnd(); data.Next()) e.Evaluate();
    e.SetAggregating(false);
    return Show(e.Evaluate());
}

TEST_F(FunctionsTest, AggregatesAccumulateOnlyWhileAggregating) {
    // Three rows: x is 1, 2, 3; r is 0.5, 2.0, 1.0; s is pear, apple, quince.
    MemoryDataSet data("data", {{"x", FieldType::Integer}, {"r", FieldType::Float}, {"s", FieldType::String}});
    data.AddRow({std::int64_t{1}, 0.5, std::string("pear")});
    data.AddRow({std::int64_t{2}, 2.0, std::string("apple")});
    data.AddRow({std::int64_t{3}, 1.0, std::string("quince")});
    const DataSetList list{&data};
    // SUM(r) is 0.5+2+1 = 3.5. SUM(IF(x=2, r, x)) adds 1, 2.0 and 3, giving FLOAT 6 because one
    // term is a float. Strings compare by character codes, so MAX is quince and MIN is apple, and
    // booleans order False below True. Mixing strings and integers in MAX is an error. AVERAGE(r)
    // is 3.5/3, shown as 1.16666666666667.
    const Case cases[] = {
        {"SUM(x)", "INTEGER 6"},
        {"SUM(r)", "FLOAT 3.5"},
        {"SUM(x) + 1", "INTEGER 7"},
        {"SUM(IF(x=2, r, x))", "FLOAT 6"},
        {"SUM(s)", "ERROR"},
        {"SUM(x, r)", "ERROR"},
        {"COUNT", "INTEGER 3"},
        {"COUNT()", "INTEGER 3"},
        {"MAX(x)", "INTEGER 3"},
        {"MIN(r)", "FLOAT 0.5"},
        {"MAX(s)", "STRING quince"},
        {"MIN(s)", "STRING apple"},
        {"MAX(x=2)", "BOOLEAN True"},
        {"MIN(x=2)", "BOOLEAN False"},
        {"MAX(IF(x=2, s, x))", "ERROR"},
        {"AVERAGE(x)", "FLOAT 2"},
        {"AVERAGE(r)", "FLOAT 1.16666666666667"},
        {"AVERAGE(s)", "ERROR"},
    };
    for (const auto& c : cases) {
        // A fresh evaluator per case keeps one case's totals out of the next.
        TQREvaluator e;
        e.SetDataSets(&list);
        e.Compile(c.text);
        // Each case contains an aggregate function, so HasAggregates must be true.
        EXPECT_TRUE(e.HasAggregates()) << c.text;
        EXPECT_EQ(AggregateOver(e, data), c.shown) << c.text;
        e.ResetAggregates();
        const std::string afterReset = Show(e.Evaluate());
        // After ResetAggregates the check only limits the result to three possibilities rather
        // than fixing one per case.
        EXPECT_TRUE(afterReset == "ERROR" || afterReset == "INTEGER 0" || afterReset == "INTEGER 1")
            << c.text << " -> " << afterReset;
    }
}

TEST_F(FunctionsTest, SumOfTheWorkedSequence) {
    MemoryDataSet data("data", {{"x", FieldType::Integer}});
    for (std::int64_t v : {1, 2, 3}) data.AddRow({v});
    const DataSetList list{&data};
    TQREvaluator e;
    e.SetDataSets(&list);
    e.Compile("SUM(x)");
    // Evaluate without aggregation adds nothing, so before any aggregated pass SUM has no value.
    EXPECT_EQ(Show(e.Evaluate()), "ERROR"); // nothing aggregated yet
    EXPECT_EQ(AggregateOver(e, data), "INTEGER 6");
    // A second non-aggregating Evaluate does not add the last record again.
    EXPECT_EQ(Show(e.Evaluate()), "INTEGER 6");
    e.ResetAggregates();
    // ResetAggregates returns SUM to its state before any pass.
    EXPECT_EQ(Show(e.Evaluate()), "ERROR");

    TQREvaluator plain;
    plain.Compile("1+INT(2.5)");
    // An expression with only non-aggregate functions reports no aggregates.
    EXPECT_FALSE(plain.HasAggregates());
}

TEST_F(FunctionsTest, FieldReferencesResolveThroughTheDataSets) {
    // Orders comes first in the list, so unqualified names present in both data sets resolve
    // there. Fields may be named with or without square brackets, and matching ignores case.
    MemoryDataSet orders("Orders", {{"Name", FieldType::String},
                                    {"Qty", FieldType::SmallInt},
                                    {"Price", FieldType::Currency},
                                    {"Paid", FieldType::Boolean},
                                    {"Due", FieldType::Date},
                                    {"Big", FieldType::LargeInt},
                                    {"Memo", FieldType::Memo}});
    orders.AddRow({std::string("Nut"), std::int64_t{4}, 2.5, true, std::string("04.03.2026"), std::int64_t{7},
                   std::string("m")});
    MemoryDataSet items("Items", {{"Qty", FieldType::Word}, {"Label", FieldType::String}});
    items.AddRow({std::int64_t{9}, std::string("item")});
    const DataSetList list{&orders, &items};
    // Qty alone is Orders' 4, so Qty * Price is 4 * 2.5 = FLOAT 10, while items.qty reaches Items'
    // 9; Label exists only in Items and resolves unqualified. A Date field returns its stored
    // text. LargeInt and Memo fields give ERROR, and so do unknown fields, unknown data set names
    // and a field called like a function.
    const Case cases[] = {
        {"Name", "STRING Nut"},
        {"[name]", "STRING Nut"},
        {"Qty * Price", "FLOAT 10"},
        {"items.qty", "INTEGER 9"},
        {"[ITEMS.Qty]", "INTEGER 9"},
        {"Label", "STRING item"},
        {"Paid", "BOOLEAN True"},
        {"Due", "STRING 04.03.2026"},
        {"Big", "ERROR"},
        {"Memo", "ERROR"},
        {"Missing", "ERROR"},
        {"Items.Name", "ERROR"},
        {"Nowhere.Qty", "ERROR"},
        {"Name(1)", "ERROR"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.text, &list), c.shown) << c.text;

    const DataSetList empty;
    // With no data sets, every field name is an error.
    EXPECT_EQ(Eval("Name", &empty), "ERROR");

    TQREvaluator e;
    e.SetDataSets(&list);
    e.Compile("Qty");
    // A field of an inactive data set gives ERROR.
    orders.SetActive(false);
    EXPECT_EQ(Show(e.Evaluate()), "ERROR");
    orders.SetActive(true);
    orders.Next(); // past the last record: null values
    // The null SmallInt value reads as INTEGER 0.
    EXPECT_EQ(Show(e.Evaluate()), "INTEGER 0");
}

TEST_F(FunctionsTest, LibraryHoldsEveryFunctionInRegistrationOrder) {
    struct Entry {
        const char* name;
        const char* signature;
        const char* description;
    };
    // The library must match this list in count, order and exact text of name, signature and
    // description.
    const Entry expected[] = {
        {"IF", "5BVV", "IF(<Exp>, <X>, <Y>)|Returns <X> or <Y> depending on the boolean expression <Exp>"},
        {"STR", "7N", "STR(<X>)|Convert a numeric <X> to a string"},
        {"UPPER", "7S", "UPPER(<X>)|Converts a string to upper case letters"},
        {"LOWER", "7S", "LOWER(<X>)|Converts a string to lower case letters"},
        {"PRETTY", "7S", "PRETTY(<X>)|Makes the first character upper case and the rest lower case"},
        {"TIME", "1", "TIME|Return current time as a string"},
        {"DATE", "1", "DATE|Return current date as a string"},
        {"COPY", "7SNN", "COPY(<X>, <St>,<Len>)|Returns a substring of string X"},
        {"SUM", "3N", "SUM(<X>)|Sums the numeric <X>"},
        {"COUNT", "3", "COUNT|Increments for each iteration"},
        {"MAX", "3V", "MAX(<X>)|Returns the highest <X>"},
        {"MIN", "3V", "MIN(<X>)|Returns the lowest <X>"},
        {"AVERAGE", "3N", "AVERAGE(<X>)|Returns the average of numeric <X>"},
        {"TRUE", "5", "TRUE|boolean value"},
        {"FALSE", "5", "FALSE|boolean value"},
        {"INT", "2N", "INT(<X>)|Returns the integer part of <X>"},
        {"FRAC", "2N", "FRAC(<X>)|Returns the fractional part of <X>"},
        {"SQRT", "2N", "SQRT(<X>)|Returns square root of <X>"},
        {"DIV", "2NN", "DIV(<X>, <Y> | "},
        {"TYPEOF", "6N", "TYPEOF(<Exp>)|Returns the data type of <Exp>"},
        {"FORMATNUMERIC", "7SN", "FORMATNUMERIC(<F>,<N>|Formats numeric <N> using the mask in <F>"},
    };
    const auto& entries = QRFunctionLibrary().Entries();
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].signature, expected[i].signature) << expected[i].name;
        EXPECT_EQ(entries[i].description, expected[i].description) << expected[i].name;
        // All entries share the first one's vendor, which must not be empty, and each has an
        // element class.
        EXPECT_EQ(entries[i].vendor, entries[0].vendor);
        EXPECT_FALSE(entries[i].vendor.empty());
        ASSERT_NE(entries[i].elementClass, nullptr);
    }
    // Find gives null for an unknown name, but CreateElement still returns an element whose value
    // is ERROR, so callers never get a null pointer from it here.
    EXPECT_EQ(QRFunctionLibrary().Find("NOPE"), nullptr);
    TQRFiFo fifo;
    EXPECT_EQ(QRFunctionLibrary().CreateElement("NOPE")->Value(fifo).kind, TQREvResultType::Error);
    // IsAggregate separates SUM's element from INT's.
    EXPECT_TRUE(QRFunctionLibrary().CreateElement("SUM")->IsAggregate());
    EXPECT_FALSE(QRFunctionLibrary().CreateElement("INT")->IsAggregate());
}

} // namespace
} // namespace vistel::expr
