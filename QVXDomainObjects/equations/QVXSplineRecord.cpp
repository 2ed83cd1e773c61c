#include "QVXSplineRecord.h"

#include "QVXAsciiCase.h"
#include "QVXEquationText.h"
#include "QVXGlobalHelpers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
constexpr const char* SPLINE_MARK = "STAN_";
constexpr int FIELDS_PER_VARIABLE = 6;
// The spline names in the table's order of variables.
constexpr const char* SPLINE_NAMES[QVXSplineRecord::VariableCount] = {
    "STAN_SPLINE_FEV1", "STAN_SPLINE_FVC", "STAN_SPLINE_FFEV1FVC", "STAN_SPLINE_FEF2575"};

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
} // namespace

const std::string& QVXSplineRecord::GetValue(Variable variable, int which) const
{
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
    for (auto& variable : m_values)
        for (auto& value : variable)
            value.clear();
}

std::string QVXSplineRecord::PathIn(const std::string& configurationFolder)
{
    std::error_code failure;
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
    Clear();
    // The row that reaches the age, or else the last row: the table's own
    // range bounds the age.
    std::string taken;
    double takenAge = 0.0;
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line))
    {
        if (++lineNumber <= HeaderLines)
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        taken = line;
        takenAge = RoundedToDecimals(std::atof(line.c_str()), 1);
        if (age <= takenAge)
            break;
    }
    m_loaded = true;
    if (taken.empty())
        return true;
    // A row cut short leaves its missing values empty.
    const std::vector<std::string> fields = SplitAtTabs(taken);
    const int firstOfSex = sex == 1 ? 1 : sex == 2 ? 1 + ValuesPerSex : 0;
    if (firstOfSex != 0)
        for (int variable = 0; variable < VariableCount; ++variable)
            for (int which = 0; which < ValuesPerSex; ++which)
            {
                const size_t field = static_cast<size_t>(firstOfSex + variable * FIELDS_PER_VARIABLE + which);
                if (field < fields.size())
                    m_values[variable][which] = fields[field];
            }
    m_rowAge = takenAge;
    m_rowTaken = true;
    return true;
}

bool QVXSplineRecord::NamesSplines(const std::string& equation)
{
    return equation.find(SPLINE_MARK) != std::string::npos;
}

void QVXSplineRecord::ReplaceSplineNames(int equationType, std::string& equation) const
{
    const int which = equationType == SDEquation ? 2 : equationType == PowerEquation ? 0 : 1;
    for (int variable = 0; variable < VariableCount; ++variable)
        QVXEquationText::ReplaceAll(equation, SPLINE_NAMES[variable], m_values[variable][which]);
}
