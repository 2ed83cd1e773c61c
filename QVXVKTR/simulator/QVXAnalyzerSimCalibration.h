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
    // In the room and with the analyzer set-up that a workstation's
    // hardware manager reads from the machine settings, for the subject
    // breathing into the pneumotach; a test controller arms the analyzer
    // the same way (human mode for a person, never the closed box).
    static QVXAnalyzerSimulator::FlowCalibration FromSettings(int hwType, bool humanSubject);
    // A unit of a pneumotach kind (0 Taquel, 1 Direct Connect) awaiting its
    // flow set-up, as the set-up reads its syringe strokes: its flow-channel
    // gain undoes the kind's flow-volts gain, and it applies neither gas
    // corrections nor a shape table, so a stroke's flow is the unit's bare
    // square-root law, with the kind's nominal constants (those the
    // analyzer falls back on). The types that keep their stored range gain
    // are left with it.
    static QVXAnalyzerSimulator::FlowCalibration ForFlowSetupStrokes(int hwType, int pneumoKind);
    // The room of the machine settings: what a workstation reads for an
    // analyzer without room sensors, and what the sensors of the others
    // are given to read.
    static QVXAnalyzerSimulator::Room SettingsRoom();
    // As the workstation arms the analyzer for a gas-exchange test: for
    // ambient air, its calculations correcting the patient's expired gas
    // at the mouth (34 C, saturated) for its density against the room's
    // air. The expiratory flow is encoded as the room-air pneumotach reads
    // that gas, so the calculations give back the scenario's flow.
    static QVXAnalyzerSimulator::FlowCalibration FromSettingsForGasExchange(int hwType);
    // The room and the flow calibration of the settings for the scenario's
    // subject (the patient of a gas-exchange test when asked), and the
    // cart's sample line.
    static void ApplySettings(QVXAnalyzerSimulator::Config& config, const QVXAnalyzerScenario& scenario,
                              bool gasExchangeTest = false);
    // Where the gas-exchange calculations take the expired gas to be.
    static constexpr double MOUTH_GAS_TEMPERATURE = 34.0;
    static constexpr double SAMPLE_LINE_DELAY_SECONDS = 0.55;
    static constexpr double SAMPLE_LINE_RISE_SECONDS = 0.06;
    // The CO2 analyzer's carrier broadening by the O2 around it, which a
    // new unit's channel settings correct (gain 1 per percent O2).
    static constexpr double CO2_BROADENING_PER_O2_PERCENT = 1.0;
};
