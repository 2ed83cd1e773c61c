#pragma once

#include "QVXLiveAxes.h"

// Real-time state of one SVC graph (never shared between graphs).
struct QVXSVCLiveState : QVXLiveAxes
{
    QVXSVCLiveState() : QVXLiveAxes(30.0) {}

    double previousSVC = 0.0; // L, sizes the automatic volume axis
};
