#pragma once

#include "QVXSplineRecord.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The patient's numbers that pulmonary predicted-value equations name.
struct QVXPFPredictedInputs
{
    double age = 0.0; // years, as typed or computed from the birth date
    // The exact age that equations on the spline table take (its rows are
    // by quarter year); below 0, they take age like every other equation.
    double splineAge = -1.0;
    double heightInches = 0.0;
    double heightCm = 0.0;
    double heightMeters = 0.0;
    double weightPounds = 0.0;
    double weightKg = 0.0;
    double bsa = 0.0;
    double bmi = 0.0;
    double yearsOfSmoking = 0.0;
    double smokeType = 0.0;
    int sex = 0; // 1 male, 2 female
};

// Turns a stored pulmonary predicted-value equation into the formula that
// is evaluated: upper case, without its leading "=", the formula variables
// replaced by the patient's numbers ("%f") in an order where a name that
// contains another comes first, then the spline names, and the race and
// units factors applied: ((equation) *race) *units.
class QVXPFPredictedFormula
{
public:
    // Age above which "JHAGE" stays at it.
    static constexpr double JHAgeCap = 70.0;
    // Ages that "AGEADJUST" lifts to the upper one.
    static constexpr double AdjustedAgeLower = 18.0;
    static constexpr double AdjustedAgeUpper = 25.0;

    // Called when the spline table cannot be opened (with the file system's
    // reason) or holds no row for the patient's age.
    using Complaint = std::function<void(const std::string&)>;

    QVXPFPredictedFormula(std::string splineTablePath, Complaint complain);

    // New inputs take their own spline row: the next equation that names a
    // spline value reads the table again for their age and sex.
    void SetInputs(const QVXPFPredictedInputs& inputs);
    const QVXPFPredictedInputs& GetInputs() const { return m_inputs; }

    // The formula variables and their texts, in the order they are replaced.
    static std::vector<std::pair<std::string, std::string>>
    FormulaVariables(const QVXPFPredictedInputs& inputs);

    // The equation with the formula variables and spline names replaced,
    // before the factors are applied. The spline table is read the first
    // time after SetInputs that an equation names a spline value; such an
    // equation takes the spline age.
    std::string Substitute(const std::string& equation, int equationType);

    // The finished formula: ((substituted equation) *raceText) *unitsText.
    std::string Prepare(const std::string& equation, int equationType, const std::string& raceText,
                        const std::string& unitsText);

    // The units factor: 1.0 when the author's and the display's unit systems
    // agree; the variable's SI factor for a conventional author and SI
    // display; its inverse for an SI author and conventional display.
    static std::string UnitsFactorText(bool authorUnitsSI, bool displaySI, double siFactor);

    // Why a prepared equation has no number because the spline table holds
    // no value it names at the age; empty otherwise.
    std::string MissingSplineReason(const std::string& equation, int equationType) const
    {
        return m_splines.MissingValueReason(equationType, equation,
                                            m_inputs.splineAge >= 0.0 ? m_inputs.age : -1.0);
    }

    const QVXSplineRecord& GetSplineRecord() const { return m_splines; }

private:
    std::string m_splineTablePath;
    Complaint m_complain;
    QVXPFPredictedInputs m_inputs;
    QVXSplineRecord m_splines;
};
