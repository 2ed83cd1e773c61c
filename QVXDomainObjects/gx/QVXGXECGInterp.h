#pragma once

#include "QVXGXPhraseEntry.h"

// An ECG interpretation, a ready-made phrase offered when a gas-exchange
// test is reviewed.
class QVXGXECGInterp : public QVXGXPhraseEntry
{
public:
    QVXGXECGInterp() = default;
    QVXGXECGInterp(const QVXGXECGInterp& other) = default;
    QVXGXECGInterp& operator=(const QVXGXECGInterp& other) = default;
    ~QVXGXECGInterp() override = default;
};
