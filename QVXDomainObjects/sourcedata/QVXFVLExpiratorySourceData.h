#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The expiratory half of a flow-volume loop. Its Clear declares the channels:
//   Volume x1000, stored, 16-bit
//   Time x200, stored, 16-bit
//   Flow x1000, stored, 16-bit
class QVXFVLExpiratorySourceData : public QVXSourceData
{
public:
    QVXFVLExpiratorySourceData();

    // The base Clear, then the channels declared again.
    void Clear() override;
};
