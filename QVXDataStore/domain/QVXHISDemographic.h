#pragma once

#include "QVXHISListItem.h"

// A demographic field of a hospital-information set-up (a row of HISDemographic).
class QVXHISDemographic : public QVXHISListItem
{
public:
    QVXHISDemographic() = default;
    QVXHISDemographic(const QVXHISDemographic& other) = default;
    QVXHISDemographic& operator=(const QVXHISDemographic& other) = default;
    ~QVXHISDemographic() override = default;
};
