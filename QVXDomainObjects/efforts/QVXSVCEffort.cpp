/*
 * Turns a slow-vital-capacity trace into its volumes and, if switched on, picks the selected
 * effort of the stage. Calculate takes the vital and inspiratory capacities from the trace;
 * ComputeVariables then derives the expiratory reserve volume from those two, so it has to run
 * after any change to them. The automatic selection runs at the end of Calculate and changes the
 * selection of stored efforts too, not just of this one.
 */
#include "QVXSVCEffort.h"

#include "QVXAssert.h"
#include "QVXVisit.h"

#include <cstdint>
#include <vector>

// Shared by all efforts; atomic, so one thread may switch it while another calculates.
std::atomic<bool> QVXSVCEffort::s_autoSelection = false;

QVXSVCEffort::QVXSVCEffort()
{
    Clear();
}

void QVXSVCEffort::Clear()
{
    QVXPFEffort::Clear();
    m_sourceData.Clear();
    m_vitalCapacity = 0.0;
    m_inspiratoryCapacity = 0.0;
    m_expiratoryReserveVolume = 0.0;
    m_autoInspiratoryCapacity = 0.0;
    m_sourceTestType = PF_TEST_TYPE_SVC;
    SetTestType(PF_TEST_TYPE_SVC);
}

const double* QVXSVCEffort::FindVariable(int variableId) const
{
    switch (variableId)
    {
    case VCSVC:
        return &m_vitalCapacity;
    case ICSVC:
        return &m_inspiratoryCapacity;
    case ERVSVC:
        return &m_expiratoryReserveVolume;
    default:
        return nullptr;
    }
}

double QVXSVCEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid SVC variable: %d.", variableId);
}

void QVXSVCEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid SVC variable: %d.", variableId, value);
}

void QVXSVCEffort::ComputeVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit is not initialized.");
        return;
    }
    // Comes after the visit check, so a null visit is reported for these efforts too.
    if (GetEffortTypeID() == KindPredicted || GetEffortManual())
        return;
    // Without an inspiratory capacity there is no end-expiratory level to
    // measure the reserve from.
    m_expiratoryReserveVolume = m_inspiratoryCapacity != 0.0 ? m_vitalCapacity - m_inspiratoryCapacity : 0.0;
    SetModified(true);
}

void QVXSVCEffort::Calculate(QVXVisit* visit)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered SVC effort.");
        return;
    }
    double minimumVolume = 0.0;
    double maximumVolume = 0.0;
    double endExpiratoryLevel = 0.0;
    m_sourceData.GetTidalAverages(minimumVolume, maximumVolume, endExpiratoryLevel);
    // A level of 0.0 counts as no level found. With a minimum of 1.0, a maximum of 5.5 and a level
    // of 4.0, the inspiratory capacity is 3.0 and the vital capacity 4.5, which leaves a reserve
    // of 1.5 for ComputeVariables.
    m_inspiratoryCapacity = endExpiratoryLevel != 0.0 ? endExpiratoryLevel - minimumVolume : 0.0;
    m_vitalCapacity = maximumVolume - minimumVolume;
    m_autoInspiratoryCapacity = m_inspiratoryCapacity;

    if (!s_autoSelection)
        return;
    if (visit == nullptr)
    {
        QVX_REPORT("Visit is not initialized.");
        return;
    }
    SelectLargestVitalCapacity(*visit);
}

// The new effort is not yet in the collection: it competes first, then the
// stored efforts of the stage now being tested in index order. The first of
// equal vital capacities wins, and an effort without an inspiratory
// capacity or expiratory reserve volume never does.
void QVXSVCEffort::SelectLargestVitalCapacity(QVXVisit& visit)
{
    const uint8_t targetStage = visit.GetLastPFProtocolStageIndex();
    QVXSVCEffortsCollection& efforts = visit.GetSVCEfforts();
    std::vector<QVXSVCEffort*> candidates{this};
    const int count = efforts.GetCount();
    for (int index = 0; index < count; ++index)
    {
        QVXSVCEffort* effort = efforts.GetItemAs(index);
        if (effort != nullptr && effort->GetProtocolStage().GetIndex() == targetStage)
            candidates.push_back(effort);
    }

    QVXSVCEffort* best = nullptr;
    double bestVitalCapacity = 0.0;
    for (QVXSVCEffort* candidate : candidates)
    {
        // Each candidate loses its selection, the later winner included, so a choice made by hand
        // in this stage does not survive.
        candidate->SetSelected(false, 0);
        candidate->SetModified(true);
        const double vitalCapacity = candidate->GetVariable(VCSVC);
        const double inspiratoryCapacity = candidate->GetVariable(ICSVC);
        const double expiratoryReserveVolume = candidate->GetVariable(ERVSVC);
        if (vitalCapacity > bestVitalCapacity &&
            (inspiratoryCapacity != 0.0 || expiratoryReserveVolume != 0.0))
        {
            best = candidate;
            bestVitalCapacity = vitalCapacity;
        }
    }
    // If no candidate qualifies, the stage is left with no selected effort among them.
    if (best != nullptr)
        best->SetSelected(true, 0);
}

void QVXSVCEffort::SetCalcOption(bool on)
{
    s_autoSelection = on;
}
