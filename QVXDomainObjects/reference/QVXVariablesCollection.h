#pragma once

#include "QVXCollectionOf.h"
#include "QVXVariable.h"

#include <cstdint>

// The variable definitions the data store loaded, narrowed by the load
// filter of this collection.
class QVXVariablesCollection : public QVXCollectionOf<QVXVariable>
{
public:
    // Loaded by variable id, ascending.
    static constexpr int32_t SortByVariableId = 8;

    QVXVariablesCollection();

    // No items, no load filter, then the default sort.
    void Clear() override;

    // Variable id of the item; -1 for an index outside the items, without a
    // report.
    int GetVariableId(int index) const;
    // Index of the first item with the id; -1 when none has it.
    int FindVariable(int variableId) const;
    // Removes every item of the test type.
    void RemoveTestTypeVariables(int testType);

    // Load filter: only the variables of this PF_TEST_TYPE (0 loads all)...
    int32_t GetTestType() const { return m_testType; }
    void SetTestType(int32_t testType) { m_testType = testType; }
    // ...and only those that may be entered by hand.
    bool GetManualEntryOnly() const { return m_manualEntryOnly; }
    void SetManualEntryOnly(bool manualEntryOnly) { m_manualEntryOnly = manualEntryOnly; }

private:
    int32_t m_testType = 0;
    bool m_manualEntryOnly = false;
};
