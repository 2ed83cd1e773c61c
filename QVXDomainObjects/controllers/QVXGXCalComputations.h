#pragma once

#include "QVXChanModel.h"
#include "QVXVKTRDefs.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class QVXVKTRBoss;

// One acquired sample of a gas calibration.
struct GX_CAL_POINT
{
    double o2Volts = 0.0;
    double o2Percent = 0.0;
    double co2Volts = 0.0;
    double co2Percent = 0.0;
    double cellPressure = 0.0; // mmHg
    double sampleFlowVolts = 0.0;
};

// Averages over acquired points; the same six fields.
struct QVXGXCalValues : GX_CAL_POINT
{
};

// The calibration of one analyzer.
struct GX_CAL_GAS_RESULT
{
    double firstVolts = 0.0;
    double secondVolts = 0.0;
    double gain = 1.0;       // percent per volt
    double offset = 0.0;     // volts
    double timeOffset = 0.0; // s
    double time2 = 0.0;
    double level2 = 0.0;
    double phaseDelay = 0.0; // time at the phase-delay percentage
    double phaseDelayLevel = 0.0;
    double time90 = 0.0;
    double level90 = 0.0;
    double time100 = 0.0;
    double level100 = 0.0;

    void Reset() { *this = GX_CAL_GAS_RESULT(); }
};

struct GX_CAL_RESULTS
{
    bool referenceFirst = true;
    GX_CAL_GAS_RESULT o2;
    GX_CAL_GAS_RESULT co2;
    // The points of the second acquisition, converted with the new calibration.
    std::vector<GX_CAL_POINT> points;
    double samplePeriod = 0.0;     // s
    double flushTime = 0.0;        // s
    double firstGasPressure = 0.0; // mmHg
};

void ResetCalResults(GX_CAL_RESULTS& results);

struct GX_CAL_CHECK_GAS
{
    double level = 0.0; // percent
    double gain = 1.0;
    double offset = 0.0;
    double phaseDelay = 0.0; // s
};

struct GX_CAL_CHECK_RESULTS
{
    enum : uint32_t
    {
        PressureDropTooLarge = 1,
        CO2GainOutOfTolerance = 2,
    };
    uint32_t flags = 0;
    double pumpOnPressure = 0.0; // mmHg
    GX_CAL_CHECK_GAS o2;
    GX_CAL_CHECK_GAS co2;

    void Reset() { *this = GX_CAL_CHECK_RESULTS(); }
};

// The hardware set-up values the calibration arithmetic reads from the main
// device, in the units the device stores.
struct QVXGXCalSetupValues
{
    double o2HiPhaseDelay = 0.0;
    double o2HiOffset = 0.0;
    double o2HiCellPrBias = 0.0;
    double co2SetupBarommHg = 0.0;
    double co2HiSampPr = 0.0;
    double co2HiPhaseDelay = 0.0;
    double co2HiGain = 0.0;
    double co2HiCellPrBias = 0.0;
    double co2HiRefDimV = 0.0;
    double co2HiCalV = 0.0;
    double o2TimeOffset = 0.0;
    double flushTime = 0.0;
    double stdHiSampPr = 0.0;
    double co2TimeOffset = 0.0;
    double o2PhaseDelayPercent = 0.0;
    double co2PhaseDelayPercent = 0.0;
    bool dryingCartridge = false;
    double dryLineEfficiencyPercent = 0.0;

    static QVXGXCalSetupValues Read(const QVXVKTRBoss& boss, int deviceIndex = 0);
};

// Converting analyzer volts to gas percent and back, and the arithmetic of a
// gas calibration and of its verification. Everything read from the hardware
// manager is gathered into the members first, so the arithmetic can be
// checked without hardware.
class QVXGXCalComputations
{
public:
    // Level and time of one point of a step.
    struct StepPoint
    {
        double level = 0.0;
        double time = 0.0;
    };

    // One calibration gas as sampled: its percents, dry-gas factor and
    // averaged values.
    struct Gas
    {
        double o2Percent = 0.0;
        double co2Percent = 0.0;
        double dryFactor = 1.0;
        QVXGXCalValues values;
    };

    QVXGXCalComputations() = default;
    // Bound to a boss: the members below are read from it (ReadHardware),
    // and the carrier-broadening factor reads its correction channel at each
    // call. The boss must outlive the object.
    explicit QVXGXCalComputations(QVXVKTRBoss& boss);

    // Reads the set-up values, environment, hardware type and sample
    // frequency again, and the wet-gas models of the channels that are active:
    // a caller reads once more after its acquisitions, while they still are.
    void ReadHardware();

    // What the boss gives; tests set these directly.
    QVXGXCalSetupValues setup;
    HARDWARE_TYPE hardwareType = HARDWARE_TYPE(0);
    double ambientTemperature = 0.0; // degrees C
    double ambientPressure = 0.0;    // mmHg
    double ambientHumidity = 0.0;    // percent
    double sampleFrequency = 0.0;    // Hz
    QVXChanModel o2Model;            // of the wet O2 percent channel
    QVXChanModel co2Model;           // of the wet CO2 percent channel
    bool co2Available = false;       // a device provides the CO2 analyzer volts
    // Without a boss, the carrier-broadening correction: its post offset at
    // an O2 percent, and its gain.
    std::function<double(double)> carrierPostOffset = [](double) { return 100.0; };
    double carrierGain = 0.0;

    // Pure conversions.
    static void ConvertToPercent(GX_CAL_POINT& point, const QVXChanModel& o2Model, double o2Gain,
                                 double o2Offset, const QVXChanModel& co2Model, double co2Gain,
                                 double co2Offset, double carrierFactor, double o2PressureRatio,
                                 double co2PressureRatio, double dryGasFactor, bool clamp);
    static void SolveGainOffset(double volts1, double volts2, double percent1, double percent2,
                                double carrierFactor1, double carrierFactor2, double pressureRatio1,
                                double pressureRatio2, const QVXChanModel& model, double dryFactor1,
                                double dryFactor2, double& gain, double& offset);
    static void FilterPoints(const std::vector<GX_CAL_POINT>& points, int window,
                             std::vector<GX_CAL_POINT>& out);
    static void AveragePoints(const std::vector<GX_CAL_POINT>& points, int first, int count,
                              QVXGXCalValues& out);
    static StepPoint FindEqualAreaTime(double startLevel, double endLevel, const std::vector<double>& series,
                                       double period, double startTime);

    // The analyzers whose found times lag one sample behind.
    static bool HasExtraResponsePeriod(HARDWARE_TYPE type);
    // The analyzers whose sample-flow delay is not taken off the time offsets.
    static bool KeepsSampleFlowDelay(HARDWARE_TYPE type);

    double GetPressureRatio(double pressure, double bias) const;
    double GetDryGasFactor(bool dryGas) const;
    double GetCO2CBFactor(double o2Percent) const;
    StepPoint FindResponseTime(double startLevel, double endLevel, double percent,
                               const std::vector<double>& series, double period, double startTime) const;

    // Gains, offsets, levels, response times and phase delays from the two
    // gases in sampling order and the points of the step between them
    // (converted in place); then the debug dump when it is on.
    void ComputeCalResults(const Gas& first, const Gas& second, GX_CAL_RESULTS& results);

    // The verification from the values with the pump off, on, and with the
    // CO2 source dimmed; tolerance in percent, 0 for none.
    void ComputeCheckResults(const QVXGXCalValues& pumpOff, const QVXGXCalValues& pumpOn,
                             const QVXGXCalValues& dimmed, double co2GainTolerancePercent,
                             GX_CAL_CHECK_RESULTS& results) const;

    // The newest values of the analyzer channels, acknowledged, converted
    // without clamping. A gain of 0 takes offset and gain from the analyzer's
    // calibration channel for this point only. Needs the boss.
    void ReadPoint(GX_CAL_POINT& point, const QVXChanModel& o2Model, double o2Gain, double o2Offset,
                   const QVXChanModel& co2Model, double co2Gain, double co2Offset, double carrierFactor,
                   double dryGasFactor) const;

    // The dump of every calibration: off unless turned on; written under the
    // data home as "GXCal<month day hour minute second>.txt".
    void SetDebugDump(bool on) { m_debugDump = on; }
    bool IsDebugDumpOn() const { return m_debugDump; }
    // The dump's text for the results and the series of the step.
    static std::string FormatDebugDump(const GX_CAL_RESULTS& results, double sampleFlow2, double sampleFlow50,
                                       double sampleFlow90, const std::vector<double>& times,
                                       const std::vector<double>& sampleFlowVolts,
                                       const std::vector<double>& o2Percents,
                                       const std::vector<double>& co2Percents);
    // The path of the last dump written; empty when none was.
    const std::string& GetLastDumpPath() const { return m_lastDumpPath; }

private:
    void WriteDebugDump(const std::string& text);

    QVXVKTRBoss* m_boss = nullptr;
    bool m_debugDump = false;
    std::string m_lastDumpPath;
};
