/*
 * Implements the in-memory data set and the name comparison that field look-ups use. A single row
 * cursor is shared by First, Next and AtEnd, and ValueOfField reads the cell under it, spreading
 * each cell kind over the FieldValue members.
 */
#include "expr/data_set.h"

#include "expr/text.h"

namespace vistel::expr {

// Equal-length ASCII names are compared here without upper-case copies. The loop keeps scanning
// after a mismatch, so a non-ASCII byte anywhere sends the pair to ToUpperText below, as a length
// difference does.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        bool ascii = true;
        bool equal = true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            const auto ux = (x >= 'a' && x <= 'z') ? x - 32 : x;
            const auto uy = (y >= 'a' && y <= 'z') ? y - 32 : y;
            if (ux != uy) equal = false;
        }
        if (ascii) return equal;
    }
    return ToUpperText(a) == ToUpperText(b);
}

MemoryDataSet::MemoryDataSet(std::string name, std::vector<Column> columns)
    : m_name(std::move(name)), m_columns(std::move(columns)) {}

void MemoryDataSet::AddRow(std::vector<Cell> cells) {
    // Padding with null cells or dropping extras gives every row one cell per column, so
    // ValueOfField can index any valid field.
    cells.resize(m_columns.size());
    m_rows.push_back(std::move(cells));
}

void MemoryDataSet::Next() {
    if (m_row < m_rows.size()) ++m_row;
}

int MemoryDataSet::FieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (SameName(m_columns[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

FieldType MemoryDataSet::TypeOfField(int field) const {
    if (field < 0 || static_cast<std::size_t>(field) >= m_columns.size()) return FieldType::Other;
    return m_columns[static_cast<std::size_t>(field)].type;
}

FieldValue MemoryDataSet::ValueOfField(int field) const {
    FieldValue value;
    if (field < 0 || static_cast<std::size_t>(field) >= m_columns.size() || AtEnd()) return value;
    const Cell& cell = m_rows[m_row][static_cast<std::size_t>(field)];
    if (const auto* i = std::get_if<std::int64_t>(&cell)) {
        // Only the low 32 bits are kept: 4294967297 reads as integer 1, while real keeps the full
        // value.
        value.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(*i));
        value.real = static_cast<double>(*i);
        value.boolean = *i != 0;
    } else if (const auto* d = std::get_if<double>(&cell)) {
        value.real = *d;
    } else if (const auto* b = std::get_if<bool>(&cell)) {
        value.boolean = *b;
        value.integer = *b ? 1 : 0;
    } else if (const auto* s = std::get_if<std::string>(&cell)) {
        value.text = *s;
    }
    return value;
}

} // namespace vistel::expr
