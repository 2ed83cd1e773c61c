/*
 * Describes one forced expiration from time 0 to endTime, with its timing, peak flow and decay
 * taken from the QVXAnalyzerScenario constants.
 */
#pragma once

#include "QVXAnalyzerScenario.h"
#include "QVXSyntheticManoeuvres.h"

// The simulated patient's forced expiration in the form the spirometry
// tests sample.
inline synthetic::ForcedExpiration ScenarioExpiration(double endTime)
{
    synthetic::ForcedExpiration shape;
    shape.startTime = 0.0;
    shape.endTime = endTime;
    shape.startVolume = 0.0;
    shape.peakTime = QVXAnalyzerScenario::PEAK_TIME;
    shape.riseTime = QVXAnalyzerScenario::RISE_TIME;
    shape.roundedRiseTime = QVXAnalyzerScenario::BLOW_RISE_TIME;
    shape.roundedTopTime = QVXAnalyzerScenario::ROUNDED_TOP_TIME;
    shape.peakFlow = QVXAnalyzerScenario::PEAK_FLOW;
    // The list holds a single term, weighted 1.0, so one time constant governs the whole decay.
    shape.decay = {{1.0, QVXAnalyzerScenario::DECAY_TIME_CONSTANT}};
    return shape;
}
