#include "QVXGXPredVariablesCollection.h"

QVXGXPredVariablesCollection::QVXGXPredVariablesCollection()
    : QVXCollectionOf("GX Variables", 0, false, "GX Variable")
{
}

bool QVXGXPredVariablesCollection::ValidateCollection(QVXValidationError& error) const
{
    const std::vector<QVXGXPredVariable>& items = GetItems();
    for (size_t first = 0; first < items.size(); ++first)
    {
        for (size_t later = first + 1; later < items.size(); ++later)
        {
            if (items[first].GetGXVariableId() == items[later].GetGXVariableId())
            {
                error.errorCode = DuplicateVariable;
                error.itemIndex = static_cast<int32_t>(later);
                return false;
            }
        }
    }
    return true;
}
