#pragma once

#include "QVXHISTestValue.h"

// A pulmonary-function test value of a hospital-information set-up (HISPFTest).
class QVXHISPFTest : public QVXHISTestValue
{
public:
    QVXHISPFTest() = default;
    QVXHISPFTest(const QVXHISPFTest& other) = default;
    QVXHISPFTest& operator=(const QVXHISPFTest& other) = default;
    ~QVXHISPFTest() override = default;
};
