/*
 * Supplies the test for duplicate workstations, while the inherited helper does the search. Both
 * name and inactive flag must match, so "Lab1" and "lab1" can coexist.
 */
#include "QVXWorkstationsCollection.h"

bool QVXWorkstationsCollection::ValidateCollection(QVXValidationError& error) const
{
    return RefuseFirstLaterDuplicate(error, DuplicateName,
                                     [](const QVXWorkstation& first, const QVXWorkstation& later) {
                                         return first.GetName() == later.GetName() &&
                                                first.GetInactive() == later.GetInactive();
                                     });
}
