#pragma once

#include "QVXAnalyzerScenario.h"
#include "QVXFlowTableModel.h"
#include "QVXPtyInstrument.h"
#include "QVXStrapBreathing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The USB analyzer's side of its serial line, on a pseudo-terminal: it
// answers the three-letter commands, keeps NVRAM images, switch outputs and
// analog outputs, and while streaming sends one binary packet per input
// period with the signals of a scenario. Tests send the packets themselves
// (EmitPackets); the program paces them on the clock (RunPaced).
class QVXAnalyzerSimulator
{
public:
    // The calibration the analyzer applies to the two pneumotach inputs:
    // flow = correction x shape(rangeGain x sqrtGain x sqrt(volts)), the
    // square root signed, the shape the line through (g, factor x g) at the
    // points g of a table over -10..10. The simulator encodes through its
    // inverse so that the analyzer reads back the scenario's flow.
    struct FlowCalibration
    {
        // The two-range units' stored square-root calibration.
        double lowSqrtGain = 0.461;
        double highSqrtGain = 3.1622776601683795; // sqrt(10)
        double rangeGain = 1.2;
        // Gas corrections (BTPS, density) by direction; expiration positive.
        double expiratoryCorrection = 1.0;
        double inspiratoryCorrection = 1.0;
        // Empty: no shape correction.
        std::vector<double> shapeFactors;
    };

    // The calibration gases behind the analyzer's valves. The sample line
    // carries the gas of the open valve, or the scenario's gas when none is,
    // and follows each switch with a first-order lag; the CO2 source's
    // dimming output takes light from the CO2 analyzer's detector.
    struct GasBox
    {
        // Switch outputs of the valves (-1: the analyzer has none).
        int referenceValve = -1;
        int calibrationValve = -1;
        int spanValve = -1;
        int airValve = -1;
        // Percent O2 and CO2 behind each valve.
        double referenceO2 = 21.0, referenceCO2 = 0.0;
        double calibrationO2 = 12.0, calibrationCO2 = 5.0;
        double spanO2 = 16.0, spanCO2 = 4.0;
        double airO2 = 20.93, airCO2 = 0.04;
        // Time constant of the sample line after a switch, in seconds (0:
        // none).
        double lagSeconds = 0.0;
        // Transit time of the sample line, in seconds: the analyzer reads
        // the gas at the mouth, or of a valve's switch, that long after it
        // (0: at once).
        double delaySeconds = 0.0;
        // How much sooner a valve's gas, or a gas-calibration unit's, reaches
        // the analyzer than the mouth's: the calibration port sits that much
        // nearer the analyzer along the line, as the type's gas set-up (its
        // time offset) takes it to be. Negative: farther.
        double calibrationPortLeadSeconds = 0.0;
        // Analog output of the dimming (-1: none), its range and converter
        // bits as the analyzer drives it, and the CO2 a volt of dimming
        // reads as: the detector takes the light lost for CO2 absorbed,
        // whatever gas the cell holds.
        int dimmingOutput = -1;
        double dimmingMinVolts = -10.0;
        double dimmingMaxVolts = 10.0;
        int dimmingBits = 12;
        double dimmingCO2PercentPerVolt = 25.0;
        // Switch output of the O2 analyzer's zero solenoid (-1: none):
        // while it is on, the O2 input reads zero.
        int o2ZeroValve = -1;
        // Switch output of the sample pump (-1: none) and how far it pulls
        // the pressure the room sensor reads (it sits in the sample path)
        // below the room's.
        int samplePumpOutput = -1;
        double samplePumpDropMmHg = 0.0;
    };

    // The room the analyzer's own sensors read, for the types that have
    // them.
    struct Room
    {
        double temperatureCelsius = 22.0;
        double pressureMmHg = 760.0;
        double humidityPercent = 40.0;
    };

    struct Config
    {
        int hwType = 21;
        int packetType = 0;
        int analogInputs = 16;
        int switchInputs = 0;
        int switchOutputs = 22;
        int packetKinds = 4;
        double inputPeriodMs = 5.0;
        std::string productCode = "DKTR";
        // Firmware version as its four characters, "1.10".
        std::string firmware = "1.10";
        uint8_t writeKeyByte = 0x3C;
        // The mask of the check byte of NVRAM writes; none refuses them.
        std::optional<uint8_t> nvramMask;
        int minutesOn = 90;
        // Inputs the signals go to (-1: none).
        int lowFlowInput = 7;
        int highFlowInput = 16;
        int o2Input = 0;
        int co2Input = 1;
        // Inputs of the room's temperature, pressure and humidity sensors
        // (-1: none).
        int temperatureInput = -1;
        int pressureInput = -1;
        int humidityInput = -1;
        Room room;
        // The strap cart's inputs of the three straps and the mouth
        // pressure, the shutter valve and the pump of its tank (-1: none),
        // and the switch input that tells the tank holds pressure.
        int abStrapInput = -1;
        int chestStrapInput = -1;
        int vertStrapInput = -1;
        int mouthPressureInput = -1;
        int shutterOutput = -1;
        int tankPumpOutput = -1;
        int tankSwitchInput = -1;
        // Switch output of the no-flow solenoids (-1: none): while they are
        // on, the pneumotach is shut off from the mouth (the analyzer zeroes
        // its flow) and reads no flow, whatever the subject does.
        int noFlowSolenoidOutput = -1;
        // Heart beats in the packet headers (0: at the scenario's heart
        // rate, none when it has none).
        double heartRateBpm = 0.0;
        // The switch-input byte carried as the status byte.
        uint8_t statusByte = 0;
        FlowCalibration flow;
        GasBox gasBox;
        // The CO2 analyzer's volts per percent CO2.
        double co2VoltsPerPercent = CO2_VOLTS_PER_PERCENT;
        // How far the O2 around the CO2 weakens the CO2 signal: by 1 + b x
        // O2 % / 100 (0: not at all).
        double co2BroadeningPerO2Percent = 0.0;
        // A bench fixture's transducers at rest, one input each: each reads
        // its own small zero offset, drifting slowly while the fixture runs,
        // with a little noise (none: they read 0).
        std::vector<int> fixtureInputs;
        double fixtureNoiseVolts = 0.0;
        double fixtureDriftVoltsPerMinute = 0.0;
    };

    // The simulator's own settings for a family member, by hardware type.
    static Config ForHardwareType(int hwType);
    // The firmware version a unit of the type answers, as its four
    // characters.
    static std::string FirmwareFor(int hwType);

    // Pneumotach pressure grows with the square of the flow: the volts of
    // each range are what the flow calibration turns back into the flow,
    // limited to the converter's range.
    static double PneumotachVolts(const FlowCalibration& calibration, double flowLps, bool highRange);
    // How far the CO2 analyzer's output rises with its source dimmed by the
    // volts given (not at all on a type without the dimming output).
    static double DimmedCO2Volts(const Config& config, double dimmingVolts);
    static constexpr double O2_VOLTS_PER_PERCENT = 0.1;
    static constexpr double CO2_VOLTS_PER_PERCENT = 0.5;
    // The room sensors' outputs, which the analyzer's set-up turns back into
    // the room: the scales an environmental set-up starts from, so that a
    // set-up made on the simulator in its own room finds the set-up its
    // memory holds. The humidity sensor's output rises with the
    // temperature by the factor every reader divides out.
    static constexpr double TEMPERATURE_VOLTS_PER_DEGREE = 0.01;
    static constexpr double PRESSURE_VOLTS_PER_MMHG = 0.01;
    static constexpr double HUMIDITY_OFFSET_VOLTS = 0.8;
    static constexpr double HUMIDITY_VOLTS_PER_PERCENT = 0.031;
    static double HumidityTemperatureFactor(double celsius);
    // What the analyzer's input low-pass filter passes of a steady input:
    // its published, rounded coefficients give slightly more than 1 (100 Hz
    // filter: 1.00067). The filter is the one the I/O manager installs for
    // the analyzer's input period.
    static double SteadyInputGain(const Config& config);
    // The mouth-pressure transducer: +-200 cmH2O within the inputs' +-10 V.
    // Uncalibrated, the pressure channel reads these volts; the cart's
    // MIP/MEP calibration, a gain in cmH2O/V, turns them into cmH2O.
    static constexpr double MOUTH_PRESSURE_VOLTS_PER_CMH2O = 0.05;

    explicit QVXAnalyzerSimulator(Config config);
    ~QVXAnalyzerSimulator();
    QVXAnalyzerSimulator(const QVXAnalyzerSimulator&) = delete;
    QVXAnalyzerSimulator& operator=(const QVXAnalyzerSimulator&) = delete;

    bool IsReady() const { return m_pty.IsReady(); }
    const std::string& GetPortPath() const { return m_pty.GetPortPath(); }
    const Config& GetConfig() const { return m_config; }

    // Gas from outside the analyzer (a gas-calibration unit on its sample
    // line), asked when none of the analyzer's own valves is open; false
    // leaves the scenario's gas. Called with the simulator's lock held.
    using GasSupply = std::function<bool(double& o2Pct, double& co2Pct)>;
    void SetGasSupply(GasSupply supply);
    // To be called before the outside gas changes: the sample line's lag
    // and transit start from here.
    void GasSupplyChanging();
    // Told of each switch output command before the output changes, with
    // the simulator's lock held.
    using SwitchObserver = std::function<void(int output, bool on)>;
    void SetSwitchObserver(SwitchObserver observer);

    void SetScenario(QVXAnalyzerScenario scenario);
    // Scenarios that each take over when the stream next starts, in order
    // (one syringe stroke per acquisition); the last stays once the queue
    // is empty.
    void QueueScenarios(const std::vector<QVXAnalyzerScenario>& scenarios);
    // From the next stream start on, each stream plays the technician's
    // next syringe stroke (QVXSyringeTechnician): the count moves on when a
    // stream that reads the flow has run past the stroke's end, or stops in
    // the stroke's last quarter (where a slow stroke's flow dies away).
    void SetSyringeTechnician(std::function<QVXAnalyzerScenario(int stroke)> technician);
    int GetSyringeStrokesDone() const { return m_syringeStrokesDone; }
    // Heart beats flagged in the packet headers from now on (0: the
    // scenario's).
    void SetHeartRate(double bpm);
    // The volts of one input at a moment of the scenario; 0 for inputs
    // that carry no signal.
    // The strap scenario's patient breathes on his own clock, which runs
    // with the packets sent across stream starts, whatever the time given.
    double InputVolts(int input, double timeSeconds) const;
    // The strap scenario's patient (his shutter, his gas volume).
    const QVXStrapBreathing& GetStrapBreathing() const { return m_strapBreathing; }
    bool IsTankPressurized() const;
    static uint16_t VoltsToCounts(double volts);

    // Sends the next packets of the stream at once; false when not streaming.
    bool EmitPackets(int count);
    // Sends packets on the steady clock until Stop (the program's loop);
    // a speed above 1 plays the stream that many times as fast.
    void RunPaced(double speed = 1.0);
    void Stop() { m_stopping = true; }
    // Bytes sent as they are (a corrupt packet, half a packet).
    void SendRaw(const std::vector<uint8_t>& bytes);
    // The analyzer goes away: the line hangs up.
    void Disappear() { m_pty.Disappear(); }

    bool IsStreaming() const { return m_streaming; }
    // Counts the stream starts, so a feeder can tell a new stream from the
    // one whose unread packets the manager threw away.
    int GetStreamStarts() const { return m_streamStarts; }
    // While refusing, a stream start is answered "BAD" and nothing streams.
    void SetRefusingStreamStart(bool refusing) { m_refusingStreamStart = refusing; }
    // While holding, commands are taken but not answered; the release
    // answers them in order, as an analyzer that answers late.
    void HoldAnswers(bool holding);
    int GetPacketsSent() const { return m_packetsSent; }
    std::vector<uint8_t> GetActiveInputMask() const;
    bool GetSwitchOutput(int output) const;
    int GetOutputCounts(int output) const;
    // Every command received, as its letters ("TST", "WFC" ...).
    std::vector<std::string> CommandLetters() const;
    std::vector<std::vector<uint8_t>> Commands() const;
    void ClearCommands();
    // Image memory; unwritten bytes read as 255.
    std::vector<uint8_t> GetMemory(int image, int address, int count) const;
    void SetMemory(int image, int address, const std::vector<uint8_t>& bytes);
    // The packet the stream would send next for the active inputs and the
    // given kind, sequence and time (for tests of the layout).
    std::vector<uint8_t> BuildPacket(int kind, int sequence, bool beat, double timeSeconds) const;

private:
    std::vector<uint8_t> Respond(const std::vector<uint8_t>& received);
    // The length of the command at the start of the buffer; 0 while it is
    // incomplete, -1 for letters the analyzer does not know.
    int CommandLength(const std::vector<uint8_t>& buffer) const;
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& command);
    // InputVolts and BuildPacket with the lock already held (the serial
    // thread's packets).
    double InputVoltsLocked(int input, double timeSeconds) const;
    std::vector<uint8_t> BuildPacketLocked(int kind, int sequence, bool beat, double timeSeconds) const;
    void SendLocked(const std::vector<uint8_t>& bytes);
    void EmitLocked(int count);
    // The scenario's flow at the time, with its gas as far back as the
    // sample line takes.
    QVXAnalyzerSignals AtTheAnalyzer(double timeSeconds) const;
    // The scenario's signals with the sample line's gas as the gas box has
    // it: lagged after the last switch.
    QVXAnalyzerSignals LaggedGas(QVXAnalyzerSignals signals) const;
    // The volts the dimming output drives now (0 without one).
    double DimmingVolts() const;
    // The gas the open valve gives, or the outside supply's; false when
    // neither gives any.
    bool ValveGas(double& o2, double& co2) const;
    // Called before a switch output changes: the lag starts from here.
    void StartGasStep();
    // The scenario's signals at the stream time, the strap patient's on his
    // own clock.
    QVXAnalyzerSignals ScenarioAt(double timeSeconds) const;
    // The strap patient's volts on a strap or mouth-pressure input; false
    // for another input.
    bool StrapVolts(int input, double& volts) const;
    bool FixtureVolts(int input, double& volts) const;
    // The shutter moves the strap patient; the pump fills the tank, and the
    // analyzer shows it full on the tank's switch input.
    void SwitchStrapCart(int output, bool on);
    // Whether a switch output of the gas box is on (false for none).
    bool IsOn(int output) const;
    // The CO2 analyzer's output for the percents of CO2 and O2 at its cell.
    double CO2Volts(double percent, double o2Percent) const;

    Config m_config;
    // The infrared response of the type's CO2 analyzer, which the
    // workstation linearises again.
    QVXFlowTableModel m_co2Response;
    QVXAnalyzerScenario m_scenario;
    std::deque<QVXAnalyzerScenario> m_queuedScenarios;
    QVXPtyInstrument m_pty;
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_pending;
    std::vector<std::vector<uint8_t>> m_commands;
    std::vector<uint8_t> m_mask;
    std::array<bool, 64> m_switches{};
    std::array<int, 32> m_outputCounts{};
    std::map<int, std::vector<uint8_t>> m_memory;
    std::atomic<bool> m_streaming{false};
    std::atomic<int> m_streamStarts{0};
    std::atomic<bool> m_refusingStreamStart{false};
    // Under m_mutex.
    bool m_holdingAnswers = false;
    std::atomic<bool> m_stopping{false};
    int m_sequence = 0;
    int m_kind = 0;
    std::atomic<int> m_packetsSent{0};
    int m_streamPackets = 0;
    int m_packetsSinceBeat = 0;
    // The sample line's clock runs with the packets sent, across streams.
    double m_gasSeconds = 0.0;
    double m_gasStepSeconds = -1.0e9;
    double m_gasStepO2 = 0.0;
    double m_gasStepCO2 = 0.0;
    QVXStrapBreathing m_strapBreathing;
    double m_strapSeconds = 0.0;
    // How long the bench fixture has streamed, over every stream.
    double m_fixtureSeconds = 0.0;
    std::function<QVXAnalyzerScenario(int)> m_syringeTechnician;
    std::atomic<int> m_syringeStrokesDone{0};
    bool m_syringeStrokeCounted = false;
    GasSupply m_gasSupply;
    SwitchObserver m_switchObserver;
};
