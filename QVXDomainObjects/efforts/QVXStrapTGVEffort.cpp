/*
 * Takes one strap effort from its recorded trace to a gas volume for each of three models, and
 * reads and writes its values by variable id. Calculate resets the old results, sets the shutter
 * window, calibrates on tidal breathing, ranks the shutter candidates and then computes the
 * volumes; a code in m_values.Errors stops the steps that follow. The volumes taken from the SVC
 * test come separately, through ComputeCrossTestVariables. A manually entered effort keeps its
 * values on both paths.
 */
#include "QVXStrapTGVEffort.h"

#include "QVXAssert.h"
#include "QVXStrapDump.h"
#include "QVXVisit.h"

QVXStrapTGVEffort::QVXStrapTGVEffort()
{
    SetTestType(PF_TEST_TYPE_StrapTGV);
    QVXStrapTGVEffort::Clear();
}

QVXStrapTGVEffort::QVXStrapTGVEffort(const QVXStrapTGVEffort& other)
    : QVXPFEffort(other), m_sourceData(other.m_sourceData), m_values(other.m_values)
{
}

QVXStrapTGVEffort& QVXStrapTGVEffort::operator=(const QVXStrapTGVEffort& other)
{
    QVXPFEffort::operator=(other);
    m_sourceData = other.m_sourceData;
    m_values = other.m_values;
    return *this;
}

void QVXStrapTGVEffort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    m_sourceData.Clear();
    SetTestType(PF_TEST_TYPE_StrapTGV);
}

void QVXStrapTGVEffort::ResetResults()
{
    m_values.modelResults.fill(STRAP_MODEL_RESULT{});
    m_values.Errors.clear();
    m_values.SelectedModel = -1;
}

// Reading and writing share this one table, so an id added here works for both; id 89, for
// example, leads to TGV. A null answer marks an id that GetVariable and SetVariable report.
double QVXStrapTGVEffort::Values::*QVXStrapTGVEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 52:
        return &Values::VC;
    case 53:
        return &Values::IC;
    case 54:
        return &Values::ERV;
    case 89:
        return &Values::TGV;
    case 100:
        return &Values::RV;
    case 101:
        return &Values::TLC;
    case 295:
        return &Values::SwitchInError;
    case 296:
        return &Values::PantFreqTGVStrap;
    default:
        return nullptr;
    }
}

double QVXStrapTGVEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid Strap variable: %d.",
                           variableId);
}

void QVXStrapTGVEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid Strap variable: %d.",
                     variableId, value);
}

bool QVXStrapTGVEffort::IsSelected() const
{
    return QVXPFEffort::IsSelected(0);
}

void QVXStrapTGVEffort::SetSelected(bool selected)
{
    QVXPFEffort::SetSelected(selected, 0);
}

QVXStrapTGVEffort::STRAP_MODEL_RESULT QVXStrapTGVEffort::GetFitResults(int model) const
{
    // The range is tested before the cast, because a negative model would become a huge array
    // index.
    if (model < Low || model > High)
        return STRAP_MODEL_RESULT{};
    return m_values.modelResults[static_cast<size_t>(model)];
}

void QVXStrapTGVEffort::GetTidalCandidates(std::vector<double>& candidates, int model) const
{
    switch (model)
    {
    case Low:
        candidates = m_curves.LowEstimates;
        break;
    case Med:
        candidates = m_curves.MedEstimates;
        break;
    case High:
        candidates = m_curves.HighEstimates;
        break;
    default:
        break;
    }
}

void QVXStrapTGVEffort::GetShutterCandidates(std::vector<double>& candidates, int model) const
{
    switch (model)
    {
    case Low:
        candidates = m_curves.LowFitCurve;
        break;
    case Med:
        candidates = m_curves.MedFitCurve;
        break;
    case High:
        candidates = m_curves.HighFitCurve;
        break;
    default:
        break;
    }
}

void QVXStrapTGVEffort::Calculate(QVXVisit* visit)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered Strap effort.");
        return;
    }
    // The gas volume scales with the barometric pressure of the visit.
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    const std::string prefix = QVXStrapDump::Prefix("StrapTGV", GetEffortTime());
    if (!prefix.empty())
        m_sourceData.SaveTextTable(prefix + "_SrcData.txt");
    // Must come before the calibration: codes are appended to Errors, and one left from an earlier
    // run would stop this one at the tests below.
    ResetResults();
    SetShutterWindow();
    CalibrateTidalBreathing(prefix);
    if (m_values.Errors.empty())
        RankShutterCandidates(prefix);
    if (m_values.Errors.empty())
    {
        const double barometricPressure = visit->GetBarPress();
        // These three variables hold the results of the Low, Med and High models in that order, so
        // id 100 reads the Med result and id 101 the High one.
        m_values.TGV = CalculateShutterTGV(Low, prefix, barometricPressure);
        m_values.RV = CalculateShutterTGV(Med, prefix, barometricPressure);
        m_values.TLC = CalculateShutterTGV(High, prefix, barometricPressure);
    }
    SetModified(true);
}

void QVXStrapTGVEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    if (!GetEffortManual())
        LookupCrossTestVariables(visit);
    SetModified(true);
}

void QVXStrapTGVEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    if (GetEffortManual())
        return;
    const QVXPFEffort* SVCEffort =
        visit->GetSVCEfforts().FindMatchingEffort(this, GetEffortRpLp() != 0 ? 1 : 0);
    // Without a matching SVC effort all three become 0.0, so that values from an earlier match do
    // not linger.
    m_values.IC = SVCEffort != nullptr ? SVCEffort->GetVariable(53) : 0.0;
    m_values.ERV = SVCEffort != nullptr ? SVCEffort->GetVariable(54) : 0.0;
    m_values.VC = SVCEffort != nullptr ? SVCEffort->GetVariable(52) : 0.0;
}
