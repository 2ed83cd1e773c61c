#pragma once

#include "QVXHISTestValue.h"

// A breath-by-breath value of a hospital-information set-up (HISGXBxB).
class QVXHISGXBxB : public QVXHISTestValue
{
public:
    QVXHISGXBxB() = default;
    QVXHISGXBxB(const QVXHISGXBxB& other) = default;
    QVXHISGXBxB& operator=(const QVXHISGXBxB& other) = default;
    ~QVXHISGXBxB() override = default;
};
