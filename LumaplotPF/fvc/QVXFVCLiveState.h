#pragma once

#include "QVXLiveAxes.h"

#include <cstdint>

// Real-time state of one FVC graph (never shared between graphs).
struct QVXFVCLiveState : QVXLiveAxes
{
    QVXFVCLiveState() : QVXLiveAxes(30.0, 6.0, 6.0) {}

    double volumeAxisCopy = 6.0;
    double previousFVC = 0.0;
    double previousPeakFlow = 0.0;
    double predictedFVC = 0.0;
    bool expiring = false;
    bool previousExpiring = false;
    int incentiveStep = 0;
    int incentiveSteps = 20;
    double stepVolume = 0.0;
    double referenceVolume = -100000.0;
    bool cakeFlicker = false;
    int cakeCounter = 0;
    // Set 1 of the flow-volume data holds an effort to show behind the live
    // trace only while RTDrawBaseline put one there; otherwise it may hold
    // the built-in sample loop, which a live blow never shows.
    bool baselineShown = false;
};
