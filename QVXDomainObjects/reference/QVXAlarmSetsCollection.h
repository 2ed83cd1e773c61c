#pragma once

#include "QVXAlarmSet.h"
#include "QVXCollectionOf.h"

// The alarm sets of the set-up screens, sorted by name (criterion 17).
class QVXAlarmSetsCollection : public QVXCollectionOf<QVXAlarmSet>
{
public:
    static constexpr int32_t SortByName = 17;

    QVXAlarmSetsCollection() : QVXCollectionOf("alarm set", SortByName) {}
};
