#pragma once

#include "QVXAlarm.h"
#include "QVXCollectionOf.h"

// The alarms of one alarm set, sorted by label by default. Labels must be
// unique within the set, as the alarm display tells alarms apart by them.
class QVXAlarmsCollection : public QVXCollectionOf<QVXAlarm>
{
public:
    // Validation code of two alarms with the same label.
    static constexpr int32_t DuplicateLabel = 2;

    QVXAlarmsCollection() : QVXCollectionOf("alarm", 18) {}

    // The first pair i < j whose labels are equal byte for byte fails with
    // item index j.
    bool ValidateCollection(QVXValidationError& error) const override;
};
