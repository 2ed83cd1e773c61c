#include "QVXAnalyzerSimCalibration.h"

#include "EnvSettings.h"
#include "QVXDoubleArray.h"
#include "QVXFlowCorr.h"
#include "QVXFlowCorrSet.h"
#include "QVXHwSetupSettings.h"
#include "QVXKTRVKTR.h"
#include "QVXKTRVKTRTables.h"
#include "QVXRegistry.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXSqrtTable.h"
#include "QVXVKTRDefs.h"
#include "QVXVKTRFactory.h"

#include <memory>

namespace
{
// Where the hardware manager keeps the room and every device's set-up.
const char* const HardwareManagerKeyPath = "SOFTWARE\\Velorant\\VKTRBoss";

// The table an analyzer loads with its settings: the configuration file
// when there is one, otherwise the built-in factors.
std::vector<double> LoadedShapeTable()
{
    QVXDoubleArray table;
    std::vector<double> factors;
    if (table.LoadFile(QVXRegistry::ConfigurationFolderOr(std::string()) + QVXKTRVKTR::FLOW_SHAPE_FILE,
                       QVXSqrtTable::DEFAULT_COUNT))
        table.CopyTo(factors);
    else
        factors = QVXSqrtTable::DefaultFactors();
    return factors;
}

std::unique_ptr<QVXVKTR> MakeAnalyzer(int hwType)
{
    return QVXCreateVKTR(HARDWARE_TYPE(hwType), HARDWARE_COM_PORT_USB, 0);
}

// What the analyzer's flow wiring computes from its own settings.
QVXAnalyzerSimulator::FlowCalibration CalibrationOf(int hwType, QVXVKTR* device)
{
    QVXAnalyzerSimulator::FlowCalibration calibration = QVXAnalyzerSimulator::ForHardwareType(hwType).flow;
    auto* analyzer = dynamic_cast<QVXKTRVKTR*>(device);
    if (analyzer == nullptr)
    {
        calibration.shapeFactors = QVXSqrtTable::DefaultFactors();
        return calibration;
    }
    // The pneumotach behaves as its flow-shape table says on every type: the
    // corrected flow, which every volume and gas exchange is measured from,
    // applies the table even where the plain flow channel does not.
    std::vector<double> factors;
    analyzer->GetDevSpecDoubleArray(HWS_FlowShapeTblFile, factors);
    calibration.shapeFactors = factors.empty() ? QVXSqrtTable::DefaultFactors() : factors;
    // Its square root read through the gains the analyzer's flow wiring
    // gives it. The units whose wiring takes the range gain of the
    // two-range units until a set-up with syringe strokes are set up with
    // the simulator's square-root gains, as those units keep them in their
    // table: their low range reads the same small flows above its noise
    // threshold. The others read at their pneumotach's nominal gains.
    const int pneumoType = analyzer->GetDevSpecInt(HWS_PneumoType);
    calibration.rangeGain = analyzer->GetFlowVoltsGain(pneumoType);
    if (!QVXKTRTables::StrokeGainTypes.Contains(hwType))
    {
        const std::vector<double> low = analyzer->GetSqrtGains(true, pneumoType);
        const std::vector<double> high = analyzer->GetSqrtGains(false, pneumoType);
        if (low.size() == 3 && high.size() == 3)
        {
            calibration.lowSqrtGain = low[2];
            calibration.highSqrtGain = high[2];
        }
    }

    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    analyzer->GetEnvironment(temperature, pressure, humidity);
    const bool humanMode = analyzer->GetDevSpecBool(HWS_HumanMode);
    double pneumotachRoomTemperature = temperature;
    if (analyzer->GetDevSpecBool(HWS_ClosedBoxMode) && humanMode)
        pneumotachRoomTemperature += analyzer->GetDevSpecDouble(HWS_ClosedBoxTempOffset);
    QVXFlowCorrSet corrections;
    corrections.Configure(temperature, pressure, humidity, humanMode,
                          analyzer->GetDevSpecDouble(HWS_HumanPneumoTemp), pneumotachRoomTemperature,
                          humidity);
    const double density = analyzer->GetFlowDensityFactor();
    calibration.expiratoryCorrection = density * corrections.GetRatio(true);
    calibration.inspiratoryCorrection = density * corrections.GetRatio(false);
    return calibration;
}
} // namespace

QVXAnalyzerSimulator::FlowCalibration QVXAnalyzerSimCalibration::ForConditions(int hwType,
                                                                               const Conditions& conditions)
{
    std::unique_ptr<QVXVKTR> analyzer = MakeAnalyzer(hwType);
    if (analyzer)
    {
        analyzer->SetEnvironment(conditions.roomTemperature, conditions.roomPressure,
                                 conditions.roomHumidity);
        QVXHwSetupSettings& setup = analyzer->GetHwSetupSettings();
        setup.SetDoubleArray(HWS_FlowShapeTblFile, LoadedShapeTable());
        setup.SetBool(HWS_HumanMode, conditions.humanMode);
        setup.SetDouble(HWS_HumanPneumoTemp, conditions.pneumotachGasTemperature);
    }
    return CalibrationOf(hwType, analyzer.get());
}

QVXAnalyzerSimulator::FlowCalibration QVXAnalyzerSimCalibration::FromSettings(int hwType, bool humanSubject)
{
    std::unique_ptr<QVXVKTR> analyzer = MakeAnalyzer(hwType);
    if (analyzer)
    {
        // Read only: the simulator never writes the workstation's settings.
        // Loading makes the unit's section when it is not there; a section
        // made so goes again.
        const QVXSettingsKey key = QVXSettingsKey::Open(QVXMachineSettings(), HardwareManagerKeyPath);
        if (key.IsValid())
        {
            const std::string unitSection = analyzer->GetRegistryKeyName();
            const bool hadSection = key.OpenSubKey(unitSection).IsValid();
            analyzer->LoadRegistry(key);
            if (!hadSection)
                QVXMachineSettings()->DeleteKey(std::string(HardwareManagerKeyPath) + "\\" + unitSection);
        }
        const QVXAnalyzerSimulator::Room room = SettingsRoom();
        analyzer->SetEnvironment(room.temperatureCelsius, room.pressureMmHg, room.humidityPercent);
        QVXHwSetupSettings& setup = analyzer->GetHwSetupSettings();
        setup.SetBool(HWS_HumanMode, humanSubject);
        setup.SetBool(HWS_ClosedBoxMode, false);
    }
    return CalibrationOf(hwType, analyzer.get());
}

QVXAnalyzerSimulator::FlowCalibration QVXAnalyzerSimCalibration::FromSettingsForGasExchange(int hwType)
{
    QVXAnalyzerSimulator::FlowCalibration calibration = FromSettings(hwType, false);
    const QVXAnalyzerSimulator::Room room = SettingsRoom();
    QVXFlowCorr air;
    air.SetTemperature(room.temperatureCelsius);
    air.SetPressure(room.pressureMmHg);
    air.SetHumidity(room.humidityPercent);
    air.SetStandardGasMix(false);
    QVXFlowCorr expired;
    expired.SetTemperature(MOUTH_GAS_TEMPERATURE);
    expired.SetPressure(room.pressureMmHg);
    expired.SetHumidity(100.0);
    expired.SetStandardGasMix(true);
    if (expired.GetDensityTerm() > 0.0)
        calibration.expiratoryCorrection *= air.GetDensityTerm() / expired.GetDensityTerm();
    return calibration;
}

QVXAnalyzerSimulator::FlowCalibration QVXAnalyzerSimCalibration::ForFlowSetupStrokes(int hwType,
                                                                                     int pneumoKind)
{
    QVXAnalyzerSimulator::FlowCalibration calibration = QVXAnalyzerSimulator::ForHardwareType(hwType).flow;
    // With the two-range default the low range would saturate on the
    // Taquel's alignment stroke.
    const bool directConnect = pneumoKind == 1;
    calibration.lowSqrtGain = directConnect ? 0.3 : 1.0;
    calibration.highSqrtGain = directConnect ? 2.0 : 7.0;
    if (!QVXKTRTables::StoredSqrtCalTypes.Contains(hwType))
        calibration.rangeGain = 1.0;
    calibration.expiratoryCorrection = 1.0;
    calibration.inspiratoryCorrection = 1.0;
    calibration.shapeFactors.clear();
    return calibration;
}

QVXAnalyzerSimulator::Room QVXAnalyzerSimCalibration::SettingsRoom()
{
    const QVXSettingsKey key = QVXSettingsKey::Open(QVXMachineSettings(), HardwareManagerKeyPath);
    EnvSettings settings;
    if (key.IsValid())
        settings.LoadRegistry(key);
    QVXAnalyzerSimulator::Room room;
    room.temperatureCelsius = settings.GetTempDegC();
    room.pressureMmHg = settings.GetBarommHg();
    room.humidityPercent = settings.GetRHumPct();
    return room;
}

void QVXAnalyzerSimCalibration::ApplySettings(QVXAnalyzerSimulator::Config& config,
                                              const QVXAnalyzerScenario& scenario, bool gasExchangeTest)
{
    // A person breathes every scenario but the syringe's.
    const bool person = scenario.GetKind() != QVXAnalyzerScenario::Kind::SyringeStroke;
    config.room = SettingsRoom();
    config.flow =
        gasExchangeTest ? FromSettingsForGasExchange(config.hwType) : FromSettings(config.hwType, person);
    // The cart's sample line: the gas reaches the analyzers this long
    // after the mouth or the valves, and rises over a few hundredths.
    config.gasBox.delaySeconds = SAMPLE_LINE_DELAY_SECONDS;
    config.gasBox.lagSeconds = SAMPLE_LINE_RISE_SECONDS;
    // The patient's cart: its CO2 analyzer broadens as a new unit's
    // channel settings take it to.
    if (gasExchangeTest)
        config.co2BroadeningPerO2Percent = CO2_BROADENING_PER_O2_PERCENT;
}
