/*
 * Takes the spline values for one age and sex from a tab-separated table and puts them into
 * equation text. Load reads the rows, finds the one or two around the age and keeps three texts
 * per variable, which ReplaceSplineNames writes in place of the names. An empty text stands for a
 * missing value throughout, and MissingValueReason explains it from the age ranges that Load
 * gathered on the way.
 */
#include "QVXSplineRecord.h"

#include "QVXAsciiCase.h"
#include "QVXEquationText.h"
#include "QVXFormat.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
constexpr const char* SPLINE_MARK = "STAN_";
// The three values of sex 1 followed by the three of sex 2.
constexpr int FIELDS_PER_VARIABLE = 6;
// The spline names in the table's order of variables.
constexpr const char* SPLINE_NAMES[QVXSplineRecord::VariableCount] = {
    "STAN_SPLINE_FEV1", "STAN_SPLINE_FVC", "STAN_SPLINE_FFEV1FVC", "STAN_SPLINE_FEF2575"};
// The variables as an operator reads them.
constexpr const char* SHOWN_NAMES[QVXSplineRecord::VariableCount] = {"FEV1", "FVC", "FEV1/FVC", "FEF25-75"};
constexpr int MEDIAN = 1;

// Keeps empty fields, so that a blank cell does not shift the columns after it; a line without
// tabs gives one field.
std::vector<std::string> SplitAtTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos)
        {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}
struct TableRow
{
    double age;
    std::vector<std::string> fields;

    std::string Field(size_t index) const { return index < fields.size() ? fields[index] : std::string(); }
};

// Accepts a finite number followed by nothing but spaces: "1.5 " passes, while "1.5x", an empty
// text and "nan" fail. On failure value may still have been overwritten.
bool ReadNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0' && std::isfinite(value);
}

// The value a fraction of the way from one row's text to the next's; empty
// when either row holds no number there.
std::string Interpolated(const std::string& lowerText, const std::string& upperText, double fraction)
{
    double lowerValue = 0.0;
    double upperValue = 0.0;
    if (!ReadNumber(lowerText, lowerValue) || !ReadNumber(upperText, upperValue))
        return "";
    return QVXFormat("%.12g", lowerValue + fraction * (upperValue - lowerValue));
}
} // namespace

const std::string& QVXSplineRecord::GetValue(Variable variable, int which) const
{
    // Gives the out-of-range case something lasting to return a reference to.
    static const std::string none;
    if (variable < 0 || variable >= VariableCount || which < 0 || which >= ValuesPerSex)
        return none;
    return m_values[variable][which];
}

void QVXSplineRecord::Clear()
{
    m_loaded = false;
    m_rowTaken = false;
    m_rowAge = 4.0;
    m_age = 0.0;
    m_firstAge.fill(0.0);
    m_lastAge.fill(0.0);
    for (auto& variable : m_values)
        for (auto& value : variable)
            value.clear();
}

std::string QVXSplineRecord::PathIn(const std::string& configurationFolder)
{
    std::error_code failure;
    // A folder that cannot be opened gives no entries, so the plain name is returned and Load
    // reports the failure.
    for (const auto& entry : std::filesystem::directory_iterator(configurationFolder, failure))
    {
        const std::string name = entry.path().filename().string();
        if (QVXAsciiEqualIgnoringCase(name, FileName))
            return configurationFolder + name;
    }
    return configurationFolder + FileName;
}

bool QVXSplineRecord::Load(const std::string& path, double age, int sex, std::string& error)
{
    std::ifstream file(path);
    if (!file)
    {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Comes after the open check, so a failed open leaves the record as it was.
    Clear();
    std::vector<TableRow> rows;
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line))
    {
        if (++lineNumber <= HeaderLines)
            continue;
        // Lines ending in CR LF would otherwise keep the CR in their last field, and a blank one
        // would count as a row.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // atof stops at the first tab, so the age is the first column. The search below relies on
        // the rows being in ascending order of age.
        rows.push_back({std::atof(line.c_str()), SplitAtTabs(line)});
    }
    // Set even when no row follows, so that Substitute does not read the file again for every
    // equation.
    m_loaded = true;
    if (rows.empty())
        return true;
    // Outside the table's rows the equations give no value: the reference
    // population held no one of that age.
    const bool inside = rows.front().age <= age && age <= rows.back().age;
    // The two rows around the age.
    size_t upper = 0;
    // Stops at the first row not younger than the age, or at the last row. With rows at 10.00 and
    // 10.25, age 10.10 gives upper 1, lower 0 and fraction 0.4; age 10.25 gives row 1 for both, so
    // the division is never by zero.
    while (upper + 1 < rows.size() && rows[upper].age < age)
        ++upper;
    const size_t lower = (upper == 0 || rows[upper].age <= age) ? upper : upper - 1;
    const double fraction =
        lower == upper ? 0.0 : (age - rows[lower].age) / (rows[upper].age - rows[lower].age);
    // A row cut short leaves its missing values empty.
    const int firstOfSex = sex == 1 ? 1 : sex == 2 ? 1 + ValuesPerSex : 0;
    if (firstOfSex != 0)
        for (int variable = 0; variable < VariableCount; ++variable)
        {
            // Column 0 is the age. The median (1) of FVC (variable 1) for sex 2 is field 4 + 6 + 1
            // = 11.
            const auto fieldOf = [firstOfSex, variable](int which)
            { return static_cast<size_t>(firstOfSex + variable * FIELDS_PER_VARIABLE + which); };
            for (int which = 0; which < ValuesPerSex && inside; ++which)
            {
                const size_t field = fieldOf(which);
                m_values[variable][which] = lower == upper ? rows[lower].Field(field)
                                                           : Interpolated(rows[lower].Field(field),
                                                                          rows[upper].Field(field), fraction);
            }
            // A variable may end before the table does (FEF25-75 at 90).
            bool found = false;
            // Runs for an age outside the table too, since that is when MissingValueReason needs
            // the range.
            for (const TableRow& row : rows)
            {
                double median = 0.0;
                if (!ReadNumber(row.Field(fieldOf(MEDIAN)), median))
                    continue;
                if (!found)
                    m_firstAge[variable] = row.age;
                m_lastAge[variable] = row.age;
                found = true;
            }
        }
    m_age = age;
    m_rowAge = inside && lower == upper ? rows[lower].age : age;
    // True also for an age outside the rows, with the values left empty: MissingValueReason then
    // names the ages covered. False after a load means a table without rows.
    m_rowTaken = true;
    return true;
}

bool QVXSplineRecord::NamesSplines(const std::string& equation)
{
    return equation.find(SPLINE_MARK) != std::string::npos;
}

std::string QVXSplineRecord::MissingValueReason(int equationType, const std::string& equation,
                                                double wholeAge) const
{
    if (!m_rowTaken)
        return "";
    // The names are matched in upper case, and the caller may pass the equation in any case.
    const std::string upper = QVXEquationText::UpperCase(equation);
    // Has to choose the same index as ReplaceSplineNames, or the reason would concern a value the
    // formula did not use.
    const int which = equationType == SDEquation ? 2 : equationType == PowerEquation ? 0 : 1;
    // Only the first missing variable is reported, in table order.
    for (int variable = 0; variable < VariableCount; ++variable)
    {
        if (upper.find(SPLINE_NAMES[variable]) == std::string::npos || !m_values[variable][which].empty())
            continue;
        if (m_lastAge[variable] == 0.0)
            return QVXFormat("No %s value: the table holds none for this sex.", SHOWN_NAMES[variable]);
        return QVXEquationText::AgeOutsideReason(SHOWN_NAMES[variable], m_age, wholeAge, m_firstAge[variable],
                                                 m_lastAge[variable], "the table covers");
    }
    return "";
}

void QVXSplineRecord::ReplaceSplineNames(int equationType, std::string& equation) const
{
    const int which = equationType == SDEquation ? 2 : equationType == PowerEquation ? 0 : 1;
    // No spline name contains another, so the order of replacement does not matter.
    for (int variable = 0; variable < VariableCount; ++variable)
        QVXEquationText::ReplaceAll(equation, SPLINE_NAMES[variable], m_values[variable][which]);
}
