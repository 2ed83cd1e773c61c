/*
 * Derives compliances, recoil pressures and FRC-based ratios from the volume and
 * oesophageal-pressure trace of one manoeuvre. Calculate shifts the volume channel, sets ICSt and
 * PtpMax and has the trace points selected; ComputeVariables needs that ICSt for CstI;
 * ComputeCrossTestVariables fetches FRC and TLC from other tests and combines them with both
 * earlier steps, so the three depend on this order. The results share one array reached by
 * variable id, in which 0.0 also stands for a value that could not be measured. A manually entered
 * effort keeps its values through all three.
 */
#include "QVXStaticEffort.h"

#include "QVXAssert.h"
#include "QVXFRCEffort.h"
#include "QVXPlethEffort.h"
#include "QVXVisit.h"

#include <algorithm>

namespace
{
// The place of each variable in the results.
constexpr std::array<int32_t, QVXStaticEffort::VariableCount> VARIABLE_IDS = {
    QVXStaticEffort::PtpMax,       QVXStaticEffort::PtpMaxVol,    QVXStaticEffort::Ptp90TLC,
    QVXStaticEffort::Ptp80TLC,     QVXStaticEffort::Ptp70TLC,     QVXStaticEffort::Ptp60TLC,
    QVXStaticEffort::Ptp50TLC,     QVXStaticEffort::Ptp40TLC,     QVXStaticEffort::Ptp30TLC,
    QVXStaticEffort::Ptp20TLC,     QVXStaticEffort::Ptp90PredTLC, QVXStaticEffort::Ptp80PredTLC,
    QVXStaticEffort::Ptp70PredTLC, QVXStaticEffort::Ptp60PredTLC, QVXStaticEffort::Ptp50PredTLC,
    QVXStaticEffort::Ptp40PredTLC, QVXStaticEffort::Ptp30PredTLC, QVXStaticEffort::Ptp20PredTLC,
    QVXStaticEffort::PtpFRC,       QVXStaticEffort::TLCSt,        QVXStaticEffort::ICSt,
    QVXStaticEffort::CoEffRetr,    QVXStaticEffort::CstI,         QVXStaticEffort::CstE,
    QVXStaticEffort::SpCstI,       QVXStaticEffort::SpCstE,       QVXStaticEffort::FRCN2,
    QVXStaticEffort::PredTLC,
};

// The fractions of TLC the recoil pressures are read at, from 20 to 90
// percent, with their variables.
struct TLCFraction
{
    int percent;
    int32_t measuredId;
    int32_t predictedId;
};
// Each percent carries both of its result ids, so one loop can clear or fill the measured and the
// predicted pressures without relying on the numeric order of the ids.
constexpr std::array<TLCFraction, 8> TLC_FRACTIONS = {{
    {20, QVXStaticEffort::Ptp20TLC, QVXStaticEffort::Ptp20PredTLC},
    {30, QVXStaticEffort::Ptp30TLC, QVXStaticEffort::Ptp30PredTLC},
    {40, QVXStaticEffort::Ptp40TLC, QVXStaticEffort::Ptp40PredTLC},
    {50, QVXStaticEffort::Ptp50TLC, QVXStaticEffort::Ptp50PredTLC},
    {60, QVXStaticEffort::Ptp60TLC, QVXStaticEffort::Ptp60PredTLC},
    {70, QVXStaticEffort::Ptp70TLC, QVXStaticEffort::Ptp70PredTLC},
    {80, QVXStaticEffort::Ptp80TLC, QVXStaticEffort::Ptp80PredTLC},
    {90, QVXStaticEffort::Ptp90TLC, QVXStaticEffort::Ptp90PredTLC},
}};

// End-expiratory levels averaged for the inspiratory capacity: the start
// transition and up to three before it of the same kind.
constexpr int LEVELS_AVERAGED = 4;
// An expiration that ends further than this share of FRC below its starting
// volume did not come back to FRC.
constexpr double EXPIRATION_RETURN_TOLERANCE = 0.05;
// Brings GetCstOverFRC to the unit of the volume channel: 500 becomes 0.5.
constexpr double LITRES_PER_MILLILITRE = 0.001;
} // namespace

QVXStaticEffort::QVXStaticEffort()
{
    Clear();
}

void QVXStaticEffort::Clear()
{
    // The base is cleared first, so the test type set below stands whatever the base's Clear
    // leaves there.
    QVXPFEffort::Clear();
    m_sourceData.Clear();
    SetTestType(PF_TEST_TYPE_Static);
    m_inspiratorySelected = false;
    m_expiratorySelected = false;
    m_recoilSelected = false;
    m_results.fill(0.0);
}

bool QVXStaticEffort::IsSelected(int flagIndex) const
{
    switch (flagIndex)
    {
    case 0:
        return QVXPFEffort::IsSelected(0);
    case InspiratoryFlag:
        return m_inspiratorySelected;
    case ExpiratoryFlag:
        return m_expiratorySelected;
    case RecoilFlag:
        return m_recoilSelected;
    default:
        QVX_REPORT("Invalid select flag index: %d.", flagIndex);
        return false;
    }
}

void QVXStaticEffort::SetSelected(bool selected, int flagIndex)
{
    switch (flagIndex)
    {
    case 0:
        // The effort's own flag follows the three flags; it cannot be
        // cleared on its own.
        QVXPFEffort::SetSelected(true, 0);
        // Leaves before the recomputation at the end, which would clear the effort's flag again
        // while none of the three is set.
        return;
    case InspiratoryFlag:
        m_inspiratorySelected = selected;
        break;
    case ExpiratoryFlag:
        m_expiratorySelected = selected;
        break;
    case RecoilFlag:
        m_recoilSelected = selected;
        break;
    default:
        QVX_REPORT("Invalid select flag index: %d.", flagIndex);
        break;
    }
    // With the inspiratory and expiratory flags set, clearing one keeps the effort selected;
    // clearing the second deselects it.
    QVXPFEffort::SetSelected(m_inspiratorySelected || m_expiratorySelected || m_recoilSelected, 0);
}

// An id's position in VARIABLE_IDS is its position in m_results: PtpMaxVol stands second in the
// table, so it is m_results[1]. A new variable therefore needs an enum value, a table entry and a
// larger VariableCount. Result dereferences the pointer directly and must be given only ids from
// the table.
const double* QVXStaticEffort::FindVariable(int variableId) const
{
    const auto found = std::find(VARIABLE_IDS.begin(), VARIABLE_IDS.end(), variableId);
    if (found == VARIABLE_IDS.end())
        return nullptr;
    return &m_results[static_cast<size_t>(found - VARIABLE_IDS.begin())];
}

double QVXStaticEffort::GetVariable(int variableId) const
{
    // An unknown id arrives as a null pointer, together with the message to report it with.
    return ReadOwnVariable(FindVariable(variableId), "Invalid static variable: %d.", variableId);
}

void QVXStaticEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid static variable: %d.", variableId, value);
}

bool QVXStaticEffort::StartsWithInspiration() const
{
    // Callers first make sure that a start transition is set, so the index is not negative here.
    if (!m_sourceData.IsTransitionToExpiration(m_sourceData.GetManoeuvreStartIndex()))
        return true;
    QVX_REPORT("Not starting with transition to inspiration.");
    return false;
}

bool QVXStaticEffort::FindManoeuvre(Manoeuvre& manoeuvre) const
{
    const int start = m_sourceData.GetManoeuvreStartIndex();
    const int transitions = m_sourceData.GetTransitionCount();
    // At least one transition must follow the start, or the inspiration has no end; the caller's
    // struct is then left untouched.
    if (start < 0 || start >= transitions - 1)
        return false;
    manoeuvre.inspirationStart = m_sourceData.GetTransitionIndex(start);
    manoeuvre.inspirationEnd = m_sourceData.GetTransitionIndex(start + 1);
    // Without a third transition the expiration runs to the last trace point. With 6 transitions,
    // a start of 3 ends at transition 5, while a start of 4 ends at the end of the trace.
    manoeuvre.expirationEnd = start < transitions - 2 ? m_sourceData.GetTransitionIndex(start + 2)
                                                      : m_sourceData.GetTracePointCount() - 1;
    return true;
}

// The volume falls on inspiration; once shifted so that its smallest value
// is 0, the value at an end-expiratory level is the inspiratory capacity.
void QVXStaticEffort::Calculate(QVXVisit*)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered static effort.");
        return;
    }
    // Cleared before any exit below, so a trace without a usable manoeuvre does not keep figures
    // from an earlier calculation.
    Result(PtpMaxVol) = 0.0;
    Result(PtpMax) = 0.0;
    Result(ICSt) = 0.0;
    // Has to come before the volumes are read: only with the smallest volume at 0 is the value at
    // a level the inspiratory capacity itself.
    m_sourceData.OffsetChannelByMinimum(CHAN_Volume);
    const int start = m_sourceData.GetManoeuvreStartIndex();
    if (start >= 0)
    {
        if (!StartsWithInspiration())
            return;
        Manoeuvre manoeuvre;
        if (FindManoeuvre(manoeuvre))
        {
            // This is the pressure where the inspiration ends; PtpMax below is the lowest pressure
            // of the whole manoeuvre and may lie at another point.
            Result(PtpMaxVol) = m_sourceData.GetValue(CHAN_EsoPr, manoeuvre.inspirationEnd);
            // Option of the search: smallest.
            const int16_t lowest = m_sourceData.FindPointInRange(
                static_cast<int16_t>(manoeuvre.inspirationStart),
                static_cast<int16_t>(manoeuvre.expirationEnd), CHAN_EsoPr, 0.0, 2);
            Result(PtpMax) = m_sourceData.GetValue(CHAN_EsoPr, lowest);
            double levelSum = 0.0;
            int levels = 0;
            // Steps back by two to stay on end-expiratory transitions. A start of 8 averages
            // transitions 8, 6, 4 and 2; a start of 3 only 3 and 1. The start itself always
            // counts, so the division below never meets zero levels.
            for (int transition = start; transition >= 0 && levels < LEVELS_AVERAGED; transition -= 2)
            {
                levelSum += m_sourceData.GetValue(CHAN_Volume, m_sourceData.GetTransitionIndex(transition));
                ++levels;
            }
            Result(ICSt) = levelSum / levels;
        }
        // GetPressureAtTLCPercent later reads volume and pressure from these points alone, not
        // from the full trace.
        m_sourceData.SelectManoeuvrePoints();
    }
    SetModified(true);
}

void QVXStaticEffort::ComputeVariables(QVXVisit*)
{
    if (GetEffortManual())
        return;
    // GetCompliance works from ICSt and the shifted volumes, so Calculate must have run on this
    // trace before.
    Result(CstI) = 0.0;
    if (m_sourceData.GetManoeuvreStartIndex() >= 0)
    {
        if (!StartsWithInspiration())
            return;
        Manoeuvre manoeuvre;
        if (FindManoeuvre(manoeuvre))
            Result(CstI) = GetCompliance(manoeuvre.inspirationStart, manoeuvre.inspirationEnd);
    }
    SetModified(true);
}

void QVXStaticEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    // A best-of effort holds stage means for these values, which a lookup would overwrite.
    if (GetEffortArtificial() != 0)
        return;
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    QVXPlethEffortsCollection& plethEfforts = visit->GetPlethEfforts();
    QVXFRCEffortsCollection& washoutEfforts = visit->GetFRCEfforts();
    const QVXPFEffort* pleth = plethEfforts.GetStageBestValues(this, 1);
    const QVXPFEffort* plethPredicted = plethEfforts.GetPredEffort();
    const QVXPFEffort* washout = washoutEfforts.GetStageBestValues(this, 1);
    const QVXPFEffort* washoutPredicted = washoutEfforts.GetPredEffort();

    double& functionalResidualCapacity = Result(FRCN2);
    // A 0.0 counts as missing, so a plethysmography effort that exists but has no FRC still falls
    // through to the washout effort and then to its predicted row. If none has a value, 0.0
    // replaces the earlier FRC.
    functionalResidualCapacity = pleth != nullptr ? pleth->GetVariable(QVXPlethEffort::TGVPleth) : 0.0;
    if (functionalResidualCapacity == 0.0 && washout != nullptr)
        functionalResidualCapacity = washout->GetVariable(QVXFRCEffort::FRCN2);
    if (functionalResidualCapacity == 0.0 && washoutPredicted != nullptr)
        functionalResidualCapacity = washoutPredicted->GetVariable(QVXFRCEffort::FRCN2);

    double& totalLungCapacity = Result(TLCSt);
    totalLungCapacity = pleth != nullptr ? pleth->GetVariable(QVXPlethEffort::TLCPleth) : 0.0;
    if (totalLungCapacity == 0.0 && washout != nullptr)
        totalLungCapacity = washout->GetVariable(QVXFRCEffort::TLCN2);
    Result(PredTLC) = plethPredicted != nullptr ? plethPredicted->GetVariable(QVXPlethEffort::TLCPleth) : 0.0;
}

void QVXStaticEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (GetEffortManual())
        return;
    // Comes first because the ratios and the recoil pressures below use the FRC and TLC it stores.
    LookupCrossTestVariables(visit);
    // CstI is left out on purpose of this reset: it comes from ComputeVariables and is still
    // needed for SpCstI.
    for (int32_t id : {CoEffRetr, SpCstI, CstE, SpCstE, PtpFRC})
        Result(id) = 0.0;
    for (const TLCFraction& fraction : TLC_FRACTIONS)
    {
        Result(fraction.measuredId) = 0.0;
        Result(fraction.predictedId) = 0.0;
    }
    if (m_sourceData.GetManoeuvreStartIndex() < 0)
    {
        SetModified(true);
        return;
    }
    if (!StartsWithInspiration())
        return;

    const double functionalResidualCapacity = Result(FRCN2);
    const double inspiratoryCapacity = Result(ICSt);
    Manoeuvre manoeuvre;
    if (FindManoeuvre(manoeuvre))
    {
        // ICSt plus FRC is the lung volume at full inspiration. With PtpMax -30, ICSt 3.0 and FRC
        // 3.0 the result is 30 / 6.0 = 5. The test on the sum keeps the divisor positive.
        if (inspiratoryCapacity != 0.0 && functionalResidualCapacity != 0.0 &&
            inspiratoryCapacity + functionalResidualCapacity > 0.0)
            Result(CoEffRetr) = -Result(PtpMax) / (inspiratoryCapacity + functionalResidualCapacity);
        // Option of the search: nearest.
        const int16_t atLevel = m_sourceData.FindPointInRange(
            static_cast<int16_t>(manoeuvre.inspirationStart), static_cast<int16_t>(manoeuvre.expirationEnd),
            CHAN_Volume, inspiratoryCapacity, 1);
        // A negative index means the search found no point, and PtpFRC stays 0.0.
        if (atLevel >= 0)
            Result(PtpFRC) = m_sourceData.GetValue(CHAN_EsoPr, atLevel);

        // Volume falls on inspiration, so a lower end value means air still held above the
        // starting level. With FRC 3.0 the limit is 0.15: from 3.0 down to 2.9 is accepted, down
        // to 2.8 is not, and CstE and the recoil pressures then stay 0.0.
        const double expirationShortfall = m_sourceData.GetValue(CHAN_Volume, manoeuvre.inspirationStart) -
                                           m_sourceData.GetValue(CHAN_Volume, manoeuvre.expirationEnd);
        if (expirationShortfall <= functionalResidualCapacity * EXPIRATION_RETURN_TOLERANCE)
        {
            Result(CstE) = GetCompliance(manoeuvre.inspirationEnd, manoeuvre.expirationEnd);
            const int selected = m_sourceData.GetSelectedPointCount();
            if (selected > 0)
            {
                // Testing the first and last selected points covers those between them as long as
                // the selection is in trace order.
                if (m_sourceData.GetSelectedPoint(0) < manoeuvre.inspirationEnd ||
                    m_sourceData.GetSelectedPoint(selected - 1) > manoeuvre.expirationEnd)
                {
                    QVX_REPORT("Selected point not within maneuver's expiration.");
                    return;
                }
                // Without a TLC every percent would give the same target volume, so the measured
                // pressures stay 0.0.
                if (Result(TLCSt) != 0.0)
                {
                    for (const TLCFraction& fraction : TLC_FRACTIONS)
                        Result(fraction.measuredId) =
                            GetPressureAtTLCPercent(fraction.percent, Result(TLCSt));
                }
                for (const TLCFraction& fraction : TLC_FRACTIONS)
                    Result(fraction.predictedId) = GetPressureAtTLCPercent(fraction.percent, Result(PredTLC));
            }
        }
    }
    // Specific compliance is compliance per volume of FRC: CstI 0.3 at FRC 3.0 gives 0.1. An
    // expiration rejected above leaves CstE, and so SpCstE, at 0.0.
    if (functionalResidualCapacity != 0.0)
    {
        Result(SpCstI) = Result(CstI) / functionalResidualCapacity;
        Result(SpCstE) = Result(CstE) / functionalResidualCapacity;
    }
    SetModified(true);
}

// The span starts at the end-expiratory level; both ends are the points of
// the range nearest to their volumes.
double QVXStaticEffort::GetCompliance(int first, int last) const
{
    const double inspiratoryCapacity = Result(ICSt);
    // Option of the search: nearest.
    const int16_t atLevel = m_sourceData.FindPointInRange(
        static_cast<int16_t>(first), static_cast<int16_t>(last), CHAN_Volume, inspiratoryCapacity, 1);
    if (atLevel < 0)
        return 0.0;
    // The span reaches into the inspired side, which has lower volumes: ICSt 3.0 with
    // GetCstOverFRC 500 gives a target of 2.5.
    const double target = inspiratoryCapacity - m_sourceData.GetCstOverFRC() * LITRES_PER_MILLILITRE;
    const int16_t atSpan = m_sourceData.FindPointInRange(static_cast<int16_t>(first),
                                                         static_cast<int16_t>(last), CHAN_Volume, target, 1);
    if (atSpan < 0)
        return 0.0;
    const double levelVolume = m_sourceData.GetValue(CHAN_Volume, atLevel);
    const double spanVolume = m_sourceData.GetValue(CHAN_Volume, atSpan);
    // A nearest point can still be far off when the range does not cover the span. The level point
    // must lie above the target and the span point below the level, or there is no usable volume
    // change.
    if (!(levelVolume > target && spanVolume < inspiratoryCapacity))
        return 0.0;
    const double pressureChange =
        m_sourceData.GetValue(CHAN_EsoPr, atLevel) - m_sourceData.GetValue(CHAN_EsoPr, atSpan);
    // Pressure has to drop as the lung fills; written as a negated comparison, the test also turns
    // away NaN. Volumes 3.0 and 2.5 with pressures -5 and -7 give 0.5 / 2 = 0.25.
    if (!(pressureChange > 0.0))
        return 0.0;
    return (levelVolume - spanVolume) / pressureChange;
}

// The lung holds FRC at the end-expiratory level (volume ICSt) and more the
// lower the volume channel: the fraction of TLC lies at ICSt less its
// distance above FRC. Between two selected points the pressure is
// interpolated linearly in volume.
double QVXStaticEffort::GetPressureAtTLCPercent(int percent, double totalLungCapacity) const
{
    // With ICSt 3.0, FRC 3.0 and TLC 6.0, 80 percent is 4.8, which is 1.8 above FRC, so the target
    // is 1.2. At 20 percent the lung holds less than FRC and the target rises to 4.8.
    const double target = Result(ICSt) - (percent * 0.01 * totalLungCapacity - Result(FRCN2));
    // Option of the search: first >=.
    const int16_t above = m_sourceData.FindSelectedPoint(CHAN_Volume, target, 7);
    if (above < 0)
        return 0.0;
    const double volume = m_sourceData.GetValueAtSelectedPoint(CHAN_Volume, above);
    const double pressure = m_sourceData.GetValueAtSelectedPoint(CHAN_EsoPr, above);
    // An exact hit needs no neighbour, so it also serves when the first selected point is the
    // match.
    if (volume == target)
        return pressure;
    // The first point already lies past the target; nothing precedes it to interpolate from, and
    // no value is extrapolated.
    if (above == 0)
        return 0.0;
    const double volumeBefore = m_sourceData.GetValueAtSelectedPoint(CHAN_Volume, above - 1);
    const double pressureBefore = m_sourceData.GetValueAtSelectedPoint(CHAN_EsoPr, above - 1);
    if (!(volume > volumeBefore))
        return 0.0;
    // From volume 1.0 at -14 to volume 1.5 at -10, a target of 1.2 gives -10 + (-4) * 0.3 / 0.5 =
    // -12.4.
    return pressure + (pressureBefore - pressure) * (volume - target) / (volume - volumeBefore);
}
