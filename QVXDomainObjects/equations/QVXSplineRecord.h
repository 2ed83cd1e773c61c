#pragma once

#include <array>
#include <string>

// The age-dependent spline values that reference equations of the
// Stanojevic kind name: one row of the tab-separated table
// "Stanojevic.cfg" in the configuration folder, taken for one age and sex.
// Equations name the values "STAN_SPLINE_FEV1", "STAN_SPLINE_FVC",
// "STAN_SPLINE_FFEV1FVC" and "STAN_SPLINE_FEF2575"; a predicted-value
// equation gets the second value of the variable (the M spline), an SD
// equation the third (S) and a power equation the first (L).
class QVXSplineRecord
{
public:
    static constexpr const char* FileName = "Stanojevic.cfg";
    // Header lines at the top of the file.
    static constexpr int HeaderLines = 3;
    static constexpr int VariableCount = 4;
    static constexpr int ValuesPerSex = 3;

    enum Variable
    {
        FEV1,
        FVC,
        FEV1FVC,
        FEF2575
    };

    // Equation types.
    static constexpr int PredictedEquation = 0;
    static constexpr int SDEquation = 1;
    // The Box-Cox power L of an equation on the table.
    static constexpr int PowerEquation = 2;

    bool IsLoaded() const { return m_loaded; }
    // Whether the load found a row for the age; false also before a load.
    bool HasRow() const { return m_rowTaken; }
    // The age the values are for: a row's age, or the age itself.
    double GetRowAge() const { return m_rowAge; }
    // The first, second or third value (0, 1, 2) of a variable, as the file
    // writes it; empty when no row was taken.
    const std::string& GetValue(Variable variable, int which) const;

    // Reads the table at path and takes the values at the given age: a row's
    // own texts at a row's age, and between two rows each value interpolated
    // linearly (empty where either row holds none). Before the first and
    // after the last row no value is taken: the table covers no such age.
    // The values of sex 1 (male) or 2 (female) are kept; any other sex keeps
    // none. Returns false, with the file system's reason in error, when the
    // file does not open; otherwise true and the record is loaded, whether
    // or not a row was taken.
    bool Load(const std::string& path, double age, int sex, std::string& error);

    // The path of the table in a configuration folder ("/" at its end),
    // found without regard to the case of the file name.
    static std::string PathIn(const std::string& configurationFolder);

    // Replaces the four spline names in an equation (already in upper case)
    // by this record's texts for the equation type.
    void ReplaceSplineNames(int equationType, std::string& equation) const;

    // Whether an equation names a spline value at all.
    static bool NamesSplines(const std::string& equation);

    // Why an equation of the type has no number from this record: in words,
    // the age and the ages the table holds values of a variable it names
    // for; empty when every value it names is there (or no row was taken,
    // which the load's caller reports). wholeAge: the patient's age in whole
    // years where other equations take it (below 0 otherwise), said beside.
    std::string MissingValueReason(int equationType, const std::string& equation,
                                   double wholeAge = -1.0) const;

    // Not loaded, no row, every text empty.
    void Clear();

private:
    bool m_loaded = false;
    bool m_rowTaken = false;
    double m_rowAge = 4.0;
    double m_age = 0.0;
    std::array<std::array<std::string, ValuesPerSex>, VariableCount> m_values;
    // The first and the last age at which the table holds a variable's
    // median for the sex; both 0 when it holds none.
    std::array<double, VariableCount> m_firstAge{};
    std::array<double, VariableCount> m_lastAge{};
};
