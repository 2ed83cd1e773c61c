/*
 * Computes a single-breath diffusion manoeuvre and grades it. Calculate derives the alveolar
 * volume and the uncorrected diffusing capacity from the gas fractions; when a volume trace exists
 * it continues with ComputeCrossTestVariables, which first runs LookupCrossTestVariables to fetch
 * volumes from the visit's SVC and FVC efforts. Grading follows, because it needs the reference
 * vital capacity set by that look-up. The equations work in conventional units, and diffusing
 * capacities are converted on the way in and out of the held values.
 */
#include "QVXDLCOEffort.h"

#include "QVXAssert.h"
#include "QVXPatient.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <cmath>

namespace
{
constexpr double WATER_VAPOUR_PRESSURE = 47.0;
constexpr double STANDARD_PRESSURE = 760.0;
constexpr double STANDARD_TEMPERATURE = 273.0;
constexpr double BODY_TEMPERATURE = 310.0;
constexpr double SECONDS_PER_MINUTE = 60.0;
constexpr double MILLILITRES_PER_LITRE = 1000.0;
// Haemoglobin of the standard the correction refers to, g/dL, for men from
// 15 years and for women and children; and its oxygen-capacity factor.
constexpr double HGB_TERM_ADULT_MALE = 10.22;
constexpr double HGB_TERM_OTHERS = 9.38;
constexpr double HGB_FACTOR = 1.7;
constexpr int ADULT_AGE_YEARS = 15;
constexpr int32_t SEX_MALE = 1;
// Haemoglobin from the haematocrit and back.
constexpr double HCT_PER_HGB = 3.0;
// Code "5": the second timing value exceeds the first by more than this.
constexpr double LONGEST_TIMING_SPAN = 3.0;

// Match modes handed to FindMatchingEffort.
constexpr int MATCH_TIME_THEN_STAGE = 0;
constexpr int MATCH_STAGE_THEN_TIME = 1;
constexpr int MATCH_NEAREST_STAGE = 2;
// Variables of the other tests.
constexpr int FVC_VARIABLE = 2;
constexpr int SVC_VC = 52;
constexpr int SVC_IC = 53;
constexpr int SVC_ERV = 54;
constexpr int BLOOD_HGB = 156;
constexpr int BLOOD_COHB = 163;
constexpr int BLOOD_HCT = 170;

double Convert(double value, int variableId, int fromSystem, int toSystem)
{
    // The definition of the variable supplies the factor, so each diffusing quantity must be
    // converted under its own id.
    QVXVariable definition;
    definition.SetVariableId(variableId);
    return definition.ConvertUnits(value, fromSystem, toSystem);
}

double ToConventional(double value, int variableId)
{
    return Convert(value, variableId, QVXVariable::SI, QVXVariable::Conventional);
}

double ToStored(double value, int variableId)
{
    return Convert(value, variableId, QVXVariable::Conventional, QVXVariable::SI);
}

// Alveolar volume brought from body conditions to standard conditions.
double AlveolarVolumeSTPD(double alveolarVolume, double dryPressure)
{
    // With 6.0 L and a dry pressure of 713 mmHg: 6.0 * 713 / 760 * 273 / 310, about 4.96 L.
    return alveolarVolume * dryPressure / STANDARD_PRESSURE * STANDARD_TEMPERATURE / BODY_TEMPERATURE;
}
} // namespace

QVXDLCOEffort::QVXDLCOEffort()
{
    SetTestType(PF_TEST_TYPE_DLCO);
    QVXDLCOEffort::Clear();
}

void QVXDLCOEffort::Clear()
{
    // The sources are cleared along with the values, so a cleared effort has no old trace that
    // Calculate could grade.
    QVXPFEffort::Clear();
    m_SVCSourceData.Clear();
    m_gasSourceData.Clear();
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_DLCO);
}

// Both accessors resolve ids here. Id 52 is readable and writable like the rest, but a look-up
// overwrites it.
double QVXDLCOEffort::Values::*QVXDLCOEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 52:
        return &Values::referenceVC;
    case 102:
        return &Values::DLCOunc;
    case 103:
        return &Values::DLCOcor;
    case 104:
        return &Values::Dm;
    case 105:
        return &Values::Kco;
    case 106:
        return &Values::VA;
    case 107:
        return &Values::DLVA;
    case 108:
        return &Values::SVCSB;
    case 109:
        return &Values::FRCSB;
    case 110:
        return &Values::RVSB;
    case 111:
        return &Values::ERVSB;
    case 112:
        return &Values::TLCSB;
    case 113:
        return &Values::RVTLCSB;
    case 114:
        return &Values::TAU;
    case 223:
        return &Values::FiNe;
    case 224:
        return &Values::FeNe;
    case 225:
        return &Values::FiCO;
    case 226:
        return &Values::FeCO;
    case 227:
        return &Values::BHT;
    case 228:
        return &Values::IVC;
    case 229:
        return &Values::StartCollectVol;
    case 230:
        return &Values::StopCollectVol;
    default:
        return nullptr;
    }
}

double QVXDLCOEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid DLCO variable: %d.",
                           variableId);
}

void QVXDLCOEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid DLCO variable: %d.",
                     variableId, value);
}

bool QVXDLCOEffort::IsBlank() const
{
    // Predicted and other kinds of row are not blank even when both values are 0.
    return GetEffortTypeID() == KindMeasured && m_values.DLCOunc == 0.0 && m_values.VA == 0.0;
}

void QVXDLCOEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    // The values of a manually entered effort stand as typed, so nothing is fetched over them.
    if (GetEffortManual())
        return;
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialize.");
        return;
    }
    QVXSVCEffortsCollection& SVCEfforts = visit->GetSVCEfforts();
    if (const QVXPFEffort* SVCEffort = SVCEfforts.FindMatchingEffort(this, MATCH_TIME_THEN_STAGE))
    {
        // The inspiratory capacity is taken only from an SVC effort with the same effort time,
        // whereas the ERV below comes from whichever effort matched.
        if (SVCEffort->GetEffortTime() == GetEffortTime())
            m_SVCSourceData.SetInspiratoryCapacity(SVCEffort->GetVariable(SVC_IC));
        m_values.ERVSB = SVCEffort->GetVariable(SVC_ERV);
    }
    // The vital capacity is matched by stage first, so it can come from a different SVC effort
    // than the ERV.
    const QVXPFEffort* stageSVCEffort = SVCEfforts.FindMatchingEffort(this, MATCH_STAGE_THEN_TIME);
    const double vitalCapacity = stageSVCEffort != nullptr ? stageSVCEffort->GetVariable(SVC_VC) : 0.0;
    QVXFVCEffortsCollection& FVCEfforts = visit->GetFVCEfforts();
    // Without a matching FVC effort the value of the previous look-up stays and still takes part
    // in the comparison below.
    if (const QVXPFEffort* FVCEffort = FVCEfforts.FindMatchingEffort(this, MATCH_STAGE_THEN_TIME))
        m_values.lookedUpFVC = FVCEffort->GetVariable(FVC_VARIABLE);

    m_values.referenceVC = m_values.lookedUpFVC > vitalCapacity ? m_values.lookedUpFVC : vitalCapacity;
    // Predicted values are a fallback only: first the SVC one, then the FVC one if the reference
    // is still not positive.
    if (m_values.referenceVC <= 0.0)
    {
        if (const QVXPFEffort* predicted = SVCEfforts.GetPredEffort())
            m_values.referenceVC = predicted->GetVariable(SVC_VC);
    }
    if (m_values.referenceVC <= 0.0)
    {
        if (const QVXPFEffort* predicted = FVCEfforts.GetPredEffort())
            m_values.referenceVC = predicted->GetVariable(FVC_VARIABLE);
    }
}

void QVXDLCOEffort::Calculate(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialize.");
        return;
    }
    Values& v = m_values;
    const double dryPressure = visit->GetBarPress() - WATER_VAPOUR_PRESSURE;
    // The inert tracer is diluted in the alveolar volume: 4.5 L inspired at 0.3 and collected at
    // 0.225 gives 4.5 * 0.3 / 0.225 = 6.0 L.
    v.VA = v.FeNe != 0.0 ? v.IVC * v.FiNe / v.FeNe : 0.0;
    const double alveolarVolumeSTPD = AlveolarVolumeSTPD(v.VA, dryPressure);

    // Krogh: the CO taken up over the breath-hold, against the dilution of
    // the inert tracer.
    double transfer = 0.0;
    // These are the divisors below; if one is 0, the transfer stays 0.
    if (v.FiNe != 0.0 && v.FeCO != 0.0 && dryPressure != 0.0 && v.BHT != 0.0)
    {
        // FeNe / FiNe scales the inspired CO to its alveolar level at the start of the
        // breath-hold. With 0.75, FiCO 0.3 and FeCO 0.1 the ratio is 2.25; at 713 mmHg, 4.96 L and
        // 10 s the transfer is about 33.8 mL/min/mmHg.
        const double ratio = (v.FeNe / v.FiNe) * v.FiCO / v.FeCO;
        // A logarithm needs a positive ratio; an FeNe of 0, for example, makes it 0 and leaves the
        // transfer at 0.
        if (ratio > 0.0)
            transfer = std::log(ratio) / dryPressure * (alveolarVolumeSTPD * SECONDS_PER_MINUTE / v.BHT) *
                       MILLILITRES_PER_LITRE;
    }
    v.DLCOunc = ToStored(transfer, DLCOunc);

    // Without trace points the existing codes and the selection stay untouched.
    if (m_SVCSourceData.GetTracePointCount() > 0)
    {
        // Must precede the grading, since code "3" compares the inspired volume with the reference
        // VC fetched here.
        ComputeCrossTestVariables(visit);
        std::string codes = AcceptabilityCodes();
        SetSelected(false, 0);
        // Code "7" marks a trace that is not loaded or has too few breaths. It depends on the
        // source data and not on the values, so it is appended here, after the others.
        if (m_SVCSourceData.GetDataState() != QVXSourceData::DATA_STATE_LOADED ||
            !m_SVCSourceData.HasEnoughBreaths())
            codes += "7";
        v.DLCOATSCodes = codes;
    }
    SetModified(true);
}

// The rules are tested independently and their digits joined in ascending order: a breath-hold of
// 7 s with too small an inspired volume gives "13". An empty string means no rule was broken.
std::string QVXDLCOEffort::AcceptabilityCodes() const
{
    const Values& v = m_values;
    std::string codes;
    // The limits themselves are acceptable: exactly 8.0 or 12.0 seconds earns no code.
    if (v.BHT < SHORTEST_BREATH_HOLD)
        codes += "1";
    if (v.BHT > LONGEST_BREATH_HOLD)
        codes += "2";
    // For a reference VC of 5.0 L the limit is 4.5 L. A reference of 0 gives no code for an
    // inspired volume of 0 or more.
    if (SMALLEST_INSPIRED_VOLUME_PCT * 0.01 * v.referenceVC > v.IVC)
        codes += "3";
    if (v.timingValues[2] > v.timingValues[3])
        codes += "4";
    if (v.timingValues[1] - v.timingValues[0] > LONGEST_TIMING_SPAN)
        codes += "5";
    if (v.FeNe > v.FiNe)
        codes += "6";
    return codes;
}

void QVXDLCOEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (GetEffortManual())
        return;
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialize.");
        return;
    }
    // Runs before the blank test, so even a blank effort receives its ERV and reference VC.
    LookupCrossTestVariables(visit);
    if (IsBlank())
        return;
    Values& v = m_values;
    // For VA 6.0, IVC 4.5 and ERV 1.2: RV is 1.5, FRC 2.7 and RV/TLC 25 percent. Without an
    // alveolar volume the former volumes remain.
    if (v.VA > 0.0)
    {
        v.TLCSB = v.VA;
        v.RVSB = v.VA - v.IVC;
        v.FRCSB = v.RVSB + v.ERVSB;
        v.RVTLCSB = 100.0 * v.RVSB / v.VA;
    }

    double hgb = 0.0;
    double hct = 0.0;
    double cohb = 0.0;
    QVXBloodEffortsCollection& bloodEfforts = visit->GetBloodEfforts();
    // Blood values are sought only if the collection has an evaluated effort; otherwise all three
    // stay 0 and count as absent.
    if (bloodEfforts.GetFirstEvaluatedEffortIndex() >= 0)
    {
        if (const QVXPFEffort* blood = bloodEfforts.FindMatchingEffort(this, MATCH_NEAREST_STAGE))
        {
            hgb = blood->GetVariable(BLOOD_HGB);
            hct = blood->GetVariable(BLOOD_HCT);
            cohb = blood->GetVariable(BLOOD_COHB);
        }
    }

    const double barometricPressure = visit->GetBarPress();
    const double dryPressure = barometricPressure - WATER_VAPOUR_PRESSURE;
    const double alveolarVolumeSTPD = AlveolarVolumeSTPD(v.VA, dryPressure);
    const double uncorrected = ToConventional(v.DLCOunc, DLCOunc);
    // A haematocrit alone stands in for the haemoglobin: 45 gives 15 g/dL.
    if (hgb <= 0.0 && hct > 0.0)
        hgb = hct / HCT_PER_HGB;
    if (hct <= 0.0 && hgb > 0.0)
        hct = HCT_PER_HGB * hgb;

    double corrected = 0.0;
    if (hgb > 0.0)
    {
        const QVXPatient* patient = visit->GetPatient();
        // The age is cut to whole years, so 14.9 counts as 14. Without a patient the term for
        // women and children applies.
        const bool adultMale = patient != nullptr && patient->GetSexListID() == SEX_MALE &&
                               static_cast<int>(visit->GetAgeAtVisit()) >= ADULT_AGE_YEARS;
        const double hgbTerm = adultMale ? HGB_TERM_ADULT_MALE : HGB_TERM_OTHERS;
        // The factor is 1 at the standard haemoglobin, 14.6 for men and 13.4 for the others. Lower
        // values raise the result: a man with 10 g/dL gets 20.22 / 17, about 1.19.
        corrected = uncorrected * (hgb + hgbTerm) / (HGB_FACTOR * hgb);
    }
    else
    {
        // Without haemoglobin the corrected value already held is carried through, so an entered
        // one is not lost.
        corrected = ToConventional(v.DLCOcor, DLCOcor);
    }
    // COHb builds on the haemoglobin correction if there is one, otherwise on the uncorrected
    // value. Starting from the held corrected value would apply the factor again at each
    // calculation. A COHb of 5 multiplies by 1.05.
    if (cohb > 0.0)
        corrected = (hgb > 0.0 ? corrected : uncorrected) * (1.0 + cohb * 0.01);

    // A corrected value of 0 means there is none, and the derived quantities then use the
    // uncorrected one.
    const double transfer = corrected != 0.0 ? corrected : uncorrected;
    const double perLitre = v.VA != 0.0 ? transfer / v.VA : 0.0;
    // Time constant of the CO uptake in seconds: 4.96 L at 33.8 and 713 mmHg gives about 12.3.
    // Without a transfer it is set to 0; without a dry pressure or volume it keeps its value.
    if (dryPressure != 0.0 && alveolarVolumeSTPD != 0.0)
        v.TAU = transfer != 0.0
                    ? alveolarVolumeSTPD * MILLILITRES_PER_LITRE * (SECONDS_PER_MINUTE / transfer) /
                          (barometricPressure - WATER_VAPOUR_PRESSURE)
                    : 0.0;
    v.DLCOcor = ToStored(corrected, DLCOcor);
    // DL/VA and Kco are the same quotient, stored under two ids and converted by the definition of
    // each.
    v.DLVA = ToStored(perLitre, DLVA);
    v.Kco = ToStored(perLitre, Kco);
    SetModified(true);
}
