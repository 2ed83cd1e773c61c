/*
 * Gives a trend point the same state on construction and on reset, both through Clear, and reports
 * the inherited access by variable id as an error.
 */
#include "QVXTrendEffort.h"

#include "QVXAssert.h"

QVXTrendEffort::QVXTrendEffort()
{
    QVXTrendEffort::Clear();
}

void QVXTrendEffort::Clear()
{
    QVXPFEffort::Clear();
    m_value = 0.0;
    m_variableNumber = -1;
    m_dosage = 0.0;
}

double QVXTrendEffort::GetVariable(int) const
{
    QVX_REPORT("Should never get here.");
    return 0.0;
}

void QVXTrendEffort::GetVariable(int, double&) const
{
    QVX_REPORT("Should never get here.");
}

void QVXTrendEffort::SetVariable(int, double)
{
    QVX_REPORT("Should never get here.");
}
