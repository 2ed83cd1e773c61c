#pragma once

#include "QVXHISTestValue.h"

// A gas-exchange test value of a hospital-information set-up (HISGXTest).
class QVXHISGXTest : public QVXHISTestValue
{
public:
    QVXHISGXTest() = default;
    QVXHISGXTest(const QVXHISGXTest& other) = default;
    QVXHISGXTest& operator=(const QVXHISGXTest& other) = default;
    ~QVXHISGXTest() override = default;
};
