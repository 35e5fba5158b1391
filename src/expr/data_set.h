#pragma once
// The data-set interface field references read through. The report engine
// plugs its data sets in; MemoryDataSet serves tests and tools.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vistel::expr {

enum class FieldType {
    String,
    Integer,
    SmallInt,
    Word,
    LargeInt,
    Float,
    Currency,
    BCD,
    Boolean,
    Date,
    DateTime,
    Time,
    Memo,
    Blob,
    Other,
};

// The value of one field in the current record. Only the member that fits
// the field's type is meaningful: `text` for string fields and for the
// display text of date and date-time fields (valid until the data set moves
// or changes), `integer`, `real` or `boolean` otherwise. A null field has
// zero values.
struct FieldValue {
    std::string_view text;
    std::int32_t integer = 0;
    double real = 0.0;
    bool boolean = false;
};

class DataSet {
public:
    virtual ~DataSet() = default;
    virtual std::string_view Name() const = 0;
    virtual bool Active() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool AtEnd() const = 0;
    virtual int RecordCount() const = 0;
    // Index of the field with this name (case-insensitive), -1 if none.
    virtual int FieldIndex(std::string_view name) const = 0;
    virtual FieldType TypeOfField(int field) const = 0;
    // The field's value in the current record; zero values at the end.
    virtual FieldValue ValueOfField(int field) const = 0;
};

// Data sets a report offers to expressions, in look-up order; not owned.
using DataSetList = std::vector<DataSet*>;

// A data set held in memory: named columns of a fixed type and rows of cells.
class MemoryDataSet final : public DataSet {
public:
    struct Column {
        std::string name;
        FieldType type;
    };
    // Empty: null. Integers, reals and booleans for number and boolean
    // fields, text for string fields and the display text of dates.
    using Cell = std::variant<std::monostate, std::int64_t, double, bool, std::string>;

    MemoryDataSet(std::string name, std::vector<Column> columns);

    void AddRow(std::vector<Cell> cells); // missing cells are null, extra ones dropped
    void SetActive(bool active) { m_active = active; }

    std::string_view Name() const override { return m_name; }
    bool Active() const override { return m_active; }
    void First() override { m_row = 0; }
    void Next() override;
    bool AtEnd() const override { return m_row >= m_rows.size(); }
    int RecordCount() const override { return static_cast<int>(m_rows.size()); }
    int FieldIndex(std::string_view name) const override;
    FieldType TypeOfField(int field) const override;
    FieldValue ValueOfField(int field) const override;

private:
    std::string m_name;
    std::vector<Column> m_columns;
    std::vector<std::vector<Cell>> m_rows;
    std::size_t m_row = 0;
    bool m_active = true;
};

// Upper-case comparison of names, as field and data-set look-ups use.
bool SameName(std::string_view a, std::string_view b);

} // namespace vistel::expr
