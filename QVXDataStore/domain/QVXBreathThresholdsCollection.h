#pragma once

#include "QVXBreathThreshold.h"
#include "QVXCollectionOf.h"

// The breath thresholds of the set-up screens, sorted by name (criterion 16,
// the only one their load takes).
class QVXBreathThresholdsCollection : public QVXCollectionOf<QVXBreathThreshold>
{
public:
    static constexpr int32_t SortByName = 16;

    QVXBreathThresholdsCollection() : QVXCollectionOf("breath threshold", SortByName) {}
};
