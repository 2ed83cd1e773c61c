#pragma once

#include "QVXDoubleArray.h"

class QVXChanModel;

// A flow-shape table: one factor per volts value over -10 .. +10 V. The
// built-in table corrects the bend of the flow electronics around 0 V and is
// 1.0 beyond about 2.1 V either way.
class QVXSqrtTable : public QVXDoubleArray
{
public:
    static constexpr int DEFAULT_COUNT = 1025;

    QVXSqrtTable();
    ~QVXSqrtTable() override;

    // Empties the model, then one point (factor x volts, volts) per value.
    void FillChanModel(QVXChanModel& model) const;
    // The built-in factors, 1025 values.
    static const std::vector<double>& DefaultFactors();
};
