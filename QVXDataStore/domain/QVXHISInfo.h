#pragma once

#include "QVXHISListItem.h"

// An information item of a hospital-information set-up (a row of HISInfo).
class QVXHISInfo : public QVXHISListItem
{
public:
    QVXHISInfo() = default;
    QVXHISInfo(const QVXHISInfo& other) = default;
    QVXHISInfo& operator=(const QVXHISInfo& other) = default;
    ~QVXHISInfo() override = default;
};
