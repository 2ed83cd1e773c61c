#pragma once

#include "QVXGXPhraseEntry.h"

// A reason for stopping the exercise, a ready-made phrase offered when a
// gas-exchange test is reviewed.
class QVXGXStoppedReason : public QVXGXPhraseEntry
{
public:
    QVXGXStoppedReason() = default;
    QVXGXStoppedReason(const QVXGXStoppedReason& other) = default;
    QVXGXStoppedReason& operator=(const QVXGXStoppedReason& other) = default;
    ~QVXGXStoppedReason() override = default;
};
