#include "QVXAnalyzerSimSetupImage.h"

#include "QVXAssert.h"
#include "QVXDKTRIOMan.h"
#include "QVXDKTRNVRAM.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXFlowTableModel.h"
#include "QVXGasCalUnitSim.h"
#include "QVXHwSetupSettings.h"
#include "QVXOleDateTime.h"
#include "QVXPaths.h"

#include <fstream>
#include <string>

namespace
{
// The packet types of the analyzers that keep their set-up in memory: the
// 32-input family (identity and flow in two blob images), the spirometer
// heads (one blob image, from a firmware on) and the pulmonary carts (a
// fixed layout).
constexpr int BLOB_IMAGES_PACKET_TYPE = 1;
constexpr int HEAD_PACKET_TYPE = 2;
constexpr int SETUP_LAYOUT_PACKET_TYPE = 3;
constexpr double FIRST_HEAD_FIRMWARE_WITH_MEMORY = 1.03;
constexpr int SETUP_IMAGE = 0;
constexpr int FLOW_IMAGE = 2;
// A blob image carries the set-up entries of the segment its version names.
constexpr int IDENTITY_IMAGE_VERSION = 100;
constexpr int FLOW_IMAGE_VERSION = 102;

// The flow set-up fields, the direct-connect pneumotach's included: which of
// the two a type keeps is the image layout's business.
void SetFlowSetup(QVXHwSetupSettings& setup, const QVXAnalyzerSimulator::FlowCalibration& flow,
                  const QVXOleDateTime& date)
{
    constexpr int DIRECT_CONNECT_SHIFT = HWS_FlowDCSetupDate - HWS_FlowSetupDate;
    constexpr int DIRECT_CONNECT_TABLE_SHIFT = HWS_FlowDCInsLoSqrtGain - HWS_FlowInsLoSqrtGain;
    for (const bool directConnect : {false, true})
    {
        const int shift = directConnect ? DIRECT_CONNECT_SHIFT : 0;
        const int tableShift = directConnect ? DIRECT_CONNECT_TABLE_SHIFT : 0;
        setup.SetDateTime(HWS_FlowSetupDate + shift, date);
        // No syringe strokes: the flow-shape table applies, and the range
        // gain is the one the simulator encodes with.
        setup.SetDouble(HWS_FSTSyringeVol + shift, 0.0);
        setup.SetInt(HWS_FSTAlgorithm + shift, 0);
        setup.SetDouble(HWS_FlowInsLoSqrtGain + tableShift, flow.lowSqrtGain);
        setup.SetDouble(HWS_FlowExpLoSqrtGain + tableShift, flow.lowSqrtGain);
        setup.SetDouble(HWS_FlowInsHiSqrtGain + tableShift, flow.highSqrtGain);
        setup.SetDouble(HWS_FlowExpHiSqrtGain + tableShift, flow.highSqrtGain);
        setup.SetDouble(HWS_FlowInsHiSqrtOffset + tableShift, 0.0);
        setup.SetDouble(HWS_FlowExpHiSqrtOffset + tableShift, 0.0);
        setup.SetDouble(HWS_FlowInsPhaseDiff + tableShift, 0.0);
        setup.SetDouble(HWS_FlowExpPhaseDiff + tableShift, 0.0);
    }
}

// The version of a firmware text "d.dd", as the analyzer's identity gives it.
double FirmwareVersion(const std::string& text)
{
    if (text.size() < 4)
        return 0.0;
    return (text[0] - '0') + 0.1 * (text[2] - '0') + 0.01 * (text[3] - '0');
}

// The identity and the flow set-up, in a record whose entries belong to
// the images of the analyzer's packet type.
QVXHwSetupSettings SetupRecord(const QVXAnalyzerSimulator::Config& config, const QVXOleDateTime& date)
{
    QVXHwSetupSettings setup;
    setup.AddEntries();
    if (config.packetType != SETUP_LAYOUT_PACKET_TYPE)
        QVXDKTRIOMan::AssignSetupSegments(config.packetType, &setup);
    setup.SetDateTime(HWS_HwSetupDate, date);
    setup.SetInt(HWS_HwType, config.hwType);
    setup.SetInt(HWS_HwTab, 0);
    setup.SetString(HWS_HwSerialNum, "SIM-" + std::to_string(config.hwType));
    SetFlowSetup(setup, config.flow, date);
    return setup;
}

// The room sensors set up at their scales, each sensor's offset and the
// inverse of its volts per unit: what an environmental set-up made on the
// simulator in its own room finds.
void SetEnvironmentSetup(QVXHwSetupSettings& setup, const QVXOleDateTime& date)
{
    using Sim = QVXAnalyzerSimulator;
    setup.SetDateTime(HWS_EnvSetupDate, date);
    setup.SetDouble(HWS_EnvTempOffsetV, 0.0);
    setup.SetDouble(HWS_EnvBaroOffsetV, 0.0);
    setup.SetDouble(HWS_EnvRHumOffsetV, Sim::HUMIDITY_OFFSET_VOLTS);
    setup.SetDouble(HWS_EnvTempGain, 1.0 / Sim::TEMPERATURE_VOLTS_PER_DEGREE);
    setup.SetDouble(HWS_EnvBaroGain, 1.0 / Sim::PRESSURE_VOLTS_PER_MMHG);
    setup.SetDouble(HWS_EnvRHumGain, 1.0 / Sim::HUMIDITY_VOLTS_PER_PERCENT);
}
// The gas analyzers as the factory leaves them: their own serial numbers,
// set up on the bench in the room the simulator stands in, with the
// results a gas set-up of the bench analyzer of the type gives (the pump
// pulls the sample cell down, the line delays and smooths each gas). The
// CO2 gain is the one the type's infrared response gives the calibration
// gas, and the calibration volts are the rise of the gain-corrected CO2
// reading with the source dimmed to the reference: the same on every
// analyzer of the type, whatever its CO2 sensitivity.
void SetGasFactorySetup(QVXHwSetupSettings& setup, const QVXAnalyzerSimulator::Config& config,
                        const QVXOleDateTime& date)
{
    constexpr double O2_GAIN = 11.37;
    constexpr double O2_OFFSET = 0.0;
    constexpr double O2_PHASE_DELAY_SECONDS = 0.60;
    constexpr double O2_RESPONSE_SECONDS = 0.13;
    constexpr double CO2_PHASE_DELAY_SECONDS = 0.59;
    constexpr double CO2_RESPONSE_SECONDS = 0.13;
    const QVXAnalyzerSimulator::Config bench = QVXGasCalUnitSim::BenchAnalyzer(config.hwType);
    const double calibrationCO2 = bench.gasBox.calibrationCO2;
    const double co2Gain =
        QVXFlowTableModel(config.hwType).YFromX(calibrationCO2) / (calibrationCO2 * bench.co2VoltsPerPercent);
    const double samplePressure = config.room.pressureMmHg - QVXGasCalUnitSim::BENCH_PUMP_DROP_MMHG;
    const std::string type = std::to_string(config.hwType);
    setup.SetDateTime(HWS_CO2SetupDate, date);
    setup.SetDateTime(HWS_O2SetupDate, date);
    setup.SetString(HWS_CO2SerialNum, "SIM-CO2-" + type);
    setup.SetString(HWS_O2SerialNum, "SIM-O2-" + type);
    setup.SetDouble(HWS_CO2SetupBarommHg, config.room.pressureMmHg);
    setup.SetDouble(HWS_O2SetupBarommHg, config.room.pressureMmHg);
    setup.SetDouble(HWS_CO2HiSampPr, samplePressure);
    setup.SetDouble(HWS_O2HiSampPr, samplePressure);
    setup.SetDouble(HWS_O2HiGain, O2_GAIN);
    setup.SetDouble(HWS_O2HiOffset, O2_OFFSET);
    setup.SetDouble(HWS_O2HiPhaseDelay, O2_PHASE_DELAY_SECONDS);
    setup.SetDouble(HWS_O2HiRespTime, O2_RESPONSE_SECONDS);
    setup.SetDouble(HWS_CO2HiGain, co2Gain);
    setup.SetDouble(HWS_CO2HiPhaseDelay, CO2_PHASE_DELAY_SECONDS);
    setup.SetDouble(HWS_CO2HiRespTime, CO2_RESPONSE_SECONDS);
    setup.SetDouble(HWS_CO2HiRefDimV, QVXAnalyzerSimSetupImage::CO2_REFERENCE_DIMMED_VOLTS);
    setup.SetDouble(HWS_CO2HiCalV, QVXAnalyzerSimulator::DimmedCO2Volts(
                                       bench, QVXAnalyzerSimSetupImage::CO2_REFERENCE_DIMMED_VOLTS) *
                                       co2Gain);
}
} // namespace

bool QVXAnalyzerSimSetupImage::KeepsSetupInMemory(const QVXAnalyzerSimulator::Config& config)
{
    switch (config.packetType)
    {
    case BLOB_IMAGES_PACKET_TYPE:
    case SETUP_LAYOUT_PACKET_TYPE:
        return true;
    case HEAD_PACKET_TYPE:
        return FirmwareVersion(config.firmware) >= FIRST_HEAD_FIRMWARE_WITH_MEMORY - 1e-9;
    default:
        return false;
    }
}

bool QVXAnalyzerSimSetupImage::KeepsFlowImageInFile(const QVXAnalyzerSimulator::Config& config)
{
    return QVXDKTRIOMan::KeepsFlowImageInFile(config.hwType);
}

std::vector<uint8_t> QVXAnalyzerSimSetupImage::Build(const QVXAnalyzerSimulator::Config& config,
                                                     const QVXOleDateTime& setupDate, GasSetup gas)
{
    std::vector<uint8_t> image;
    if (!KeepsSetupInMemory(config))
        return image;
    QVXHwSetupSettings setup = SetupRecord(config, setupDate);
    if (config.packetType != SETUP_LAYOUT_PACKET_TYPE)
    {
        QVXDKTRNVRAM(config.hwType).BuildImage(IDENTITY_IMAGE_VERSION, image, &setup);
        return image;
    }
    SetEnvironmentSetup(setup, setupDate);
    if (gas == GasSetup::Factory && config.co2Input >= 0 && config.o2Input >= 0)
        SetGasFactorySetup(setup, config, setupDate);
    QVXDKTRNVRAMSetup(config.hwType).BuildImage(QVXDKTRNVRAMSetup::VERSION, image, &setup);
    return image;
}

std::vector<uint8_t> QVXAnalyzerSimSetupImage::BuildFlowImage(const QVXAnalyzerSimulator::Config& config,
                                                              const QVXOleDateTime& setupDate)
{
    std::vector<uint8_t> image;
    if (config.packetType != BLOB_IMAGES_PACKET_TYPE && !KeepsFlowImageInFile(config))
        return image;
    QVXHwSetupSettings setup = SetupRecord(config, setupDate);
    QVXDKTRNVRAM(config.hwType).BuildImage(FLOW_IMAGE_VERSION, image, &setup);
    return image;
}

void QVXAnalyzerSimSetupImage::Install(QVXAnalyzerSimulator& simulator, const QVXOleDateTime& setupDate,
                                       GasSetup gas)
{
    const QVXAnalyzerSimulator::Config& config = simulator.GetConfig();
    const std::vector<uint8_t> image = Build(config, setupDate, gas);
    if (!image.empty())
        simulator.SetMemory(
            SETUP_IMAGE,
            config.packetType == SETUP_LAYOUT_PACKET_TYPE ? QVXDKTRIOMan::SETUP_IMAGE_ADDRESS : 0, image);
    const std::vector<uint8_t> flowImage = BuildFlowImage(config, setupDate);
    if (flowImage.empty())
        return;
    if (!KeepsFlowImageInFile(config))
    {
        simulator.SetMemory(FLOW_IMAGE, 0, flowImage);
        return;
    }
    const std::string folder = QVXDKTRIOMan::SimulatedLineFolder();
    std::string error;
    if (!QVXCreateFolders(folder, error))
    {
        QVX_REPORT("The simulated analyzer's flow image could not be written: %s", error.c_str());
        return;
    }
    std::ofstream file(folder + QVXDKTRIOMan::FLOW_IMAGE_FILE, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(flowImage.data()), std::streamsize(flowImage.size()));
    file.close();
    if (file.fail())
        QVX_REPORT("The simulated analyzer's flow image could not be written to %s.", folder.c_str());
}
