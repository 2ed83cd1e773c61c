/*
 * Supplies the label comparison for the inherited duplicate search; two alarms with empty labels
 * count as duplicates too.
 */
#include "QVXAlarmsCollection.h"

bool QVXAlarmsCollection::ValidateCollection(QVXValidationError& error) const
{
    return RefuseFirstLaterDuplicate(error, DuplicateLabel,
                                     [](const QVXAlarm& first, const QVXAlarm& later)
                                     { return first.GetLabel() == later.GetLabel(); });
}
