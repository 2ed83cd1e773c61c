/*
 * Answers look-ups by variable id with a linear scan, quietly giving -1 on a miss, and can drop
 * all the items of one test type. Clear also resets the load filter, so a reused collection starts
 * unfiltered.
 */
#include "QVXVariablesCollection.h"

QVXVariablesCollection::QVXVariablesCollection() : QVXCollectionOf("variable", SortByVariableId)
{
    Clear();
}

void QVXVariablesCollection::Clear()
{
    m_testType = 0;
    m_manualEntryOnly = false;
    QVXCollectionOf::Clear();
}

int QVXVariablesCollection::GetVariableId(int index) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    return GetItems()[static_cast<size_t>(index)].GetVariableId();
}

int QVXVariablesCollection::FindVariable(int variableId) const
{
    const int count = GetCount();
    for (int index = 0; index < count; ++index)
    {
        if (GetItems()[static_cast<size_t>(index)].GetVariableId() == variableId)
            return index;
    }
    return -1;
}

void QVXVariablesCollection::RemoveTestTypeVariables(int testType)
{
    // Removing an item moves the next one to the same index, so the scan
    // stays there.
    int index = 0;
    while (index < GetCount())
    {
        if (GetItems()[static_cast<size_t>(index)].GetTestType() == testType)
        {
            // Remove takes no index and works on the current item, so the current index has to be
            // set before each call.
            SetCurrentIndex(index);
            Remove();
        }
        else
        {
            ++index;
        }
    }
}
