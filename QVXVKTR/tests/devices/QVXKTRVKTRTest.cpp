/*
 * Checks how a unit's type, port and wired inputs decide what the device offers and how its
 * channels are built. Most tests describe a simulated unit, construct the device directly on it,
 * activate a channel or run a procedure, and then inspect the channels, the settings or the
 * simulator's logs of switch and output writes. The zeroing and environment tests take their
 * timing from frame counts, recorded pauses and a test clock instead of real waiting. A simulator
 * scope has to exist before the device, because the device's constructor creates its manager.
 */
#include "QVXKTRVKTR.h"

#include "QVXDerivedGasPctChannel.h"
#include "QVXFlowChannel.h"
#include "QVXKTRVKTRTables.h"
#include "QVXSimIOMan.h"
#include "QVXSqrtTable.h"

#include "QVXCapturedReports.h"
#include "QVXClock.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
// Both manager names are registered where a test does not care which of them the type and port
// select.
const std::vector<std::string> MANAGERS = {"QVXKTRIOMan", "QVXDKTRIOMan"};

// A unit with a raw flow volts input, O2 and CO2, the environment sensors,
// a few switches and the flow offset outputs.
QVXSimConfig FlowUnit()
{
    QVXSimConfig config;
    config.inputCount = 8;
    config.channelSlots = {{CHAN_FlowV, 0}, {CHAN_O2V, 1},     {CHAN_CO2V, 2},
                           {CHAN_TempV, 3}, {CHAN_BaroPrV, 4}, {CHAN_HumidityV, 5}};
    config.switchOutputs = {
        {IOSW_O2GasSelect, 0}, {IOSW_GXLoSmpFlow, 1}, {IOSW_PatValveProx, 2}, {IOSW_CPXCalGas, 3}};
    // No test in this file generates frames by hand, so the frames that zeroing and environment
    // readings wait for must come from the simulator itself.
    config.autoFrames = 1;
    return config;
}

// A unit with just the given inputs and no switches or outputs; tests add those they need. The map
// takes channel ids to input slots.
QVXSimConfig Inputs(std::map<int, int> slots)
{
    QVXSimConfig config;
    config.inputCount = 8;
    config.channelSlots = std::move(slots);
    config.autoFrames = 1;
    return config;
}

// The settings sections as loading the registry lays them out.
void LayOutSettings(QVXVKTR& device)
{
    // Devices built directly in a test have loaded no registry, so tests that read or write
    // calibrations, switch times or output volts call this first.
    device.InitChanCalSettings();
    device.InitIOSwitchSettings();
    device.InitDACSettings();
}

// A channel that does not exist counts as inactive, so the check also works for ids the unit does
// not offer.
bool IsActive(QVXVKTR& device, int id)
{
    QVXChannel* channel = device.GetChannel(id);
    return channel != nullptr && channel->IsActive();
}
} // namespace

TEST(QVXKTRVKTRTest, TypeTablesGiveTheRowsOfTheirTypes)
{
    using namespace QVXKTRTables;
    // Rows are compared exactly. Types 58 and 5 differ only in the first and third value, so
    // taking a neighbouring row would show up.
    EXPECT_EQ(QVXLookupHwType(DLCOTiming, 7), (std::array<double, 6>{60.0, 5.0, 12.0, 0.25, 0.5, 0.145}));
    EXPECT_EQ(QVXLookupHwType(DLCOTiming, 58), (std::array<double, 6>{10.0, 4.0, 8.0, 0.25, 1.9, 0.12}));
    EXPECT_EQ(QVXLookupHwType(DLCOTiming, 5), (std::array<double, 6>{5.0, 4.0, 5.0, 0.25, 1.9, 0.12}));
    EXPECT_EQ(QVXLookupHwType(GasCalO2Timing, 52), (std::array<double, 4>{-0.005, 4.0, 4.0, 50.0}));
    EXPECT_EQ(QVXLookupHwType(GasCalO2Timing, 61), (std::array<double, 4>{0.05, 4.0, 4.0, 50.0}));
    EXPECT_EQ(QVXLookupHwType(GasCalCO2Timing, 53), (std::array<double, 2>{0.0, 50.0}));
    EXPECT_EQ(QVXLookupHwType(GasCalCO2Timing, 34), (std::array<double, 2>{0.05, 50.0}));
    EXPECT_EQ(QVXLookupHwType(N2Deadspace, 27), (std::array<double, 2>{0.17, 0.1}));
    EXPECT_EQ(QVXLookupHwType(N2Deadspace, 19), (std::array<double, 2>{0.235, 0.235}));
    EXPECT_EQ(QVXLookupHwType(LoFlowNoiseThresh, 55)[0], 0.0035);
    EXPECT_EQ(QVXLookupHwType(LoFlowNoiseThresh, 25)[0], 0.003);
    EXPECT_EQ(QVXLookupHwType(MainPowerRuntime, 25)[0], 900.0);
    // Each set is tested on both sides of an edge: 19 is in the first set and 20 is not, 55 is in
    // the second and 56 is not.
    EXPECT_TRUE(BoardAnalyzerTypes.Contains(19));
    EXPECT_FALSE(BoardAnalyzerTypes.Contains(20));
    EXPECT_TRUE(USBAnalyzerTypes.Contains(55));
    EXPECT_FALSE(USBAnalyzerTypes.Contains(56));
    EXPECT_EQ(RegistryEntries.size(), 47u);
}

TEST(QVXKTRVKTRTest, ManagerByTypeAndPort)
{
    // The native rate serves as a label: 50 means the device chose QVXKTRIOMan, 250 means
    // QVXDKTRIOMan. Type 5 gives 250 on port 0 and 50 on port 3, so the port decides for this
    // type.
    QVXSimConfig board = FlowUnit(), usb = FlowUnit();
    board.nativeRate = 50;
    usb.nativeRate = 250;
    QVXSimIOManScope boards({"QVXKTRIOMan"}, board);
    QVXSimIOManScope usbs({"QVXDKTRIOMan"}, usb);
    EXPECT_EQ(QVXKTRVKTR(HARDWARE_TYPE(5), HARDWARE_COM_PORT(0), 0).GetDeviceSampleRate(), 250);
    EXPECT_EQ(QVXKTRVKTR(HARDWARE_TYPE(5), HARDWARE_COM_PORT(3), 0).GetDeviceSampleRate(), 50);
    // A type without a manager does not make the constructor fail. The device exists with a null
    // manager and the reason is the first message reported.
    for (int type : {12, 0, 66})
    {
        QVXCapturedReports reports;
        QVXKTRVKTR device(HARDWARE_TYPE(type), HARDWARE_COM_PORT(1), 0);
        EXPECT_EQ(device.GetIOMan(), nullptr);
        ASSERT_FALSE(reports.Messages().empty());
        EXPECT_EQ(reports.Messages()[0],
                  "Unknown hardware for IOMan creation: " + std::to_string(type) + "!");
    }
}

TEST(QVXKTRVKTRTest, TwoRangeFlowUnitsDeriveFlowVoltsAndFixTheirTransducerKind)
{
    QVXSimIOManScope sims(MANAGERS, Inputs({{CHAN_LoFlowV, 0}, {CHAN_HiFlowV, 1}}));
    QVXKTRVKTR type32(HARDWARE_TYPE(32), HARDWARE_COM_PORT(0), 0);
    // The unit has no flow volts input, only the two ranges, so the id must lead to the device's
    // own channel.
    EXPECT_EQ(type32.GetChannel(CHAN_FlowV), type32.GetOwnChannel(CHAN_FlowV));
    EXPECT_EQ(type32.GetDevSpecInt(HWS_PneumoType), 1);
    // The write is ignored: type 32 keeps kind 1. Type 21 below starts at 0 and does accept a 1,
    // so the fixed kind depends on the type.
    type32.SetDevSpecInt(HWS_PneumoType, 0);
    EXPECT_EQ(type32.GetDevSpecInt(HWS_PneumoType), 1);
    EXPECT_TRUE(type32.HasSwitch(IOSW_ZeroFlow));
    // The derived flow volts are enough for a volume to be offered.
    EXPECT_TRUE(type32.HasInputChannel(CHAN_Volume));
    EXPECT_EQ(type32.GetDevSpecDouble(HWS_LoFlowVNoiseThresh), 0.006);
    QVXKTRVKTR type21(HARDWARE_TYPE(21), HARDWARE_COM_PORT(0), 1);
    EXPECT_EQ(type21.GetDevSpecInt(HWS_PneumoType), 0);
    type21.SetDevSpecInt(HWS_PneumoType, 1);
    EXPECT_EQ(type21.GetDevSpecInt(HWS_PneumoType), 1);
}

TEST(QVXKTRVKTRTest, AUnitWithoutFlowOffersNoVolumesAndNoZeroSwitch)
{
    // Only O2 is wired, yet the simulated hardware does list a zero switch. The device has to hide
    // that switch because there is no flow to zero.
    QVXSimConfig config = Inputs({{CHAN_O2V, 0}});
    config.switchOutputs = {{IOSW_ZeroFlow, 0}, {IOSW_MainDevPwr, 1}};
    QVXSimIOManScope sims(MANAGERS, config);
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    for (int id : {CHAN_Volume, CHAN_Flow, CHAN_ExpVolume, CHAN_VO2, CHAN_O2Flow, CHAN_DelFlowDDCPct})
        EXPECT_FALSE(device.HasInputChannel(id)) << id;
    // Nitrogen needs no input of its own here; it is offered although O2 is the only gas wired.
    EXPECT_TRUE(device.HasInputChannel(CHAN_O2Pct));
    EXPECT_TRUE(device.HasInputChannel(CHAN_N2Pct));
    EXPECT_FALSE(device.HasSwitch(IOSW_ZeroFlow));
    // Whatever the hardware reports.
    sims.made[0]->SetSwitchOutput(0, true);
    // Both outputs are set to the opposite of the expected answer: output 0 is on but the zero
    // switch must read off, and output 1 is off but main power must read on.
    sims.made[0]->SetSwitchOutput(1, false);
    EXPECT_FALSE(device.GetSwitchState(IOSW_ZeroFlow));
    EXPECT_TRUE(device.GetSwitchState(IOSW_MainDevPwr));
}

TEST(QVXKTRVKTRTest, TheGasCalibrationOverrideOfPureOxygenUnitsWins)
{
    // Both devices share this configuration, so the differing calibration gases below come from
    // the type alone: 100 % O2 without CO2 for type 61, 12 % O2 with 5 % CO2 for type 20.
    QVXSimConfig config = Inputs({{CHAN_O2V, 0}, {CHAN_CO2V, 1}});
    config.switchOutputs = {{IOSW_O2GasSelect, 0}};
    QVXSimIOManScope sims(MANAGERS, config);
    QVXKTRVKTR type61(HARDWARE_TYPE(61), HARDWARE_COM_PORT(0), 0);
    EXPECT_EQ(type61.GetDevSpecDouble(HWS_GXGasCalCalO2Pct), 100.0);
    EXPECT_EQ(type61.GetDevSpecDouble(HWS_GXGasCalCalCO2Pct), 0.0);
    EXPECT_EQ(type61.GetDevSpecDouble(HWS_PFGasCalCalO2Pct), 100.0);
    QVXKTRVKTR type20(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 1);
    EXPECT_EQ(type20.GetDevSpecDouble(HWS_GXGasCalCalO2Pct), 12.0);
    EXPECT_EQ(type20.GetDevSpecDouble(HWS_GXGasCalCalCO2Pct), 5.0);
}

TEST(QVXKTRVKTRTest, FlowShapeTableComesFromTheFileAsReadOrIsBuiltIn)
{
    QVXFreshSettings settings;
    QVXTestFolder folder;
    QVXSimIOManScope sims(MANAGERS, FlowUnit());
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    QVXSettingsKey key = QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\VKTRBoss");
    // The folder must be known before the registry is loaded, since loading is what fills the
    // table. It is still empty here, so the first load gives the built-in table.
    device.SetConfigurationFolder(folder.Path());
    std::vector<double> values;
    device.LoadRegistry(key);
    device.GetDevSpecDoubleArray(HWS_FlowShapeTblFile, values);
    ASSERT_EQ(values.size(), 1025u);
    // Index 512 is the middle of the 1025 points. The value there is 0.6, and 62 points lower it
    // is already 0.9976.
    EXPECT_NEAR(values[512], 0.6, 1e-9);
    EXPECT_NEAR(values[450], 0.997644444, 1e-9);
    {
        // The block closes the stream, so all ten lines, 0.90 to 0.99, are on disk before the
        // second load reads them.
        std::ofstream out(folder.File(QVXKTRVKTR::FLOW_SHAPE_FILE));
        for (int line = 0; line < 10; ++line)
            out << 0.9 + line * 0.01 << "\n";
    }
    device.LoadRegistry(key);
    device.GetDevSpecDoubleArray(HWS_FlowShapeTblFile, values);
    // The table keeps the file's own length: ten lines give ten values, not ten stretched to 1025,
    // and they replace the built-in table loaded before.
    ASSERT_EQ(values.size(), 10u);
    EXPECT_DOUBLE_EQ(values[9], 0.99);
}

TEST(QVXKTRVKTRTest, OxygenUptakeActivatesItsWholeChain)
{
    QVXSimIOManScope sims(MANAGERS, FlowUnit());
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    // The expected chain holds for this mode only, so the default is checked before anything is
    // activated.
    ASSERT_EQ(device.GetDevSpecInt(HWS_BreathDetectMode), 6);
    QVXCapturedReports reports;
    // One call must bring up the sources of the sources as well, down to the raw flow volts, and
    // the breath state with its volumes.
    ASSERT_TRUE(device.ActivateChannel(CHAN_VO2));
    for (int id :
         {CHAN_VO2, CHAN_O2Flow, CHAN_DelSTFCorFlow, CHAN_STFCorFlow, CHAN_FlowV, CHAN_O2Pct, CHAN_WetO2Pct,
          CHAN_CalO2, CHAN_O2PrPctCorr, CHAN_SimH2OPct, CHAN_Flow, CHAN_BrState, CHAN_DelVolume, CHAN_Volume})
        EXPECT_TRUE(IsActive(device, id)) << id;
    // Mode 6 triggers on volume only.
    EXPECT_FALSE(IsActive(device, CHAN_WetCO2Pct));
    EXPECT_TRUE(reports.Messages().empty());
    // Without a cell pressure channel the pressure correction is 1 over 1.
    EXPECT_EQ(device.GetChannel(CHAN_O2PrPctCorr)->GetGains(), std::vector<double>{100.0});
    // Asking for a channel that is already active succeeds too.
    EXPECT_TRUE(device.ActivateChannel(CHAN_VO2));
}

TEST(QVXKTRVKTRTest, NitrogenIsRawWithItsInputAndDerivedWithout)
{
    {
        QVXSimIOManScope sims(MANAGERS, Inputs({{CHAN_N2V, 0}}));
        QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
        LayOutSettings(device);
        // The calibration is stored before the activation, which is when the channel takes over
        // its gains and offsets.
        device.GetChanCalSettings().SetGains(CHAN_N2Pct, {80.0});
        device.GetChanCalSettings().SetOffset(CHAN_N2Pct, 0.1);
        ASSERT_TRUE(device.ActivateChannel(CHAN_N2Pct));
        QVXChannel* n2 = device.GetChannel(CHAN_N2Pct);
        // With the second argument true the device returns its own channel for the raw input. This
        // is the one the id must lead to when a nitrogen input is wired.
        EXPECT_EQ(n2, device.GetOwnChannel(CHAN_N2Pct, true));
        EXPECT_EQ(n2->GetSource(), device.GetChannel(CHAN_N2V));
        EXPECT_EQ(n2->GetGains(), std::vector<double>{80.0});
        EXPECT_EQ(n2->GetOffsets(), std::vector<double>{0.1});
    }
    QVXSimIOManScope sims(MANAGERS, Inputs({{CHAN_FlowV, 0}, {CHAN_O2V, 1}}));
    QVXKTRVKTR type22(HARDWARE_TYPE(22), HARDWARE_COM_PORT(0), 0);
    ASSERT_TRUE(type22.ActivateChannel(CHAN_N2Pct));
    // The cast is valid only because no nitrogen input is wired, which makes this a derived
    // channel. With a factor of 1.0, type 22 counts the whole remainder as nitrogen.
    EXPECT_EQ(static_cast<QVXDerivedGasPctChannel*>(type22.GetChannel(CHAN_N2Pct))->GetFactor(), 1.0);
    QVXKTRVKTR type20(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 1);
    ASSERT_TRUE(type20.ActivateChannel(CHAN_ARPct));
    // Argon gets its share of the nitrogen and argon in dry air: 0.00937 / 0.79021, about 0.01186
    // of the remainder.
    EXPECT_DOUBLE_EQ(static_cast<QVXDerivedGasPctChannel*>(type20.GetChannel(CHAN_ARPct))->GetFactor(),
                     0.00937 / (0.78084 + 0.00937));
}

TEST(QVXKTRVKTRTest, FlowModelsFollowTheStrokeCalibration)
{
    QVXSimIOManScope sims(MANAGERS, FlowUnit());
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    // Nine points make the table recognizable by its size: a model of 9 points came from here, 0
    // means no model, and 2049 is the size of the stroke model.
    device.SetDevSpecDoubleArray(HWS_FlowShapeTblFile, std::vector<double>(9, 1.0));
    // Five strokes of equal volume with rising volts, negative when breathing in and positive when
    // breathing out. The lists belong together by index, so they must have the same length.
    device.SetDevSpecIntArray(HWS_FSTInsStrokeVols, {3000, 3000, 3000, 3000, 3000});
    device.SetDevSpecIntArray(HWS_FSTInsStrokeVolts, {-1000, -2000, -3000, -4000, -5000});
    device.SetDevSpecIntArray(HWS_FSTExpStrokeVols, {3000, 3000, 3000, 3000, 3000});
    device.SetDevSpecIntArray(HWS_FSTExpStrokeVolts, {1000, 2000, 3000, 4000, 5000});
    device.SetDevSpecIntArray(HWS_FSTTargFlows, {1000, 2000, 3000, 4000, 5000});
    // Syringe volume 0: the flow-shape table although strokes exist.
    ASSERT_TRUE(device.ActivateChannel(CHAN_STFCorFlow));
    EXPECT_EQ(device.GetChannel(CHAN_STFCorFlow)->GetModel().GetSize(), 9);
    // Type 20's flow channel 3 takes no stroke model.
    ASSERT_TRUE(device.ActivateChannel(CHAN_Flow));
    // The flow channel stays without a model although strokes and a shape table are both present;
    // its noise gate is set up instead.
    auto* flow = static_cast<QVXFlowChannel*>(device.GetChannel(CHAN_Flow));
    EXPECT_EQ(flow->GetModel().GetSize(), 0);
    EXPECT_TRUE(flow->GetNoiseGate());
    EXPECT_EQ(flow->GetGateParameter(), 300);
    EXPECT_EQ(flow->GetNoiseThreshold(), 0.01);

    QVXKTRVKTR second(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 1);
    // The strokes are the same as on the first device. The syringe volume is no longer 0, and that
    // makes the corrected flow use them.
    second.SetDevSpecDouble(HWS_FSTSyringeVol, 3.0);
    second.SetDevSpecIntArray(HWS_FSTInsStrokeVols, {3000, 3000, 3000, 3000, 3000});
    second.SetDevSpecIntArray(HWS_FSTInsStrokeVolts, {-1000, -2000, -3000, -4000, -5000});
    second.SetDevSpecIntArray(HWS_FSTExpStrokeVols, {3000, 3000, 3000, 3000, 3000});
    second.SetDevSpecIntArray(HWS_FSTExpStrokeVolts, {1000, 2000, 3000, 4000, 5000});
    second.SetDevSpecIntArray(HWS_FSTTargFlows, {1000, 2000, 3000, 4000, 5000});
    ASSERT_TRUE(second.ActivateChannel(CHAN_STFCorFlow));
    EXPECT_EQ(second.GetChannel(CHAN_STFCorFlow)->GetModel().GetSize(), 2049);
}

TEST(QVXKTRVKTRTest, GasDensityFactorNeedsAllThreeSensors)
{
    {
        // The humidity input is missing here. At 600 mmHg the factor would be well above 1, but
        // without all three sensors it must stay exactly 1.0.
        QVXSimIOManScope sims(MANAGERS, Inputs({{CHAN_FlowV, 0}, {CHAN_TempV, 1}, {CHAN_BaroPrV, 2}}));
        QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
        device.SetEnvironment(30.0, 600.0, 80.0);
        EXPECT_EQ(device.GetFlowDensityFactor(), 1.0);
    }
    QVXSimIOManScope sims(MANAGERS, FlowUnit());
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    // These are the reference conditions, at which the correction cancels out.
    device.SetEnvironment(23.0, 740.0, 26.0);
    EXPECT_DOUBLE_EQ(device.GetFlowDensityFactor(), 1.0);
    // Dry air alone would give sqrt(740 / 600) = 1.110555. The 26 % of
    // 21.0653 mmHg (5.477 mmHg of water vapour) is a larger share of 600
    // mmHg than of 740: the gas is lighter, mean molar mass 28.86576
    // against 28.88431 g/mol, and k = sqrt(28.88431 x 740 / (28.86576 x
    // 600)) = 1.110912.
    device.SetEnvironment(23.0, 600.0, 26.0);
    EXPECT_NEAR(device.GetFlowDensityFactor(), 1.110912, 1e-6);
    LayOutSettings(device);
    // Any scaling that activation applies must be common to all gains, so the ratio of the third
    // to the first stays 3.0 / 2.0 = 1.5. The gains' absolute size is not checked.
    device.GetChanCalSettings().SetGains(CHAN_Flow, {2.0, 0.0, 3.0});
    ASSERT_TRUE(device.ActivateChannel(CHAN_Flow));
    std::vector<double> gains = device.GetChannel(CHAN_Flow)->GetGains();
    ASSERT_EQ(gains.size(), 3u);
    EXPECT_DOUBLE_EQ(gains[2] / gains[0], 1.5);
}

TEST(QVXKTRVKTRTest, LowSampleFlowSwitchSetsTheCO2BiasAtSamplingStart)
{
    QVXSimIOManScope sims(MANAGERS, FlowUnit());
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    // The bias must reach the channel as a post offset only while the low sample flow switch is
    // on.
    device.SetDevSpecDouble(HWS_CO2LoVBias, 0.042);
    ASSERT_TRUE(device.ActivateChannel(CHAN_CO2V));
    ASSERT_TRUE(device.SetSwitch(IOSW_GXLoSmpFlow, true));
    ASSERT_TRUE(device.StartSamplingHere());
    EXPECT_EQ(device.GetChannel(CHAN_CO2V)->GetPostOffsets(), std::vector<double>{0.042});
    device.StopSampling();
    // The switch changes between two runs, and the new start must put the offset back to 0.0. A
    // bias left over from the first run would shift all later CO2 volts.
    ASSERT_TRUE(device.SetSwitch(IOSW_GXLoSmpFlow, false));
    ASSERT_TRUE(device.StartSamplingHere());
    EXPECT_EQ(device.GetChannel(CHAN_CO2V)->GetPostOffsets(), std::vector<double>{0.0});
    device.StopSampling();
}

TEST(QVXKTRVKTRTest, SingleInputZeroPulsesTheBoardSwitchAndAveragesTwoSeconds)
{
    QVXSimConfig config = Inputs({{CHAN_FlowV, 0}});
    // The unit has no zero switch output of its own, only the board's. Asking for the zero switch
    // must therefore operate output 0.
    config.switchOutputs = {{IOSW_FlowBoardZero, 0}};
    QVXSimIOManScope sims(MANAGERS, config);
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    LayOutSettings(device);
    QVXSimIOMan& sim = *sims.made[0];
    // The input alternates between 0.01 and 0.03, so the average over an even number of frames is
    // 0.02.
    sim.SetGenerator([](int frame, int) { return frame % 2 == 0 ? 0.01 : 0.03; });
    std::vector<std::pair<int, std::vector<std::pair<int, bool>>>> pauses;
    // Each pause stores a copy of the switch writes made so far. That shows whether a write came
    // before or after a pause, which the final log alone could not.
    device.SetPause([&](int ms) { pauses.emplace_back(ms, sim.switchWrites); });
    ASSERT_TRUE(device.ActivateChannel(CHAN_Flow));
    // Turning this switch on runs the whole zeroing and returns when it is done.
    ASSERT_TRUE(device.SetSwitch(IOSW_ZeroFlow, true));
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0].first, 200);
    EXPECT_EQ(pauses[0].second, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(pauses[1].first, 2000);
    // The order is: output on, 200 ms, output off, 2000 ms, then averaging. The output is already
    // off during the longer pause.
    EXPECT_EQ(pauses[1].second, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
    // Two seconds of averaging at 100 frames per second. Frames used up by the pauses would raise
    // the count.
    EXPECT_EQ(sim.GetFrameNumber(), 200);
    EXPECT_DOUBLE_EQ(device.GetChanCalSettings().GetOffset(CHAN_FlowV), 0.02);
    // The channels active before are active again.
    EXPECT_TRUE(IsActive(device, CHAN_Flow));
    EXPECT_TRUE(device.GetIOSwitchSettings().GetSwitchTime(IOSW_ZeroFlow).has_value());
}

TEST(QVXKTRVKTRTest, DACZeroStartsFromPresentVoltsWithTheTypesSlopeSign)
{
    // With two flow ranges and an offset output for each, zeroing nulls the electronics through
    // the outputs instead of only averaging an input.
    QVXSimConfig config = Inputs({{CHAN_LoFlowV, 0}, {CHAN_HiFlowV, 1}});
    config.switchOutputs = {{IOSW_NoFlowSolenoids, 0}};
    config.dacOutputs = {{DAC_LoFlowOffsetV, 3}, {DAC_HiFlowOffsetV, 4}};
    QVXSimIOManScope sims(MANAGERS, config);
    QVXKTRVKTR device(HARDWARE_TYPE(55), HARDWARE_COM_PORT(0), 0);
    QVXSimIOMan& sim = *sims.made[0];
    // The range of -5 to 5 V has its middle at 0.0, the value that must not appear in the output
    // log.
    sim.ConfigureAnalogOutput(3, -5.0, 5.0);
    sim.ConfigureAnalogOutput(4, -5.0, 5.0);
    LayOutSettings(device);
    // The starting volts are well away from both 0 and the null points, so a search that ignored
    // them would be noticed.
    device.GetDACSettings().SetVolts(DAC_LoFlowOffsetV, 1.5);
    device.GetDACSettings().SetVolts(DAC_HiFlowOffsetV, -1.0);
    // Type 55 electronics fall as the offset rises: nulled at 2.0 and 0.5 V.
    sim.SetGenerator(
        [&sim](int, int slot)
        { return slot == 0 ? -3.32 * (2.0 - sim.GetOutputVolts(3)) : -5.0 * (0.5 - sim.GetOutputVolts(4)); });
    // Low range: at 1.5 V the input reads -3.32 x 0.5 = -1.66, and a step of 1.66 / 3.32 = 0.5
    // upward lands on 2.0. High range: at -1.0 V it reads -5.0 x 1.5 = -7.5, and a step of 1.5
    // upward lands on 0.5. With the wrong sign both outputs would move away from their null
    // points.
    ASSERT_TRUE(device.SetSwitch(IOSW_ZeroFlow, true));
    EXPECT_DOUBLE_EQ(sim.GetOutputVolts(3), 2.0);
    EXPECT_DOUBLE_EQ(sim.GetOutputVolts(4), 0.5);
    // Never the middle of the range.
    for (auto [index, volts] : sim.outputWrites)
        EXPECT_NE(volts, 0.0) << index;
    EXPECT_NEAR(device.GetChanCalSettings().GetOffset(CHAN_LoFlowZeroV), 0.0, 1e-12);
    // The solenoid output is on for the zeroing and off again afterwards, with no further writes.
    EXPECT_EQ(sim.switchWrites, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
}

TEST(QVXKTRVKTRTest, DACZeroLimitsAreInclusiveForNullingAndExclusiveForTheResult)
{
    QVXSimConfig config = Inputs({{CHAN_LoFlowV, 0}, {CHAN_HiFlowV, 1}});
    // The low rate keeps the frame counts small, so that the exact total can be checked.
    config.nativeRate = 10;
    config.dacOutputs = {{DAC_LoFlowOffsetV, 3}, {DAC_HiFlowOffsetV, 4}};
    QVXSimIOManScope sims(MANAGERS, config);
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    LayOutSettings(device);
    QVXSimIOMan& sim = *sims.made[0];
    sim.ConfigureAnalogOutput(3, -5.0, 5.0);
    sim.ConfigureAnalogOutput(4, -5.0, 5.0);
    // 10 frames skipped, one averaged (0.025: nulled at once), 20 checked.
    sim.SetGenerator([](int, int slot) { return slot == 0 ? 0.025 : 0.0; });
    ASSERT_TRUE(device.ZeroFlow());
    // The count shows that a reading of exactly 0.025 is accepted as nulled: another round of
    // adjusting would need more frames. The remaining 0.025 is then stored as the offset.
    EXPECT_EQ(sim.GetFrameNumber(), 41);
    EXPECT_EQ(device.GetChanCalSettings().GetOffset(CHAN_LoFlowZeroV), 0.025);
    // A marker value that a refused zeroing must leave in place.
    device.GetChanCalSettings().SetOffset(CHAN_LoFlowZeroV, 0.5);
    // Frame numbers run on from the first zeroing, so the generator needs this start to count the
    // frames of the second one.
    int start = sim.GetFrameNumber();
    sim.SetGenerator([start](int frame, int slot)
                     { return slot == 0 && frame - start > 10 && frame % 2 == 0 ? 0.025 : 0.0; });
    // The low range reads 0 for the first ten frames and then switches between 0 and 0.025. That
    // meets the nulling limit, but the result is refused because a deviation of exactly 0.025 is
    // too much there.
    EXPECT_FALSE(device.ZeroFlow());
    EXPECT_EQ(device.GetChanCalSettings().GetOffset(CHAN_LoFlowZeroV), 0.5);
}

TEST(QVXKTRVKTRTest, EnvironmentReadingMeasuresTheCO2BiasEveryTenMinutesOfTheHour)
{
    // The wall clock starts on a full hour and moves only when the test advances it, so the minute
    // seen by each reading is known.
    auto wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 3, 2, 9, 0, 0));
    QVXSetWallClock(wall);
    {
        QVXSimConfig config = FlowUnit();
        config.nativeRate = 20;
        QVXSimIOManScope sims(MANAGERS, config);
        QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
        QVXSimIOMan& sim = *sims.made[0];
        // With gains of 1 the input volts come out directly as degrees, mmHg and percent.
        for (int id : {HWS_EnvTempGain, HWS_EnvBaroGain, HWS_EnvRHumGain})
            device.SetDevSpecDouble(id, 1.0);
        sim.SetGenerator(
            [](int, int slot) {
                return slot == 3 ? 20.0 : slot == 4 ? 740.0 : slot == 5 ? 110.0 : 0.5;
            });
        // Counts the writes to output 1, the low sample flow switch. A bias measurement turns it
        // on and off again, so each one adds 2.
        auto lowFlowWrites = [&sim]
        {
            int count = 0;
            for (auto [index, on] : sim.switchWrites)
                count += index == 1;
            return count;
        };
        double t = 0, p = 0, rh = 0;
        ASSERT_TRUE(device.ReadEnvironment(t, p, rh));
        EXPECT_EQ(t, 20.0);
        EXPECT_EQ(p, 740.0);
        // The humidity input gives 110, and the result is limited to 100 %.
        EXPECT_EQ(rh, 100.0);
        EXPECT_EQ(lowFlowWrites(), 2);
        // The CO2 input reads 0.5 whatever the switch does, so the measured difference is 0.
        EXPECT_EQ(device.GetDevSpecDouble(HWS_CO2LoVBias), 0.0);
        // The time is now 10:05. Although 65 minutes have passed, minute 5 is not a multiple of
        // ten, so the bias is not measured again.
        wall->Advance(std::chrono::minutes(65));
        ASSERT_TRUE(device.ReadEnvironment(t, p, rh));
        EXPECT_EQ(lowFlowWrites(), 2);
        // At 10:10, only five minutes later, it is measured. The minute of the hour decides, not
        // the time since the last measurement.
        wall->Advance(std::chrono::minutes(5));
        ASSERT_TRUE(device.ReadEnvironment(t, p, rh));
        EXPECT_EQ(lowFlowWrites(), 4);
    }
    QVXSetWallClock(nullptr);
}

TEST(QVXKTRVKTRTest, AnInterruptedEnvironmentReadingStoresNothing)
{
    QVXSimConfig config = FlowUnit();
    config.nativeRate = 20;
    // The simulator stops after 30 frames, which is 1.5 seconds at 20 per second and too few for
    // the reading to finish.
    config.autoFrameLimit = 30;
    QVXSimIOManScope sims(MANAGERS, config);
    QVXKTRVKTR device(HARDWARE_TYPE(20), HARDWARE_COM_PORT(0), 0);
    // Stored values that differ from the zeros passed in below, so the test sees whether a failed
    // reading hands back the last known environment.
    device.SetEnvironment(22.0, 750.0, 35.0);
    device.SetDevSpecDouble(HWS_CO2LoVBias, 0.07);
    ASSERT_TRUE(device.ActivateChannel(CHAN_Flow));
    double t = 0, p = 0, rh = 0;
    EXPECT_FALSE(device.ReadEnvironment(t, p, rh));
    EXPECT_EQ(t, 22.0);
    EXPECT_EQ(p, 750.0);
    EXPECT_EQ(rh, 35.0);
    EXPECT_EQ(device.GetDevSpecDouble(HWS_CO2LoVBias), 0.07);
    // The failed reading has to clean up as well: the low flow switch is off, the flow channel is
    // active again and the temperature channel used for the reading is not.
    EXPECT_FALSE(device.GetSwitchState(IOSW_GXLoSmpFlow));
    EXPECT_TRUE(IsActive(device, CHAN_Flow));
    EXPECT_FALSE(IsActive(device, CHAN_TempDegC));
}
