/*
 * Plays the analyzer's side of the serial protocol on a pseudo-terminal. Received bytes collect in
 * Respond, which cuts them into commands and sends what Answer returns; SRA starts a stream and
 * QST ends it. While a stream runs, RunPaced or EmitPackets moves the clocks on and builds
 * packets, in which the scenario's signals pass through the gas line and the flow calibration to
 * become volts and 16-bit counts. Calls from outside, such as EmitPackets or SetMemory, take one
 * non-recursive mutex; the helpers behind them, such as StartGasStep and Answer, expect it held
 * and must not take it again.
 */
#include "QVXAnalyzerSimulator.h"

#include "QVXBWFilter.h"
#include "QVXDKTRIOMan.h"
#include "QVXKTRVKTRTables.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
// Whether the stream's input mask carries the input.
bool InputActive(const std::vector<uint8_t>& mask, int input)
{
    // Input 17 is bit 1 of byte 2. A negative input, one the type lacks, and an input past the
    // mask's end count as inactive.
    return input >= 0 && size_t(input / 8) < mask.size() &&
           ((mask[size_t(input / 8)] >> (input % 8)) & 1) != 0;
}

constexpr uint8_t CR = 13;
constexpr uint8_t BLANK = 32;
const std::vector<uint8_t> BAD = {'B', 'A', 'D', CR};
// The memory bytes that one RMX reply or one WFX command carries.
constexpr int BLOCK = 16;

std::string Letters(const std::vector<uint8_t>& command)
{
    return std::string(command.begin(), command.begin() + std::min<size_t>(3, command.size()));
}

std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The volts the analyzer's flow-shape model turns into the flow x. Its
// table holds a factor at each of its points g over -10..10, and the model
// reads volts v as the line through (g, factor x g) at v; that line rises,
// so the volts are found by searching the segment that holds x. Beyond the
// table the end segments go on.
double ShapeVolts(const std::vector<double>& factors, double x)
{
    const int count = int(factors.size());
    // Without at least two points there is no line to invert, so the flow passes unshaped.
    if (count < 2)
        return x;
    constexpr double LOW = -10.0, HIGH = 10.0;
    // With 21 factors the scale is 20 / 20 = 1, so the points stand 1 apart and point(3) is -7.
    const double scale = (count - 1) / (HIGH - LOW);
    auto point = [&](int i) { return i / scale + LOW; };
    auto shaped = [&](int i) { return factors[size_t(i)] * point(i); };
    int first = 0, last = count - 1;
    // Halves the range while keeping x between its ends. An x outside the table drives the search
    // into the first or the last segment, whose line the return below extends.
    while (last - first > 1)
    {
        const int middle = (first + last) / 2;
        (shaped(middle) <= x ? first : last) = middle;
    }
    const double y0 = shaped(first), y1 = shaped(last);
    // A flat segment has no slope to invert; its lower point is taken instead of dividing by zero.
    if (y1 == y0)
        return point(first);
    return point(first) + (x - y0) * (point(last) - point(first)) / (y1 - y0);
}
} // namespace

std::string QVXAnalyzerSimulator::FirmwareFor(int hwType)
{
    // The spirometer heads tell their model by their firmware: 1.02 is the
    // gas head's, an earlier one (from 1.01 on it keeps time and drives the
    // low-flow offset) the first spirometer head's; from 1.03 on the head
    // keeps its set-up, its type among it, in its own memory.
    if (hwType == 24)
        return "1.01";
    if (hwType == 37)
        return "1.02";
    // For the heads 38 and 55 this is above 1.03, so they count as keeping their set-up in their
    // own memory.
    return "1.10";
}

QVXAnalyzerSimulator::Config QVXAnalyzerSimulator::ForHardwareType(int hwType)
{
    // One row per family: packet type, analog inputs, switch inputs and
    // outputs, input period, product code, and the inputs of low flow, high
    // flow, O2 and CO2.
    struct Family
    {
        std::vector<int> hwTypes;
        int packetType;
        int analogInputs;
        int switchInputs;
        int switchOutputs;
        double inputPeriodMs;
        const char* productCode;
        std::array<int, 4> signalInputs;
    };
    // An input of -1 marks a signal the family does not have; type 46 has none of the four. In the
    // first row the high flow is input 16, just past the 16 inputs the mask covers, and
    // BuildPacketLocked sends it along with input 7.
    static const Family families[] = {
        {{5, 21, 22, 23, 26, 27, 28, 33, 34, 35, 36, 51, 52, 53, 57, 58, 59},
         0,
         16,
         0,
         22,
         5.0,
         "DKTR",
         {7, 16, 0, 1}},
        {{20, 30, 32, 49, 65}, 3, 16, 1, 7, 10.0, "STRV", {0, 1, 5, 4}},
        {{24, 37, 38, 55}, 2, 8, 0, 4, 10.0, "SPRM", {0, 1, -1, -1}},
        {{46}, 4, 8, 0, 4, 2.5, "SENS", {-1, -1, -1, -1}},
    };
    // Every other type is of the 32-input family.
    Family family{{}, 1, 32, 8, 32, 5.0, "DKTR", {17, 18, 16, 1}};
    for (const Family& candidate : families)
        if (std::find(candidate.hwTypes.begin(), candidate.hwTypes.end(), hwType) != candidate.hwTypes.end())
            family = candidate;
    Config config;
    config.hwType = hwType;
    config.packetType = family.packetType;
    config.analogInputs = family.analogInputs;
    config.switchInputs = family.switchInputs;
    config.switchOutputs = family.switchOutputs;
    // Packet type 0 spreads inputs 8 to 15 over four kinds of packet, a pair in each, so at 5 ms a
    // packet such an input is sampled every 20 ms.
    config.packetKinds = family.packetType == 0 ? 4 : 1;
    config.inputPeriodMs = family.inputPeriodMs;
    config.productCode = family.productCode;
    config.lowFlowInput = family.signalInputs[0];
    config.highFlowInput = family.signalInputs[1];
    config.o2Input = family.signalInputs[2];
    config.co2Input = family.signalInputs[3];
    config.firmware = FirmwareFor(hwType);
    // The bench fixtures read their first transducer or sensor where their
    // own map puts it, not where the family's analyzers do.
    if (hwType == 36)
    {
        config.lowFlowInput = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_LoFlowV);
        // Eight transducers with no flow through them: half a millivolt of
        // noise and a zero drifting some microvolts a minute, which the
        // flow's dead band lets through only where it outgrows the noise.
        config.fixtureInputs.push_back(config.lowFlowInput);
        // Counts on the channel constants of the second to the eighth transducer following one
        // another without a gap. The order in which they are added decides the offset and drift
        // FixtureVolts gives each.
        for (int channel = CHAN_LoFlow2V; channel <= CHAN_LoFlow8V; ++channel)
            config.fixtureInputs.push_back(QVXDKTRIOMan::InputIndexFor(hwType, channel));
        config.fixtureNoiseVolts = 0.0005;
        config.fixtureDriftVoltsPerMinute = 0.0000085;
    }
    if (hwType == 39)
        config.o2Input = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_O2V);
    // A sensor the type lacks gets a negative index, which equals none of the inputs
    // BuildPacketLocked goes through.
    config.temperatureInput = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_TempV);
    config.pressureInput = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_BaroPrV);
    config.humidityInput = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_HumidityV);
    // The valves and the dimming output where the type has them.
    GasBox& box = config.gasBox;
    box.referenceValve = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_CPXRefGas);
    box.calibrationValve = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_CPXCalGas);
    box.spanValve = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_CPXSpanGas);
    box.airValve = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_CPXAir);
    box.dimmingOutput = QVXDKTRIOMan::DacOutputFor(hwType, DAC_CO2BulbDimV, 0.0);
    box.calibrationPortLeadSeconds = QVXLookupHwType(QVXKTRTables::GasCalO2Timing, hwType)[0];
    config.abStrapInput = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_AbStrapV);
    config.chestStrapInput = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_ChestStrapV);
    config.vertStrapInput = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_VertLStrapV);
    config.mouthPressureInput = QVXDKTRIOMan::InputIndexFor(hwType, CHAN_MIPMEPV);
    config.shutterOutput = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_PatValveProx);
    config.tankPumpOutput = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_PatValvePump);
    config.noFlowSolenoidOutput = QVXDKTRIOMan::SwitchOutputIndexFor(hwType, IOSW_NoFlowSolenoids);
    // The tank's pressure switch, where the cart has a tank.
    if (config.tankPumpOutput >= 0 && config.switchInputs > 0)
        config.tankSwitchInput = 0;
    if (config.packetType == 3)
    {
        // Full scale is then 65535 counts for 5 V, so 13107 counts drive the dimming with 1 V.
        box.dimmingMinVolts = 0.0;
        box.dimmingMaxVolts = 5.0;
        box.dimmingBits = 16;
    }
    return config;
}

// The first open valve in the order of the list wins, so with several open the reference gas goes
// before calibration, span and air. With none open the gas supply decides; with no supply either,
// o2 and co2 keep the caller's values, which are the breath's gas.
bool QVXAnalyzerSimulator::ValveGas(double& o2, double& co2) const
{
    const GasBox& box = m_config.gasBox;
    const struct
    {
        int valve;
        double o2, co2;
    } valves[] = {{box.referenceValve, box.referenceO2, box.referenceCO2},
                  {box.calibrationValve, box.calibrationO2, box.calibrationCO2},
                  {box.spanValve, box.spanO2, box.spanCO2},
                  {box.airValve, box.airO2, box.airCO2}};
    for (const auto& valve : valves)
        if (valve.valve >= 0 && valve.valve < 64 && m_switches[size_t(valve.valve)])
        {
            o2 = valve.o2;
            co2 = valve.co2;
            return true;
        }
    return m_gasSupply && m_gasSupply(o2, co2);
}

double QVXAnalyzerSimulator::CO2Volts(double percent, double o2Percent) const
{
    // The O2 around the CO2 broadens its absorption lines and weakens the
    // signal; the workstation multiplies the broadening out again.
    const double broadening = m_config.co2BroadeningPerO2Percent * 0.01;
    // At a broadening of 1 per percent, 21 percent O2 leaves 1 / 1.21 of the signal, about 83
    // percent.
    const double weakened = 1.0 / (1.0 + broadening * o2Percent);
    // Scaled so that the calibration gas gives the volts its nominal
    // sensitivity gives; a type without a response curve stays linear.
    const GasBox& box = m_config.gasBox;
    const double response = m_co2Response.YFromX(box.calibrationCO2);
    // Written as a negation so that a response that is not a number also takes the linear branch.
    if (!(response > 0.0))
        return percent * m_config.co2VoltsPerPercent * weakened;
    // For the calibration gas itself the response and the broadening cancel out, and
    // calibrationCO2 x co2VoltsPerPercent is left.
    const double atCalibration = (1.0 + broadening * box.calibrationO2) / response;
    return m_co2Response.YFromX(percent) * atCalibration * weakened * box.calibrationCO2 *
           m_config.co2VoltsPerPercent;
}

bool QVXAnalyzerSimulator::IsOn(int output) const
{
    return output >= 0 && output < 64 && m_switches[size_t(output)];
}

void QVXAnalyzerSimulator::SetGasSupply(GasSupply supply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The supply is called later with the mutex held, while packets are built and when a gas step
    // starts, so it must not call back into a method that locks.
    m_gasSupply = std::move(supply);
}

// To be called before the supply's gas changes: the step starts from the gas the analyzer reads at
// this moment. Called afterwards it would take the new gas for the start, and neither the delay
// nor the lag would show.
void QVXAnalyzerSimulator::GasSupplyChanging()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StartGasStep();
}

void QVXAnalyzerSimulator::SetSwitchObserver(SwitchObserver observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switchObserver = std::move(observer);
}

// Takes the breath's gas at the analyzer, puts the gas of an open valve or the supply in its
// place, and blends from the reading kept by StartGasStep towards the result. The flow passes
// through unchanged.
QVXAnalyzerSignals QVXAnalyzerSimulator::LaggedGas(QVXAnalyzerSignals signals) const
{
    const double lag = m_config.gasBox.lagSeconds;
    ValveGas(signals.o2Pct, signals.co2Pct);
    const GasBox& box = m_config.gasBox;
    // The time since the switched gas reached the analyzer. With a delay of 0.6 s and a lead of
    // 0.2 s it stays negative for 0.4 s after the valve moved; a lead longer than the delay counts
    // as no delay.
    const double since =
        m_gasSeconds - m_gasStepSeconds - std::max(0.0, box.delaySeconds - box.calibrationPortLeadSeconds);
    // Until a switch has come down the line the analyzer reads what it
    // read when the valve moved.
    if (since < 0.0 && m_gasStepSeconds > -1.0e9)
    {
        signals.o2Pct = m_gasStepO2;
        signals.co2Pct = m_gasStepCO2;
    }
    else if (lag > 0.0 && since >= 0.0)
    {
        // The share of the old reading still left. One lag after arrival it is 37 percent, so a
        // step from 16 to 21 percent O2 then reads about 19.2.
        const double left = std::exp(-since / lag);
        signals.o2Pct += (m_gasStepO2 - signals.o2Pct) * left;
        signals.co2Pct += (m_gasStepCO2 - signals.co2Pct) * left;
    }
    return signals;
}

// Pairs the flow of this instant with gas that was at the mouth earlier, since the flow is
// measured on the spot while the gas has to travel down the sample line.
QVXAnalyzerSignals QVXAnalyzerSimulator::AtTheAnalyzer(double timeSeconds) const
{
    QVXAnalyzerSignals signals = ScenarioAt(timeSeconds);
    const double delay = m_config.gasBox.delaySeconds;
    const double lag = m_config.gasBox.lagSeconds;
    if (delay > 0.0 && !(lag > 0.0))
    {
        // Without a lag the line delays and does not mix. Times before the start of the stream are
        // held at 0.
        const QVXAnalyzerSignals earlier = ScenarioAt(std::max(0.0, timeSeconds - delay));
        signals.o2Pct = earlier.o2Pct;
        signals.co2Pct = earlier.co2Pct;
    }
    else if (lag > 0.0)
    {
        // The line mixes the breath's gas as it mixes a valve's: the mouth's
        // gas a transit time late, through the line's first-order lag (its
        // kernel taken over five time constants).
        constexpr int STEPS = 20;
        // With a lag of 0.06 s the slices are 0.015 s wide and reach back 0.3 s, each taken at its
        // middle. The sums are divided by the total weight, so a steady gas comes out unchanged
        // although the kernel is cut off.
        const double step = 5.0 * lag / STEPS;
        double weights = 0.0, o2 = 0.0, co2 = 0.0;
        for (int k = 0; k < STEPS; ++k)
        {
            const double back = (k + 0.5) * step;
            const double weight = std::exp(-back / lag);
            const QVXAnalyzerSignals earlier = ScenarioAt(std::max(0.0, timeSeconds - delay - back));
            o2 += weight * earlier.o2Pct;
            co2 += weight * earlier.co2Pct;
            weights += weight;
        }
        signals.o2Pct = o2 / weights;
        signals.co2Pct = co2 / weights;
    }
    return signals;
}

double QVXAnalyzerSimulator::DimmingVolts() const
{
    const GasBox& box = m_config.gasBox;
    if (box.dimmingOutput < 0 || box.dimmingOutput >= 32)
        return 0.0;
    // With 12 bits full scale is 4095: 0 counts give the lowest dimming voltage and 4095 the
    // highest.
    const double fullScale = double((1 << box.dimmingBits) - 1);
    return box.dimmingMinVolts + m_outputCounts[size_t(box.dimmingOutput)] / fullScale *
                                     (box.dimmingMaxVolts - box.dimmingMinVolts);
}

// The factory set-up image works out its CO2 calibration volts with this same function, so the
// stored value and the streamed signal agree on what dimming does.
double QVXAnalyzerSimulator::DimmedCO2Volts(const Config& config, double dimmingVolts)
{
    // Only dimming takes light away; a negative drive leaves the source full.
    if (config.gasBox.dimmingOutput < 0)
        return 0.0;
    return std::max(0.0, dimmingVolts) * config.gasBox.dimmingCO2PercentPerVolt * config.co2VoltsPerPercent;
}

void QVXAnalyzerSimulator::StartGasStep()
{
    // A switch that changes nothing leaves the lag as it was: it is memoryless.
    const QVXAnalyzerSignals now =
        LaggedGas(AtTheAnalyzer(m_streamPackets * m_config.inputPeriodMs / 1000.0));
    // The reading now, not the gas of the valve open until now: a switch that comes before the
    // last one has settled goes on from the mixed value, and the signal does not jump.
    m_gasStepO2 = now.o2Pct;
    m_gasStepCO2 = now.co2Pct;
    m_gasStepSeconds = m_gasSeconds;
}

// The configuration is moved in first and the other members are built from it, so it has to be
// declared ahead of them. The mask starts at zero, so packets carry no inputs until a SAC command
// sets it; its size, 4 bytes for 32 inputs, also fixes the length of that command.
QVXAnalyzerSimulator::QVXAnalyzerSimulator(Config config)
    : m_config(std::move(config)), m_co2Response(m_config.hwType),
      m_mask(size_t((m_config.analogInputs + 7) / 8), 0)
{
    m_pty.SetResponder([this](const std::vector<uint8_t>& received) { return Respond(received); });
}

QVXAnalyzerSimulator::~QVXAnalyzerSimulator()
{
    m_stopping = true;
    m_pty.Disappear();
}

void QVXAnalyzerSimulator::SetScenario(QVXAnalyzerScenario scenario)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes effect at once, even in a running stream. The next SRA replaces it if a scenario is
    // queued or a technician is set.
    m_scenario = scenario;
}

void QVXAnalyzerSimulator::QueueScenarios(const std::vector<QVXAnalyzerScenario>& scenarios)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each SRA takes one from the front, ahead of the technician. Without a technician the last
    // one taken stays in use when the queue is empty.
    m_queuedScenarios.insert(m_queuedScenarios.end(), scenarios.begin(), scenarios.end());
}

void QVXAnalyzerSimulator::SetSyringeTechnician(std::function<QVXAnalyzerScenario(int stroke)> technician)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syringeTechnician = std::move(technician);
}

void QVXAnalyzerSimulator::SetHeartRate(double bpm)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A rate of 0 or less hands the beat back to the scenario's own heart rate.
    m_config.heartRateBpm = bpm;
}

// Runs the flow calculation backwards: the gas correction of the flow's direction is divided out,
// then the shape table, then the gains, and the root is squared. With corrections and range gain
// of 1, no table and a square-root gain of 2, a flow of 4 L/s has the root 2 and gives 4 V.
double QVXAnalyzerSimulator::PneumotachVolts(const FlowCalibration& calibration, double flowLps,
                                             bool highRange)
{
    const double correction =
        flowLps >= 0.0 ? calibration.expiratoryCorrection : calibration.inspiratoryCorrection;
    if (correction == 0.0)
        return 0.0;
    const double shaped = ShapeVolts(calibration.shapeFactors, flowLps / correction);
    const double sqrtGain = highRange ? calibration.highSqrtGain : calibration.lowSqrtGain;
    const double root = shaped / (calibration.rangeGain * sqrtGain);
    // Squaring loses the direction, so the sign is copied back: a root of -2 gives -4 V. The clamp
    // is the converter's range, so stronger flows read as its end.
    return std::clamp(std::copysign(root * root, root), -10.0, 10.0);
}

double QVXAnalyzerSimulator::HumidityTemperatureFactor(double celsius)
{
    // At 22 degrees the factor is about 1.007, so 35 percent humidity is encoded as if it were
    // 35.2.
    return 1.0546 - 0.00216 * celsius;
}

// A filter passes a constant input at the sum of its b coefficients over the sum of its a
// coefficients. InputVoltsLocked divides the room sensors' volts by this gain, so that they stand
// at their scales after the filter.
double QVXAnalyzerSimulator::SteadyInputGain(const Config& config)
{
    // A period of 10 ms is 100 samples a second and one of 5 ms is 200; the 2.5 ms of type 46
    // takes the 200 Hz coefficients as well.
    const bool slowInputs = config.inputPeriodMs >= 10.0;
    const auto& a = slowInputs ? QVXBWFilter::LowPass100HzA : QVXBWFilter::LowPass200HzA;
    const auto& b = slowInputs ? QVXBWFilter::LowPass100HzB : QVXBWFilter::LowPass200HzB;
    double sumA = 0.0, sumB = 0.0;
    for (size_t k = 0; k < a.size(); ++k)
    {
        sumA += a[k];
        sumB += b[k];
    }
    return sumB / sumA;
}

uint16_t QVXAnalyzerSimulator::VoltsToCounts(double volts)
{
    // -10 V is 0 counts and 10 V is 65535. Zero volts falls on 32767.5 and is rounded up to 32768.
    const double counts = std::round((std::clamp(volts, -10.0, 10.0) + 10.0) * 65535.0 / 20.0);
    return uint16_t(counts);
}

double QVXAnalyzerSimulator::InputVolts(int input, double timeSeconds) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return InputVoltsLocked(input, timeSeconds);
}

double QVXAnalyzerSimulator::InputVoltsLocked(int input, double timeSeconds) const
{
    const QVXAnalyzerSignals signals = LaggedGas(AtTheAnalyzer(timeSeconds));
    if (double volts = 0.0; StrapVolts(input, volts))
        return volts;
    // Asked before the flow inputs, because the first transducer of type 36 is also its low-flow
    // input and would otherwise read the scenario's flow.
    if (double volts = 0.0; FixtureVolts(input, volts))
        return volts;
    // The solenoids take away the flow alone; the subject's breath and its gas go on meanwhile.
    const double flow = IsOn(m_config.noFlowSolenoidOutput) ? 0.0 : signals.flowLps;
    if (input == m_config.lowFlowInput)
        return PneumotachVolts(m_config.flow, flow, false);
    if (input == m_config.highFlowInput)
        return PneumotachVolts(m_config.flow, flow, true);
    if (input == m_config.o2Input)
        return IsOn(m_config.gasBox.o2ZeroValve) ? 0.0 : signals.o2Pct * O2_VOLTS_PER_PERCENT;
    // Dimming the source looks like CO2 that takes light away, so its volts add to those of the
    // gas.
    if (input == m_config.co2Input)
        return CO2Volts(signals.co2Pct, signals.o2Pct) + DimmedCO2Volts(m_config, DimmingVolts());
    // The room sensors as the analyzer's filtered inputs show them once
    // settled: exactly at their scales.
    const double roomInputGain = SteadyInputGain(m_config);
    if (input == m_config.temperatureInput)
        return m_config.room.temperatureCelsius * TEMPERATURE_VOLTS_PER_DEGREE / roomInputGain;
    if (input == m_config.pressureInput)
    {
        // With a room at 745 mmHg and a drop of 100, the sensor reads 645 while the pump runs.
        const double drop = IsOn(m_config.gasBox.samplePumpOutput) ? m_config.gasBox.samplePumpDropMmHg : 0.0;
        return (m_config.room.pressureMmHg - drop) * PRESSURE_VOLTS_PER_MMHG / roomInputGain;
    }
    if (input == m_config.humidityInput)
        return (HUMIDITY_OFFSET_VOLTS + m_config.room.humidityPercent *
                                            HumidityTemperatureFactor(m_config.room.temperatureCelsius) *
                                            HUMIDITY_VOLTS_PER_PERCENT) /
               roomInputGain;
    // An input with no signal behind it sits at 0 V, which goes out as 32768 counts and not as 0.
    return 0.0;
}

std::vector<uint8_t> QVXAnalyzerSimulator::BuildPacket(int kind, int sequence, bool beat,
                                                       double timeSeconds) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return BuildPacketLocked(kind, sequence, beat, timeSeconds);
}

// The first byte holds the sequence in its low seven bits and the beat in the top one. The active
// inputs follow in rising order, two bytes each with the low byte first, and packet types 1 to 3
// close with the status byte. A 32-input unit with two active inputs so sends 1 + 4 + 1 = 6 bytes.
std::vector<uint8_t> QVXAnalyzerSimulator::BuildPacketLocked(int kind, int sequence, bool beat,
                                                             double timeSeconds) const
{
    std::vector<uint8_t> packet{uint8_t((sequence & 127) | (beat ? 128 : 0))};
    auto sample = [&](int input)
    {
        const uint16_t counts = VoltsToCounts(InputVoltsLocked(input, timeSeconds));
        packet.push_back(uint8_t(counts & 255));
        packet.push_back(uint8_t(counts >> 8));
    };
    for (int input = 0; input < m_config.analogInputs; ++input)
    {
        if (size_t(input / 8) >= m_mask.size() || ((m_mask[size_t(input / 8)] >> (input % 8)) & 1) == 0)
            continue;
        if (m_config.packetType == 0 && input >= 8)
        {
            // Kind 0 carries inputs 8 and 9, kind 1 carries 10 and 11, and so on to 14 and 15 in
            // kind 3.
            if ((input % 8) / 2 == kind)
                sample(input);
        }
        else if (m_config.packetType == 0 && input == 7)
        {
            sample(7);
            // The high flow has no mask bit of its own here and goes wherever input 7, the low
            // flow, goes.
            sample(16);
        }
        else
        {
            sample(input);
        }
    }
    if (m_config.packetType >= 1 && m_config.packetType <= 3)
        packet.push_back(m_config.statusByte);
    return packet;
}

void QVXAnalyzerSimulator::SendLocked(const std::vector<uint8_t>& bytes)
{
    m_pty.Send(bytes);
}

void QVXAnalyzerSimulator::SendRaw(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SendLocked(bytes);
}

void QVXAnalyzerSimulator::EmitLocked(int count)
{
    std::vector<uint8_t> bytes;
    for (int packet = 0; packet < count; ++packet)
    {
        // Counted before the time is taken, so the first packet of a stream stands at one input
        // period and not at 0.
        ++m_streamPackets;
        ++m_packetsSinceBeat;
        const double time = m_streamPackets * m_config.inputPeriodMs / 1000.0;
        // The technician's stroke counts once a stream that reads the flow
        // has seen it whole.
        if (m_syringeTechnician && !m_syringeStrokeCounted && time >= m_scenario.SyringeStrokeEnd() &&
            InputActive(m_mask, m_config.lowFlowInput))
        {
            m_syringeStrokeCounted = true;
            // The next SRA passes this count to the technician, who then makes the following
            // stroke. A stream that ends without its stroke counted gets the same stroke again.
            ++m_syringeStrokesDone;
        }
        // Without a fixed rate the heart beats as the scenario's patient's.
        const double heartRate =
            m_config.heartRateBpm > 0.0 ? m_config.heartRateBpm : m_scenario.HeartRateAt(time);
        // The beat interval in whole packets: 72 beats a minute at 5 ms give 60000 / 360 = 166.7,
        // rounded to 167.
        const int beatPackets =
            heartRate > 0.0 ? int(std::lround(60000.0 / (heartRate * m_config.inputPeriodMs))) : 0;
        const bool beat = beatPackets > 0 && m_packetsSinceBeat >= beatPackets;
        if (beat)
            m_packetsSinceBeat = 0;
        // SRA does not reset these three clocks as it does the packet count, so a gas step, the
        // strap breathing and the transducers' drift carry on from one stream into the next.
        m_gasSeconds += m_config.inputPeriodMs / 1000.0;
        m_strapSeconds += m_config.inputPeriodMs / 1000.0;
        m_fixtureSeconds += m_config.inputPeriodMs / 1000.0;
        const std::vector<uint8_t> built = BuildPacketLocked(m_kind, m_sequence, beat, time);
        bytes.insert(bytes.end(), built.begin(), built.end());
        m_sequence = (m_sequence + 1) & 127;
        // The lower bound of 1 keeps a configuration without packet kinds from dividing by zero.
        m_kind = (m_kind + 1) % std::max(m_config.packetKinds, 1);
    }
    SendLocked(bytes);
    m_packetsSent += count;
}

// Lets a caller step the stream itself: the packets go out at once, whatever the wall clock says,
// while the stream's time moves on one input period for each.
bool QVXAnalyzerSimulator::EmitPackets(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_streaming)
        return false;
    EmitLocked(count);
    return true;
}

void QVXAnalyzerSimulator::RunPaced(double speed)
{
    speed = speed > 0.0 ? speed : 1.0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    int sent = 0;
    // The stream paced, by its start count: a stop and a start between two
    // looks must not pay out the old stream's time at once.
    int pacedStream = -1;
    while (!m_stopping)
    {
        // Slept without the lock, so that Respond can take commands between two looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_streaming)
        {
            pacedStream = -1;
            continue;
        }
        if (pacedStream != m_streamStarts)
        {
            start = Clock::now();
            sent = 0;
            pacedStream = m_streamStarts;
        }
        const double elapsedMs =
            speed * std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Reckoned from the whole time elapsed, so late wake-ups do not add up. After 23 ms at 5
        // ms a packet 4 packets should be out; with 3 sent, 1 is due.
        const int due = int(elapsedMs / m_config.inputPeriodMs) - sent;
        if (due > 0)
        {
            EmitLocked(due);
            sent += due;
        }
    }
}

std::vector<uint8_t> QVXAnalyzerSimulator::GetActiveInputMask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mask;
}

bool QVXAnalyzerSimulator::GetSwitchOutput(int output) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return output >= 0 && output < 64 && m_switches[size_t(output)];
}

int QVXAnalyzerSimulator::GetOutputCounts(int output) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return output >= 0 && output < 32 ? m_outputCounts[size_t(output)] : 0;
}

std::vector<std::string> QVXAnalyzerSimulator::CommandLetters() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> letters;
    for (const std::vector<uint8_t>& command : m_commands)
        letters.push_back(Letters(command));
    return letters;
}

std::vector<std::vector<uint8_t>> QVXAnalyzerSimulator::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

void QVXAnalyzerSimulator::ClearCommands()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.clear();
}

std::vector<uint8_t> QVXAnalyzerSimulator::GetMemory(int image, int address, int count) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes that were not written read as 255, as they do in an RMX reply. A negative count gives
    // an empty result.
    std::vector<uint8_t> bytes(size_t(std::max(count, 0)), 255);
    auto found = m_memory.find(image);
    if (found == m_memory.end())
        return bytes;
    for (int index = 0; index < count; ++index)
        if (address + index >= 0 && size_t(address + index) < found->second.size())
            bytes[size_t(index)] = found->second[size_t(address + index)];
    return bytes;
}

void QVXAnalyzerSimulator::SetMemory(int image, int address, const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t>& memory = m_memory[image];
    // The image grows to hold the bytes, and a gap before them is filled with 255. The address
    // must not be negative.
    if (memory.size() < size_t(address) + bytes.size())
        memory.resize(size_t(address) + bytes.size(), 255);
    std::copy(bytes.begin(), bytes.end(), memory.begin() + address);
}

// The length includes the closing carriage return and follows from the letters and the packet
// type. It cannot be found by looking for the return, because the argument bytes are binary and
// may hold a 13 themselves. Unknown letters give -1.
int QVXAnalyzerSimulator::CommandLength(const std::vector<uint8_t>& buffer) const
{
    const std::string letters = Letters(buffer);
    const int type = m_config.packetType;
    if (letters == "TST")
        return type == 1 ? 5 : 4;
    if (letters == "TIM" || letters == "SRA" || letters == "QST" || letters == "RSS" || letters == "PSR")
        return 4;
    if (letters == "SAC")
        return 4 + int(m_mask.size());
    if (letters == "TLC" || letters == "WFC" || letters == "EFM")
        return 5;
    if (letters == "WDC")
        return 6;
    if (letters == "DAX")
        return type == 2 ? 6 : 7;
    if (letters == "RMX")
        return 7;
    // Three letters, the image, two address bytes, 16 data bytes and the return make 23; the other
    // types put a check byte before the return.
    if (letters == "WFX")
        return type == 3 ? 23 : 24;
    return -1;
}

void QVXAnalyzerSimulator::HoldAnswers(bool holding)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdingAnswers = holding;
    }
    // Works through what piled up in the meantime. The lock above has to be released by now, since
    // Respond takes it itself.
    if (!holding)
        Respond({});
}

// Sends its replies itself, under the lock that also covers the packets, and returns nothing for
// the terminal to send; so replies and packets cannot mix within each other's bytes. A command
// that is not complete yet stays in m_pending until more bytes come.
std::vector<uint8_t> QVXAnalyzerSimulator::Respond(const std::vector<uint8_t>& received)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.insert(m_pending.end(), received.begin(), received.end());
    if (m_holdingAnswers)
        return {};
    for (;;)
    {
        // Wake-up blanks and lone carriage returns (probes) get no answer.
        while (!m_pending.empty() && (m_pending.front() == BLANK || m_pending.front() == CR))
            m_pending.erase(m_pending.begin());
        if (m_pending.size() < 3)
            break;
        const int length = CommandLength(m_pending);
        if (length < 0)
        {
            // Unknown letters tell no length, so everything up to the next carriage return is
            // taken as one command, recorded and answered BAD, and reading goes on behind it.
            auto end = std::find(m_pending.begin(), m_pending.end(), CR);
            if (end == m_pending.end())
                break;
            m_commands.emplace_back(m_pending.begin(), end + 1);
            m_pending.erase(m_pending.begin(), end + 1);
            SendLocked(BAD);
            continue;
        }
        if (m_pending.size() < size_t(length))
            break;
        std::vector<uint8_t> command(m_pending.begin(), m_pending.begin() + length);
        m_pending.erase(m_pending.begin(), m_pending.begin() + length);
        m_commands.push_back(command);
        // A command that does not end in a carriage return at its expected length is recorded but
        // not carried out.
        SendLocked(command.back() == CR ? Answer(command) : BAD);
    }
    return {};
}

// Carries out one command, which must have the length CommandLength gives for it: its bytes are
// indexed without further checks.
std::vector<uint8_t> QVXAnalyzerSimulator::Answer(const std::vector<uint8_t>& command)
{
    const std::string letters = Letters(command);
    const int type = m_config.packetType;
    if (letters == "TST")
    {
        // Only type 1 names a board in its TST; a board number other than 0 is answered as the
        // auxiliary one.
        const int board = type == 1 ? command[3] : 0;
        std::vector<uint8_t> reply = Text(board == 0 ? m_config.productCode : "AUXB");
        const std::vector<uint8_t> firmware = Text(m_config.firmware);
        reply.insert(reply.end(), firmware.begin(), firmware.end());
        // The product code and the firmware fill eight characters, as in DKTR1.10. Shorter text is
        // padded with zeros and longer text is cut, so the byte after them keeps its place.
        reply.resize(8, '0');
        // The check byte of a WFX write starts from this key byte, so types 1 and 2 hand it out
        // here.
        reply.push_back(type == 1 || type == 2 ? m_config.writeKeyByte : CR);
        if (type == 1)
            reply.push_back(CR);
        return reply;
    }
    // The low byte goes first: 300 minutes are sent as 44 and 1.
    if (letters == "TIM")
        return {'T', 'I', 'M', uint8_t(m_config.minutesOn & 255), uint8_t(m_config.minutesOn >> 8), CR};
    if (letters == "SRA")
    {
        if (m_refusingStreamStart)
            return BAD;
        m_streaming = true;
        // Tells RunPaced that this is a new stream even if it did not see the old one stop.
        ++m_streamStarts;
        if (!m_queuedScenarios.empty())
        {
            m_scenario = m_queuedScenarios.front();
            m_queuedScenarios.pop_front();
        }
        else if (m_syringeTechnician)
        {
            m_scenario = m_syringeTechnician(m_syringeStrokesDone);
            m_syringeStrokeCounted = false;
        }
        m_sequence = 0;
        m_kind = 0;
        // Puts the stream's time back to 0, so the scenario plays from its beginning.
        m_streamPackets = 0;
        m_packetsSinceBeat = 0;
        return type == 0 ? std::vector<uint8_t>{'S', 'R', 'A', 0, 0, CR} : Text("SRA\r");
    }
    if (letters == "QST")
    {
        // A program that stopped reading once the stroke's flow had died
        // away in its last quarter has seen it.
        if (m_syringeTechnician && !m_syringeStrokeCounted && InputActive(m_mask, m_config.lowFlowInput))
        {
            const double start = m_scenario.StrokeStart();
            const double time = m_streamPackets * m_config.inputPeriodMs / 1000.0;
            // A stroke from 2 s to 6 s counts from 5 s on. The flag keeps a stroke EmitLocked has
            // already counted from being counted twice.
            if (time >= start + 0.75 * (m_scenario.SyringeStrokeEnd() - start))
            {
                m_syringeStrokeCounted = true;
                ++m_syringeStrokesDone;
            }
        }
        m_streaming = false;
        return Text("QST\r");
    }
    if (letters == "SAC")
    {
        std::copy(command.begin() + 3, command.end() - 1, m_mask.begin());
        return type == 2 || type == 3 ? command : Text("SAC\r");
    }
    if (letters == "RSS")
    {
        // A reply of the family's fixed length: one state byte from the
        // spirometer heads and the pulmonary carts, four from the others,
        // however few outputs the unit has.
        const int perByte = type == 0 ? 6 : 8;
        std::vector<uint8_t> reply = Text("RSS");
        const int bytes = type == 2 || type == 3 ? 1 : 4;
        for (int byte = 0; byte < bytes; ++byte)
        {
            // Output 13 is bit 1 of byte 2 for type 0, with its six outputs to a byte, and bit 5
            // of byte 1 for type 1, with eight.
            uint8_t packed = 0;
            for (int bit = 0; bit < perByte; ++bit)
                if (m_switches[size_t(byte * perByte + bit)])
                    packed = uint8_t(packed | 1 << bit);
            reply.push_back(packed);
        }
        reply.push_back(CR);
        return reply;
    }
    if (letters == "PSR")
    {
        std::vector<uint8_t> reply = Text("PSR");
        // One byte for up to 8 switch inputs, two from 9 on, and one even when there are none.
        const int bytes = m_config.switchInputs > 0 ? (m_config.switchInputs - 1) / 8 + 1 : 1;
        reply.insert(reply.end(), size_t(bytes), m_config.statusByte);
        reply.push_back(CR);
        return reply;
    }
    if (letters == "TLC" || letters == "EFM")
        return command;
    if (letters == "WFC")
    {
        // Bit 7 is the new state and the low five bits are the output: 130 switches output 2 on, 2
        // switches it off. The observer hears of it before the switch moves, with the mutex held,
        // so it must not call a method that locks.
        if (m_switchObserver)
            m_switchObserver(command[3] & 31, (command[3] & 128) != 0);
        // Has to come before the switch is set, as it reads the gas of the valves as they stand;
        // otherwise the new gas would appear at once, without delay or lag.
        StartGasStep();
        m_switches[size_t(command[3] & 31)] = (command[3] & 128) != 0;
        SwitchStrapCart(command[3] & 31, (command[3] & 128) != 0);
        return command;
    }
    if (letters == "WDC" || letters == "DAX")
    {
        int output = 0;
        int counts = 0;
        if (letters == "WDC")
        {
            // The top two bits are the output and the low four begin a 12-bit count: the bytes 72
            // and 0 set output 1 to 2048.
            output = command[3] / 64;
            counts = (command[3] & 15) << 8 | command[4];
        }
        else if (type == 2)
        {
            // The heads have four bits for the output and 12 for the count; the other types send a
            // whole byte and 16 bits.
            output = command[3] / 16;
            counts = (command[3] & 15) << 8 | command[4];
        }
        else
        {
            output = command[3];
            counts = command[4] << 8 | command[5];
        }
        if (output >= 0 && output < 32)
            m_outputCounts[size_t(output)] = counts;
        // The stream goes on from sequence 0 after an output command.
        m_sequence = 0;
        m_kind = 0;
        return Text(letters + "\r");
    }
    // Of the commands with a known length only RMX and WFX get this far, and both are long enough
    // for an image number and an address, high byte first.
    const int image = command[3];
    const int address = command[4] << 8 | command[5];
    if (letters == "RMX")
    {
        // Repeats the letters, the image and the address before the 16 data bytes: 22 bytes, with
        // no carriage return at the end.
        std::vector<uint8_t> reply(command.begin(), command.begin() + 6);
        auto found = m_memory.find(image);
        for (int index = 0; index < BLOCK; ++index)
        {
            const size_t at = size_t(address + index);
            reply.push_back(found != m_memory.end() && at < found->second.size() ? found->second[at] : 255);
        }
        return reply;
    }
    if (letters == "WFX")
    {
        if (type != 3)
        {
            // The check byte is the low byte of the key plus the first 22 command bytes, combined
            // with the mask by exclusive or. A sum of 1000 leaves 232, which a mask of 85 turns
            // into 189. A configuration without a mask refuses the write.
            unsigned sum = m_config.writeKeyByte;
            for (size_t index = 0; index < 22; ++index)
                sum += command[index];
            if (!m_config.nvramMask || command[22] != uint8_t((sum & 255u) ^ *m_config.nvramMask))
                return BAD;
        }
        std::vector<uint8_t>& memory = m_memory[image];
        if (memory.size() < size_t(address + BLOCK))
            memory.resize(size_t(address + BLOCK), 255);
        std::copy(command.begin() + 6, command.begin() + 6 + BLOCK, memory.begin() + address);
        return Text("WFX\r");
    }
    return BAD;
}

// In strap breathing the flow comes from the strap model on its own clock, so the time passed in
// has no effect, and the other signals stay as the scenario has them at 0.
QVXAnalyzerSignals QVXAnalyzerSimulator::ScenarioAt(double timeSeconds) const
{
    if (m_scenario.GetKind() != QVXAnalyzerScenario::Kind::StrapBreathing)
        return m_scenario.At(timeSeconds);
    QVXAnalyzerSignals signals = m_scenario.At(0.0);
    signals.flowLps = m_strapBreathing.At(m_strapSeconds, m_config.room.pressureMmHg).flowLps;
    return signals;
}

bool QVXAnalyzerSimulator::FixtureVolts(int input, double& volts) const
{
    const auto found = std::find(m_config.fixtureInputs.begin(), m_config.fixtureInputs.end(), input);
    if (input < 0 || found == m_config.fixtureInputs.end())
        return false;
    // The place in the list sets the offset, 4, -8 and 12 mV for the first three, and the drift,
    // which runs downwards for the second, fifth and eighth.
    const int position = int(found - m_config.fixtureInputs.begin());
    // Each transducer its own offset and drift, some drifting down.
    const double offset = 0.004 * (position + 1) * (position % 2 == 0 ? 1.0 : -1.0);
    const double drift =
        m_config.fixtureDriftVoltsPerMinute * (1.0 + 0.03 * position) * (position % 3 == 1 ? -1.0 : 1.0);
    // The noise of each sample the same for every reader: two uniform
    // draws from a hash of the sample and the input.
    const uint64_t sample = uint64_t(std::llround(m_fixtureSeconds * 1000.0 / m_config.inputPeriodMs));
    auto uniform = [](uint64_t seed)
    {
        seed += 0x9E3779B97F4A7C15ull;
        seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
        seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
        seed ^= seed >> 31;
        // The top 53 bits fill a double's precision and are scaled to the range from -1 up to, but
        // not including, 1.
        return double(seed >> 11) / double(1ull << 53) * 2.0 - 1.0;
    };
    // Each sample has 64 seeds and a transducer uses two of them, so up to 32 transducers share no
    // draw within a sample or with the next one.
    const uint64_t seed = sample * 64 + uint64_t(position) * 2;
    // Half the sum of two draws stays within the configured noise, half a millivolt for type 36,
    // and lies near zero more often than at the ends.
    const double noise = 0.5 * m_config.fixtureNoiseVolts * (uniform(seed) + uniform(seed + 1));
    volts = offset + drift * m_fixtureSeconds / 60.0 + noise;
    return true;
}

bool QVXAnalyzerSimulator::StrapVolts(int input, double& volts) const
{
    // A negative input is turned away first, since it could equal the index of a strap the type
    // lacks. False leaves the input to the fixture, flow, gas and room signals.
    if (input < 0 || m_scenario.GetKind() != QVXAnalyzerScenario::Kind::StrapBreathing)
        return false;
    const QVXStrapBreathing::Signals signals =
        m_strapBreathing.At(m_strapSeconds, m_config.room.pressureMmHg);
    if (input == m_config.abStrapInput)
        volts = signals.abStrap;
    else if (input == m_config.chestStrapInput)
        volts = signals.chestStrap;
    else if (input == m_config.vertStrapInput)
        volts = signals.vertStrap;
    else if (input == m_config.mouthPressureInput)
        volts = signals.mouthPressureCmH2O * MOUTH_PRESSURE_VOLTS_PER_CMH2O;
    else
        return false;
    return true;
}

void QVXAnalyzerSimulator::SwitchStrapCart(int output, bool on)
{
    // Timed on the clock the strap model is read with, so the shutter moves at the right point of
    // the breath in any stream.
    if (output == m_config.shutterOutput)
        m_strapBreathing.SetShutter(on, m_strapSeconds);
    // A tank once filled holds its pressure.
    if (output == m_config.tankPumpOutput && on && m_config.tankSwitchInput >= 0 &&
        m_config.tankSwitchInput < 8)
        m_config.statusByte = uint8_t(m_config.statusByte | 1 << m_config.tankSwitchInput);
}

bool QVXAnalyzerSimulator::IsTankPressurized() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int input = m_config.tankSwitchInput;
    return input >= 0 && input < 8 && (m_config.statusByte >> input & 1) != 0;
}
