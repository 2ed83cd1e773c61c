#include "QVXWorkstationsCollection.h"

bool QVXWorkstationsCollection::ValidateCollection(QVXValidationError& error) const
{
    const std::vector<QVXWorkstation>& workstations = GetItems();
    for (size_t earlier = 0; earlier < workstations.size(); ++earlier)
    {
        for (size_t later = earlier + 1; later < workstations.size(); ++later)
        {
            if (workstations[earlier].GetName() == workstations[later].GetName() &&
                workstations[earlier].GetInactive() == workstations[later].GetInactive())
            {
                error.itemIndex = static_cast<int32_t>(later);
                error.errorCode = DuplicateName;
                return false;
            }
        }
    }
    return true;
}
