/*
 * Derives the single-breath nitrogen results in three steps that build on one another. Calculate
 * reads the vital capacity, nitrogen rise and inspiratory capacity from the two traces and has the
 * phase marks found. ComputeVariables turns marks and vital capacity into closing volume, slope
 * and dead space, and ComputeCrossTestVariables needs the volumes of both for TLC and closing
 * capacity. The results sit in one Values struct, which the variable ids reach through
 * VariableMember.
 */
#include "QVXSBN2Effort.h"

#include "QVXAssert.h"
#include "QVXExpirogramPhases.h"
#include "QVXVisit.h"

namespace
{
constexpr int NEAREST = 1;
constexpr int MATCH_STAGE_THEN_TIME = 1;
constexpr int FVC_TLC = 62;
constexpr double LITRES_PER_MILLILITRE = 0.001;
constexpr double PERCENT = 100.0;
} // namespace

QVXSBN2Effort::QVXSBN2Effort()
{
    SetTestType(PF_TEST_TYPE_SBN2);
    QVXSBN2Effort::Clear();
}

void QVXSBN2Effort::Clear()
{
    QVXPFEffort::Clear();
    m_SBN2SourceData.Clear();
    m_SVCSourceData.Clear();
    m_values = Values{};
    // Set after the base's Clear, so that the SBN2 type stands whatever the base leaves there.
    SetTestType(PF_TEST_TYPE_SBN2);
}

// Gives a pointer to member, so one table serves both reading and writing. The case numbers must
// stay equal to those of VariableId; the external dead space and the reference TLC have no id
// here.
double QVXSBN2Effort::Values::*QVXSBN2Effort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 90:
        return &Values::CV;
    case 91:
        return &Values::CC;
    case 92:
        return &Values::DPhase3;
    case 93:
        return &Values::CVVC;
    case 94:
        return &Values::CCTLC;
    case 95:
        return &Values::CCFRC;
    case 96:
        return &Values::N27501250;
    case 97:
        return &Values::VDanSBN2;
    case 98:
        return &Values::TLCSBN2;
    case 99:
        return &Values::SVCSBN2;
    case 289:
        return &Values::ICSBN2;
    default:
        return nullptr;
    }
}

double QVXSBN2Effort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid SBN2 variable: %d.",
                           variableId);
}

void QVXSBN2Effort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid SBN2 variable: %d.",
                     variableId, value);
}

void QVXSBN2Effort::Calculate(QVXVisit*)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered SBN2 effort.");
        return;
    }
    Values& v = m_values;
    v.SVCSBN2 = 0.0;
    v.N27501250 = 0.0;
    v.ICSBN2 = 0.0;
    const int n = m_SBN2SourceData.GetTracePointCount();
    if (n > 0)
    {
        v.SVCSBN2 = m_SBN2SourceData.GetValue(CHAN_Volume, n - 1);
        m_SBN2SourceData.FindPhases();
        // A shorter breath leaves the rise at 0.0. With 30.0 % nitrogen at 0.75 L and 31.5 % at
        // 1.25 L the result is 1.5.
        if (v.SVCSBN2 >= N2_RISE_TO)
        {
            const int from = m_SBN2SourceData.FindPoint(CHAN_Volume, N2_RISE_FROM, NEAREST);
            const int to = m_SBN2SourceData.FindPoint(CHAN_Volume, N2_RISE_TO, NEAREST);
            v.N27501250 =
                m_SBN2SourceData.GetValue(CHAN_N2Pct, to) - m_SBN2SourceData.GetValue(CHAN_N2Pct, from);
        }
    }
    double lowest = 0.0;
    double highest = 0.0;
    double tidalLevel = 0.0;
    // Works on the slow-vital-capacity trace, so it runs even when the nitrogen trace is empty.
    m_SVCSourceData.GetTidalAverages(lowest, highest, tidalLevel);
    v.ICSBN2 = tidalLevel - lowest;
    SetModified(true);
}

void QVXSBN2Effort::ComputeVariables(QVXVisit*)
{
    if (GetEffortManual())
        return;
    Values& v = m_values;
    v.CV = 0.0;
    v.CVVC = 0.0;
    v.DPhase3 = 0.0;
    v.VDanSBN2 = 0.0;
    if (m_SBN2SourceData.GetTracePointCount() == 0)
        return;
    // Marks of a stored record may lie outside the trace (an old mark of a
    // volume the trace never reached) or out of order: the first set, the
    // one calculated with, is found again; the second stays as stored.
    const QVXSBN2SourceData::PhaseMarks held = m_SBN2SourceData.GetMarks();
    if (!QVXExpirogramPhases::MarksFitTrace(held.phase2Start, held.phase3Start, held.phase3End,
                                            m_SBN2SourceData.GetTracePointCount()))
    {
        const QVXSBN2SourceData::PhaseMarks second = m_SBN2SourceData.GetSecondMarks();
        m_SBN2SourceData.FindPhases();
        m_SBN2SourceData.SetSecondMarks(second);
    }
    const QVXSBN2SourceData::PhaseMarks& marks = m_SBN2SourceData.GetMarks();
    const double plateauStart = m_SBN2SourceData.GetValue(CHAN_Volume, marks.phase3Start);
    const double closureStart = m_SBN2SourceData.GetValue(CHAN_Volume, marks.phase3End);
    // With 5.0 L exhaled and phase 3 ending at 4.4 L, CV is 0.6 L and CVVC 12 %.
    v.CV = v.SVCSBN2 - closureStart;
    if (v.SVCSBN2 > 0.0)
        v.CVVC = v.CV / v.SVCSBN2 * PERCENT;

    double slope = 0.0;
    double product = 0.0;
    double intercept = 0.0;
    m_SBN2SourceData.LinearRegression(CHAN_Volume, CHAN_N2Pct, plateauStart, closureStart, slope, product,
                                      intercept);
    v.DPhase3 = slope;
    m_SBN2SourceData.SetPhase3Intercept(intercept);

    // The external part is held in mL, the measured one in litres: 0.18 L less 50 mL gives 0.13 L.
    // A negative difference becomes 0.0.
    const double deadSpace =
        m_SBN2SourceData.GetAnatomicDeadSpace() - v.externalDeadSpace * LITRES_PER_MILLILITRE;
    v.VDanSBN2 = deadSpace < 0.0 ? 0.0 : deadSpace;
    SetModified(true);
}

void QVXSBN2Effort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit is not initialized.");
        return;
    }
    // Comes before the exit below, so manual and best-of efforts get their reference TLC as well.
    LookupCrossTestVariables(visit);
    if (GetEffortManual() || GetEffortArtificial() != 0)
        return;
    Values& v = m_values;
    v.TLCSBN2 = 0.0;
    v.CC = 0.0;
    v.CCFRC = 0.0;
    v.CCTLC = 0.0;
    // One point has exhaled nothing to integrate.
    const int n = m_SBN2SourceData.GetTracePointCount();
    if (n < 2 || v.SVCSBN2 <= 0.0)
        return;
    // Mean exhaled nitrogen fraction; what the lungs held beyond it is the
    // gas left behind.
    const double meanFraction =
        m_SBN2SourceData.IntegrateChannel(CHAN_Volume, CHAN_N2Pct, 0, static_cast<int16_t>(n - 1)) / PERCENT /
        v.SVCSBN2;
    const double remaining = ALVEOLAR_N2_FRACTION - meanFraction;
    if (remaining <= 0.0)
        return;
    // The gas left behind is SVCSBN2 * meanFraction / remaining. For 5.0 L at a mean fraction of
    // 0.3, remaining is 0.5, so 3.0 L stay behind and TLC is 8.0 L.
    v.TLCSBN2 = v.SVCSBN2 * (meanFraction / remaining + 1.0);
    if (v.CV != 0.0)
    {
        // Closing capacity is the gas left behind plus CV: 8.0 - 5.0 + 0.6 = 3.6 L, or 45 % of
        // TLC. CCFRC is a difference in litres, negative when CC lies below TLC less ICSBN2.
        v.CC = v.TLCSBN2 - v.SVCSBN2 + v.CV;
        if (v.ICSBN2 != 0.0)
            v.CCFRC = v.CC - (v.TLCSBN2 - v.ICSBN2);
    }
    if (v.TLCSBN2 > 0.0)
        v.CCTLC = v.CC / v.TLCSBN2 * PERCENT;
}

void QVXSBN2Effort::LookupCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
        return;
    const QVXPFEffort* FVCEffort = visit->GetFVCEfforts().FindMatchingEffort(this, MATCH_STAGE_THEN_TIME);
    m_values.referenceTLC = FVCEffort != nullptr ? FVCEffort->GetVariable(FVC_TLC) : 0.0;
}
