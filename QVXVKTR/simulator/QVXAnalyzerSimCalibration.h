#pragma once

#include "QVXAnalyzerSimulator.h"

// The flow calibration an analyzer of a hardware type applies: its
// flow-shape table and its gas corrections (BTPS and density) for the room
// and the pneumotach. A simulator that encodes through it is read back by the
// workstation as the flows of its scenario.
class QVXAnalyzerSimCalibration
{
public:
    struct Conditions
    {
        double roomTemperature = 22.0; // degrees Celsius
        double roomPressure = 745.0;   // mmHg
        double roomHumidity = 35.0;    // percent
        // The patient breathes into the pneumotach: expired gas at body
        // conditions.
        bool humanMode = false;
        double pneumotachGasTemperature = 30.0; // degrees Celsius
    };

    // Under the conditions given.
    static QVXAnalyzerSimulator::FlowCalibration ForConditions(int hwType, const Conditions& conditions);
    // Under the conditions and the analyzer set-up that a workstation's
    // hardware manager reads from the machine settings.
    static QVXAnalyzerSimulator::FlowCalibration FromSettings(int hwType);
};
