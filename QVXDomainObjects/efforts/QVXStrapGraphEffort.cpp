/*
 * Holds a strap trace for drawing only, with variable access reduced to stubs and selection
 * forwarded to the base's flag 0.
 */
#include "QVXStrapGraphEffort.h"

QVXStrapGraphEffort::QVXStrapGraphEffort()
{
    // Qualified, so this class's own Clear runs.
    QVXStrapGraphEffort::Clear();
}

void QVXStrapGraphEffort::Clear()
{
    QVXPFEffort::Clear();
    m_sourceData.Clear();
}

double QVXStrapGraphEffort::GetVariable(int /*variableId*/) const
{
    return 0.0;
}

void QVXStrapGraphEffort::SetVariable(int /*variableId*/, double /*value*/) {}

bool QVXStrapGraphEffort::IsSelected() const
{
    return QVXPFEffort::IsSelected(0);
}

void QVXStrapGraphEffort::SetSelected(bool selected)
{
    QVXPFEffort::SetSelected(selected, 0);
}
