#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// One numeric column of a text table: how its cells are printed and the
// values of its rows.
class QVXTextTableColumn
{
public:
    // A blank cell: the lowest double.
    static constexpr double MissingValue = std::numeric_limits<double>::lowest();

    static constexpr int32_t DefaultWidth = 12;
    static constexpr int32_t DefaultDecimals = 5;
    // "f" fixed point, "t" minutes and seconds, any other letter whole number.
    static constexpr char FixedFormat = 'f';
    static constexpr char TimeFormat = 't';

    QVXTextTableColumn() = default;
    QVXTextTableColumn(const QVXTextTableColumn&) = default;
    QVXTextTableColumn& operator=(const QVXTextTableColumn&) = default;
    virtual ~QVXTextTableColumn() = default;

    // The value of a row that carries data; the missing value for a negative
    // row or one at or past the value count.
    double GetValue(int row) const;
    // Stores the value at the value-count position and counts it while that
    // position lies inside the value array, so a column never holds more
    // values than the table has rows. Answers the former count.
    int AppendValue(double value);

    int32_t GetValueCount() const { return m_valueCount; }
    int32_t GetColumnID() const { return m_columnID; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetDecimals() const { return m_decimals; }
    char GetFormatLetter() const { return m_formatLetter; }
    const std::string& GetName() const { return m_name; }

private:
    friend class QVXTextTable;

    // How many values the column holds: the rows that carry data.
    int32_t m_valueCount = 0;
    // A tag written with the column (the export stores the column's position).
    int32_t m_columnID = 0;
    // Characters per cell.
    int32_t m_width = DefaultWidth;
    // Digits after the point of the fixed format.
    int32_t m_decimals = DefaultDecimals;
    char m_formatLetter = FixedFormat;
    std::string m_name;
    // Sized to the table's row count; may be longer after values were set.
    std::vector<double> m_values;
};
