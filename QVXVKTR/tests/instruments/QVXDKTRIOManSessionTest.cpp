#include "QVXDKTRIOMan.h"
#include "QVXGlobalHelpers.h"

#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimStart.h"
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXAnalyzerSimulator.h"
#include "QVXBWFilter.h"
#include "QVXIOManFactory.h"
#include "QVXKTRVKTRTables.h"
#include "QVXOleDateTime.h"
#include "QVXRegistry.h"
#include "QVXSerialComm.h"
#include "QVXSettingsKey.h"
#include "QVXSimIOMan.h"
#include "QVXSqrtTable.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <thread>

namespace
{
constexpr int HW_TYPE = 21;
constexpr int RATE_HZ = 200;
constexpr int PACKETS = 800; // 4 s: the blast at 1.05 s, the decay after it

const int CHANNELS[] = {CHAN_LoFlowV, CHAN_HiFlowV, CHAN_Flow, CHAN_Volume};

// The room the test runs in, set explicitly; the patient breathes into the
// pneumotach (body conditions on expiration).
constexpr double ROOM_TEMPERATURE = 22.0;
constexpr double ROOM_PRESSURE = 745.0;
constexpr double ROOM_HUMIDITY = 35.0;
constexpr double PNEUMOTACH_GAS_TEMPERATURE = 30.0;

QVXBWFilter AnalyzerInputFilter()
{
    QVXBWFilter filter;
    filter.SetCoefficients({QVXBWFilter::LowPass200HzA.begin(), QVXBWFilter::LowPass200HzA.end()},
                           {QVXBWFilter::LowPass200HzB.begin(), QVXBWFilter::LowPass200HzB.end()});
    return filter;
}

// The simulated unit's flow calibration under those conditions: the type's
// stored square-root gains, its flow-shape table, and the gas correction the
// analyzer makes of the room and body conditions.
QVXAnalyzerSimulator::Config SimulatedUnit(int hwType = HW_TYPE)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(hwType);
    QVXAnalyzerSimCalibration::Conditions conditions;
    conditions.roomTemperature = ROOM_TEMPERATURE;
    conditions.roomPressure = ROOM_PRESSURE;
    conditions.roomHumidity = ROOM_HUMIDITY;
    conditions.humanMode = true;
    conditions.pneumotachGasTemperature = PNEUMOTACH_GAS_TEMPERATURE;
    config.flow = QVXAnalyzerSimCalibration::ForConditions(hwType, conditions);
    return config;
}

void SetRoomAndPatient(QVXVKTRBoss& boss)
{
    boss.SetEnvironment(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY);
    QVXHwSetupSettings& setup = boss.GetDevice(0)->GetHwSetupSettings();
    setup.SetBool(HWS_HumanMode, true);
    setup.SetDouble(HWS_HumanPneumoTemp, PNEUMOTACH_GAS_TEMPERATURE);
}

// What the real manager hands on for packet k (1, 2, ...): the counts of
// the simulated volts, decoded and passed through the analyzer's input
// filter, packet by packet.
std::map<int, std::vector<double>> ExpectedVolts(const QVXAnalyzerSimulator& simulator)
{
    std::map<int, std::vector<double>> volts;
    for (int input : {7, 16})
    {
        QVXBWFilter filter = AnalyzerInputFilter();
        for (int packet = 1; packet <= PACKETS; ++packet)
        {
            const double counts =
                QVXAnalyzerSimulator::VoltsToCounts(simulator.InputVolts(input, packet * 0.005));
            volts[input].push_back(filter.Filter(-10.0 + counts * 20.0 / 65535.0));
        }
    }
    return volts;
}

std::vector<std::vector<double>> Collect(QVXVKTRBoss& boss, const std::function<void()>& deliver)
{
    SetRoomAndPatient(boss);
    for (int id : CHANNELS)
        EXPECT_TRUE(boss.ActivateChannel(id)) << id;
    boss.SetSampleFrequency(RATE_HZ);
    EXPECT_TRUE(boss.StartSampling());
    deliver();
    std::vector<std::vector<double>> samples;
    while (int(samples.size()) < PACKETS)
    {
        int error = 0;
        if (!boss.WaitForDataReady(10000, error))
            break;
        // The count is taken once: after the last acknowledgement the
        // sampling thread already counts the next block.
        const int ready = boss.GetReadySamples();
        for (int sample = 0; sample < ready; ++sample)
        {
            std::vector<double> values;
            for (int id : CHANNELS)
                values.push_back(boss.GetChannelValue(id));
            samples.push_back(values);
            boss.DataAcknowledged();
        }
    }
    boss.StopSampling();
    return samples;
}

// The pneumotach's volts are a pressure, the square of the flow, and the
// analyzer filters them before taking the root: the closed form passed
// through the same filter is the root of the filtered square of the flow.
// With the simulator encoding through the analyzer's calibration, the flow
// channel equals that within what two counts of the converter move the root
// (a count is a larger share of a small pressure; rounding is half a count,
// the filter's absolute impulse response sums to 1.32), and 1e-4 of the flow
// for the flow-shape table: it bends the pressure slightly away from the
// pure square, and the filter averages the bent pressure. Except
// - during the blast, while the low range's pressure sits at the converter's
//   limit: its filtered volts (of the limited pressure) lag the high range's
//   until they pass the crossover band, and the channel reads at most the
//   reference there;
// - where the low range's volts are below its noise threshold: 0.
// The volume is the sum of the flow; at the end of the manoeuvre (FVC) it
// misses the closed form by no more than those effects: the blast's shortfall,
// the gated tail, the filter's DC gain of its rounded coefficients (the root
// of it, on flow), and the sum's own error on the closed form (rectangles on
// the blast's edge).
void ExpectClosedFormFlowAndVolume(const std::vector<std::vector<double>>& received)
{
    const QVXAnalyzerSimulator::Config unit = SimulatedUnit();
    constexpr double COUNT_VOLTS = 20.0 / 65535.0;
    constexpr double CROSSOVER_START = 8.5, CROSSOVER_END = 9.5;
    const double noiseVolts = 0.006; // the low range's noise threshold on this type
    const double dt = 1.0 / RATE_HZ;
    double dcGain = 0.0, feedback = 0.0;
    for (size_t k = 0; k < QVXBWFilter::LowPass200HzB.size(); ++k)
    {
        dcGain += QVXBWFilter::LowPass200HzB[k];
        feedback += QVXBWFilter::LowPass200HzA[k];
    }
    dcGain /= feedback;

    const QVXAnalyzerScenario forced(QVXAnalyzerScenario::Kind::ForcedExpiration);
    QVXBWFilter filter = AnalyzerInputFilter();
    QVXBWFilter lowRange = AnalyzerInputFilter();
    constexpr int HOLD_SAMPLES = RATE_HZ / 10; // the channel holds the high range 0.1 s
    bool onHighRange = false;
    int lastHighSample = -HOLD_SAMPLES - 1;
    int blastSamples = 0, gatedSamples = 0, checked = 0;
    double blastShortfall = 0.0, gatedVolume = 0.0, flowSum = 0.0;
    for (size_t sample = 0; sample < size_t(PACKETS); ++sample)
    {
        const double flow = forced.At(double(sample + 1) * dt).flowLps;
        const double reference = std::sqrt(std::max(0.0, filter.Filter(flow * flow)));
        const double got = received[sample][2];
        flowSum += flow * dt;
        const double lowVolts = QVXAnalyzerSimulator::PneumotachVolts(unit.flow, reference, false);
        // What the low range reads: its pressure stops at the converter's limit.
        const double lowRead = lowRange.Filter(QVXAnalyzerSimulator::PneumotachVolts(unit.flow, flow, false));
        onHighRange = onHighRange || lowRead > CROSSOVER_END;
        if (lowRead > CROSSOVER_START)
            lastHighSample = int(sample);
        if (flow > 0.0 && !onHighRange)
        {
            ++blastSamples;
            EXPECT_GE(got, 0.0) << sample;
            EXPECT_LE(got, reference + 1e-3) << sample;
            blastShortfall += (reference - got) * dt;
            continue;
        }
        if (reference == 0.0)
        {
            EXPECT_EQ(got, 0.0) << sample; // before the blast
            ++checked;
            continue;
        }
        if (lowVolts < noiseVolts * 0.95)
        {
            ++gatedSamples;
            gatedVolume += reference * dt;
            EXPECT_EQ(got, 0.0) << sample;
            continue;
        }
        if (lowVolts < noiseVolts * 1.05)
            continue; // at the threshold, a count decides
        // The root moves by flow / (2 volts) per volt, on the range read
        // (the high one inside the crossover band and its hold).
        const double volts = int(sample) - lastHighSample <= HOLD_SAMPLES
                                 ? QVXAnalyzerSimulator::PneumotachVolts(unit.flow, reference, true)
                                 : lowVolts;
        const double tolerance = reference / (2.0 * volts) * 2.0 * COUNT_VOLTS + 1e-4 * reference;
        EXPECT_NEAR(got, reference, tolerance) << sample;
        ++checked;
    }
    // The blast is short and the comparison covers the rest of the manoeuvre
    // but for a few samples at the noise threshold.
    EXPECT_LE(blastSamples, 16);
    EXPECT_GT(gatedSamples, 0);
    EXPECT_GE(checked + blastSamples + gatedSamples, PACKETS - 5);

    const double fvc = forced.At(PACKETS * dt).volumeL;
    const double tolerance =
        blastShortfall + gatedVolume + (std::sqrt(dcGain) - 1.0) * fvc + std::fabs(flowSum - fvc);
    EXPECT_LT(tolerance, 0.01 * fvc);
    EXPECT_NEAR(received.back()[3] - received.front()[3], fvc, tolerance);
}
} // namespace

TEST(QVXDKTRIOManSessionTest, ForcedExpirationArrivesThroughTheBossAsTheAnalyzerSentIt)
{
    QVXFreshSettings settings;
    QVXAnalyzerSimulator simulator(SimulatedUnit());
    ASSERT_TRUE(simulator.IsReady());
    simulator.SetScenario(QVXAnalyzerScenario(QVXAnalyzerScenario::Kind::ForcedExpiration));
    const std::map<int, std::vector<double>> volts = ExpectedVolts(simulator);

    // The cart's port setting names the simulator's line.
    QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
        .SetValue("COM3", QVXSettingsValue::String(simulator.GetPortPath()));
    QVXRegisterIOMan("QVXDKTRIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXDKTRIOMan>(deviceIndex, hwType, comPort, setup); });
    std::vector<std::vector<double>> received;
    {
        QVXVKTRBoss boss;
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(HW_TYPE), HARDWARE_COM_PORT(3)), 0);
        auto* manager = dynamic_cast<QVXDKTRIOMan*>(boss.GetDevice(0)->GetIOMan());
        ASSERT_NE(manager, nullptr);
        manager->SetPause([](int) {});
        ASSERT_TRUE(boss.ConnectDevice(0));
        received = Collect(boss, [&] { ASSERT_TRUE(simulator.EmitPackets(PACKETS)); });
    }
    ASSERT_EQ(received.size(), size_t(PACKETS));

    // The same volts handed to the same device kind directly.
    QVXSimConfig config;
    config.inputCount = 17;
    config.channelSlots = {{CHAN_LoFlowV, 7}, {CHAN_HiFlowV, 16}};
    std::vector<std::vector<double>> direct;
    {
        QVXSimIOManScope sims({"QVXDKTRIOMan"}, config);
        QVXVKTRBoss boss;
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(HW_TYPE), HARDWARE_COM_PORT(3)), 0);
        ASSERT_TRUE(boss.ConnectDevice(0));
        sims.made.at(0)->SetGenerator(
            [&](int frame, int slot)
            { return slot == 7 || slot == 16 ? volts.at(slot)[size_t(frame)] : 0.0; });
        direct = Collect(boss, [&] { sims.made.at(0)->Generate(PACKETS); });
    }
    ASSERT_EQ(direct.size(), size_t(PACKETS));

    for (size_t sample = 0; sample < size_t(PACKETS); ++sample)
    {
        // Raw inputs within one count of the closed-form volts, after the
        // filter; flow and volume as the channel kinds make them of those.
        EXPECT_NEAR(received[sample][0], volts.at(7)[sample], 1e-12) << sample;
        EXPECT_NEAR(received[sample][1], volts.at(16)[sample], 1e-12) << sample;
        for (size_t channel = 2; channel < 4; ++channel)
            ASSERT_NEAR(received[sample][channel], direct[sample][channel], 1e-9) << sample << " " << channel;
    }
    // The expiration is there: flow rises at the blast and volume grows.
    EXPECT_EQ(received[200][2], 0.0);
    EXPECT_GT(received[230][2], 1.0);
    EXPECT_GT(received.back()[3] - received.front()[3], 1.0);

    ExpectClosedFormFlowAndVolume(received);
}

TEST(QVXDKTRIOManSessionTest, AnalyzersWithTheirSetupInMemoryReadTheSimulatedFlowBackThroughTheShapeTable)
{
    // The scenario's peak flows, which it reaches both ways, read back by
    // the shape-corrected flow that every volume is measured from (these
    // types' plain flow channel takes no shape correction).
    const QVXAnalyzerScenario tidal(QVXAnalyzerScenario::Kind::TidalBreathing);
    double peak = 0.0;
    for (double time = 0.0; time < 6.0; time += 0.001)
        peak = std::max(peak, tidal.At(time).flowLps);
    for (int hwType : {30, 32, 49})
    {
        SCOPED_TRACE(hwType);
        QVXFreshSettings settings;
        QVXAnalyzerSimulator simulator(SimulatedUnit(hwType));
        ASSERT_TRUE(simulator.IsReady());
        QVXAnalyzerSimSetupImage::Install(simulator, QVXOleDateTime(2026, 12, 13, 9, 0, 0));
        simulator.SetScenario(tidal);
        QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
            .SetValue("COM3", QVXSettingsValue::String(simulator.GetPortPath()));
        QVXRegisterIOMan("QVXDKTRIOMan", [](int deviceIndex, int type, int comPort, QVXHwSetupSettings* setup)
                         { return std::make_unique<QVXDKTRIOMan>(deviceIndex, type, comPort, setup); });
        QVXVKTRBoss boss;
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(hwType), HARDWARE_COM_PORT(3)), 0);
        dynamic_cast<QVXDKTRIOMan*>(boss.GetDevice(0)->GetIOMan())->SetPause([](int) {});
        ASSERT_TRUE(boss.ConnectDevice(0));
        SetRoomAndPatient(boss);
        boss.ActivateChannel(CHAN_STFCorFlow);
        boss.SetSampleFrequency(100);
        ASSERT_TRUE(boss.StartSampling());
        // Six seconds, one packet a sample.
        double highest = 0.0, lowest = 0.0;
        for (int sample = 0; sample < 600; ++sample)
        {
            ASSERT_TRUE(simulator.EmitPackets(1));
            int error = 0;
            ASSERT_TRUE(boss.WaitForDataReady(10000, error));
            highest = std::max(highest, boss.GetChannelValue(CHAN_STFCorFlow));
            lowest = std::min(lowest, boss.GetChannelValue(CHAN_STFCorFlow));
            boss.DataAcknowledged();
        }
        boss.StopSampling();
        // Within what the converter and the input filter move a peak.
        EXPECT_NEAR(highest, peak, 0.005 * peak);
        EXPECT_NEAR(lowest, -peak, 0.005 * peak);
    }
}

// `QVXAnalyzerSim --type <type> --on-cart`, as `make run` starts it: every
// type the simulator plays answers its own firmware and holds its own
// set-up where the unit keeps one, dated the day it left the factory (never
// the simulator's start), so the workstation's manager reads the unit as
// that type. The flow image a unit keeps on the workstation is the
// simulated line's: a real cart's file is not written.
TEST(QVXDKTRIOManSessionTest, EverySimulatedTypeIsReadAsTheTypeItPlays)
{
    constexpr int COM_PORT = 3;
    constexpr int LAST_ANALYZER_TYPE = 65;
    std::vector<int> types;
    for (int type = 1; type <= LAST_ANALYZER_TYPE; ++type)
        if (QVXKTRTables::USBAnalyzerTypes.Contains(type))
            types.push_back(type);
    ASSERT_GE(types.size(), 30u);
    QVXRegisterIOMan("QVXDKTRIOMan", [](int deviceIndex, int type, int comPort, QVXHwSetupSettings* setup)
                     { return std::make_unique<QVXDKTRIOMan>(deviceIndex, type, comPort, setup); });
    for (int hwType : types)
    {
        SCOPED_TRACE(hwType);
        QVXFreshSettings settings;
        QVXAnalyzerSimStart::Options options;
        options.hwType = hwType;
        options.onCart = true;
        QVXAnalyzerSimulator simulator(QVXAnalyzerSimStart::Configure(options));
        ASSERT_TRUE(simulator.IsReady());
        QVXAnalyzerSimStart::Prepare(simulator, options);
        QVXSerialComm::SetProcessPortPath(COM_PORT, simulator.GetPortPath());
        {
            QVXVKTRBoss boss;
            ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(hwType), HARDWARE_COM_PORT(COM_PORT)), 0);
            auto* manager = dynamic_cast<QVXDKTRIOMan*>(boss.GetDevice(0)->GetIOMan());
            ASSERT_NE(manager, nullptr);
            manager->SetPause([](int) {});
            EXPECT_TRUE(boss.ConnectDevice(0));
            EXPECT_EQ(int(boss.GetDevice(0)->GetHwType()), hwType);
            const QVXAnalyzerSimulator::Config& config = simulator.GetConfig();
            const auto factory = QVXAnalyzerSimStart::FactoryDate().ToSysSeconds();
            if (QVXAnalyzerSimSetupImage::KeepsSetupInMemory(config))
            {
                EXPECT_EQ(boss.GetDevSpecDateTime(0, HWS_HwSetupDate).ToSysSeconds(), factory);
            }
            if (QVXAnalyzerSimSetupImage::KeepsFlowImageInFile(config))
            {
                EXPECT_EQ(boss.GetDevSpecDateTime(0, HWS_FlowSetupDate).ToSysSeconds(), factory);
            }
        }
        QVXSerialComm::SetProcessPortPath(COM_PORT, "");
        EXPECT_FALSE(std::ifstream(QVXRegistry::ConfigurationFolderOr("") + QVXDKTRIOMan::FLOW_IMAGE_FILE));
    }
}

TEST(QVXDKTRIOManSessionTest, AFreshSimulatedAnalyzerReadsAPlausibleRoom)
{
    // The room sensors of the analyzers that have them, read through the
    // set-up the simulator keeps in the analyzer's memory.
    const QVXAnalyzerSimulator::Room room;
    for (int hwType : {30, 32, 49})
    {
        SCOPED_TRACE(hwType);
        QVXFreshSettings settings;
        QVXAnalyzerSimulator simulator(SimulatedUnit(hwType));
        ASSERT_TRUE(simulator.IsReady());
        QVXAnalyzerSimSetupImage::Install(simulator, QVXOleDateTime(2026, 12, 13, 9, 0, 0));
        QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
            .SetValue("COM3", QVXSettingsValue::String(simulator.GetPortPath()));
        QVXRegisterIOMan("QVXDKTRIOMan", [](int deviceIndex, int type, int comPort, QVXHwSetupSettings* setup)
                         { return std::make_unique<QVXDKTRIOMan>(deviceIndex, type, comPort, setup); });
        QVXVKTRBoss boss;
        ASSERT_EQ(boss.AttachDevice(HARDWARE_TYPE(hwType), HARDWARE_COM_PORT(3)), 0);
        dynamic_cast<QVXDKTRIOMan*>(boss.GetDevice(0)->GetIOMan())->SetPause([](int) {});
        ASSERT_TRUE(boss.ConnectDevice(0));
        for (int id : {CHAN_TempDegC, CHAN_BarommHg, CHAN_Humidity})
            ASSERT_TRUE(boss.ActivateChannel(id)) << id;
        boss.SetSampleFrequency(100);
        ASSERT_TRUE(boss.StartSampling());
        // Three seconds: longer than the sensors' two-second average.
        double temperature = 0.0, pressure = 0.0, humidity = 0.0;
        for (int sample = 0; sample < 300; ++sample)
        {
            ASSERT_TRUE(simulator.EmitPackets(1));
            int error = 0;
            ASSERT_TRUE(boss.WaitForDataReady(10000, error));
            temperature = boss.GetChannelValue(CHAN_TempDegC);
            pressure = boss.GetChannelValue(CHAN_BarommHg);
            humidity = boss.GetChannelValue(CHAN_Humidity);
            boss.DataAcknowledged();
        }
        boss.StopSampling();
        // Within what the converter's scale moves a reading. The humidity
        // channel carries the sensor's rise with the temperature, which
        // every reader of the room divides out.
        EXPECT_NEAR(temperature, room.temperatureCelsius, 0.001 * room.temperatureCelsius);
        EXPECT_NEAR(pressure, room.pressureMmHg, 0.001 * room.pressureMmHg);
        EXPECT_NEAR(humidity / QVXAnalyzerSimulator::HumidityTemperatureFactor(room.temperatureCelsius),
                    room.humidityPercent, 0.001 * room.humidityPercent);
    }
}

TEST(QVXDKTRIOManSessionTest, TheSimulatorProgramStandsInTheSettingsRoomAndBreathesForItsSubject)
{
    QVXFreshSettings settings;
    {
        QVXVKTRBoss boss;
        boss.SetEnvironment(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY);
        ASSERT_TRUE(boss.StoreRegistry());
    }
    const QVXAnalyzerSimulator::Room room = QVXAnalyzerSimCalibration::SettingsRoom();
    EXPECT_DOUBLE_EQ(room.temperatureCelsius, ROOM_TEMPERATURE);
    EXPECT_DOUBLE_EQ(room.pressureMmHg, ROOM_PRESSURE);
    EXPECT_DOUBLE_EQ(room.humidityPercent, ROOM_HUMIDITY);
    // A person's breath out is warm and moist, a syringe moves room air:
    // each encoded as the analyzer armed for that subject reads it.
    for (const bool person : {false, true})
    {
        SCOPED_TRACE(person ? "person" : "syringe");
        QVXAnalyzerSimCalibration::Conditions conditions;
        conditions.roomTemperature = ROOM_TEMPERATURE;
        conditions.roomPressure = ROOM_PRESSURE;
        conditions.roomHumidity = ROOM_HUMIDITY;
        conditions.humanMode = person;
        const QVXAnalyzerSimulator::FlowCalibration fromSettings =
            QVXAnalyzerSimCalibration::FromSettings(HW_TYPE, person);
        const QVXAnalyzerSimulator::FlowCalibration expected =
            QVXAnalyzerSimCalibration::ForConditions(HW_TYPE, conditions);
        // The analyzer's flow-shape table, not an empty one.
        ASSERT_EQ(fromSettings.shapeFactors.size(), QVXSqrtTable::DefaultFactors().size());
        EXPECT_EQ(fromSettings.shapeFactors, expected.shapeFactors);
        EXPECT_DOUBLE_EQ(fromSettings.expiratoryCorrection, expected.expiratoryCorrection);
        EXPECT_DOUBLE_EQ(fromSettings.inspiratoryCorrection, expected.inspiratoryCorrection);
    }
    // The gas-exchange test arms the analyzer for room air; its
    // calculations scale the expired volume by the density of room air
    // against expired gas at the mouth (34 C, saturated), which the
    // simulator undoes: on paper, standard expired gas of 16 % O2 and
    // 4.1 % CO2 against the room's moist air.
    const QVXAnalyzerSimulator::FlowCalibration roomAir =
        QVXAnalyzerSimCalibration::FromSettings(HW_TYPE, false);
    const QVXAnalyzerSimulator::FlowCalibration gasExchange =
        QVXAnalyzerSimCalibration::FromSettingsForGasExchange(HW_TYPE);
    auto molarMass = [](double O2, double CO2, double waterPercent)
    {
        const double dry = 1.0 - 0.01 * waterPercent;
        return dry * ((100.0 - O2 - CO2 - 0.934) * 28.0134 + O2 * 31.9988 + CO2 * 44.098 + 0.934 * 39.948) +
               waterPercent * 18.015;
    };
    const double roomWater = 100.0 * WaterVaporPressure(ROOM_TEMPERATURE, ROOM_HUMIDITY) / ROOM_PRESSURE;
    const double mouthWater = 100.0 * WaterVaporPressure(34.0, 100.0) / ROOM_PRESSURE;
    const double density = std::sqrt(molarMass(20.946, 0.033, roomWater) / (ROOM_TEMPERATURE + 273.15) /
                                     (molarMass(16.0, 4.1, mouthWater) / (34.0 + 273.15)));
    EXPECT_NEAR(gasExchange.expiratoryCorrection, roomAir.expiratoryCorrection * density, 2e-4);
    EXPECT_DOUBLE_EQ(gasExchange.inspiratoryCorrection, roomAir.inspiratoryCorrection);
}
