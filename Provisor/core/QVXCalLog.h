#pragma once

#include "QVXOleDateTime.h"

#include <cfloat>
#include <string>
#include <vector>

// One row of the set-up report.
struct LOG_ENTRY
{
    enum Kind
    {
        Header = 0,
        Text = 1,
        Value = 2
    };
    int kind = Text;
    std::string label;
    bool failed = false;
    std::string value;
    std::string min;
    std::string max;
};

// The rows of the set-up report, in the order the steps add them: a header
// per step (its title and set-up date), text rows and value rows with their
// limits, a value outside them marked failed.
class QVXCalLog
{
public:
    // How a failed value is marked: a red frame and red text, an asterisk
    // and red text, or (any other mode) a red cell with white text.
    static constexpr int FAILURE_MODE_FRAME = 1;
    static constexpr int FAILURE_MODE_ASTERISK = 2;

    void ClearRows() { m_rows.clear(); }
    // The title, and a blank and the date when the date is valid.
    void AddHeader(int titleStringId, const QVXOleDateTime& date);
    // A blank and the text after the label of the header row at index.
    void AddToHeader(size_t index, const std::string& text);
    void AddText(int stringId);
    void AddText(const std::string& text);
    // The label, with " (unit)" when the unit id is not negative; a limit of
    // -DBL_MAX or DBL_MAX shows as empty.
    void AddValueRow(int labelStringId, int unitStringId, int decimals, double value, double min = -DBL_MAX,
                     double max = DBL_MAX);
    void AddValueRow(const std::string& label, int unitStringId, int decimals, double value,
                     double min = -DBL_MAX, double max = DBL_MAX);

    const std::vector<LOG_ENTRY>& Rows() const { return m_rows; }
    // The grid row (1-based below the column headings) of each entry: one
    // after another, with an empty row before every header but the first.
    static std::vector<int> GridRows(const std::vector<LOG_ENTRY>& rows);
    // The value cell's text: one character before the number, a blank, or
    // "*" for a failed value when failures are drawn in mode 2.
    static std::string ValueCellText(const LOG_ENTRY& entry, int failureDrawMode);
    // The date as the report shows it: the locale's date and time.
    static std::string FormatDate(const QVXOleDateTime& date);

private:
    std::vector<LOG_ENTRY> m_rows;
};
