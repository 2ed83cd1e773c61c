/*
 * Names the collection and its items, and compares variable ids to keep them unique.
 */
#include "QVXGXPredVariablesCollection.h"

QVXGXPredVariablesCollection::QVXGXPredVariablesCollection()
    : QVXCollectionOf("GX Variables", 0, false, "GX Variable")
{
}

bool QVXGXPredVariablesCollection::ValidateCollection(QVXValidationError& error) const
{
    // With ids 4, 7, 4 the third item is refused with code 3.
    return RefuseFirstLaterDuplicate(error, DuplicateVariable,
                                     [](const QVXGXPredVariable& first, const QVXGXPredVariable& later)
                                     { return first.GetGXVariableId() == later.GetGXVariableId(); });
}
