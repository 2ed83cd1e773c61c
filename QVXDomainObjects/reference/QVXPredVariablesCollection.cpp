#include "QVXPredVariablesCollection.h"

QVXPredVariablesCollection::QVXPredVariablesCollection() : QVXCollectionOf("pred variable") {}

QVXPredVariablesCollection::QVXPredVariablesCollection(const QVXPredVariablesCollection& other)
    : QVXPredVariablesCollection()
{
    *this = other;
}

QVXPredVariablesCollection& QVXPredVariablesCollection::operator=(const QVXPredVariablesCollection& other)
{
    // Clearing first would empty the source too.
    if (this == &other)
        return *this;
    Clear();
    for (const QVXPredVariable& item : other.GetItems())
        Append(item);
    SetCurrentIndex(other.GetCurrentIndex());
    // The collection's own flag, not whether an item changed.
    SetModified(other.QVXDomainObject::IsModified());
    SetExists(other.Exists());
    SetOwnerKey(other.GetOwnerKey());
    return *this;
}

bool QVXPredVariablesCollection::ValidateCollection(QVXValidationError& error) const
{
    const std::vector<QVXPredVariable>& items = GetItems();
    for (size_t first = 0; first < items.size(); ++first)
    {
        for (size_t later = first + 1; later < items.size(); ++later)
        {
            if (items[first].GetVariableId() == items[later].GetVariableId() &&
                items[first].GetVariableType() == items[later].GetVariableType())
            {
                error.errorCode = DuplicateVariable;
                error.itemIndex = static_cast<int32_t>(later);
                return false;
            }
        }
    }
    return true;
}
