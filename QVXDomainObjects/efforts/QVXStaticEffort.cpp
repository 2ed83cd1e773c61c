#include "QVXStaticEffort.h"

#include "QVXAssert.h"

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
} // namespace

QVXStaticEffort::QVXStaticEffort()
{
    Clear();
}

void QVXStaticEffort::Clear()
{
    QVXPFEffort::Clear();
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
    QVXPFEffort::SetSelected(m_inspiratorySelected || m_expiratorySelected || m_recoilSelected, 0);
}

const double* QVXStaticEffort::FindVariable(int variableId) const
{
    const auto found = std::find(VARIABLE_IDS.begin(), VARIABLE_IDS.end(), variableId);
    if (found == VARIABLE_IDS.end())
        return nullptr;
    return &m_results[static_cast<size_t>(found - VARIABLE_IDS.begin())];
}

double QVXStaticEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid static variable: %d.", variableId);
}

void QVXStaticEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid static variable: %d.", variableId, value);
}
