/*
 * Derives cardiac output and oxygen transport from a CO2-rebreathing trace together with exercise
 * and blood data. Calculate prepares the breath table and the breathing rate, ComputeVariables
 * reads the equilibrium CO2 from the trace, and ComputeCrossTestVariables turns that into a
 * pressure, looks up the other tests' values and works through to the output and its indices. The
 * steps pass their results on through m_values, so FeqCO2 must be current before the cross-test
 * step. In that step 0.0 stands for a missing value and leads to the next source.
 */
#include "QVXNICOEffort.h"

#include "QVXCurveFit.h"
#include "QVXGXDerivedData.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double MMHG_TO_KPA = 0.1333;
constexpr double BODY_WATER_VAPOUR_MMHG = 47.0;
// O2 dissolved per mmHg and bound per g of haemoglobin and percent of
// saturation, in mL/dL.
constexpr double DISSOLVED_O2 = 0.0031;
constexpr double BOUND_O2 = 0.0139;
// Bound O2 of 15 g/dL of haemoglobin, per percent of saturation and at 95 %.
constexpr double BOUND_O2_NORMAL_HAEMOGLOBIN = 0.2085;
constexpr double BOUND_O2_NORMAL_BLOOD = 19.8075;
constexpr int SMOOTHED_AVERAGE = 2;

constexpr double SECONDS_PER_MINUTE = 60.0;
// FeqCO2 is read from the fitted curve this long after the first selected breath.
constexpr double EQUILIBRIUM_DELAY_SECONDS = 20.0;
// The plateau method cuts the trace into windows of this many seconds and
// keeps at most this many.
constexpr double PLATEAU_WINDOW_SECONDS = 2.0;
constexpr size_t MAX_PLATEAU_WINDOWS = 100;

double PercentOf(double value, double reference)
{
    return reference == 0.0 ? 0.0 : value / reference * 100.0;
}
} // namespace

QVXNICOEffort::QVXNICOEffort()
{
    SetTestType(PF_TEST_TYPE_NICO);
    QVXNICOEffort::Clear();
}

void QVXNICOEffort::Clear()
{
    QVXPFEffort::Clear();
    m_sourceData.Clear();
    m_values = Values{};
    // Set after the base is cleared, so the type holds whatever the base leaves there.
    SetTestType(PF_TEST_TYPE_NICO);
}

// Reading and writing by id both go through this table. A field of Values without a case here,
// such as bloodPaO2, cannot be reached by id.
double QVXNICOEffort::Values::*QVXNICOEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 207:
        return &Values::HgbGmL;
    case 247:
        return &Values::Qt;
    case 248:
        return &Values::SV;
    case 249:
        return &Values::QtIndex;
    case 250:
        return &Values::SVIndex;
    case 251:
        return &Values::FeqCO2;
    case 252:
        return &Values::PredQT;
    case 253:
        return &Values::Correlation;
    case 254:
        return &Values::MeanRR;
    case 255:
        return &Values::SdRR;
    case 256:
        return &Values::PvCO2;
    case 257:
        return &Values::CvaCO2;
    case 258:
        return &Values::VO2;
    case 259:
        return &Values::VCO2;
    case 260:
        return &Values::HR;
    case 261:
        return &Values::PetCO2;
    case 262:
        return &Values::Vt;
    case 263:
        return &Values::HgB;
    case 264:
        return &Values::SaO2;
    case 265:
        return &Values::Watts;
    case 266:
        return &Values::DO2;
    case 267:
        return &Values::PeqCO2;
    case 268:
        return &Values::CavO2;
    case 269:
        return &Values::NICO;
    case 270:
        return &Values::CaO2;
    case 271:
        return &Values::CvO2;
    case 272:
        return &Values::VO2DO2;
    case 273:
        return &Values::VO2PkVO2;
    case 274:
        return &Values::WorkPkWork;
    case 275:
        return &Values::VO2ExtrapPkVO2;
    case 290:
        return &Values::PaCO2_est;
    case 291:
        return &Values::ElapsedTime;
    case 292:
        return &Values::Corrections;
    default:
        return nullptr;
    }
}

double QVXNICOEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid NICO variable: %d.",
                           variableId);
}

void QVXNICOEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid NICO variable: %d.",
                     variableId, value);
}

// Overwrites the gas-exchange and blood inputs, so values set by hand for them last only until the
// next lookup with a visit.
void QVXNICOEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
        return;
    QVXGXTest& test = visit->GetGXTest();
    QVXGXDerivedData derived;
    QVXAvgType average;
    average.SetType(SMOOTHED_AVERAGE);
    if (derived.Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(), visit->GetPatient(), visit))
        derived.Compute(average, true);

    const long long seconds = QVXGXDerivedData::SecondsBetween(test.GetStartTime(), GetEffortTime());
    // In minutes: 450 seconds after the start of the test gives 7.5.
    m_values.ElapsedTime = static_cast<double>(seconds) / 60.0;

    // The last row not later than the manoeuvre; none when the first is later.
    const int lastRow = derived.IsInitialized() ? derived.GetBreathCount() : -1;
    int row = lastRow;
    // Relies on rows in time order, with the breath count itself as the last row index. With rows
    // at 0, 60 and 120 s and a manoeuvre at 90 s, index 2 is the first later one and row becomes
    // 1.
    for (int index = 0; index <= lastRow; ++index)
        if (derived.GetRowValue(index, 3022, false) > seconds)
        {
            row = index - 1;
            break;
        }
    // Without a usable row the cells read 0.0, which the later calculations take as missing.
    auto cell = [&derived, row](int index, int calc)
    { return index < 0 || row < 0 ? 0.0 : static_cast<double>(derived.GetCellValue(index, calc, false)); };
    m_values.VCO2 = cell(row, 57);
    m_values.VO2 = cell(row, 58);
    m_values.HR = cell(row, 68);
    m_values.gasExchangeCavO2 = cell(row, 169);
    m_values.Vt = cell(row, 28);
    m_values.Watts = cell(row, 73);
    m_values.SaO2 = cell(row, 131);
    m_values.PetCO2 = cell(row, 47);
    m_values.venousSaturation = cell(row, 142);
    m_values.PaCO2_est = cell(row, 96);
    m_values.gasExchangeQt = cell(row, 540);

    const double peakVO2 =
        static_cast<double>(derived.GetCellValue(derived.GetMaxVO2Breath() + 1, 58, false));
    const int peakWorkRow = derived.GetMaxWorkBreath() + 1;
    // A VO2 of 1500 against a peak of 2000 gives 75; a peak of 0 gives 0.0 instead of a division
    // by zero.
    m_values.VO2PkVO2 = PercentOf(m_values.VO2, peakVO2);
    m_values.WorkPkWork = PercentOf(m_values.Watts, derived.GetCellValue(peakWorkRow, 73, false));
    m_values.VO2ExtrapPkVO2 = PercentOf(m_values.VO2, 1000.0 * derived.GetCellValue(peakWorkRow, 15, false));

    // Without a matching blood effort the blood values become 0.0, and ComputeCrossTestVariables
    // turns to its estimates.
    const QVXPFEffort* blood = visit->GetBloodEfforts().FindMatchingEffort(this, 0);
    auto bloodValue = [blood](int variableId)
    { return blood == nullptr ? 0.0 : blood->GetVariable(variableId); };
    m_values.bloodCaO2 = bloodValue(160);
    m_values.bloodCvO2 = bloodValue(240);
    m_values.HgB = bloodValue(156);
    m_values.bloodPvO2 = bloodValue(234);
    m_values.bloodPaO2 = bloodValue(153);
    m_values.bloodPvCO2 = bloodValue(239);
    m_values.bloodCavO2 = bloodValue(221);
    m_values.HgbGmL = bloodValue(198);
}

void QVXNICOEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
        return;
    Values& v = m_values;
    // FeqCO2 is a percentage of the dry gas, hence the water vapour taken off and the factor 0.01.
    // At 760 mmHg and 7 % this is 713 * 0.07 = 49.9 mmHg, or about 6.65 kPa.
    v.PeqCO2 = (visit->GetBarPress() - BODY_WATER_VAPOUR_MMHG) * v.FeqCO2 * MMHG_TO_KPA * 0.01;
    LookupCrossTestVariables(visit);

    // A measured content wins over one computed from the saturation.
    if (v.bloodCvO2 != 0.0)
        v.CvO2 = v.bloodCvO2;
    else if (v.venousSaturation != 0.0)
    {
        // Blood pressures are held in kPa while the dissolved O2 factor is per mmHg: 5.332 kPa
        // becomes 40 mmHg.
        const double venousPO2 = v.bloodPvO2 / MMHG_TO_KPA;
        // At 40 mmHg, 15 g/dL and 75 % this is 0.124 + 15.64 = 15.76 mL/dL. The branch without
        // haemoglobin gives the same, as it assumes 15 g/dL.
        v.CvO2 = v.HgB != 0.0 ? DISSOLVED_O2 * venousPO2 + BOUND_O2 * v.HgB * v.venousSaturation
                              : DISSOLVED_O2 * venousPO2 + BOUND_O2_NORMAL_HAEMOGLOBIN * v.venousSaturation;
    }

    if (v.bloodCaO2 != 0.0)
        v.CaO2 = v.bloodCaO2;
    else
    {
        const double arterialPO2 = v.bloodPaO2 / MMHG_TO_KPA;
        // Haemoglobin counts only together with a saturation; without the latter, the last branch
        // assumes normal blood even when HgB is known.
        if (v.HgB != 0.0 && v.SaO2 != 0.0)
            v.CaO2 = DISSOLVED_O2 * arterialPO2 + BOUND_O2 * v.HgB * v.SaO2;
        else if (v.SaO2 != 0.0)
            v.CaO2 = DISSOLVED_O2 * arterialPO2 + BOUND_O2_NORMAL_HAEMOGLOBIN * v.SaO2;
        else
            v.CaO2 = DISSOLVED_O2 * arterialPO2 + BOUND_O2_NORMAL_BLOOD;
    }

    // The measured difference comes first, then the one from the two contents above, then that of
    // the gas-exchange row. Both contents must therefore be settled before this point.
    if (v.bloodCavO2 != 0.0)
        v.CavO2 = v.bloodCavO2;
    else if (v.CaO2 != 0.0 && v.CvO2 != 0.0)
        v.CavO2 = v.CaO2 - v.CvO2;
    else
        v.CavO2 = v.gasExchangeCavO2;

    v.Corrections = 0.0;
    // The equilibrium pressure serves as the venous one, but a measured blood pressure takes
    // precedence below.
    v.PvCO2 = v.PeqCO2;

    v.CvaCO2 = 0.0;
    if (v.PaCO2_est != 0.0 && (v.PvCO2 != 0.0 || v.bloodPvCO2 != 0.0))
    {
        const double venous = (v.bloodPvCO2 != 0.0 ? v.bloodPvCO2 : v.PvCO2) / MMHG_TO_KPA;
        const double arterial = v.PaCO2_est / MMHG_TO_KPA;
        // The formula works in mmHg. Venous 50 and arterial 40 give 10.8 * (4.708 - 4.309), about
        // 4.30.
        v.CvaCO2 = 10.8 * (std::pow(venous, 0.396) - std::pow(arterial, 0.396));
        // These two corrections vanish at 15 g/dL and 95 %. For the same pressures, 12 g/dL takes
        // off 10 * 3 * 0.015 = 0.45 and a saturation of 90 % another 0.32, which leaves about
        // 3.53.
        if (v.HgB != 0.0)
            v.CvaCO2 -= (venous - arterial) * (15.0 - v.HgB) * 0.015;
        if (v.SaO2 != 0.0)
            v.CvaCO2 -= (95.0 - v.SaO2) * 0.064;
        // A negative pressure has no real power: no content difference.
        if (std::isnan(v.CvaCO2))
            v.CvaCO2 = 0.0;
    }
    // The factor 0.1 turns dL/min into L/min: a VCO2 of 1000 mL/min over 4.3 mL/dL is about 23.3.
    // A zero difference leaves NICO at 0.0, so that it is passed over below.
    v.NICO = v.CvaCO2 != 0.0 ? v.VCO2 / v.CvaCO2 * 0.1 : 0.0;

    // An output from the gas-exchange row goes before both Fick results.
    if (v.gasExchangeQt != 0.0)
        v.Qt = v.gasExchangeQt;
    else if (v.NICO != 0.0)
        v.Qt = v.NICO;
    else if (v.CavO2 != 0.0)
        v.Qt = v.VO2 / v.CavO2 * 0.1;
    else
        v.Qt = 0.0;
    // In mL per beat: 12 L/min at 120 beats per minute gives 100. A heart rate of 0 gives 0.0.
    v.SV = v.HR != 0.0 ? v.Qt / v.HR * 1000.0 : 0.0;

    const double area = visit->GetBSA();
    v.SVIndex = area != 0.0 ? v.SV / area : 0.0;
    v.QtIndex = area != 0.0 ? v.Qt / area : 0.0;
    // The factor 10 is dL per litre: 12 L/min at 20 mL/dL delivers 2400 mL/min, of which a VO2 of
    // 1200 is 50 %.
    v.DO2 = v.Qt * v.CaO2 * 10.0;
    v.VO2DO2 = v.DO2 != 0.0 ? v.VO2 / v.DO2 * 100.0 : 0.0;
    v.PredQT = 0.006 * v.VO2 + 4.0;
    SetModified(true);
}

void QVXNICOEffort::Calculate(QVXVisit*)
{
    // Sends a following ComputeVariables to the curve fit. The plateau method has to be chosen
    // after this call, since an earlier choice is overwritten.
    m_sourceData.SetMethodFlag(0);
    m_sourceData.BuildBreathTable(true);

    // Below four breaths the rate and its spread have no defined value.
    const int count = m_sourceData.GetBreathCount();
    m_values.MeanRR = 0.0;
    m_values.SdRR = 0.0;
    if (count < 4)
        return;
    // The span starts at breath 1, not 0, and so covers count - 2 intervals. Six breaths with
    // breath 1 at 4 s and breath 5 at 12 s give 4 / 8 * 60 = 30 per minute.
    const double span = m_sourceData.GetBreathTime(count - 1) - m_sourceData.GetBreathTime(1);
    if (span <= 0.0)
        return;
    m_values.MeanRR = (count - 2) / span * SECONDS_PER_MINUTE;
    double sumOfSquares = 0.0;
    for (int i = 2; i < count; ++i)
    {
        const double interval = m_sourceData.GetBreathTime(i) - m_sourceData.GetBreathTime(i - 1);
        // A time that does not advance has no rate: SdRR stays 0 while MeanRR keeps its value.
        if (interval <= 0.0)
            return;
        // Deviations are taken from the overall rate, not from the mean of the interval rates.
        // Intervals of 2 and 3 s give 24 per minute overall and deviations of 6 and -4.
        const double deviation = SECONDS_PER_MINUTE / interval - m_values.MeanRR;
        sumOfSquares += deviation * deviation;
    }
    // The divisor is one less than the number of intervals, and at least 1 thanks to the check for
    // four breaths. The two intervals above give the root of 52, about 7.2.
    m_values.SdRR = std::sqrt(sumOfSquares / (count - 3));
}

void QVXNICOEffort::ComputeVariables(QVXVisit*)
{
    if (m_sourceData.GetMethodFlag() == 0)
    {
        std::vector<double> times;
        std::vector<double> CO2;
        m_sourceData.GetChannel(CHAN_Time, times);
        m_sourceData.GetChannel(CHAN_CO2Pct, CO2);
        // Reset before the checks, so that unusable channels or a failed fit leave both at 0.
        m_values.Correlation = 0.0;
        m_values.FeqCO2 = 0.0;
        if (times.empty() || times.size() != CO2.size())
            return;
        QVXCurveFit fit;
        fit.SetFitType(QVXCurveFit::FIT_LOG);
        if (!fit.Fit(times, CO2, 0, static_cast<int>(times.size()) - 1, true))
            return;
        m_values.Correlation = fit.GetCorrelation();
        // The time counts from the first fitted point: with that at 6 s the curve is read at 26 s,
        // even when the breaths end sooner.
        m_values.FeqCO2 = fit.Evaluate(times.front() + EQUILIBRIUM_DELAY_SECONDS);
        return;
    }

    // The plateau method fits no curve and has no correlation to report.
    m_values.Correlation = 0.0;
    const std::vector<double>* times = m_sourceData.GetChannelData(CHAN_Time);
    const std::vector<double>* CO2 = m_sourceData.GetChannelData(CHAN_CO2Pct);
    if (times == nullptr || CO2 == nullptr)
        return;
    struct Window
    {
        double minimum;
        double maximum;
    };
    std::vector<Window> windows;
    int windowNumber = 1;
    // The reversed limits mark a window as empty until its first sample replaces both.
    double minimum = 100000.0;
    double maximum = -100000.0;
    for (size_t j = 0; j < times->size() && j < CO2->size(); ++j)
    {
        // The boundary is tested before the sample is counted, so one at exactly 2.0 s closes the
        // first window and belongs to the second. The window still open at the end of the trace is
        // not considered.
        if ((*times)[j] >= PLATEAU_WINDOW_SECONDS * windowNumber)
        {
            // A window that a gap in the trace left without samples has no
            // level.
            if (windows.size() < MAX_PLATEAU_WINDOWS && maximum >= minimum)
                windows.push_back({minimum, maximum});
            ++windowNumber;
            minimum = 100000.0;
            maximum = -100000.0;
        }
        minimum = std::min(minimum, (*CO2)[j]);
        maximum = std::max(maximum, (*CO2)[j]);
    }
    // A trace too short to close a window leaves FeqCO2 as it was.
    double smallestRange = 99999.0;
    // Points into windows, which must not grow from here on.
    const Window* flattest = nullptr;
    // The strict comparison keeps the earliest of equally flat windows.
    for (const Window& window : windows)
        if (window.maximum - window.minimum < smallestRange)
        {
            smallestRange = window.maximum - window.minimum;
            flattest = &window;
        }
    // Windows of 5.0 to 6.0 and 6.4 to 6.6 have ranges of 1.0 and 0.2; the second wins and gives
    // 6.5.
    if (flattest != nullptr)
        m_values.FeqCO2 = (flattest->minimum + flattest->maximum) / 2.0;
}
