#pragma once

#include "QVXVKTR.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QVXFlowChannel;

// The cart's waveform analyzer: flow, mouth and box pressure, O2, CO2 and N2
// signals and the environment, and the valves, pumps and analog outputs of
// the cart. Its channels compute the physiological signals from a few raw
// volt inputs; which of them a unit offers, and its set-up defaults, follow
// the inputs its I/O manager reports and its hardware type.
class QVXKTRVKTR : public QVXVKTR
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    QVXKTRVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex);
    ~QVXKTRVKTR() override;

    bool HasEnvSensor(int kind) const override;
    double GetMaxChannelDelay() const override;
    bool GetSwitchState(int switchId) override;
    void SetDevSpecInt(int id, int value) override;
    void InitChanCalSettings() override;
    void InitIOSwitchSettings() override;
    void InitDACSettings() override;
    bool LoadRegistry(const QVXSettingsKey& parentKey) override;
    bool ActivateChannel(int channelId) override;
    bool StartSampling(const std::vector<bool>& switchStates, double alignmentDelay) override;
    bool ReadEnvironment(double& temperature, double& pressure, double& humidity) override;
    void ResetSwitches() override;
    bool SetSwitch(int switchId, bool on) override;
    void AfterConnect() override;

    bool ConfigureFlowChannel(int channelId, QVXFlowChannel* flow, bool useStrokeCalibration);

    bool ZeroFlow();
    bool ZeroFlowByDAC();
    bool ZeroFlowByBoard();
    bool ZeroFlowSingle();

    // The flow-shape table file, read from the configuration folder.
    static constexpr const char* FLOW_SHAPE_FILE = "lup1.cfg";
    // Where LoadRegistry reads the flow-shape table; empty takes the
    // suite's configuration folder.
    void SetConfigurationFolder(const std::string& folder) { m_configurationFolder = folder; }

    // The device's own object for a channel id (the raw-fed N2 channel when
    // raw says so); null for ids it does not compute.
    QVXChannel* GetOwnChannel(int channelId, bool rawN2 = false) const;

    // The gas-density factor of the flow gains at the present environment.
    double GetFlowDensityFactor();
    // The gain the flow-volts channel gives the pneumotach's square-root
    // flow, by type and stroke algorithm.
    double GetFlowVoltsGain(int pneumoType);
    // The square-root gains of the low or high range ({inspiratory, 0,
    // expiratory}) the set-up holds, the pneumotach's nominal ones where it
    // holds none; empty on the types that keep their stored calibration.
    std::vector<double> GetSqrtGains(bool lowRange, int pneumoType);

    // The zero procedures pause the instrument now and then; the default
    // waits on the steady clock.
    using Pause = std::function<void(int milliseconds)>;
    void SetPause(Pause pause) { m_pause = std::move(pause); }

    // Frames the zero procedures read at most while outputs settle, in
    // seconds of the native rate.
    static constexpr int SETTLE_LIMIT_SECONDS = 10;

private:
    bool Wire(int channelId, QVXChannel* channel, int pneumoType);
    bool WireFlowVolts(QVXChannel* channel, int pneumoType);
    bool WireSqrt(int channelId, QVXChannel* channel, int pneumoType);
    bool WireBreathStat(int channelId, QVXChannel* channel);
    bool ActivateAll(std::initializer_list<int> channelIds);
    bool LinkRaw(int channelId, int calibrationId);
    void Offer(int channelId);
    void Enable(int id, double value);
    void EnableInt(int id, int value);
    void EnableBool(int id, bool value);
    double Setup(int id) const { return GetDevSpecDouble(id); }
    // The channel's value after the last update, 0 for a channel not there.
    double Value(int channelId) const;
    // Waits for a frame and updates; stops sampling when either fails.
    bool WaitAndUpdate();
    // Mean of channels over a number of frames; false when a wait fails.
    bool AverageFrames(int frames, std::initializer_list<int> channelIds, std::vector<double>& means);
    void StoreZero(int channelId, double offset);
    bool ReadSeries(int frames, const std::vector<int>& channelIds, std::vector<std::vector<double>>& series);
    bool ZeroFailed(bool solenoidsOn);

    std::array<std::unique_ptr<QVXChannel>, CHANNEL_TABLE_SIZE> m_own;
    std::unique_ptr<QVXChannel> m_rawN2;
    bool m_rawFlowV = false;
    bool m_rawN2Input = false;
    std::optional<TimePoint> m_lastCO2BiasTime;
    std::string m_configurationFolder;
    Pause m_pause;
};
