/*
 * Turns a stored equation into text that can be evaluated, with the patient's numbers in place of
 * names and the factors multiplied on. Prepare wraps what Substitute returns, and Substitute fills
 * the shared spline record on first need, after which later equations reuse it. SetInputs empties
 * that record, so it has to run before the first equation of each new patient.
 */
#include "QVXPFPredictedFormula.h"

#include "QVXEquationText.h"
#include "QVXFormat.h"

#include <cmath>

QVXPFPredictedFormula::QVXPFPredictedFormula(std::string splineTablePath, Complaint complain)
    : m_splineTablePath(std::move(splineTablePath)), m_complain(std::move(complain))
{
}

void QVXPFPredictedFormula::SetInputs(const QVXPFPredictedInputs& inputs)
{
    m_inputs = inputs;
    m_splines.Clear();
}

std::vector<std::pair<std::string, std::string>>
QVXPFPredictedFormula::FormulaVariables(const QVXPFPredictedInputs& inputs)
{
    using QVXEquationText::FormatValue;
    const double age = inputs.age;
    const double jhAge = age > JHAgeCap ? JHAgeCap : age;
    // Both bounds are inclusive: 18 and 24.9 become 25, while 17.9 and 25.1 stay as they are.
    const double adjustedAge = (age >= AdjustedAgeLower && age <= AdjustedAgeUpper) ? AdjustedAgeUpper : age;
    // AGE stands after the three names that contain it; replaced earlier, it would turn JHAGE into
    // JH followed by a number.
    return {
        {"JHAGE", FormatValue(jhAge)},
        {"AGEADJUST", FormatValue(adjustedAge)},
        {"AGETRUNC", FormatValue(std::floor(age))},
        {"AGE", FormatValue(age)},
        {"HEIGHTINCHES", FormatValue(inputs.heightInches)},
        {"HEIGHTCM", FormatValue(inputs.heightCm)},
        {"HEIGHTMETERS", FormatValue(inputs.heightMeters)},
        {"WEIGHTPOUNDS", FormatValue(inputs.weightPounds)},
        {"WEIGHTKG", FormatValue(inputs.weightKg)},
        {"BSA", FormatValue(inputs.bsa)},
        {"BMI", FormatValue(inputs.bmi)},
        {"YEARSOFSMOKING", FormatValue(inputs.yearsOfSmoking)},
        {"SMOKETYPE", FormatValue(inputs.smokeType)},
    };
}

std::string QVXPFPredictedFormula::Substitute(const std::string& equation, int equationType)
{
    std::string formula = QVXEquationText::WithoutLeadingEquals(QVXEquationText::UpperCase(equation));
    if (!QVXSplineRecord::NamesSplines(formula))
    {
        QVXEquationText::ReplaceNames(formula, FormulaVariables(m_inputs));
        return formula;
    }
    // A copy, so that the spline age also reaches JHAGE, AGEADJUST and AGETRUNC here but leaves
    // m_inputs unchanged for other equations.
    QVXPFPredictedInputs inputs = m_inputs;
    if (inputs.splineAge >= 0.0)
        inputs.age = inputs.splineAge;
    QVXEquationText::ReplaceNames(formula, FormulaVariables(inputs));
    if (!m_splines.IsLoaded())
    {
        std::string error;
        if (!m_splines.Load(m_splineTablePath, inputs.age, inputs.sex, error))
        {
            // Not loaded: the next equation that names a spline tries again.
            if (m_complain)
                m_complain(error);
        }
        else if (!m_splines.HasRow() && m_complain)
        {
            // The table holds no row: say so rather than computing
            // predicted values from nothing.
            m_complain(QVXFormat("%s has no row for the age %.2f.", m_splineTablePath.c_str(), inputs.age));
        }
    }
    // Values the record lacks are empty texts, so their names vanish from the formula.
    m_splines.ReplaceSplineNames(equationType, formula);
    return formula;
}

std::string QVXPFPredictedFormula::Prepare(const std::string& equation, int equationType,
                                           const std::string& raceText, const std::string& unitsText)
{
    // The inner brackets make the race factor apply to a whole sum: A+B with 0.9 gives ((A+B)
    // *0.9) *1.0.
    return "((" + Substitute(equation, equationType) + ") *" + raceText + ") *" + unitsText;
}

std::string QVXPFPredictedFormula::UnitsFactorText(bool authorUnitsSI, bool displaySI, double siFactor)
{
    if (authorUnitsSI == displaySI)
        return "1.0";
    // Needs a nonzero siFactor; 0.5 gives a factor of 2 here.
    if (authorUnitsSI)
        return QVXEquationText::FormatValue(1.0 / siFactor);
    return QVXEquationText::FormatValue(siFactor);
}
