#include "QVXPlethEffort.h"

#include "QVXAssert.h"

namespace
{
// What a cleared effort records as the kind of its source.
constexpr int32_t DEFAULT_SOURCE_TYPE = 1;
} // namespace

QVXPlethEffort::QVXPlethEffort()
{
    Clear();
}

void QVXPlethEffort::Clear()
{
    QVXPFEffort::Clear();
    SetTestType(PF_TEST_TYPE_Pleth);
    m_sourceType = DEFAULT_SOURCE_TYPE;
    m_rawSelected = false;
    m_tgvSelected = false;
    m_results.fill(0.0);
    m_manualFitLines.fill(0.0);
    m_externalResistance = 0.0;
    m_boxVolume = 0.0;
    m_autoFitLines.fill(0.0);
    m_switchInErrorMl = 0.0;
    m_inspiratoryCapacity = 0.0;
    m_expiratoryReserveVolume = 0.0;
    m_vitalCapacity = 0.0;
}

bool QVXPlethEffort::IsSelected(int flagIndex) const
{
    switch (flagIndex)
    {
    case 0:
        return QVXPFEffort::IsSelected(0);
    case RAWFlag:
        return m_rawSelected;
    case TGVFlag:
        return m_tgvSelected;
    default:
        QVX_REPORT("Invalid pleth select flag index: %d.", flagIndex);
        return false;
    }
}

void QVXPlethEffort::SetSelected(bool selected, int flagIndex)
{
    switch (flagIndex)
    {
    case 0:
        // The effort's own flag follows the RAW and TGV flags; it cannot be
        // cleared on its own.
        QVXPFEffort::SetSelected(true, 0);
        return;
    case RAWFlag:
        m_rawSelected = selected;
        break;
    case TGVFlag:
        m_tgvSelected = selected;
        break;
    default:
        QVX_REPORT("Invalid pleth select flag index: %d.", flagIndex);
        break;
    }
    QVXPFEffort::SetSelected(m_rawSelected || m_tgvSelected || GetEffortRpLp() != 0, 0);
}

const double* QVXPlethEffort::FindVariable(int variableId) const
{
    if (variableId >= VPant && variableId <= VPantFreq)
        return &m_results[static_cast<size_t>(variableId - VPant)];
    if (variableId >= PlethClosedOffset && variableId <= PlethOpenESlope)
        return &m_manualFitLines[static_cast<size_t>(variableId - PlethClosedOffset)];
    switch (variableId)
    {
    case SwitchInError:
        return &m_switchInErrorMl;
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

double QVXPlethEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid pleth variable: %d.", variableId);
}

void QVXPlethEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid pleth variable: %d.", variableId, value);
}
