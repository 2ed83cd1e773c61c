#include "QVXAlarmsCollection.h"

bool QVXAlarmsCollection::ValidateCollection(QVXValidationError& error) const
{
    const std::vector<QVXAlarm>& alarms = GetItems();
    for (size_t first = 0; first < alarms.size(); ++first)
    {
        for (size_t second = first + 1; second < alarms.size(); ++second)
        {
            if (alarms[first].GetLabel() == alarms[second].GetLabel())
            {
                error.errorCode = DuplicateLabel;
                error.itemIndex = static_cast<int32_t>(second);
                return false;
            }
        }
    }
    return true;
}
