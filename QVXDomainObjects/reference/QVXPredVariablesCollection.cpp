/*
 * Copies an author's equations item by item and checks that no variable and equation type occur
 * together twice.
 */
#include "QVXPredVariablesCollection.h"

QVXPredVariablesCollection::QVXPredVariablesCollection() : QVXCollectionOf("pred variable") {}

// The delegated default constructor gives the base its item name before the assignment fills the
// new, empty collection.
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
    // The index and flags follow the appends, so the source's values stand whatever appending does
    // to them.
    SetCurrentIndex(other.GetCurrentIndex());
    // The collection's own flag, not whether an item changed.
    SetModified(other.QVXDomainObject::IsModified());
    SetExists(other.Exists());
    SetOwnerKey(other.GetOwnerKey());
    return *this;
}

bool QVXPredVariablesCollection::ValidateCollection(QVXValidationError& error) const
{
    // Both numbers must match: items (12, 0) and (12, 1) pass together, while a second (12, 0)
    // fails with code 3.
    return RefuseFirstLaterDuplicate(error, DuplicateVariable,
                                     [](const QVXPredVariable& first, const QVXPredVariable& later)
                                     {
                                         return first.GetVariableId() == later.GetVariableId() &&
                                                first.GetVariableType() == later.GetVariableType();
                                     });
}
