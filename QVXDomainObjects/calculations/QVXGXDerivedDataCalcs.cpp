// The calc evaluator of QVXGXDerivedData: the constants and the formula of
// every calc number.
#include "QVXGXDerivedData.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXGXSourceData.h"
#include "QVXGXTest.h"
#include "QVXGlobalHelpers.h"
#include "QVXPatient.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr double MMHG_TO_KPA = 0.1333;
constexpr double BODY_WATER_VAPOUR_MMHG = 47.0;
// The single-precision value of 1/60. It turns seconds into minutes: a time of 90 in calc 22
// becomes 1.5 in calc 21.
constexpr double PER_MINUTE = 0.016666668;
constexpr double PER_DAY_TO_PER_MINUTE = 0.00069444446;
constexpr double PER_DAY_TO_PER_HOUR = 0.041666668;
// Treadmill work: speed in km/h to m/s, times g. (The factor for miles per
// hour, 9.8 x 0.44704, would overstate the km/h speed the test records.)
constexpr double TREADMILL_WORK_FACTOR = 9.8 / 3.6;

// Molar masses and the argon percentage of room air.
constexpr double N2_GMW = 28.0134;
constexpr double O2_GMW = 31.9988;
constexpr double CO2_GMW = 44.098;
constexpr double ARG_GMW = 39.948;
constexpr double H2O_GMW = 18.015;
constexpr double ARGON_PERCENT = 0.934;
constexpr double ROOM_N2_PERCENT = 78.084;
constexpr double ROOM_O2_PERCENT = 20.946;
constexpr double ROOM_CO2_PERCENT = 0.033;
constexpr double DEFAULT_MOUTH_TEMPERATURE = 34.0;
// The script type for which the mouth temperature is taken from the test's flow temperature, and
// the condition for calc 172 to read the record.
constexpr int SCRIPT_TYPE_FLOW_THROUGH = 3;

// Calcs that read an override cell or another calc on every read.
bool IsAlwaysComputed(int calc)
{
    // CalcValue skips the stored cell for these numbers, so a changed override shows at the next
    // read. That does not refresh a cached calc built on one of them: calc 39, made from 37 and
    // 38, is computed again when its own cell is EMPTY.
    switch (calc)
    {
    case 37:
    case 38:
    case 68:
    case 69:
    case 70:
    case 73:
    case 131:
    case 142:
        return true;
    default:
        return false;
    }
}

// Calcs computed from the row's time alone.
bool IsTimeCalc(int calc)
{
    // These still get a value in a window without breaths, where CalcValue answers 0 for other
    // empty cells. They rest on calc 22, which is not in this list, so its cell has to be written
    // beforehand; 197 reads it through 195.
    return calc == 21 || calc == 195 || calc == 197;
}

// The calcs LacksInput checks: every other calc is computed without asking
// it, which a cell's computation would otherwise pay for each time.
constexpr std::array<bool, QVXGXDerivedData::MAX_CALC_NUMBER + 1> CALCS_WITH_INPUT_CHECK = []
{
    std::array<bool, QVXGXDerivedData::MAX_CALC_NUMBER + 1> checked{};
    // These numbers have to match the cases of LacksInput. A case added there but not here would
    // not be asked by ComputeCell, and its formula would run on the missing input. The array has
    // one more element than the highest calc number, so a calc number is its own index.
    for (int calc : {67, 113, 114, 115, 116, 117, 119, 121, 122, 123, 157, 158, 173, 174, 198, 199, 216, 217})
        checked[static_cast<size_t>(calc)] = true;
    return checked;
}();

// Kept out of CalcValue: a report there would make every read of a cell
// set up a stack frame.
[[gnu::noinline]] float ReportInvalidCalc(int calc)
{
    QVX_REPORT("Invalid calc number: %d.", calc);
    return 0.0F;
}

// The first effort of a kind: stage results from the first evaluated
// effort on, other kinds from the start.
const QVXPFEffort* FirstEffortOfKind(const QVXPFEffortsCollection& efforts, uint8_t kind)
{
    // Predicted efforts are searched from index 0. For the other kinds a negative index means that
    // no effort was evaluated, and the caller gets no effort at all.
    const int first = kind == QVXPFEffort::KindPredicted ? 0 : efforts.GetFirstEvaluatedEffortIndex();
    if (first < 0)
        return nullptr;
    for (int index = first; index < efforts.GetCount(); ++index)
    {
        // The collection may hold null entries; they are passed over and do not end the search.
        const QVXPFEffort* effort = efforts.GetItem(index);
        if (effort != nullptr && effort->GetEffortTypeID() == kind)
            return effort;
    }
    return nullptr;
}

float EffortValue(const QVXPFEffortsCollection& efforts, uint8_t kind, int variableId)
{
    // A missing effort gives 0, which PrepareConstants stores like a real result. The formulas
    // therefore test these constants against 0 before relying on them.
    const QVXPFEffort* effort = FirstEffortOfKind(efforts, kind);
    return effort == nullptr ? 0.0F : static_cast<float>(effort->GetVariable(variableId));
}
} // namespace

double QVXGXDerivedData::WaterVapourPressure(double celsius)
{
    // The second argument stays at 100.0 here. PrepareConstants multiplies by the visit's humidity
    // itself when it needs the pressure in room air.
    return WaterVaporPressure(celsius, 100.0);
}

double QVXGXDerivedData::SafeDivide(double numerator, double denominator)
{
    // Just an exact zero is caught, and the quotient is then 0, also for 0 / 0. A very small
    // denominator still divides.
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

double QVXGXDerivedData::CalcRatio(int row, int calcA, int calcB)
{
    return SafeDivide(CalcValue(row, calcA), CalcValue(row, calcB));
}

double QVXGXDerivedData::CalcPercent(int row, int calcA, int calcB)
{
    return CalcRatio(row, calcA, calcB) * 100.0;
}

// Fills the constants that the formulas read through m_constants. It has to run before cells are
// computed, because a filled cell is not recomputed when a constant changes. The visit and the
// test must be set, while the patient may be null. MaxVO2, MaxHRCalc, MaxVO2_TimeCalc and RestHR
// are not assigned here and have to come from elsewhere.
void QVXGXDerivedData::PrepareConstants()
{
    Constants& c = m_constants;
    const QVXVisit& visit = *m_visit;
    const QVXGXTest& test = *m_GXTest;
    // Approximates the saturated water vapour pressure in mmHg from degrees Celsius. At 20
    // degrees: 13.6 + 2.4 - 3.2 + 4.8 = 17.6; at 37 degrees it gives about 47, the value of
    // BODY_WATER_VAPOUR_MMHG.
    auto waterPolynomial = [](double t) { return 0.68 * t + 2.4 - 0.008 * t * t + 0.0006 * t * t * t; };

    c.RoomTempCalc = visit.GetTemperature();
    c.BarPressCalc = visit.GetBarPress();
    c.flowTemperature = static_cast<float>(test.GetFlowTemperature());
    c.MouthTempCalc = test.GetScriptType() == SCRIPT_TYPE_FLOW_THROUGH
                          ? c.flowTemperature
                          : static_cast<float>(DEFAULT_MOUTH_TEMPERATURE);
    // Temperatures and pressure come first because the conversion factors below are built from
    // them, and the two vapour pressures come before the factors that subtract them.
    const double room = c.RoomTempCalc;
    const double mouth = c.MouthTempCalc;
    const double pressure = c.BarPressCalc;
    c.PH2OVol = static_cast<float>(waterPolynomial(room));
    c.PH2OVolFMTemp = static_cast<float>(waterPolynomial(mouth));
    // Share of the pressure left to dry gas. At 20 degrees and 760 mmHg this is (760 - 17.6) / 760
    // = 0.977. A pressure of 0 gives a factor of 0, not an infinite one.
    c.ATPSToATPD = static_cast<float>(SafeDivide(pressure - c.PH2OVol, pressure));
    // The last factor is 1/760, so this scales dry gas from room temperature and pressure to 0
    // degrees and 760 mmHg. At 20 degrees and 760 mmHg it is 273 / 293 = 0.932.
    c.ATPDSTPDElevTemp = static_cast<float>(273.0 / (room + 273.0) * pressure * 0.0013157895);
    // 863 is 760 x 310 / 273 rounded: from dry gas at 0 degrees and 760 mmHg to saturated gas at
    // 37 degrees. At 760 mmHg the factor is 863 / 713 = 1.210.
    c.STPDToBTPS = static_cast<float>(SafeDivide(863.0, pressure - BODY_WATER_VAPOUR_MMHG));
    // Saturated gas cooling from mouth to room temperature shrinks and loses vapour. With a mouth
    // at 34 degrees, a room at 20 and 760 mmHg: 720.1 / 742.4 x 293 / 307 = 0.926.
    c.MTPSToATPS = static_cast<float>(SafeDivide(pressure - c.PH2OVolFMTemp, pressure - c.PH2OVol) *
                                      (room + 273.0) / (mouth + 273.0));
    // The same kind of step from the mouth to the body at 37 degrees (310 K). For 34 degrees and
    // 760 mmHg: 720.1 / 713 x 310 / 307 = 1.020.
    c.MTPSToBTPS = static_cast<float>(
        SafeDivide(pressure - c.PH2OVolFMTemp, pressure - BODY_WATER_VAPOUR_MMHG) * 310.0 / (mouth + 273.0));

    c.WtKGCalc = visit.GetWeight();
    c.secondWeightKg = visit.GetLeanBodyMass();
    c.HtCMCalc = visit.GetHeight();
    c.AgeCalc = static_cast<float>(visit.GetAge());
    c.SexCalc = m_patient == nullptr ? 0.0F : static_cast<float>(m_patient->GetSexListID());
    c.DeadSpcCalc = static_cast<float>(test.GetExternalDeadspace());
    c.mechanicalDeadSpace = static_cast<float>(test.GetMechDeadspace());
    c.MVVCalc = EffortValue(visit.GetMVVEfforts(), QVXPFEffort::KindPre, 48);
    c.ICCalc = EffortValue(visit.GetSVCEfforts(), QVXPFEffort::KindPre, 53);
    c.FEV1 = EffortValue(visit.GetFVCEfforts(), QVXPFEffort::KindPre, 4);
    c.FVC = EffortValue(visit.GetFVCEfforts(), QVXPFEffort::KindPre, 2);
    c.predictedFEV1 = EffortValue(visit.GetFVCEfforts(), QVXPFEffort::KindPredicted, 4);
    c.predictedFVC = EffortValue(visit.GetFVCEfforts(), QVXPFEffort::KindPredicted, 2);
    c.PredMVO2Calc = static_cast<float>(GetPredictedValue(58, false));
    c.PredMaxHRCalc = static_cast<float>(GetPredictedValue(68, false));
    c.ATTime = static_cast<float>(test.GetATElapsedTime());
    c.PredMSysCalc = static_cast<float>(GetPredictedValue(37, false));
    c.PredMRPPCalc = static_cast<float>(GetPredictedValue(41, false));
    c.HBBMRDayCalc = static_cast<float>(GetPredictedValue(81, false));
    c.FlieshBMRCalc = static_cast<float>(GetPredictedValue(129, false));
    c.PredVECalc = static_cast<float>(GetPredictedValue(32, false));
    c.BSAm2 = visit.GetBSA();
    c.StartExerCalc = static_cast<float>(test.GetStartExerciseTime());
    c.recoveryStart = static_cast<float>(test.GetStartRecoveryTime());

    // Water as a percentage of the barometric pressure. With a saturated pressure of 17.5 mmHg, a
    // humidity of 50 and 760 mmHg it is 1.15, which makes dry 0.9885. Without a pressure the air
    // counts as dry.
    const double water = pressure > 0.0 ? WaterVapourPressure(room) * visit.GetHumidity() / pressure : 0.0;
    const double dry = 1.0 - 0.01 * water;
    // Molar masses are weighted with percentages, not fractions, so mix is about 100 times the
    // mean molar mass. Calc 20 builds its mix on the same scale, and the factor cancels in the
    // quotient there; a change of scale has to be made in both places.
    const double mix = dry * (N2_GMW * ROOM_N2_PERCENT + O2_GMW * ROOM_O2_PERCENT +
                              CO2_GMW * ROOM_CO2_PERCENT + ARG_GMW * ARGON_PERCENT) +
                       H2O_GMW * water;
    // Holds the square root of mass over absolute temperature, not a density itself. Calc 20
    // divides it by the same root for expired gas. The lower bound of 0 keeps the square root from
    // a negative argument.
    c.RmDenseCalc = static_cast<float>(std::sqrt(std::max(0.0, mix / (room + 273.15))));
    c.ArgConcCalc = static_cast<float>(ARGON_PERCENT);
    c.N2GMW = static_cast<float>(N2_GMW);
    c.O2GMW = static_cast<float>(O2_GMW);
    c.CO2GMW = static_cast<float>(CO2_GMW);
    c.ArgGMW = static_cast<float>(ARG_GMW);
    c.H2OGMW = static_cast<float>(H2O_GMW);
}

float QVXGXDerivedData::GetConstantValue(int id, std::string& text) const
{
    const Constants& c = m_constants;
    struct Named
    {
        int id;
        const char* name;
        const float* value;
    };
    // The table points into m_constants and is built on each call, so a lookup shows the values as
    // they are now. The ids must stay unique, since the first match is returned.
    const Named table[] = {{3, "PH2OVol", &c.PH2OVol},
                           {13, "PH2OVolFMTemp", &c.PH2OVolFMTemp},
                           {15, "ATPSToATPD", &c.ATPSToATPD},
                           {16, "ATPDSTPDElevTemp", &c.ATPDSTPDElevTemp},
                           {17, "STPDToBTPS", &c.STPDToBTPS},
                           {18, "MTPSToATPS", &c.MTPSToATPS},
                           {19, "MTPSToBTPS", &c.MTPSToBTPS},
                           {501, "WtKGCalc", &c.WtKGCalc},
                           {502, "HtCMCalc", &c.HtCMCalc},
                           {504, "AgeCalc", &c.AgeCalc},
                           {506, "SexCalc", &c.SexCalc},
                           {507, "RoomTempCalc", &c.RoomTempCalc},
                           {508, "DeadSpcCalc", &c.DeadSpcCalc},
                           {509, "BarPressCalc", &c.BarPressCalc},
                           {510, "MaxVO2", &c.MaxVO2},
                           {512, "MaxHRCalc", &c.MaxHRCalc},
                           {521, "MVVCalc", &c.MVVCalc},
                           {522, "ICCalc", &c.ICCalc},
                           {533, "PredMVO2Calc", &c.PredMVO2Calc},
                           {534, "PredMaxHRCalc", &c.PredMaxHRCalc},
                           {544, "ATTime", &c.ATTime},
                           {555, "PredMSysCalc", &c.PredMSysCalc},
                           {556, "PredMRPPCalc", &c.PredMRPPCalc},
                           {560, "RestHR", &c.RestHR},
                           {563, "MaxVO2_TimeCalc", &c.MaxVO2_TimeCalc},
                           {571, "RmDenseCalc", &c.RmDenseCalc},
                           {572, "ArgConcCalc", &c.ArgConcCalc},
                           {573, "N2 GMW", &c.N2GMW},
                           {574, "O2 GMW", &c.O2GMW},
                           {575, "CO2 GMW", &c.CO2GMW},
                           {576, "Arg GMW", &c.ArgGMW},
                           {577, "H2O GMW", &c.H2OGMW},
                           {578, "MouthTempCalc", &c.MouthTempCalc},
                           {579, "StartExerCalc", &c.StartExerCalc},
                           {584, "FlieshBMRCalc", &c.FlieshBMRCalc},
                           {585, "HBBMRDayCalc", &c.HBBMRDayCalc},
                           {591, "BSAm2", &c.BSAm2},
                           {596, "PredVECalc", &c.PredVECalc}};
    for (const Named& constant : table)
        if (constant.id == id)
        {
            text = QVXFormat("%s\t%f\t%d", constant.name, static_cast<double>(*constant.value), id);
            return *constant.value;
        }
    // Keeps the three tab-separated fields of a known constant, name, value and id, with the value
    // left blank.
    text = QVXFormat("Unknown Const Calc\t\t%d", id);
    return EMPTY;
}

// Reads a cell and computes it on first use. The formulas call back into this function for their
// inputs, so one read can fill a chain of cells. EMPTY marks a cell without a value, whether not
// yet computed or found missing; a missing result is therefore worked out again at the next read.
float QVXGXDerivedData::CalcValue(int row, int calc)
{
    const int column = CalcToColumn(calc);
    std::vector<Row>& rows = Rows();
    // Nearly every read is of a row there is: one comparison lets it by.
    if (static_cast<size_t>(row) >= rows.size() || column < 0)
    {
        // A negative row turns into a huge unsigned number and so lands in this branch too. It
        // reads as 0, which gives a running sum that asks for a row before the first one its
        // starting value.
        if (row < 0)
            return 0.0F;
        if (column < 0)
            return ReportInvalidCalc(calc);
        // Nothing to compute into; a formula there would only read zeros.
        SetCellValue(row, calc, 0.0F);
        return 0.0F;
    }
    const float cell = rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    if (cell != EMPTY && !IsAlwaysComputed(calc))
        return cell;
    // A window without a breath has nothing to compute from but its time:
    // its cells stay empty, and a formula reading one reads 0.
    if (!HoldsBreaths(row) && !IsTimeCalc(calc))
        return 0.0F;
    return ComputeCell(row, calc);
}

// Not folded back into CalcValue, which would then set up this frame for
// every read.
[[gnu::noinline]] float QVXGXDerivedData::ComputeCell(int row, int calc)
{
    const int column = CalcToColumn(calc);
    // A measured value the test holds none of is missing, with whatever is
    // computed from it.
    const bool missing = m_unmeasuredColumns[static_cast<size_t>(column)] ||
                         (CALCS_WITH_INPUT_CHECK[static_cast<size_t>(calc)] && LacksInput(row, calc));
    // The missing test comes before the formula, as a formula run on an absent constant could
    // return a plausible 0. EMPTY keeps "not known" apart from a computed 0.
    const float value = missing ? EMPTY : ComputeFormula(row, calc);
    // The rows are fetched anew because the formula may have written other cells meanwhile. The
    // cell is filled after its formula has returned, so a formula that asked for its own calc in
    // the same row would recurse without end.
    Rows()[static_cast<size_t>(row)][static_cast<size_t>(column)] = value;
    return value;
}

// Works out the oxygen taken up and the carbon dioxide given off in one breath, as dry gas at room
// conditions. Calcs 57 and 58 both start from this pair and then apply the inert gas balance.
QVXGXDerivedData::GasExchangeVolumes QVXGXDerivedData::ComputeGasExchangeVolumes(int row)
{
    const Constants& k = m_constants;
    const double pressure = k.BarPressCalc;
    const double temperatureRatio = (k.RoomTempCalc + 273.0) / (k.MouthTempCalc + 273.0);
    const double pressureRatio = SafeDivide(pressure - k.PH2OVolFMTemp, pressure - k.PH2OVol);
    const double dry = k.ATPSToATPD;
    // Brings volumes from mouth to room temperature and pressure. It is the same quotient as
    // MTPSToATPS, applied here to the expired gas and to the dead space; the inspired volume of
    // calc 153 already contains it.
    const double conditions = temperatureRatio * pressureRatio;

    GasExchangeVolumes volumes;
    volumes.FICO2 = CalcValue(row, 65);
    const double FIO2 = CalcValue(row, 36);
    const double inspired = CalcValue(row, 153);
    const double densityFactor = CalcValue(row, 20);
    const double expiredO2 = densityFactor * CalcValue(row, 51) * dry * conditions;
    const double expiredCO2 = densityFactor * CalcValue(row, 50) * dry * conditions;
    const double deadSpace = k.DeadSpcCalc;
    // Inspired minus expired oxygen, less what the dead space did not bring in: its share of the
    // inspired volume is gas of the previous breath. With FIO2 0.21, a previous end-tidal fraction
    // of 0.16 and a dead space of 100, the correction is 5 before the conversion factors.
    volumes.O2Volume =
        FIO2 * inspired * dry - expiredO2 - (FIO2 - Previous(row, 42)) * deadSpace * dry * conditions;
    // The signs are turned round against oxygen, so that carbon dioxide given off is positive. The
    // dead space term removes the gas that was breathed in again and would otherwise count as
    // newly produced.
    volumes.CO2Volume = expiredCO2 - inspired * dry * volumes.FICO2 -
                        dry * (Previous(row, 43) - volumes.FICO2) * deadSpace * conditions;
    return volumes;
}

bool QVXGXDerivedData::IsExerciseRow(int row) const
{
    // Both ends belong to the range. The exercise sums are 0 outside it, so they begin afresh at
    // the last rest row and fall back to 0 after the recovery start breath.
    return row >= LastRestRow() && row <= m_recoveryStartBreath;
}

// The work sums start alike at the last row before the work start that
// holds breaths.
bool QVXGXDerivedData::IsWorkRow(int row) const
{
    return row >= PreviousRowWithBreaths(m_workStartBreath + 1) && row <= m_recoveryStartBreath;
}

double QVXGXDerivedData::ExerciseSamples(int row) const
{
    // The sample count must cover the same rows as the sums of calcs 13 and 16 to 19, or the fit
    // is skewed. When the range starts at row 0, that row is in the sums, and the added 1 counts
    // it.
    const int firstRow = LastRestRow();
    if (row < firstRow)
        return 0.0;
    return CountRowsWithBreaths(firstRow, row) + (firstRow == 0 ? 1 : 0);
}

// The dead space breathed in starts each breath with the last expiration's
// end-tidal gas, and running sums go on from the last row that has them:
// both skip windows without a breath.
double QVXGXDerivedData::Previous(int row, int calc)
{
    return CalcValue(PreviousRowWithBreaths(row), calc);
}

// Calcs 13 and 17, the sums of the heart rate and of its square, serve both fits. The caller names
// the other two: calc 15 passes 16 and 18, calc 48 passes 19 and 1. The two have to belong to the
// same quantity.
double QVXGXDerivedData::Regression(int row, int ySumCalc, int crossSumCalc)
{
    // Windows without a breath add nothing to the sums and are no sample.
    return AtPredictedMaxHeartRate(ExerciseSamples(row), CalcValue(row, 13), CalcValue(row, 17),
                                   CalcValue(row, ySumCalc), CalcValue(row, crossSumCalc));
}

// Fits a straight line of Y on heart rate by least squares and reads it at the predicted maximum
// rate. For rates 100, 120, 140 with Y 1.0, 1.4, 1.8: spread = 44000 - 360 x 360 / 3 = 800, slope
// = (520 - 504) / 800 = 0.02, and at a rate of 180 the result is 1.4 - 2.4 + 3.6 = 2.6.
double QVXGXDerivedData::AtPredictedMaxHeartRate(double samples, double sumX, double sumXX, double sumY,
                                                 double sumXY) const
{
    // Without the rate to evaluate at, the fit's intercept is no value.
    const double predictedMaxRate = m_constants.PredMaxHRCalc;
    return FromInputs({predictedMaxRate},
                      [&]
                      {
                          const double spread = samples <= 0.0 ? 0.0 : sumXX - sumX * sumX / samples;
                          // No samples, a single one, or equal heart rates throughout give no
                          // slope. The answer is then EMPTY, which ComputeFormula hands on
                          // unchanged.
                          if (spread == 0.0)
                              return static_cast<double>(EMPTY);
                          const double slope = (sumXY - sumX * sumY / samples) / spread;
                          return sumY / samples - slope * sumX / samples + slope * predictedMaxRate;
                      });
}

// Tells whether a calc has to stay EMPTY for want of an input. ComputeCell asks for the numbers in
// CALCS_WITH_INPUT_CHECK; case 113 also asks for 217 directly. Reading an input here may itself
// compute and store that cell.
bool QVXGXDerivedData::LacksInput(int row, int calc)
{
    const Constants& k = m_constants;
    switch (calc)
    {
    case 114:
        // Heart-rate reserve from the rest on: a test without a rest breath
        // has no resting rate, only its first exercise breath's.
        return IsMissingInput(k.PredMaxHRCalc) || (!HasRestBreath() && row >= GetExerciseStartBreath());
    case 116:
    case 122:
    case 158:
        return IsMissingInput(k.PredMaxHRCalc);
    case 67:
        // No oxygen pulse from a breath without a heart rate.
        return IsMissingInput(CalcValue(row, 68));
    case 157:
    case 216:
        return IsMissingInput(k.PredMVO2Calc);
    case 173:
        return IsMissingInput(k.HBBMRDayCalc);
    case 174:
        return IsMissingInput(k.FlieshBMRCalc);
    case 123:
        return IsMissingInput(k.MaxVO2);
    case 115:
    case 117:
        // Missing just when the three possible references are absent together, since the formula
        // falls back from one to the next. A reference added there has to be added here as well.
        return IsMissingInput(k.MVVCalc) && IsMissingInput(k.FEV1) && IsMissingInput(k.PredVECalc);
    case 119:
        return IsMissingInput(k.MVVCalc);
    case 121:
        return IsMissingInput(k.ICCalc);
    case 198:
        return IsMissingInput(k.FEV1);
    case 199:
        return IsMissingInput(k.FVC);
    case 217:
        // Cardiac output by Fick needs both blood contents.
        return IsMissingInput(CalcValue(row, 557)) || IsMissingInput(CalcValue(row, 558));
    case 113:
        // The stroke volume as measured, else from cardiac output and heart rate.
        return IsMissingInput(CalcValue(row, 224)) &&
               (IsMissingInput(CalcValue(row, 68)) || LacksInput(row, 217));
    default:
        return false;
    }
}

// Averages the heart rates around a row after dropping the highest and the lowest, so that one
// stray reading has little effect. Rows 0 to 2 and the last row keep their own rate.
double QVXGXDerivedData::SmoothedHeartRate(int row)
{
    const int rowCount = static_cast<int>(Rows().size());
    if (!(row > 2 && row < rowCount - 1))
        return CalcValue(row, 68);
    // Half the window lies on each side. Seven rows need three later ones and five need two, so
    // the window narrows towards the end. Row 3, the first one smoothed, reaches back exactly to
    // row 0.
    int window = 7;
    if (rowCount == row + 2 || rowCount == row + 3)
        window = 3;
    else if (rowCount == row + 4 || rowCount == row + 5)
        window = 5;
    double sum = 0.0;
    // The starting bounds assume heart rates between 0 and 500; a window wholly above 500 would
    // have the wrong value taken out.
    double smallest = 500.0;
    double largest = 0.0;
    int taken = 0;
    for (int index = row - window / 2; index < row - window / 2 + window; ++index)
    {
        // A window without a breath has no heart rate to smooth with.
        if (index >= 1 && !HoldsBreaths(index))
            continue;
        const double value = GetCellValue(index, 68, false);
        sum += value;
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
        ++taken;
    }
    // Two values are removed below, so at least three must have been taken to leave something to
    // divide by.
    if (taken < 3)
        return CalcValue(row, 68);
    // For 98, 100, 102, 104 and 150 the sum is 554; without 150 and 98 it is 306, and divided by 3
    // the result is 102.
    return (sum - largest - smallest) / (taken - 2);
}

// Holds the formula of each computed calc. v reads another calc of the same row and prev the same
// kind of calc in the last row with breaths, both through CalcValue. Within a row the formulas
// must not form a circle. A running sum read first in a late row recurses back through the earlier
// ones until it meets a filled cell.
float QVXGXDerivedData::ComputeFormula(int row, int calc)
{
    const Constants& k = m_constants;
    auto v = [this, row](int c) { return static_cast<double>(CalcValue(row, c)); };
    auto prev = [this, row](int c) { return Previous(row, c); };
    // Running means divide by the rows that hold breaths: a window without
    // one adds nothing to their sums.
    auto samples = [this, row]() { return static_cast<double>(CountRowsWithBreaths(1, row)); };
    const double pressure = k.BarPressCalc;
    // Turns a gas fraction into a partial pressure in kPa after taking off the water vapour at
    // body temperature. At 760 mmHg it is 713 x 0.1333 = 95.04, so a fraction of 0.05 becomes 4.75
    // kPa.
    const double alveolarFactor = (pressure - BODY_WATER_VAPOUR_MMHG) * MMHG_TO_KPA;
    // The coefficient of variation of a running sum and sum of squares.
    auto variation = [&](int sumSquaresCalc, int sumCalc, int meanCalc) -> double
    {
        const double count = samples();
        // One sample has no spread, and a mean of 0 cannot be divided by; both give 0.
        if (count < 2.0 || v(meanCalc) == 0.0)
            return 0.0;
        // The sample variance from the two sums. For 4, 6 and 8: (116 - 18 x 18 / 3) / 2 = 4, so
        // the result is 2 / 6 x 100 = 33.3. Rounding can push a variance near 0 below it, hence
        // the lower bound under the root.
        const double radicand = (v(sumSquaresCalc) - v(sumCalc) * v(sumCalc) / count) / (count - 1.0);
        return std::sqrt(std::max(0.0, radicand)) / v(meanCalc) * 100.0;
    };
    auto emptyAsZero = [](double value) { return value == EMPTY ? 0.0 : value; };

    // A case that leaves early, or whose condition fails, yields this 0. Just those cases that set
    // EMPTY themselves report a missing value from here.
    double value = 0.0;
    switch (calc)
    {
    case 1:
        value = IsExerciseRow(row) ? prev(1) + v(68) * v(59) : 0.0;
        break;
    case 2:
        value = v(58) * v(32);
        break;
    // The mean so far of calc 187, whose running sum is calc 185. Row 0 is left out of the sums,
    // and samples counts from row 1 to match.
    case 3:
        value = row >= 1 ? v(185) / samples() : 0.0;
        break;
    case 4:
        value = row >= 1 ? prev(4) + v(187) * v(187) : 0.0;
        break;
    case 5:
        value = variation(4, 185, 3);
        break;
    case 6:
        value = row >= 1 ? v(7) / samples() : 0.0;
        break;
    case 7:
        value = row >= 1 ? prev(7) + v(81) : 0.0;
        break;
    case 8:
        value = row >= 1 ? prev(8) + v(81) * v(81) : 0.0;
        break;
    case 9:
        value = SafeDivide(v(58), k.BSAm2);
        break;
    case 10:
        value = variation(8, 7, 6);
        break;
    case 11:
        value = SafeDivide(v(57), k.BSAm2);
        break;
    case 12:
        value = SafeDivide(v(82), k.BSAm2);
        break;
    case 13:
        value = IsExerciseRow(row) ? prev(13) + v(68) : 0.0;
        break;
    case 14:
        value = IsExerciseRow(row) ? prev(14) + v(19) * v(19) : 0.0;
        break;
    case 15:
        value = IsExerciseRow(row) ? Regression(row, 16, 18) : 0.0;
        break;
    case 16:
        value = IsExerciseRow(row) ? prev(16) + v(190) : 0.0;
        break;
    case 17:
        value = IsExerciseRow(row) ? prev(17) + v(68) * v(68) : 0.0;
        break;
    case 18:
        value = IsExerciseRow(row) ? prev(18) + v(190) * v(68) : 0.0;
        break;
    case 19:
        value = IsExerciseRow(row) ? prev(19) + v(59) : 0.0;
        break;
    case 20:
    {
        // The gas composition comes from the last row with breaths, where calcs 175 and 176 hold
        // the expired gas in percent.
        const double O2 = prev(175);
        const double CO2 = prev(176);
        // Nitrogen is what remains after the other gases: with 17 percent O2 and 4 percent CO2 it
        // is 100 - 17 - 4 - 0.934 = 78.066.
        const double N2 = 100.0 - O2 - CO2 - ARGON_PERCENT;
        const double water = pressure != 0.0 ? WaterVapourPressure(k.MouthTempCalc) / pressure * 100.0 : 0.0;
        const double dry = 1.0 - 0.01 * water;
        const double mix = dry * N2 * N2_GMW + dry * O2 * O2_GMW + dry * CO2 * CO2_GMW +
                           dry * ARGON_PERCENT * ARG_GMW + water * H2O_GMW;
        const double density = mix > 0.0 ? std::sqrt(mix / (k.MouthTempCalc + 273.15)) : 0.0;
        // Above 1 when the expired gas has the smaller root, that is, when it is lighter or warmer
        // than room air. Calc 34 multiplies the volume of calc 27 by it, and
        // ComputeGasExchangeVolumes the gas amounts of calcs 50 and 51.
        value = SafeDivide(k.RmDenseCalc, density);
        break;
    }
    case 21:
        value = v(22) * PER_MINUTE;
        break;
    case 24:
        value = v(25) - v(23);
        break;
    case 26:
        value = CalcRatio(row, 23, 25);
        break;
    case 28:
        // Three sources in order of preference: the corrected volume of calc 34, the volume of
        // calc 49, and last the ventilation divided by the breathing rate. For 12 litres a minute
        // at 15 breaths, the last gives 12 / 15 x 1000 = 800 ml.
        if (v(34) != 0.0)
            value = v(34) * k.MTPSToBTPS;
        else
        {
            value = v(49) * k.STPDToBTPS;
            if (value == 0.0 && v(196) != 0.0 && v(32) != 0.0)
                value = v(32) / v(196) * 1000.0;
        }
        break;
    case 29:
        value = CalcRatio(row, 28, 23);
        break;
    case 31:
        value = v(34) * 0.001 * v(196);
        break;
    case 32:
        // The cell of calc 33 is read through GetCellValue and not through v, because calc 33 is
        // computed from this one and the two would call each other without end.
        value = v(31) != 0.0 ? v(31) * k.MTPSToBTPS : k.STPDToBTPS * GetCellValue(row, 33, false);
        break;
    case 33:
        value = SafeDivide(v(32), k.STPDToBTPS);
        break;
    case 34:
        value = v(27) * v(20);
        break;
    case 35:
        value = v(31) * k.MTPSToATPS;
        break;
    case 36:
    {
        const QVXPascalGXRecord* record = Record();
        // Calc 52 is used when there is no record or ByteAt56 is set; otherwise the record's value
        // counts. It is a fraction, as calc 53 multiplies it by 100.
        value = record == nullptr || record->ByteAt56 != 0 ? v(52) : record->RealAt57.GetDouble();
        break;
    }
    case 37:
        value = OverrideCellValue(row, 37, 516);
        break;
    case 38:
        value = OverrideCellValue(row, 38, 517);
        break;
    case 39:
        // A difference is formed only when both values are positive, so one absent reading does
        // not make the other appear as the result.
        value = v(37) > 0.0 && v(38) > 0.0 ? v(37) - v(38) : 0.0;
        break;
    case 40:
        value = SafeDivide(v(82), k.WtKGCalc);
        break;
    case 41:
        value = v(37) * v(68) * 0.01;
        break;
    case 44:
        value = v(77) * 100.0;
        break;
    case 45:
        value = v(79) * 100.0;
        break;
    case 46:
        value = v(77) * alveolarFactor;
        break;
    case 47:
        value = v(79) * alveolarFactor;
        break;
    case 48:
        value = IsExerciseRow(row) ? Regression(row, 19, 1) : 0.0;
        break;
    case 53:
        value = v(36) * 100.0;
        break;
    case 55:
        value = v(65) * 100.0;
        break;
    case 56:
        value = SafeDivide(v(58), k.secondWeightKg);
        break;
    case 57:
    case 58:
    {
        // Without a breathing rate there is no volume per minute, and the value stays 0.
        if (v(196) <= 0.0)
            break;
        const GasExchangeVolumes volumes = ComputeGasExchangeVolumes(row);
        const double FIO2 = v(36);
        // The share of inspired gas that is neither oxygen nor carbon dioxide. It is taken to pass
        // through the lungs unchanged, which lets the inspired volume be corrected for the
        // difference between oxygen uptake and carbon dioxide output.
        const double nitrogen = 1.0 - volumes.FICO2 - FIO2;
        // Pure oxygen leaves no inert gas to carry the transform.
        if (nitrogen == 0.0)
            break;
        // With FIO2 0.21, no inspired CO2, an O2 volume of 20 and a CO2 volume of 16, calc 58 is
        // (20 - 0.21 x 16) / 0.79 = 21.06, while calc 57 stays at 16. Inspired CO2 would alter
        // calc 57 too.
        const double perBreath =
            calc == 57 ? ((1.0 - FIO2) * volumes.CO2Volume - volumes.O2Volume * volumes.FICO2) / nitrogen
                       : ((1.0 - volumes.FICO2) * volumes.O2Volume - FIO2 * volumes.CO2Volume) / nitrogen;
        // From one breath to a minute, and from dry gas at room conditions to 0 degrees and 760
        // mmHg.
        value = perBreath * v(196) * k.ATPDSTPDElevTemp;
        break;
    }
    case 59:
        value = SafeDivide(v(58), k.WtKGCalc);
        break;
    case 60:
        value = CalcRatio(row, 57, 58);
        break;
    case 61:
        value = v(58) > 0.0 ? v(32) / v(58) * 1000.0 : 0.0;
        break;
    case 62:
        value = v(57) > 0.0 ? v(32) / v(57) * 1000.0 : 0.0;
        break;
    case 63:
        // Millilitres over litres, so 0.1 makes a percentage: 250 ml in 5 litres is 250 / 5 x 0.1
        // = 5.
        value = CalcRatio(row, 58, 33) * 0.1;
        break;
    case 64:
        value = CalcRatio(row, 57, 33) * 0.1;
        break;
    case 65:
    {
        const QVXPascalGXRecord* record = Record();
        // The flag works the other way round from the one in calc 36: here a set byte selects the
        // record's value. That value is a percentage and is scaled to the fraction the other
        // formulas expect.
        value =
            record != nullptr && record->BytesAt184[2] != 0 ? record->RealAt187.GetDouble() * 0.01 : v(54);
        break;
    }
    case 66:
        value = v(64) * 0.01 * alveolarFactor;
        break;
    case 67:
        value = CalcRatio(row, 58, 68);
        break;
    case 68:
        value = OverrideCellValue(row, 68, 539);
        break;
    case 69:
        value = OverrideCellValue(row, 69, 582);
        break;
    case 70:
        value = OverrideCellValue(row, 70, 583);
        break;
    case 71:
        // The grade in calc 70 is a percentage, so grade / sqrt(grade squared + 100 squared) is
        // the sine of the slope. For 5 km/h, 70 kg and 10 percent: 5 x 70 x 10 x 2.722 / 100.5 =
        // 94.8 watts. A level or falling belt gives 0.
        value = v(70) > 0.0
                    ? v(69) * k.WtKGCalc * v(70) * TREADMILL_WORK_FACTOR / std::sqrt(v(70) * v(70) + 10000.0)
                    : 0.0;
        break;
    case 72:
        value = v(69);
        break;
    case 73:
        // The override comes first, then calc 184, then the treadmill work of calc 71. Both 0 and
        // EMPTY pass on to the next source, and the last one is turned into 0, so that the work is
        // a number even when none of them has a value.
        value = OverrideCellValue(row, 73, 581);
        if (value == 0.0 || value == EMPTY)
            value = v(184);
        if (value == 0.0 || value == EMPTY)
            value = emptyAsZero(v(71));
        break;
    case 74:
        value = v(73) * 6.118;
        break;
    case 77:
        value = v(42);
        break;
    case 78:
        value = SmoothedHeartRate(row);
        break;
    case 79:
        value = v(43);
        break;
    case 80:
        value = CalcRatio(row, 523, 36);
        break;
    case 81:
        // Energy per day from the two gas volumes in ml per minute; 1.44 is 1440 minutes a day
        // over 1000 ml. For 250 and 200: (985 + 222) x 1.44 = 1738.
        value = (v(58) * 3.94 + v(57) * 1.11) * 1.44;
        break;
    case 82:
        // With calc 518 given, the total is the sum of the three parts in calcs 89, 90 and 91, so
        // their percentages in 92 to 94 add up to 100. Without it the total comes from the gas
        // volumes alone.
        value = v(518) != 0.0 ? v(91) + v(90) + v(89) : v(81);
        break;
    case 83:
        value = v(58) * 1.44;
        break;
    case 84:
        value = v(57) * 1.44;
        break;
    case 85:
        value = v(84) * 4.12 - v(83) * 2.91 - v(518) * 2.56;
        break;
    case 86:
        value = v(83) * 1.69 - v(84) * 1.69 - v(518) * 1.94;
        break;
    case 87:
        value = v(518) != 0.0 ? v(518) * 6.25 : 0.0;
        break;
    case 88:
        value = v(518) != 0.0 ? v(87) + v(86) + v(85) : 0.0;
        break;
    case 89:
        value = v(85) * 4.18;
        break;
    case 90:
        value = v(86) * 9.46;
        break;
    case 91:
        value = v(518) != 0.0 ? v(87) * 4.32 : 0.0;
        break;
    case 92:
        value = CalcPercent(row, 89, 82);
        break;
    case 93:
        value = CalcPercent(row, 90, 82);
        break;
    case 94:
        value = v(518) != 0.0 ? CalcPercent(row, 91, 82) : 0.0;
        break;
    case 95:
        if (v(518) != 0.0 && v(58) > 0.0)
            value = SafeDivide(v(57) - v(518) * 4.8, v(58) - v(518) * 5.9);
        break;
    case 96:
        // The estimate is made in mmHg, hence the division by the factor and the multiplication
        // after it. Above age 17, with 5.0 kPa in calc 47 and a volume of 500: 37.51 x 0.9 + 5.5 -
        // 1.05 = 38.2 mmHg, or 5.09 kPa.
        if (k.AgeCalc > 17.0F)
            value = ((v(47) / MMHG_TO_KPA) * 0.9 + 5.5 - v(28) * 0.0021) * MMHG_TO_KPA;
        else if (v(28) > 0.01)
        {
            // Up to age 17 a dead space is estimated from volume, height and external dead space,
            // and the mixed expired pressure is divided by the share that remains. With volume
            // 400, height 140 and dead space 60: 44 + 107.8 + 60 - 21.8 = 190, so the share is
            // 0.525.
            const double volume = v(28) * 0.11 + k.HtCMCalc * 0.77 + k.DeadSpcCalc - 21.8;
            const double fraction = 1.0 - volume / v(28);
            if (fraction != 0.0)
                value = (v(66) / MMHG_TO_KPA / fraction) * MMHG_TO_KPA;
        }
        break;
    case 97:
        value = v(58) > 0.0 ? (v(28) - k.mechanicalDeadSpace) * v(196) / v(58) : 0.0;
        break;
    case 98:
        value = v(57) > 0.0 ? (v(28) - k.mechanicalDeadSpace) * v(196) / v(57) : 0.0;
        break;
    case 100:
        // A negative calc 207 is left out, so it cannot lower the sum below calc 206.
        value = v(206) + std::max(0.0, v(207));
        break;
    case 101:
        value = v(59) * 0.2857143;
        break;
    case 102:
        if (v(60) != 0.0 && v(524) != 0.0)
        {
            const double inspiredPO2 = v(36) * alveolarFactor;
            // The inspired oxygen pressure less what carbon dioxide displaces, for the exchange
            // ratio in calc 60. With 0.21, no inspired CO2, a ratio of 0.8, 5.3 kPa in calc 524
            // and 760 mmHg: 19.96 - 5.3 x (0.21 + 0.79 / 0.8) = 13.61 kPa.
            value = inspiredPO2 - v(524) * (v(36) + (1.0 - (v(36) + v(65))) / v(60));
        }
        break;
    case 103:
        if (row >= 1 && v(191) - prev(191) != 0.0)
            value = (v(32) - prev(32)) / (v(191) - prev(191));
        break;
    case 104:
        if (row >= 1 && v(190) - prev(190) != 0.0)
            value = v(103) / (v(190) - prev(190));
        break;
    case 105:
        if (row >= 1 && v(73) - prev(73) != 0.0)
            value = (v(190) - prev(190)) / (v(73) - prev(73));
        break;
    case 106:
        value = v(524) != 0.0 && v(47) != 0.0 ? v(524) - v(47) : 0.0;
        break;
    case 113:
        // The measured value wins. The computed one turns litres into millilitres: 5 litres a
        // minute at 70 beats is 5 / 70 x 1000 = 71.4 ml.
        if (v(224) != 0.0)
            value = v(224);
        else if (v(68) != 0.0)
            value = v(217) / v(68) * 1000.0;
        break;
    case 114:
    {
        // Before exercise the row's own rate counts as the resting rate, so the reserve reads 100
        // percent there. Later, with a predicted maximum of 180, a resting rate of 60 and a
        // current one of 120, it is (1 - 60 / 120) x 100 = 50.
        const double restingRate = row < GetExerciseStartBreath() ? v(68) : k.RestHR;
        const double reserve = k.PredMaxHRCalc - restingRate;
        if (!IsMissingInput(restingRate) && k.PredMaxHRCalc != 0.0F && reserve != 0.0 && v(68) != 0.0)
            value = (1.0 - (v(68) - restingRate) / reserve) * 100.0;
        break;
    }
    case 115:
    case 117:
    {
        // The order MVV, FEV1 x 37.5, predicted ventilation decides the ceiling for both calcs.
        // Without an MVV, an FEV1 of 4 gives 150; a ventilation of 90 then leaves 40 percent in
        // calc 115 and 60 litres in calc 117.
        double reference = 0.0;
        if (k.MVVCalc != 0.0F)
            reference = k.MVVCalc;
        else if (k.FEV1 != 0.0F)
            reference = k.FEV1 * 37.5;
        else if (k.PredVECalc != 0.0F)
            reference = k.PredVECalc;
        if (reference != 0.0)
            value = calc == 115 ? (1.0 - v(32) / reference) * 100.0 : reference - v(32);
        break;
    }
    case 116:
        value = k.PredMaxHRCalc != 0.0F && v(68) != 0.0 ? k.PredMaxHRCalc - v(68) : 0.0;
        break;
    case 118:
        value = pressure > 0.01 ? (v(47) * 0.7 + v(57) * 0.007 + 48.5) / pressure * 100.0 : 0.0;
        break;
    case 119:
        value = SafeDivide(v(32), k.MVVCalc) * 100.0;
        break;
    case 120:
        value = CalcRatio(row, 28, 24);
        break;
    case 121:
        // Millilitres over litres again, as in calcs 198 and 199: 500 ml of a 2.5 litre capacity
        // is 500 / 2.5 x 0.1 = 20 percent.
        value = SafeDivide(v(28), k.ICCalc) * 0.1;
        break;
    case 122:
        value = v(68) > 0.01 && k.PredMaxHRCalc > 0.01F ? (1.0 - v(68) / k.PredMaxHRCalc) * 100.0 : 0.0;
        break;
    case 123:
        value = SafeDivide(v(58), k.MaxVO2) * 100.0;
        break;
    case 124:
        if (IsWorkRow(row))
        {
            // The rise in oxygen uptake is set against the work done 45 seconds earlier. An uptake
            // of 1500 now and 500 at the work start, with a work of 100 at the earlier point,
            // gives 10. In the first 45 seconds the value stays 0.
            const double time = v(22) - 45.0;
            if (time > 0.0)
            {
                // Both rows read are the last before a point: windows
                // without a breath pass to the row before them.
                const int breath = GetBreathIndexFromTime(static_cast<int>(time));
                const double work = CalcValue(PreviousRowWithBreaths(breath + 1), 73);
                if (work > 0.0)
                    value = (v(58) - CalcValue(PreviousRowWithBreaths(m_workStartBreath + 1), 58)) / work;
            }
        }
        break;
    case 125:
        // Calcs 125 to 128 sum the square of the work, the work, the oxygen uptake and their
        // product over the same rows. They belong together: a changed row range in one would have
        // to be made in the others.
        value = IsWorkRow(row) ? prev(125) + v(73) * v(73) : 0.0;
        break;
    case 126:
        value = IsWorkRow(row) ? prev(126) + v(73) : 0.0;
        break;
    case 127:
        value = IsWorkRow(row) ? prev(127) + v(58) : 0.0;
        break;
    case 128:
        value = IsWorkRow(row) ? prev(128) + v(73) * v(58) : 0.0;
        break;
    case 129:
        value = SafeDivide(v(82), k.BSAm2) * PER_DAY_TO_PER_HOUR;
        break;
    case 130:
        value = v(82) != 0.0 ? v(82) * PER_DAY_TO_PER_HOUR : 0.0;
        break;
    case 131:
        value = v(532) != 0.0 ? v(532) : (v(171) != 0.0 ? v(171) : v(180));
        break;
    case 138:
        value = row >= 1 ? v(185) - prev(185) : 0.0;
        break;
    case 139:
        value = row >= 1 ? v(186) - prev(186) : 0.0;
        break;
    case 140:
        value = v(187) * 0.95 - v(188);
        break;
    case 142:
        value = v(568) != 0.0 ? v(568) : v(170);
        break;
    case 144:
        // The part of the breath that took no share in gas exchange, without the apparatus. For a
        // volume of 500, 5.3 kPa in calc 96, 3.7 kPa in calc 66 and a mechanical dead space of 50:
        // 500 x 1.6 / 5.3 - 50 = 101. Calc 150 does the same with calc 524 in place of the
        // estimate.
        value = v(96) > 0.01 ? v(28) * (v(96) - v(66)) / v(96) - k.mechanicalDeadSpace : 0.0;
        break;
    case 145:
        value = CalcRatio(row, 144, 28);
        break;
    case 150:
        value = v(524) != 0.0 ? v(28) * (v(524) - v(66)) / v(524) - k.mechanicalDeadSpace : 0.0;
        break;
    case 151:
        value = CalcRatio(row, 150, 28);
        break;
    case 152:
        value = v(102) != 0.0 && v(523) != 0.0 ? v(102) - v(523) : 0.0;
        break;
    case 153:
        value = v(34) * k.MTPSToATPS;
        break;
    case 157:
        value = SafeDivide(v(58), k.PredMVO2Calc) * 100.0;
        break;
    case 158:
        value = SafeDivide(v(68), k.PredMaxHRCalc) * 100.0;
        break;
    case 165:
    {
        // Energy of one breath, with the carbon dioxide output limited to the oxygen uptake. For
        // 1000 and 1200 ml a minute and a breath of 3 seconds: (3.94 + 1.11) x 3 / 60 = 0.2525.
        // Calc 189 turns this back into a rate per minute, and calc 179 adds it up.
        const double smaller = std::min(v(57), v(58));
        value = (v(190) * 3.94 + smaller * 0.0011100001) * v(25) * PER_MINUTE;
        break;
    }
    case 169:
    {
        // An absent calc 526 is replaced by 15. With 98 and 75 in calcs 131 and 142 the result is
        // 15 x 1.39 x 23 x 0.01 = 4.80.
        const double haemoglobin = v(526) != 0.0 ? v(526) : 15.0;
        if (v(131) != 0.0 && v(142) != 0.0)
            value = (haemoglobin * v(131) * 1.39 - haemoglobin * v(142) * 1.39) * 0.01;
        break;
    }
    case 172:
        if (m_GXTest->GetScriptType() == SCRIPT_TYPE_FLOW_THROUGH && Record() != nullptr)
            value = Record()->RealAt193.GetDouble();
        break;
    case 173:
        value = SafeDivide(v(82), k.HBBMRDayCalc) * 100.0;
        break;
    case 174:
        value = SafeDivide(v(129), k.FlieshBMRCalc) * 100.0;
        break;
    case 175:
        // Adds the inspired gas and takes off the end-tidal gas of the dead space, then relates
        // the rest to the expired volume. For a volume of 500, 80 of oxygen, 21 percent inspired,
        // 0.16 end-tidal and a dead space of 100: (21 + 80 - 16) / 500 x 100 = 17. Calc 20 of the
        // next row with breaths reads it.
        if (v(27) > 0.0)
            value = (v(53) * k.DeadSpcCalc * 0.01 + v(51) - v(77) * k.DeadSpcCalc) / v(27) * 100.0;
        break;
    case 176:
        if (v(27) > 0.0)
            value = (v(55) * k.DeadSpcCalc * 0.01 + v(50) - v(79) * k.DeadSpcCalc) / v(27) * 100.0;
        break;
    case 179:
        value = row >= 1 ? prev(179) + v(165) : 0.0;
        break;
    case 185:
        value = row >= 1 ? prev(185) + v(187) : 0.0;
        break;
    case 186:
        value = row >= 1 ? prev(186) + v(188) : 0.0;
        break;
    case 187:
        value = CalcRatio(row, 58, 196);
        break;
    case 188:
        value = CalcRatio(row, 57, 196);
        break;
    case 189:
        value = CalcRatio(row, 165, 25) * 60.0;
        break;
    case 190:
        value = v(58) * 0.001;
        break;
    case 191:
        value = v(57) * 0.001;
        break;
    case 192:
        value = v(28) * 0.001;
        break;
    case 193:
        value = v(153) * 0.001;
        break;
    case 194:
        value = v(190) * 1.279 + v(47) * 0.106 + 5.97;
        break;
    case 195:
    {
        // Exercise time in seconds, halted at the recovery start if there is one. With the start
        // at 120 and recovery at 600, a time of 700 gives 480, while 100 lies before the start and
        // gives EMPTY, not a negative time.
        double time = v(22);
        if (k.recoveryStart > 0.0F)
            time = std::min(time, static_cast<double>(k.recoveryStart));
        time -= k.StartExerCalc;
        value = time < 0.0 ? EMPTY : time;
        break;
    }
    case 196:
        value = SafeDivide(60.0, v(25));
        break;
    case 197:
        // The marker has to be passed on as it is; scaled to minutes it would look like a time.
        value = v(195) == EMPTY ? EMPTY : v(195) * PER_MINUTE;
        break;
    case 198:
        value = SafeDivide(v(28), k.FEV1) * 0.1;
        break;
    case 199:
        value = SafeDivide(v(28), k.FVC) * 0.1;
        break;
    case 206:
        // Below a ratio of 1 in calc 60 the daily value of calc 89 is used per minute; from 1
        // upwards the rate of calc 189 takes its place.
        value = v(60) < 1.0 ? v(89) * PER_DAY_TO_PER_MINUTE : v(189);
        break;
    case 207:
        value = v(90) * PER_DAY_TO_PER_MINUTE;
        break;
    case 211:
        value = v(89) * PER_DAY_TO_PER_HOUR;
        break;
    case 212:
        value = v(90) * PER_DAY_TO_PER_HOUR;
        break;
    case 213:
        value = v(86);
        break;
    case 214:
        value = v(215) * k.BSAm2;
        break;
    case 215:
        value = v(58) * 0.00534 + 3.708;
        break;
    case 216:
        value = SafeDivide(v(58), k.PredMVO2Calc) * v(37);
        break;
    case 217:
        // The factor 10 takes contents per 100 ml to contents per litre. An uptake of 250 with
        // contents of 20 and 15 gives 250 / 50 = 5 litres a minute. Equal contents would divide by
        // 0 and give 0.
        value = v(557) != v(558) ? v(58) / ((v(557) - v(558)) * 10.0) : 0.0;
        break;
    case 218:
        value = variation(222, 221, 220);
        break;
    case 219:
        // The formula of calc 81 with the oxygen uptake derived from calc 57: 1.1764705 is 1 /
        // 0.85, so the ratio of the two is taken as 0.85. For 200 the result is 1655.
        value = (v(57) * 1.1764705 * 3.94 + v(57) * 1.11) * 1.44;
        break;
    case 220:
        value = row >= 1 ? v(221) / samples() : 0.0;
        break;
    case 221:
        value = row >= 1 ? prev(221) + v(219) : 0.0;
        break;
    case 222:
        value = row >= 1 ? prev(222) + v(219) * v(219) : 0.0;
        break;
    // ComputeCell stores this 0, so a channel that was empty at its first read holds 0 from then
    // on.
    default:
        // Measured channels, event and effort values: only what was written.
        value = 0.0;
        break;
    }
    // The marker is tested first so that it reaches the cell exactly as it is; narrowing is meant
    // for real results.
    if (value == EMPTY)
        return EMPTY;
    // A formula driven past its range by bad input holds 0, not a NaN.
    if (std::isnan(value))
        return 0.0F;
    return NarrowToCell(value);
}
