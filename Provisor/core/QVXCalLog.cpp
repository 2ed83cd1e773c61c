/*
 * Collects the report as a flat list of rows and formats their texts at the time they are added.
 * Values and limits are stored as finished strings with the verdict beside them, so whoever draws
 * the report needs no numbers. The static helpers turn the list into grid positions and cell texts
 * without changing it.
 */
#include "QVXCalLog.h"

#include "QVXFormat.h"
#include "QVXProvisorStrings.h"

#include <ctime>

std::string QVXCalLog::FormatDate(const QVXOleDateTime& date)
{
    if (date.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    fields.tm_year = date.GetYear() - 1900;
    fields.tm_mon = date.GetMonth() - 1;
    fields.tm_mday = date.GetDay();
    fields.tm_hour = date.GetHour();
    fields.tm_min = date.GetMinute();
    fields.tm_sec = date.GetSecond();
    // A negative value tells the C library that it is not known whether daylight saving applies.
    fields.tm_isdst = -1;
    char text[128] = {};
    std::strftime(text, sizeof text, "%x %X", &fields);
    return text;
}

void QVXCalLog::AddHeader(int titleStringId, const QVXOleDateTime& date)
{
    LOG_ENTRY entry;
    entry.kind = LOG_ENTRY::Header;
    entry.label = ProvisorString(titleStringId);
    if (date.GetStatus() == QVXOleDateTime::Status::Valid)
        entry.label += " " + FormatDate(date);
    m_rows.push_back(entry);
}

void QVXCalLog::AddToHeader(size_t index, const std::string& text)
{
    // An index past the end or one that points at a text or value row leaves the report unchanged.
    if (index < m_rows.size() && m_rows[index].kind == LOG_ENTRY::Header)
        m_rows[index].label += " " + text;
}

void QVXCalLog::AddText(int stringId)
{
    AddText(ProvisorString(stringId));
}

void QVXCalLog::AddText(const std::string& text)
{
    LOG_ENTRY entry;
    entry.kind = LOG_ENTRY::Text;
    entry.label = text;
    m_rows.push_back(entry);
}

void QVXCalLog::AddValueRow(int labelStringId, int unitStringId, int decimals, double value, double min,
                            double max)
{
    AddValueRow(ProvisorString(labelStringId), unitStringId, decimals, value, min, max);
}

void QVXCalLog::AddValueRow(const std::string& label, int unitStringId, int decimals, double value,
                            double min, double max)
{
    LOG_ENTRY entry;
    entry.kind = LOG_ENTRY::Value;
    entry.label = label;
    if (unitStringId >= 0)
        entry.label += " (" + ProvisorString(unitStringId) + ")";
    // Written as a negated comparison so that a NaN, for which every comparison is false, counts
    // as failed. A value equal to a limit passes. The unrounded value is judged: 1.004 against a
    // maximum of 1 fails, though with two decimals both print as 1.00.
    entry.failed = !(value >= min) || value > max;
    entry.value = QVXFormat("%.*f", decimals, value);
    // The default limits mean that there is none, and printing them would give a number of over
    // 300 digits.
    if (min > -DBL_MAX)
        entry.min = QVXFormat("%.*f", decimals, min);
    if (max < DBL_MAX)
        entry.max = QVXFormat("%.*f", decimals, max);
    m_rows.push_back(entry);
}

std::vector<int> QVXCalLog::GridRows(const std::vector<LOG_ENTRY>& rows)
{
    std::vector<int> gridRows;
    int row = 0;
    for (size_t index = 0; index < rows.size(); ++index)
    {
        // A header after the first entry moves on by two, which leaves the empty row. Header,
        // value, value, header, text gives 1, 2, 3, 5, 6.
        row += (index > 0 && rows[index].kind == LOG_ENTRY::Header) ? 2 : 1;
        gridRows.push_back(row);
    }
    return gridRows;
}

std::string QVXCalLog::ValueCellText(const LOG_ENTRY& entry, int failureDrawMode)
{
    const bool marked = entry.failed && failureDrawMode == FAILURE_MODE_ASTERISK;
    // The mark takes the place of the blank, so passed and failed cells have the same number of
    // characters before the value.
    return (marked ? "*" : " ") + entry.value;
}
