/*
 * Explains missing predicted values by running the predicted-value calculator for one visit and
 * keeping the error texts of its predicted rows. Compute fills m_reasons, keyed by test type and
 * variable, and has to run before the lookups can find anything. Reason reads the map directly,
 * while MissingReason also looks at the visit's values to decide whether a given cell should carry
 * the text. Note and AddOnce turn the texts into a list of notes without repeats. The map is a
 * snapshot, so a change of patient, visit or settings calls for another Compute.
 */
#include "QVXPFPredictedReasons.h"

#include "QVXPredGridPage.h"
#include "QVXStravoRegistry.h"

#include "QVXDataStore.h"
#include "QVXExpectedFailure.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXHeight.h"
#include "QVXPFPredictedCalculator.h"
#include "QVXPatient.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXRaceCorrectionsCollection.h"
#include "QVXSplineRecord.h"
#include "QVXVariablesCollection.h"
#include "QVXVisit.h"
#include "QVXWeight.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Races the calculator computes as Caucasian, and the sexes it knows.
constexpr int CAUCASIAN = 1;
constexpr int ASIAN = 4;
constexpr int UNSPECIFIED_RACE = 5;
constexpr int LAST_RACE = 5;
constexpr int MALE = 1;
constexpr int FEMALE = 2;
// Days to years, in the single precision the stored ages were made with.
constexpr float YEARS_PER_DAY = float(1.0 / 365.25);
constexpr double SECONDS_PER_DAY = 86400.0;
// Variables the calculator stores under FVC too.
constexpr int VC = 52;
constexpr int IC = 53;
constexpr int ERV = 54;

// The inputs the visit hub computes the visit's predicted values with: the
// age in whole years as the calculator shows it, the exact age for the
// spline table, the stored height and weight.
double ExactAge(const QVXPatient& patient, const QVXVisit& visit)
{
    // The visit's own age stands when either date is not valid; otherwise the dates replace it.
    double age = visit.GetAge();
    const QVXOleDateTime& birthday = patient.GetBirthday();
    const QVXOleDateTime& visitTime = visit.GetVisitDateTime();
    if (birthday.GetStatus() == QVXOleDateTime::Status::Valid &&
        visitTime.GetStatus() == QVXOleDateTime::Status::Valid)
    {
        const double days =
            double((visitTime.ToSysSeconds() - birthday.ToSysSeconds()).count()) / SECONDS_PER_DAY;
        // 14,610 days give 40 years, within the precision of the float factor. Hours count too,
        // since the days are a fraction.
        age = days * YEARS_PER_DAY;
    }
    return age;
}

QVXPFPredictedInputs VisitInputs(const QVXPatient& patient, const QVXVisit& visit)
{
    QVXPFPredictedInputs inputs;
    const int sex = patient.GetSexListID();
    // A sex other than 1 or 2 goes in as -1.
    inputs.sex = sex == MALE || sex == FEMALE ? sex : -1;
    const double age = ExactAge(patient, visit);
    inputs.age = QVXPFPredictedReasons::WholeAge(patient, visit);
    // An exact age of 40.6 goes in as 41 in age and as 40.6 here.
    inputs.splineAge = age;
    const double kilograms = visit.GetWeight();
    const double centimetres = visit.GetHeight();
    // The visit's figures are taken as kilograms and centimetres and the other units are derived
    // from them: 180 cm also goes in as 1.8 m.
    inputs.weightKg = kilograms;
    inputs.weightPounds = QVXPredUnits::ConvertWeight(kilograms, QVXWeight::Kilogram, QVXWeight::Pound);
    inputs.heightCm = centimetres;
    inputs.heightInches = QVXPredUnits::ConvertHeight(centimetres, QVXHeight::Centimetre, QVXHeight::Inch);
    inputs.heightMeters = QVXPredUnits::ConvertHeight(centimetres, QVXHeight::Centimetre, QVXHeight::Metre);
    inputs.bsa = visit.GetBSA();
    inputs.bmi = visit.GetBMI();
    inputs.yearsOfSmoking = visit.GetYearsSmoke();
    inputs.smokeType = visit.GetTobaccoID();
    return inputs;
}

int CalculatedRace(int race)
{
    // Races 4 and 5 become 1, while 1, 2 and 3 pass unchanged; a value outside 1 to 5, such as 0,
    // gives -1.
    if (race == ASIAN || race == UNSPECIFIED_RACE)
        return CAUCASIAN;
    return race >= CAUCASIAN && race <= LAST_RACE ? race : -1;
}

// The measured value a percent of predicted is read from.
bool PercentOfPredicted(PF_DATA_TYPE type, PF_DATA_TYPE& measured)
{
    // On false, measured keeps what the caller put there, so it may be used only after a true
    // result.
    switch (type)
    {
    case PF_DATA_TYPE_PrePctPred:
        measured = PF_DATA_TYPE_Pre;
        return true;
    case PF_DATA_TYPE_ChlgPctPred:
        measured = PF_DATA_TYPE_Chlg;
        return true;
    case PF_DATA_TYPE_PostPctPred:
        measured = PF_DATA_TYPE_Post;
        return true;
    default:
        return false;
    }
}

bool ReadsPredicted(PF_DATA_TYPE type)
{
    // The percentages are not in this list; MissingReason asks PercentOfPredicted about them
    // first, because they depend on a measured value as well.
    return type == PF_DATA_TYPE_Pred || type == PF_DATA_TYPE_SD || type == PF_DATA_TYPE_LLN ||
           type == PF_DATA_TYPE_ULN || type == PF_DATA_TYPE_ZScore;
}
} // namespace

// Rounds twice, first to two decimals and then to a whole number, and this can differ from
// rounding once: 17.496 becomes 17.50 and then 18, where a single step would give 17. Use this
// method wherever the age must agree with the one given to the calculator.
double QVXPFPredictedReasons::WholeAge(const QVXPatient& patient, const QVXVisit& visit)
{
    return std::atof(QVXFormat("%.0f", RoundedToDecimals(ExactAge(patient, visit), 2)).c_str());
}

const char* const QVXPFPredictedReasons::Mark = "n/a";

void QVXPFPredictedReasons::Compute(const QVXDataStore* dataStore, const QVXStravoRegistry* settings,
                                    const QVXPatient* patient, const QVXVisit* visit)
{
    // Cleared before the null check, so that a call without a visit does not leave the reasons of
    // the visit before.
    m_reasons.clear();
    if (dataStore == nullptr || settings == nullptr || patient == nullptr || visit == nullptr)
        return;
    QVXPredSelectedAuthorsCollection authors;
    QVXRaceCorrectionsCollection corrections;
    QVXVariablesCollection variables;
    // What did not load is simply absent, as for the stored values.
    dataStore->Load(&authors);
    dataStore->Load(&corrections);
    for (int testType : {PF_TEST_TYPE_FVC, PF_TEST_TYPE_SVC, PF_TEST_TYPE_MVV, PF_TEST_TYPE_Pleth})
    {
        // Has to precede the load, which is made for the test type set here.
        variables.SetTestType(testType);
        dataStore->Load(&variables, 1);
    }
    const auto& bands = settings->Predicteds;
    QVXPFPredictedSettings calculation;
    calculation.PedLower = bands.PedLower;
    calculation.PedUpper = bands.PedUpper;
    calculation.AdoLower = bands.AdoLower;
    calculation.AdoUpper = bands.AdoUpper;
    calculation.AdultLower = bands.AdultLower;
    calculation.AdultUpper = bands.AdultUpper;
    calculation.bForceSVCSameAsFVC = bands.bForceSVCSameAsFVC;
    // SI display is chosen by the value 1 alone; another value of SIUnit leaves it off.
    calculation.displaySI = settings->SIUnit == 1;
    // A reader never interrupts: the calculator's screen reports a table
    // it cannot read.
    QVXPFPredictedCalculator calculator(calculation, variables, authors, corrections,
                                        QVXSplineRecord::PathIn(settings->GetConfigurationFolder()),
                                        [](const std::string& complaint)
                                        { QVX_LOG_ONLY("Predicted values: %s", complaint.c_str()); });
    // The inputs and the race must be set before Compute, and the rows are read after it.
    calculator.SetInputs(VisitInputs(*patient, *visit), CalculatedRace(patient->GetRaceListID()));
    calculator.Compute();
    for (const QVXPFPredictedCalculator::Row& row : calculator.GetRows())
    {
        // Rows of other types and rows without an error leave no entry, so an empty answer from
        // Reason means that the calculator had no complaint about that predicted value.
        if (row.rowType != QVXPFPredictedCalculator::PredictedRow || row.error.empty())
            continue;
        m_reasons[{row.testType, row.variableId}] = row.error;
        // An error for variable 52 in the SVC test is thus found under both SVC and FVC. A later
        // row with the same key replaces the text.
        if (row.variableId == VC || row.variableId == IC || row.variableId == ERV)
            m_reasons[{PF_TEST_TYPE_FVC, row.variableId}] = row.error;
    }
}

std::string QVXPFPredictedReasons::Reason(PF_TEST_TYPE test, int variableId) const
{
    const auto found = m_reasons.find({int(test), variableId});
    return found != m_reasons.end() ? found->second : std::string();
}

// Goes through the conditions in turn: the type must depend on a predicted value, a reason must be
// on record, and the stored predicted value must be 0.0, which counts as missing. For a Pre
// percentage with no predicted value, a Pre value of 3.2 gives the reason, while a Pre value of
// 0.0 gives an empty text.
std::string QVXPFPredictedReasons::MissingReason(QVXVisit& visit, PF_TEST_TYPE test, int variableId,
                                                 double limitFactor, PF_DATA_TYPE type) const
{
    PF_DATA_TYPE measured = PF_DATA_TYPE_Pre;
    const bool percent = PercentOfPredicted(type, measured);
    if (!percent && !ReadsPredicted(type))
        return std::string();
    const std::string reason = Reason(test, variableId);
    // The predicted value itself is tested whatever the type, so a limit or Z-score gets no reason
    // from here while the predicted value is present.
    if (reason.empty() || visit.GetPFValue(test, variableId, PF_DATA_TYPE_Pred, limitFactor) != 0.0)
        return std::string();
    // Without its measured value a percentage is missing for that reason.
    if (percent && visit.GetPFValue(test, variableId, measured, limitFactor) == 0.0)
        return std::string();
    return reason;
}

std::string QVXPFPredictedReasons::Note(const std::string& reason)
{
    return std::string(Mark) + ": " + reason;
}

// Keeps the order in which the reasons first came up and compares whole texts, so two wordings
// that differ in one character are both listed.
void QVXPFPredictedReasons::AddOnce(std::vector<std::string>& reasons, const std::string& reason)
{
    if (!reason.empty() && std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
        reasons.push_back(reason);
}
