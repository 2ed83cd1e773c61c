/*
 * Supplies the state and the default behaviour that the effort classes share: the reset, the
 * selected flag, variable access and calculation steps that do nothing until a test overrides
 * them. A test looks up its own variable and hands the pointer to ReadOwnVariable or
 * WriteOwnVariable, where null stands for a foreign id and leads to a report. The cumulative
 * challenge dose is the one calculation done here; it matches protocol stages against the visit
 * log.
 */
#include "QVXPFEffort.h"

#include "QVXAssert.h"
#include "QVXVisit.h"

namespace
{
// Day zero of the date-value scale (30 December 1899, midnight).
const QVXOleDateTime ZERO_DATE_VALUE(1899, 12, 30, 0, 0, 0);
} // namespace

QVXPFEffort::QVXPFEffort()
{
    // During construction this call reaches the base Clear, not an override, so a derived
    // constructor has to call its own Clear afterwards.
    Clear();
    // A new effort starts at day zero as a valid time; only Clear marks the
    // time as missing.
    m_effortTime = ZERO_DATE_VALUE;
}

bool QVXPFEffort::IsEvaluatedKind(uint8_t kind)
{
    // The reference rows (kinds 1, 5, 6, 7 and 9) fail this test, as does a kind without a
    // constant.
    return kind == KindMeasured || kind == KindPre || kind == KindPost || kind == KindChallenge ||
           kind == KindStage;
}

void QVXPFEffort::Clear()
{
    m_effortTime = QVXOleDateTime();
    m_key.Clear();
    m_selected = 0;
    m_rpLp = 0;
    m_artificial = 0;
    m_manual = false;
    m_effortType.Clear();
    m_protocolStage.Clear();
    m_challengeDoseUnits = 0.0;
    m_displaySlot = NoDisplaySlot;
    m_testType = PF_TEST_TYPE_None;
    m_graphColorIndex = -1;
    m_graphColor = 0;
    QVXDomainObject::Clear();
}

bool QVXPFEffort::IsSelected(int) const
{
    return m_selected != 0;
}

void QVXPFEffort::SetSelected(bool selected, int)
{
    m_selected = selected ? 1 : 0;
}

double QVXPFEffort::GetVariable(int) const
{
    return 0.0;
}

void QVXPFEffort::GetVariable(int variableId, double& value) const
{
    // Goes through the virtual first form, so a test that overrides only that one serves both.
    value = GetVariable(variableId);
}

void QVXPFEffort::SetVariable(int, double) {}

double QVXPFEffort::ReadOwnVariable(const double* variable, const char* invalidVariableFormat, int variableId,
                                    std::source_location where)
{
    if (variable == nullptr)
    {
        ReportInvalidVariable(invalidVariableFormat, variableId, where);
        return 0.0;
    }
    return *variable;
}

void QVXPFEffort::WriteOwnVariable(double* variable, const char* invalidVariableFormat, int variableId,
                                   double value, std::source_location where)
{
    if (variable == nullptr)
    {
        ReportInvalidVariable(invalidVariableFormat, variableId, where);
        return;
    }
    *variable = value;
}

void QVXPFEffort::ReportInvalidVariable(const char* invalidVariableFormat, int variableId,
                                        std::source_location where)
{
    // The reporting macro would name this file; the caller's place is the
    // one worth logging.
    ReportAssertFailure(0, where.file_name(), static_cast<int>(where.line()),
                        QVXFormat(invalidVariableFormat, variableId));
}

void QVXPFEffort::ComputeVariables(QVXVisit*) {}

void QVXPFEffort::ComputeCrossTestVariables(QVXVisit*) {}

void QVXPFEffort::LookupCrossTestVariables(QVXVisit*) {}

void QVXPFEffort::ComputeFlowsAtVolumes(bool, QVXVisit*) {}

void QVXPFEffort::Calculate(QVXVisit*) {}

void QVXPFEffort::ComputeCDUs(std::span<const QVXPFProtocolStage> protocolStages,
                              std::span<const QVXVisitLogEntry> visitLog)
{
    const uint8_t effortStageIndex = m_protocolStage.GetIndex();
    double sum = 0.0;
    // The protocol keeps its stages in stage-index order.
    for (const QVXPFProtocolStage& stage : protocolStages)
    {
        // The effort's own stage still counts: for stage index 2, stage 2 is summed and stage 3
        // ends the walk.
        if (stage.GetIndex() > effortStageIndex)
            break;
        for (const QVXVisitLogEntry& entry : visitLog)
        {
            if (entry.GetType() == QVXVisitLogEntry::ProtocolStageStarted &&
                entry.GetText() == stage.GetLabel())
            {
                // The breath count is a byte wherever doses are summed.
                sum += static_cast<uint8_t>(stage.GetBreaths()) * stage.GetDosage();
                // A stage counts once however often the log repeats its start, and a stage that
                // was not started adds nothing. Two started stages of 5 breaths at 0.25 and 5
                // breaths at 1.0 give 1.25 + 5.0 = 6.25.
                break;
            }
        }
    }
    m_challengeDoseUnits = sum;
    SetModified(true);
}

void QVXPFEffort::ComputeCDUs(QVXVisit* visit)
{
    if (visit != nullptr)
        ComputeCDUs(visit->GetProtocol().GetStages().GetItems(), visit->GetVisitLog().GetItems());
}
