/*
 * Computes a fixed table of predicted exercise values for one patient from formula texts.
 * SetInputs comes first: it derives the age group and the overweight flags by which FindAuthor
 * picks among the selected authors' equations. ComputePredicteds then walks the table in order,
 * takes an author's or a built-in formula for each row, writes the known values into it as text
 * and evaluates it. Results that later rows need go into m_texts, so the order of the rows
 * matters. The getters and StoreResults read what the last run left.
 */
#include "QVXGXPredictedCalculator.h"

#include "QVXAsciiCase.h"
#include "QVXEquationEvaluator.h"
#include "QVXEquationText.h"
#include "QVXFormat.h"
#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXGXPredicteds.h"
#include "QVXVariable.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace
{
// Compared without regard to case. Equations under this name follow the weight limits below, while
// those of other authors follow the BMI.
constexpr const char* WASSERMAN = "Wasserman";

// The variable definition that converts blood pressures between unit systems.
constexpr int BLOOD_PRESSURE_VARIABLE = 3037;

// Rate-pressure product factors for mmHg and for kPa.
constexpr const char* RATE_PRESSURE_FORMULA = "(190 * HR) / 100.0";
// 25.33 is 190 mmHg expressed in kPa (190 x 0.1333).
constexpr const char* RATE_PRESSURE_FORMULA_SI = "(25.33 * HR) / 100.0";

// Predicted weight limits (kg) above which a patient counts as overweight:
// factor x height cm - offset.
constexpr double MALE_WEIGHT_FACTOR = 0.79;
// For a man of 180 cm the limit is 0.79 x 180 - 60.7 = 81.5 kg.
constexpr double MALE_WEIGHT_OFFSET = 60.7;
constexpr double FEMALE_BIKE_WEIGHT_FACTOR = 0.65;
// For 165 cm this gives 0.65 x 165 - 42.8 = 64.45 kg on the bike, against 0.79 x 165 - 68.2 =
// 62.15 kg on the treadmill.
constexpr double FEMALE_BIKE_WEIGHT_OFFSET = 42.8;
constexpr double FEMALE_TREADMILL_WEIGHT_FACTOR = 0.79;
constexpr double FEMALE_TREADMILL_WEIGHT_OFFSET = 68.2;

// VE STPD from VE BTPS: divided by 863 / (pressure mmHg - 47).
constexpr double STPD_FACTOR = 863.0;
// Water vapour pressure at body temperature, taken off the pressure before the conversion.
constexpr double WATER_VAPOUR_MMHG = 47.0;

// Arm span to height: ratios and ages.
constexpr double FEMALE_SPAN_RATIO = 1.01;
constexpr double BLACK_MALE_SPAN_RATIO = 1.06;
constexpr double OTHER_SPAN_RATIO = 1.03;
// Below the start age no height is derived; from there the ratio grows from 1 to its full value at
// ADULT_SPAN_AGE.
constexpr double FEMALE_START_AGE = 12.0;
constexpr double OTHER_START_AGE = 9.0;
constexpr double ADULT_SPAN_AGE = 16.0;
constexpr int FEMALE = 2;
constexpr int BLACK = 2;

// The names replaced in a formula, in this order (a name that contains
// another comes first).
const char* const NAMES_IN_ORDER[] = {"AGETRUNC",
                                      "AGE",
                                      "HEIGHTINCHES",
                                      "HEIGHTCM",
                                      "HEIGHTMETERS",
                                      "WEIGHTPOUNDS",
                                      "WEIGHTKG",
                                      "BSA",
                                      "BMI",
                                      "YEARSOFSMOKING",
                                      "SMOKETYPE",
                                      "ARMSPAN",
                                      "BP",
                                      "HR",
                                      "VE_STPD",
                                      "VE_BTPS",
                                      "VO2_BIKE",
                                      "VO2_TMLL",
                                      "VO2_KG_BIKE",
                                      "VO2_KG_TMLL",
                                      "VCO2_BIKE",
                                      "VCO2_TMLL",
                                      "PREDICTED FEV1",
                                      "MEASURED FEV1",
                                      "PREDICTED MVV",
                                      "MEASURED MVV",
                                      "GXPEDLOWER"};

bool TakesAuthorEquation(int id)
{
    using C = QVXGXPredictedCalculator;
    // An id outside the table counts as well, so GetFormula looks for it among the selected
    // authors and not among the built-in formulas.
    return id == C::VO2Bike || id == C::VO2Treadmill || id == C::REEPerDay ||
           id == C::REEPerSquareMetreHour || id == C::WorkBike || id == C::WorkTreadmill || id < C::HR ||
           id > C::VariableCount;
}

bool HasWassermanObeseFlag(int id)
{
    using C = QVXGXPredictedCalculator;
    // Only these four variables can be marked in m_wassermanObese; for another one FindAuthor
    // finds no mark.
    return id == C::VO2Bike || id == C::VO2Treadmill || id == C::WorkBike || id == C::WorkTreadmill;
}
} // namespace

// The rows stand in order of dependency, because ComputePredicteds evaluates them from first to
// last. VO2 Bike comes before VCO2 Bike, and VO2 per kg before METS. A built-in row moved ahead of
// a value it uses would find no text for it and stay without a result.
const std::array<QVXGXPredictedCalculator::VariableRow, QVXGXPredictedCalculator::VariableCount>&
QVXGXPredictedCalculator::Rows()
{
    static const std::array<VariableRow, VariableCount> rows{{
        {HR, "HR", 0},
        {BPSystolic, "BP (systolic)", 0},
        {RatePressureProduct, "RatePresPd", 0},
        {VEBTPS, "VE (BTPS)", 0},
        {VO2Bike, "VO2 Bike (mL/min)", 0},
        {VO2Treadmill, "VO2 Treadmill (mL/min)", 0},
        {VCO2Bike, "VCO2 Bike (mL/min)", 0},
        {VCO2Treadmill, "VCO2 Treadmill (mL/min)", 0},
        {VO2KgBike, "VO2 Bike (mL/kg/min)", 1},
        {VO2KgTreadmill, "VO2 Treadmill (mL/kg/min)", 1},
        {METsBike, "METS Bike", 1},
        {METsTreadmill, "METS Treadmill", 1},
        {VO2HRBike, "VO2 / HR Bike", 1},
        {VO2HRTreadmill, "VO2 / HR Treadmill", 1},
        {REEPerDay, "REE (Kcal/day)", 0},
        {REEPerSquareMetreHour, "REE (Kcal/m^2/hr)", 1},
        {TrueO2Bike, "True VO2 Bike (mL/min)", 2},
        {TrueO2Treadmill, "True VO2 Treadmill (mL/min)", 2},
        {TrueCO2Bike, "True VCO2 Bike (mL/min)", 2},
        {TrueCO2Treadmill, "True VCO2 Treadmill (mL/min)", 2},
        {VEVO2Bike, "VE / VO2 Bike", 1},
        {VEVO2Treadmill, "VE / VO2 Treadmill", 1},
        {VEVCO2Bike, "VE / VCO2 Bike", 1},
        {VEVCO2Treadmill, "VE / VCO2 Treadmill", 1},
        {WorkBike, "Work Bike (Watts)", 0},
        {WorkTreadmill, "Work Treadmill (Watts)", 0},
    }};
    return rows;
}

QVXGXPredictedCalculator::QVXGXPredictedCalculator(const QVXGXPredictedOptions& options,
                                                   const QVXGXPredSelectedAuthorsCollection& authors)
    : m_options(options), m_authors(authors)
{
}

void QVXGXPredictedCalculator::SetInputs(const QVXGXPredictedInputs& inputs)
{
    m_inputs = inputs;
    // A patient without a measurement is given the predicted value, so the formulas on measured
    // FEV1 or MVV still have something to work from.
    if (m_inputs.measuredFEV1 == 0.0)
        m_inputs.measuredFEV1 = m_inputs.predictedFEV1;
    if (m_inputs.measuredMVV == 0.0)
        m_inputs.measuredMVV = m_inputs.predictedMVV;

    const double age = m_inputs.age;
    // Both limits belong to the range and the groups are tried from young to old, so an age in two
    // ranges gets the younger group. An age in none gets NoGroup.
    const auto within = [age](int lower, int upper) { return lower <= age && age <= upper; };
    if (within(m_options.GXPedLower, m_options.GXPedUpper))
        m_ageGroup = Pediatric;
    else if (within(m_options.GXAdultLower, m_options.GXAdultUpper))
        m_ageGroup = Adult;
    else if (within(m_options.GXSeniorLower, m_options.GXSeniorUpper))
        m_ageGroup = Senior;
    else
        m_ageGroup = NoGroup;

    // All four are cleared first, because each path below sets only some of them and the object
    // may have held another patient.
    m_bmiObese = false;
    m_maleOverweight = false;
    m_femaleOverweightBike = false;
    m_femaleOverweightTreadmill = false;
    // The option switches off the BMI rule only; the weight limits below apply regardless. A BMI
    // equal to its threshold already counts as obese, whereas a weight must exceed its limit.
    if (m_options.bDisableObesityThresholds == 0)
        m_bmiObese = (m_inputs.sex == 1 && m_inputs.bmi >= m_options.nMaleBMI) ||
                     (m_inputs.sex == FEMALE && m_inputs.bmi >= m_options.nFemaleBMI);
    const double weight = m_inputs.weightKg;
    const double height = m_inputs.heightCm;
    // Every sex code other than 1 is measured against the female limits.
    if (m_inputs.sex == 1)
        m_maleOverweight = weight > MALE_WEIGHT_FACTOR * height - MALE_WEIGHT_OFFSET;
    else
    {
        m_femaleOverweightBike = weight > FEMALE_BIKE_WEIGHT_FACTOR * height - FEMALE_BIKE_WEIGHT_OFFSET;
        m_femaleOverweightTreadmill =
            weight > FEMALE_TREADMILL_WEIGHT_FACTOR * height - FEMALE_TREADMILL_WEIGHT_OFFSET;
    }
    MarkWassermanObeseEquations();
}

void QVXGXPredictedCalculator::MarkWassermanObeseEquations()
{
    // Records for which sex and variable an equation of the Obese group is selected. FindAuthor
    // needs this beforehand: on meeting an age-group equation it must know whether an obese one
    // exists elsewhere in the list.
    m_wassermanObese.clear();
    for (int index = 0; index < m_authors.GetCount(); ++index)
    {
        const QVXGXPredSelectedAuthor* item = m_authors.GetItemAs(index);
        if (item == nullptr || item->GetGroup() != Obese ||
            !QVXAsciiEqualIgnoringCase(item->GetAuthor().GetName(), WASSERMAN))
            continue;
        if (HasWassermanObeseFlag(item->GetGXVariableId()) &&
            (item->GetSex() == 1 || item->GetSex() == FEMALE))
            m_wassermanObese[{item->GetSex(), item->GetGXVariableId()}] = true;
    }
}

// Answers the first selected equation, in list order, that fits the variable, the patient's sex
// and the patient's group, or null when none fits. What counts as the group depends on the author,
// so each entry is judged by the rule of its own author.
const QVXGXPredSelectedAuthor* QVXGXPredictedCalculator::FindAuthor(int id) const
{
    const int sex = m_inputs.sex;
    for (int index = 0; index < m_authors.GetCount(); ++index)
    {
        const QVXGXPredSelectedAuthor* item = m_authors.GetItemAs(index);
        if (item == nullptr || item->GetGXVariableId() != id || item->GetSex() != sex)
            continue;
        const int group = item->GetGroup();
        if (!QVXAsciiEqualIgnoringCase(item->GetAuthor().GetName(), WASSERMAN))
        {
            // For these authors an obese patient is served by the Obese group alone; there is no
            // falling back to the age group.
            if (m_bmiObese ? group == Obese : group == m_ageGroup)
                return item;
            continue;
        }
        bool overweight = false;
        // A man is held to the weight limit for every variable, a woman only for VO2 and work,
        // each with the limit of its device. For other variables she is placed by age group.
        bool hasOverweightRule = true;
        if (sex == 1)
            overweight = m_maleOverweight;
        else if (id == VO2Bike || id == WorkBike)
            overweight = m_femaleOverweightBike;
        else if (id == VO2Treadmill || id == WorkTreadmill)
            overweight = m_femaleOverweightTreadmill;
        else
            hasOverweightRule = false;
        // Looked up with find, since operator[] would insert an entry and cannot be used in a
        // const method.
        const auto flag = m_wassermanObese.find({sex, id});
        const bool obeseEquation = flag != m_wassermanObese.end() && flag->second;
        // An overweight patient takes the Obese equation. The age-group one serves only when no
        // obese one is marked and the BMI is below its threshold. A man of 180 cm and 90 kg is
        // over his 81.5 kg limit with a BMI of 27.8: if the threshold is 30 and an obese equation
        // is marked, age-group entries are passed over until it is reached. A patient within the
        // limit goes by age group, whatever the BMI.
        if (hasOverweightRule && overweight)
        {
            if (group == Obese || (!obeseEquation && !m_bmiObese && group == m_ageGroup))
                return item;
        }
        else if (group == m_ageGroup)
            return item;
    }
    return nullptr;
}

// An empty text means that the row is switched off by an option or has no built-in formula. The
// mixed case of the names does not matter, because Substituted and NamesMissingValue both turn the
// text into upper case first.
std::string QVXGXPredictedCalculator::BuiltInFormula(int id) const
{
    const QVXGXPredictedOptions& o = m_options;
    // The factor enters the formula with two decimals, so 1.204 calculates as 1.20.
    const auto withFactor = [](const char* format, double factor) { return QVXFormat(format, factor); };
    switch (id)
    {
    case HR:
        return "220 - Age";
    case BPSystolic:
        // Evaluates to 0, which ComputePredicteds treats as no predicted value.
        return QVXFormat("%.2f", 0.0);
    case RatePressureProduct:
        return o.SIUnit == 1 ? RATE_PRESSURE_FORMULA_SI : RATE_PRESSURE_FORMULA;
    case VEBTPS:
        // Chooses the basis of maximal ventilation: FEV1 times a factor, or MVV, each predicted or
        // measured. Any other setting leaves the row empty, and with it the rows that need VE.
        switch (o.nPredMaxVE)
        {
        case 0:
            return withFactor("Predicted FEV1 * %0.2f", o.nFEV1ConversionFactor);
        case 1:
            return "Predicted MVV";
        case 2:
            return withFactor("Measured FEV1 * %0.2f", o.nFEV1ConversionFactor);
        case 3:
            return "Measured MVV";
        default:
            return "";
        }
    case VCO2Bike:
        return o.bVCO2Factor ? withFactor("VO2_Bike * %0.2f", o.nVCO2Factor) : "";
    case VCO2Treadmill:
        return o.bVCO2Factor ? withFactor("VO2_Tmll * %0.2f", o.nVCO2Factor) : "";
    case METsBike:
        // One MET is an oxygen uptake of 3.5 mL/kg/min, so 35 mL/kg/min gives 10.
        return o.bMETs ? "VO2_Kg_Bike / 3.5" : "";
    case METsTreadmill:
        return o.bMETs ? "VO2_Kg_Tmll / 3.5" : "";
    case VO2KgBike:
        return o.bVO2Kg ? "VO2_Bike / WeightKg" : "";
    case VO2KgTreadmill:
        return o.bVO2Kg ? "VO2_Tmll / WeightKg" : "";
    case VO2HRBike:
        return o.bO2Pulse ? "VO2_Bike / HR" : "";
    case VO2HRTreadmill:
        return o.bO2Pulse ? "VO2_Tmll / HR" : "";
    case TrueO2Bike:
        // Millilitres of gas per litre of ventilation, divided by 10, is a percentage: 3000 mL/min
        // over 80 L/min is 37.5 mL/L, or 3.75, before the correction factor.
        return o.bComputeTrueO2CO2 ? withFactor("VO2_Bike / VE_STPD / 10.0 * %0.2f", o.nVERatioCorrection)
                                   : "";
    case TrueO2Treadmill:
        return o.bComputeTrueO2CO2 ? withFactor("VO2_Tmll / VE_STPD / 10.0 * %0.2f", o.nVERatioCorrection)
                                   : "";
    case TrueCO2Bike:
        return o.bComputeTrueO2CO2 ? withFactor("VCO2_Bike / VE_STPD / 10.0 * %0.2f", o.nVERatioCorrection)
                                   : "";
    case TrueCO2Treadmill:
        return o.bComputeTrueO2CO2 ? withFactor("VCO2_Tmll / VE_STPD / 10.0 * %0.2f", o.nVERatioCorrection)
                                   : "";
    case VEVO2Bike:
        // The 1000 turns litres into millilitres so that the units cancel: 100 L/min over 3000
        // mL/min gives 33.3 with a factor of 1.
        return o.bVEVO2 ? withFactor("VE_BTPS * 1000 * %0.2f / VO2_Bike", o.nVERatioCorrection) : "";
    case VEVO2Treadmill:
        return o.bVEVO2 ? withFactor("VE_BTPS * 1000 * %0.2f / VO2_Tmll", o.nVERatioCorrection) : "";
    case VEVCO2Bike:
        return o.bVEVCO2 ? withFactor("VE_BTPS * 1000 * %0.2f / VCO2_Bike", o.nVERatioCorrection) : "";
    case VEVCO2Treadmill:
        return o.bVEVCO2 ? withFactor("VE_BTPS * 1000 * %0.2f / VCO2_Tmll", o.nVERatioCorrection) : "";
    default:
        return "";
    }
}

std::string QVXGXPredictedCalculator::GetFormula(int id) const
{
    if (!TakesAuthorEquation(id))
        return BuiltInFormula(id);
    const QVXGXPredSelectedAuthor* item = FindAuthor(id);
    // Without a fitting author the formula is empty, which leaves the row uncomputed without an
    // error.
    return item != nullptr ? item->GetEquation() : std::string();
}

std::string QVXGXPredictedCalculator::GetAuthorName(int id) const
{
    if (!TakesAuthorEquation(id))
        return "";
    const QVXGXPredSelectedAuthor* item = FindAuthor(id);
    return item != nullptr ? item->GetAuthor().GetName() : std::string();
}

std::string QVXGXPredictedCalculator::Substituted(const std::string& formula) const
{
    // Upper case has to come first, since the names and the keys of m_texts are in upper case and
    // ReplaceAll matches exactly. With an age of 40, "220 - Age" becomes "220 - 40.000000".
    std::string text = QVXEquationText::WithoutEquals(QVXEquationText::UpperCase(formula));
    for (const char* name : NAMES_IN_ORDER)
    {
        const auto found = m_texts.find(name);
        // A name without a value is replaced by nothing, not by 0. An author's equation that uses
        // it can then fail with an error instead of calculating with a made-up number.
        QVXEquationText::ReplaceAll(text, name, found != m_texts.end() ? found->second : std::string());
    }
    return text;
}

// Tells whether a formula uses a value that is absent or 0. It goes through the names in the same
// order as Substituted, so both recognise the same ones. ComputePredicteds asks this for built-in
// formulas only.
bool QVXGXPredictedCalculator::NamesMissingValue(const std::string& formula) const
{
    std::string text = QVXEquationText::UpperCase(formula);
    for (const char* name : NAMES_IN_ORDER)
    {
        if (text.find(name) == std::string::npos)
            continue;
        const auto found = m_texts.find(name);
        // An age of 0 is the calculator's empty field, which the formulas
        // have always taken as it is (220 - Age).
        const bool age = std::string_view(name).starts_with("AGE");
        // The values are stored as text, so they are read back here. A 0 is an input left empty or
        // an earlier row without a result: with HR at 0, VO2 / HR is left out and no division by
        // zero is reported.
        if (found == m_texts.end() || (!age && std::atof(found->second.c_str()) == 0.0))
            return true;
        // So that a shorter name inside it is not taken for another.
        QVXEquationText::ReplaceAll(text, name, " ");
    }
    return false;
}

void QVXGXPredictedCalculator::ComputePredicteds()
{
    using QVXEquationText::FormatValue;
    const QVXGXPredictedInputs& in = m_inputs;
    // Assigning the whole map also drops the results of an earlier run, so no row can pick up a
    // value of the previous patient.
    m_texts = {
        {"AGE", FormatValue(in.age)},
        {"AGETRUNC", FormatValue(std::floor(in.age))},
        {"HEIGHTINCHES", FormatValue(in.heightInches)},
        {"HEIGHTCM", FormatValue(in.heightCm)},
        {"HEIGHTMETERS", FormatValue(in.heightMeters)},
        {"WEIGHTPOUNDS", FormatValue(in.weightPounds)},
        {"WEIGHTKG", FormatValue(in.weightKg)},
        {"BSA", FormatValue(in.bsa)},
        {"BMI", FormatValue(in.bmi)},
        {"YEARSOFSMOKING", FormatValue(0.0)},
        {"SMOKETYPE", FormatValue(0.0)},
        {"ARMSPAN", FormatValue(in.armSpan)},
        {"PREDICTED FEV1", FormatValue(in.predictedFEV1)},
        {"MEASURED FEV1", FormatValue(in.measuredFEV1)},
        {"PREDICTED MVV", FormatValue(in.predictedMVV)},
        {"MEASURED MVV", FormatValue(in.measuredMVV)},
        {"GXPEDLOWER", QVXFormat("%d", m_options.GXPedLower)},
    };
    m_results.fill(0.0);
    m_computed.fill(false);
    for (std::string& error : m_errors)
        error.clear();
    m_VESTPD = 0.0;
    for (const VariableRow& row : Rows())
    {
        const std::string formula = GetFormula(row.id);
        const std::string text = Substituted(formula);
        // Kept for rows that are not evaluated too, so GetEvaluatedFormula can show what their
        // formula became.
        m_evaluated[row.id] = text;
        double value = 0.0;
        // An empty formula is a switched-off row, and a built-in one over a
        // value nobody computed has nothing to work from: neither fails.
        if (!formula.empty() && (TakesAuthorEquation(row.id) || !NamesMissingValue(formula)))
        {
            const QVXEquationResult result = QVXEquationEvaluator::Evaluate(text);
            value = result.ValueOrZero();
            // No predicted value here is 0: a 0 (a blood pressure the
            // built-in formula does not give) is none.
            m_computed[row.id] = result.ok && value != 0.0;
            m_errors[row.id] = result.ok ? std::string() : result.error;
        }
        // A row without a value stores 0. Where later rows use it, they see "0.000000", and the
        // built-in ones among them stay uncomputed too.
        m_results[row.id] = value;
        // Later rows work with this text, so they see the result rounded to six decimals.
        const std::string valueText = FormatValue(value);
        // Only results that other formulas can name are passed on. A new formula that uses another
        // row needs a case here and an entry in NAMES_IN_ORDER.
        switch (row.id)
        {
        case HR:
            m_texts["HR"] = valueText;
            break;
        case BPSystolic:
            m_texts["BP"] = valueText;
            break;
        case VO2Bike:
            m_texts["VO2_BIKE"] = valueText;
            break;
        case VO2Treadmill:
            m_texts["VO2_TMLL"] = valueText;
            break;
        case VCO2Bike:
            m_texts["VCO2_BIKE"] = valueText;
            break;
        case VCO2Treadmill:
            m_texts["VCO2_TMLL"] = valueText;
            break;
        case VO2KgBike:
            m_texts["VO2_KG_BIKE"] = valueText;
            break;
        case VO2KgTreadmill:
            m_texts["VO2_KG_TMLL"] = valueText;
            break;
        case VEBTPS:
        {
            m_texts["VE_BTPS"] = valueText;
            // At 47 mmHg the factor is infinite and VE STPD 0.
            const double factor = STPD_FACTOR / (in.pressureMmHg - WATER_VAPOUR_MMHG);
            // At 760 mmHg the factor is 863 / 713 = 1.21, so a VE BTPS of 100 gives a VE STPD of
            // 82.6.
            m_VESTPD = value / factor;
            if (!std::isfinite(m_VESTPD))
                m_VESTPD = 0.0;
            m_texts["VE_STPD"] = FormatValue(m_VESTPD);
            break;
        }
        default:
            break;
        }
    }
}

const std::string& QVXGXPredictedCalculator::GetEvaluatedFormula(int id) const
{
    // The answer is a reference, so an id outside 1 to VariableCount needs an empty string that
    // outlives the call.
    static const std::string none;
    return id >= 1 && id <= VariableCount ? m_evaluated[id] : none;
}

// An empty text does not prove success: a row that was switched off, lacked a value or gave 0 has
// no error either. IsComputed tells these apart from a row with a value.
const std::string& QVXGXPredictedCalculator::GetError(int id) const
{
    static const std::string none;
    return id >= 1 && id <= VariableCount ? m_errors[id] : none;
}

bool QVXGXPredictedCalculator::IsComputed(int id) const
{
    return id >= 1 && id <= VariableCount && m_computed[id];
}

double QVXGXPredictedCalculator::GetResult(int id) const
{
    // 0 stands for an unknown id as well as for a row without a value.
    return id >= 1 && id <= VariableCount ? m_results[id] : 0.0;
}

// Copies the results of the last ComputePredicteds into the record; rows without a value overwrite
// their field with 0.
void QVXGXPredictedCalculator::StoreResults(QVXGXPredicteds& predicteds) const
{
    QVXVariable bloodPressure;
    // This object serves only to convert. The rate-pressure product was calculated in mmHg or kPa
    // as SIUnit says, so it takes the same conversion as the blood pressure.
    bloodPressure.SetVariableId(BLOOD_PRESSURE_VARIABLE);
    predicteds.HR = GetResult(HR);
    predicteds.BP_systolic = bloodPressure.FromDisplayUnits(GetResult(BPSystolic));
    predicteds.RatePresPd = bloodPressure.FromDisplayUnits(GetResult(RatePressureProduct));
    predicteds.VE_BTPS = GetResult(VEBTPS);
    predicteds.VO2Bike_mLmin = GetResult(VO2Bike);
    predicteds.VO2Treadmill_mLmin = GetResult(VO2Treadmill);
    predicteds.VCO2Bike = GetResult(VCO2Bike);
    predicteds.VCO2Treadmill = GetResult(VCO2Treadmill);
    predicteds.METSBike = GetResult(METsBike);
    predicteds.METSTreadmill = GetResult(METsTreadmill);
    predicteds.VO2Bike_kg = GetResult(VO2KgBike);
    predicteds.VO2Treadmill_kg = GetResult(VO2KgTreadmill);
    predicteds.VO2HRBike = GetResult(VO2HRBike);
    predicteds.VO2HRTreadmill = GetResult(VO2HRTreadmill);
    predicteds.REE_KCalDay = GetResult(REEPerDay);
    predicteds.REE_m2hr = GetResult(REEPerSquareMetreHour);
    predicteds.TrueO2Bike = GetResult(TrueO2Bike);
    predicteds.TrueO2Treadmill = GetResult(TrueO2Treadmill);
    predicteds.TrueCO2Bike = GetResult(TrueCO2Bike);
    predicteds.TrueCO2Treadmill = GetResult(TrueCO2Treadmill);
    predicteds.VEVO2Bike = GetResult(VEVO2Bike);
    predicteds.VEVO2Treadmill = GetResult(VEVO2Treadmill);
    predicteds.VEVCO2Bike = GetResult(VEVCO2Bike);
    predicteds.VEVCO2Treadmill = GetResult(VEVCO2Treadmill);
    predicteds.BikeWatts = GetResult(WorkBike);
    predicteds.TreadmillWatts = GetResult(WorkTreadmill);
    predicteds.SetModified(true);
}

// Estimates height from arm span, in the unit of the span. It answers false and leaves height
// untouched when the span is not positive or the age is below 9, or below 12 for a female patient.
bool QVXGXPredictedCalculator::HeightFromArmSpan(double span, int sex, int race, double age, double& height)
{
    const bool female = sex == FEMALE;
    if (span <= 0.0 || age < OTHER_START_AGE || (female && age < FEMALE_START_AGE))
        return false;
    const double startAge = female ? FEMALE_START_AGE : OTHER_START_AGE;
    // Race makes a difference only when the patient is not female.
    const double ratio =
        female ? FEMALE_SPAN_RATIO : (race == BLACK ? BLACK_MALE_SPAN_RATIO : OTHER_SPAN_RATIO);
    // From 16 years the full ratio applies: a span of 180 gives 180 / 1.03 = 174.8. Before that
    // the ratio rises in a straight line from 1 at the start age. For a boy of 12.5 with the ratio
    // 1.03 it is 1 + 3.5 x 0.03 / 7 = 1.015, so a span of 150 gives 147.8.
    if (age >= ADULT_SPAN_AGE)
        height = span / ratio;
    else if (age == startAge)
        height = span;
    else
        height = span / (1.0 + (age - startAge) * (ratio - 1.0) / (ADULT_SPAN_AGE - startAge));
    return true;
}
