/*
 * Stores the results of one forced-vital-capacity effort as a flat array of doubles and translates
 * sparse variable ids into positions in it. Reads and writes by id both go through FindVariable,
 * which searches VARIABLE_IDS; the position found there is the position in m_variables, so the two
 * arrays must keep the same order and length. Clearing and copying treat the base part first, then
 * the codes and values held here. The option flags are static, so clearing or copying an effort
 * leaves them alone.
 */
#include "QVXFVCEffort.h"

#include "QVXAssert.h"

#include <algorithm>

namespace
{
// The place of each variable in the effort's values.
constexpr std::array<int32_t, QVXFVCEffort::VariableCount> VARIABLE_IDS = {
    QVXFVCEffort::FVC,        QVXFVCEffort::FEV05,     QVXFVCEffort::FEV1,      QVXFVCEffort::FEV2,
    QVXFVCEffort::FEV3,       QVXFVCEffort::FEV6,      QVXFVCEffort::FEV7,      QVXFVCEffort::FEV10,
    QVXFVCEffort::FEV05FVC,   QVXFVCEffort::FEV1FVC,   QVXFVCEffort::FEV2FVC,   QVXFVCEffort::FEV3FVC,
    QVXFVCEffort::FEV6FVC,    QVXFVCEffort::FEV05FEV6, QVXFVCEffort::FEV1FEV6,  QVXFVCEffort::FEV2FEV6,
    QVXFVCEffort::FEV3FEV6,   QVXFVCEffort::FEFMax,    QVXFVCEffort::PEF,       QVXFVCEffort::FEFMaxFVC,
    QVXFVCEffort::FEFMaxFEV6, QVXFVCEffort::ToFEFMax,  QVXFVCEffort::VolExtrap, QVXFVCEffort::ExpTime,
    QVXFVCEffort::FEF10,      QVXFVCEffort::FEF25,     QVXFVCEffort::FEF40,     QVXFVCEffort::FEF50,
    QVXFVCEffort::FEF60,      QVXFVCEffort::FEF70,     QVXFVCEffort::FEF75,     QVXFVCEffort::FEF80,
    QVXFVCEffort::FEF85,      QVXFVCEffort::FEF90,     QVXFVCEffort::FEF50FVC,  QVXFVCEffort::FEF75FVC,
    QVXFVCEffort::FEF2575,    QVXFVCEffort::FEF7585,   QVXFVCEffort::FET2575,   QVXFVCEffort::FEF2001200,
    QVXFVCEffort::FIVC,       QVXFVCEffort::FIV1,      QVXFVCEffort::FIV1FIVC,  QVXFVCEffort::FIFMax,
    QVXFVCEffort::FIF25,      QVXFVCEffort::FIF50,     QVXFVCEffort::FIF75,     QVXFVCEffort::FIF2575,
    QVXFVCEffort::FEF50FIF50, QVXFVCEffort::MP30,      QVXFVCEffort::VMax60,    QVXFVCEffort::VMax70,
    QVXFVCEffort::VMax80,     QVXFVCEffort::FEV1SVC,   QVXFVCEffort::VCSVC,     QVXFVCEffort::ICSVC,
    QVXFVCEffort::TLC,        QVXFVCEffort::RV,        QVXFVCEffort::MMET,      QVXFVCEffort::FVCMeanTr,
    QVXFVCEffort::PAlvPeak,   QVXFVCEffort::VolPAlvPk,
};

// The slow-vital-capacity ERV is not kept here: a write of it is dropped
// without a report, while a read is reported like any unknown id.
constexpr int32_t IGNORED_ERV_ID = 54;
} // namespace

bool QVXFVCEffort::s_useBestFVCForFlows = false;
bool QVXFVCEffort::s_atsAcceptabilityCheck = false;
bool QVXFVCEffort::s_atsExtraCheck = false;
bool QVXFVCEffort::s_useNewATSCodes = true;

QVXFVCEffort::QVXFVCEffort()
{
    // Inside a constructor this virtual call runs this class's own Clear, even for an object of a
    // derived class.
    Clear();
}

QVXFVCEffort::QVXFVCEffort(const QVXFVCEffort& other) : QVXPFEffort(other)
{
    Copy(other);
}

QVXFVCEffort& QVXFVCEffort::operator=(const QVXFVCEffort& other)
{
    QVXPFEffort::operator=(other);
    Copy(other);
    return *this;
}

void QVXFVCEffort::Clear()
{
    QVXPFEffort::Clear();
    // Set after the base has been cleared, so the FVC type stands whatever the base leaves there.
    SetTestType(PF_TEST_TYPE_FVC);
    m_atsCodes.clear();
    m_variables.fill(0.0);
}

void QVXFVCEffort::Copy(const QVXFVCEffort& other)
{
    m_atsCodes = other.m_atsCodes;
    m_variables = other.m_variables;
}

// Linear search, as the ids are neither contiguous nor sorted: FEV1 has id 4 but stands third in
// the table, so its value is m_variables[2]. A new id needs an entry in VARIABLE_IDS and a larger
// VariableCount, or it is treated as unknown.
const double* QVXFVCEffort::FindVariable(int variableId) const
{
    const auto found = std::find(VARIABLE_IDS.begin(), VARIABLE_IDS.end(), variableId);
    if (found == VARIABLE_IDS.end())
        return nullptr;
    return &m_variables[static_cast<size_t>(found - VARIABLE_IDS.begin())];
}

double QVXFVCEffort::GetVariable(int variableId) const
{
    const double* variable = FindVariable(variableId);
    if (variable == nullptr)
    {
        // The 0.0 returned after the report equals a cleared variable, so the result alone does
        // not tell an unknown id from an unset value.
        QVX_REPORT("Invalid FVC variable: %d.", variableId);
        return 0.0;
    }
    return *variable;
}

// Stores just the one value; ratios are not recomputed, so writing FEV1 leaves FEV1FVC as it was.
void QVXFVCEffort::SetVariable(int variableId, double value)
{
    // Must precede the look-up: 54 is not in VARIABLE_IDS and would otherwise be reported.
    if (variableId == IGNORED_ERV_ID)
        return;
    double* variable = FindVariable(variableId);
    if (variable == nullptr)
    {
        QVX_REPORT("Invalid FVC variable: %d.", variableId);
        return;
    }
    *variable = value;
}

void QVXFVCEffort::SetUseBestFVCForFlows(bool on)
{
    s_useBestFVCForFlows = on;
}

bool QVXFVCEffort::GetUseBestFVCForFlows()
{
    return s_useBestFVCForFlows;
}

void QVXFVCEffort::SetATSAcceptabilityCheck(bool on)
{
    s_atsAcceptabilityCheck = on;
}

void QVXFVCEffort::SetATSExtraCheck(bool on)
{
    s_atsExtraCheck = on;
}

void QVXFVCEffort::SetUseNewATSCodes(bool on)
{
    s_useNewATSCodes = on;
}
