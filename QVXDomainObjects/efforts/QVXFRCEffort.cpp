/*
 * Works out lung volumes from a nitrogen washout trace and combines them with volumes from other
 * tests of the same visit. Calculate takes the wash time, final nitrogen, quality codes and net
 * dead space; ComputeVariables turns the washed-out volume into FRC and the clearance index;
 * ComputeCrossTestVariables adds the slow vital-capacity volumes and derives TLC, RV and their
 * ratio. The order matters, because the FRC correction reads the final nitrogen that Calculate
 * stored, and TLC and RV build on the FRC. A volume of 0.0 stands for a missing one, and the
 * formulas pass it on as 0.0.
 */
#include "QVXFRCEffort.h"

#include "QVXAssert.h"
#include "QVXPatient.h"
#include "QVXVisit.h"

#include <algorithm>

namespace
{
// The washout options; one value for the whole program.
constexpr bool AUTO_SELECT = true;
// With true, a best-of effort derives TLC and RV from its own FRC as a single washout does; with
// false it would keep the values it holds.
constexpr bool RECOMPUTE_ARTIFICIAL_EFFORTS = true;
// 0: TLC = FRC + IC, then RV = TLC - VC. 1: RV = FRC - ERV, then TLC = RV + VC.
constexpr int TLC_CALC_OPTION = 0;
// Nitrogen in the lungs before the washout when it was not measured: air,
// or the room air drawn into a calibration syringe.
constexpr double DEFAULT_INITIAL_N2_SYRINGE = 79.6;
constexpr double DEFAULT_INITIAL_N2 = 80.0;
// Quality codes: the washout did not end low enough ('1'), or nitrogen rose
// from one sample to the next as from a leak ('2').
constexpr double FINAL_N2_LIMIT = 2.0;
constexpr double N2_STEP_LIMIT = 10.0;
constexpr char CODE_FINAL_N2 = '1';
constexpr char CODE_N2_STEP = '2';

// Water-vapour pressure at body temperature, mmHg.
constexpr double WATER_VAPOUR_PRESSURE = 47.0;
constexpr double LITRES_PER_MILLILITRE = 0.001;
constexpr double MINUTES_PER_SECOND = 1.0 / 60.0;

// Mode 0 of GetStageBestValues: the same time, else the same stage; mode 1
// the other way round.
constexpr int MATCH_TIME_THEN_STAGE = 0;
constexpr int MATCH_STAGE_THEN_TIME = 1;

// A visit without a patient counts as an ordinary test, not as a syringe.
bool IsSyringe(const QVXVisit& visit)
{
    const QVXPatient* patient = visit.GetPatient();
    return patient != nullptr && patient->GetSyringeFlag() != 0;
}
} // namespace

QVXFRCEffort::QVXFRCEffort()
{
    Clear();
}

void QVXFRCEffort::Clear()
{
    QVXPFEffort::Clear();
    m_FRCSourceData.Clear();
    m_SVCSourceData.Clear();
    SetTestType(PF_TEST_TYPE_FRC);
    m_atsCodes.clear();
    m_externalDeadSpaceMl = 0.0;
    m_clearanceIndex = 0.0;
    m_finalN2 = 0.0;
    m_functionalResidualCapacity = 0.0;
    m_residualVolume = 0.0;
    m_residualVolumeOfTLC = 0.0;
    m_totalLungCapacity = 0.0;
    m_anatomicDeadSpace = 0.0;
    m_washTimeMinutes = 0.0;
    m_switchInErrorMl = 0.0;
    m_inspiratoryCapacity = 0.0;
    m_expiratoryReserveVolume = 0.0;
    m_vitalCapacity = 0.0;
    m_trappedGas = 0.0;
    m_measuredDeadSpace = 0.0;
    m_deadSpaceIsNet = false;
}

// The one map from variable ids to fields, used for both reading and writing through the non-const
// overload in the header. A new variable needs a case here before GetVariable and SetVariable can
// reach it.
const double* QVXFRCEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case ClearIndex:
        return &m_clearanceIndex;
    case FinalN2:
        return &m_finalN2;
    case FRCN2:
        return &m_functionalResidualCapacity;
    case RVN2:
        return &m_residualVolume;
    case RVTLCN2:
        return &m_residualVolumeOfTLC;
    case TLCN2:
        return &m_totalLungCapacity;
    case VDanN2:
        return &m_anatomicDeadSpace;
    case WashTime:
        return &m_washTimeMinutes;
    case SwitchInError:
        return &m_switchInErrorMl;
    case ICSVC:
        return &m_inspiratoryCapacity;
    case ERVSVC:
        return &m_expiratoryReserveVolume;
    case VCSVC:
        return &m_vitalCapacity;
    case TrappGas:
        return &m_trappedGas;
    default:
        return nullptr;
    }
}

double QVXFRCEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid FRC variable: %d.", variableId);
}

void QVXFRCEffort::SetVariable(int variableId, double value)
{
    // Without this reset the next Calculate would start from the older measured dead space and
    // overwrite the value set here.
    if (variableId == VDanN2)
        m_deadSpaceIsNet = false;
    WriteOwnVariable(FindVariable(variableId), "Invalid FRC variable: %d.", variableId, value);
}

void QVXFRCEffort::Calculate(QVXVisit* /*visit*/)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered FRC effort.");
        return;
    }
    // The codes are appended below, so a second run would double them without this.
    m_atsCodes.clear();
    const int pointCount = m_FRCSourceData.GetTracePointCount();
    if (pointCount <= 0)
    {
        m_washTimeMinutes = 0.0;
        m_finalN2 = 0.0;
    }
    else
    {
        const int last = pointCount - 1;
        // The last sample's time is the length of the washout: 150 seconds become 2.5 minutes.
        m_washTimeMinutes = m_FRCSourceData.GetValue(CHAN_Time, last) * MINUTES_PER_SECOND;
        m_finalN2 = m_FRCSourceData.GetValue(CHAN_N2Pct, last);
        if (m_finalN2 > FINAL_N2_LIMIT)
            m_atsCodes += CODE_FINAL_N2;
        // Starting from 0.0, a trace that only falls has no rise. Samples of 40, 35 and 47 give a
        // largest rise of 12, which is over the limit of 10 and adds code '2'.
        double largestRise = 0.0;
        for (int index = 1; index < pointCount; ++index)
            largestRise = std::max(largestRise, m_FRCSourceData.GetValue(CHAN_N2Pct, index) -
                                                    m_FRCSourceData.GetValue(CHAN_N2Pct, index - 1));
        if (largestRise > N2_STEP_LIMIT)
            m_atsCodes += CODE_N2_STEP;
    }
    // Each run sets the selection again, so one made earlier does not survive a recalculation.
    SetSelected(AUTO_SELECT && m_atsCodes.empty(), 0);

    // Subtracting from variable 64 itself would take the external dead
    // space off again on every run.
    if (!m_deadSpaceIsNet)
    {
        m_measuredDeadSpace = m_anatomicDeadSpace;
        m_deadSpaceIsNet = true;
    }
    // A measured 0.15 L with 50 mL external dead space gives 0.10 L, on the first run and on later
    // ones. An external dead space larger than the measured one gives 0.0, not a negative volume.
    m_anatomicDeadSpace = std::max(0.0, m_measuredDeadSpace - m_externalDeadSpaceMl * LITRES_PER_MILLILITRE);
}

void QVXFRCEffort::ComputeVariables(QVXVisit* visit)
{
    if (GetEffortManual())
        return;
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    const int pointCount = m_FRCSourceData.GetTracePointCount();
    if (pointCount <= 0)
    {
        // No trace means no FRC, which also makes the clearance index below 0.0.
        m_functionalResidualCapacity = 0.0;
    }
    else
    {
        // The volume channel holds the nitrogen washed out, as a volume of
        // lung gas at the initial concentration.
        const double washedOutVolume = m_FRCSourceData.GetValue(CHAN_Volume, pointCount - 1);
        m_functionalResidualCapacity = washedOutVolume;
        const bool syringe = IsSyringe(*visit);
        const double defaultInitialN2 = syringe ? DEFAULT_INITIAL_N2_SYRINGE : DEFAULT_INITIAL_N2;
        // For a syringe the external dead space is not taken off the FRC.
        const double deadSpaceMl = syringe ? 0.0 : m_externalDeadSpaceMl;

        const double barometricPressure = visit->GetBarPress();
        // The pressure must exceed that of water vapour, or the divisor would be zero or negative.
        // At 760 mmHg the factor is 760 / 713, about 1.066.
        if (m_FRCSourceData.GetBTPSFlag() != 0 && barometricPressure > WATER_VAPOUR_PRESSURE)
            m_functionalResidualCapacity =
                barometricPressure / (barometricPressure - WATER_VAPOUR_PRESSURE) * washedOutVolume;

        // The nitrogen still in the lungs at the end was not washed out.
        const double measuredInitialN2 = m_FRCSourceData.GetInitialN2();
        const double initialN2 = measuredInitialN2 > 0.0 ? measuredInitialN2 : defaultInitialN2;
        // With 80 % at the start and 2 % left, the volume is scaled by 80 / 78, about 1.026. The
        // upper bound on the final value keeps the divisor positive.
        if (m_finalN2 > 0.0 && m_finalN2 < initialN2)
            m_functionalResidualCapacity = initialN2 / (initialN2 - m_finalN2) * m_functionalResidualCapacity;

        // Added after the scaling, so that neither factor applies to these volumes. A switch-in
        // error of 60 mL with 50 mL of dead space adds 0.010 L.
        m_functionalResidualCapacity += (m_switchInErrorMl - deadSpaceMl) * LITRES_PER_MILLILITRE;
    }
    // The corrections can leave the FRC at zero or below, and the index is then 0.0 instead of a
    // meaningless quotient.
    m_clearanceIndex = m_functionalResidualCapacity > 0.0
                           ? m_FRCSourceData.GetCumulativeExpiredVolume() / m_functionalResidualCapacity
                           : 0.0;
    SetModified(true);
}

void QVXFRCEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialize.");
        return;
    }
    if (!GetEffortManual())
    {
        // Has to run first: the formulas below read the IC, ERV and VC that it stores.
        LookupCrossTestVariables(visit);
        if (GetEffortArtificial() == 0 || RECOMPUTE_ARTIFICIAL_EFFORTS)
        {
            switch (TLC_CALC_OPTION)
            {
            case 0:
                // An FRC of 3.0 L and an IC of 2.5 L give a TLC of 5.5 L; a VC of 4.0 L then
                // leaves an RV of 1.5 L.
                m_totalLungCapacity = m_functionalResidualCapacity > 0.0 && m_inspiratoryCapacity > 0.0
                                          ? m_functionalResidualCapacity + m_inspiratoryCapacity
                                          : 0.0;
                // Needs the new TLC. If that is 0.0 because a volume was missing, the comparison
                // with VC fails and RV becomes 0.0 too.
                m_residualVolume = m_vitalCapacity > 0.0 && m_totalLungCapacity > m_vitalCapacity
                                       ? m_totalLungCapacity - m_vitalCapacity
                                       : 0.0;
                break;
            case 1:
                // Here RV comes first and TLC builds on it: an FRC of 3.0 L less an ERV of 1.5 L
                // gives 1.5 L, and a VC of 4.0 L makes the TLC 5.5 L.
                m_residualVolume = m_expiratoryReserveVolume > 0.0 &&
                                           m_functionalResidualCapacity > m_expiratoryReserveVolume
                                       ? m_functionalResidualCapacity - m_expiratoryReserveVolume
                                       : 0.0;
                m_totalLungCapacity = m_residualVolume > 0.0 && m_vitalCapacity > 0.0
                                          ? m_residualVolume + m_vitalCapacity
                                          : 0.0;
                break;
            default:
                QVX_REPORT("Invalud TLC calc option: %d.", TLC_CALC_OPTION);
                m_residualVolume = 0.0;
                m_totalLungCapacity = 0.0;
                break;
            }
        }
    }
    // Outside the branch so that a manually entered effort gets its ratio from the RV and TLC
    // typed in. An RV of 1.5 L in a TLC of 5.5 L is about 27.3 %.
    m_residualVolumeOfTLC = m_totalLungCapacity > 0.0 ? m_residualVolume / m_totalLungCapacity * 100.0 : 0.0;
    SetModified(true);
}

void QVXFRCEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    if (GetEffortManual())
        return;
    const bool artificial = GetEffortArtificial() != 0;
    const QVXPFEffort* SVCEffort = visit->GetSVCEfforts().GetStageBestValues(
        this, artificial ? MATCH_STAGE_THEN_TIME : MATCH_TIME_THEN_STAGE);
    // Without a matching effort the three volumes become 0.0, so values from an earlier lookup
    // cannot enter TLC and RV.
    m_inspiratoryCapacity = SVCEffort != nullptr ? SVCEffort->GetVariable(ICSVC) : 0.0;
    m_expiratoryReserveVolume = SVCEffort != nullptr ? SVCEffort->GetVariable(ERVSVC) : 0.0;
    m_vitalCapacity = SVCEffort != nullptr ? SVCEffort->GetVariable(VCSVC) : 0.0;

    // Trapped gas compares a stage's best pleth and washout volumes; a
    // single washout has none.
    const QVXPFEffort* plethEffort =
        artificial ? visit->GetPlethEfforts().GetStageBestValues(this, MATCH_STAGE_THEN_TIME) : nullptr;
    m_trappedGas = plethEffort != nullptr ? plethEffort->GetVariable(TrappGas) : 0.0;
}
