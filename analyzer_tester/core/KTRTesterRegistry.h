#pragma once

#include "QVXRegistry.h"
#include "QVXSettingsKey.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A Windows colour value: red in the low byte, then green, then blue.
using COLORREF = uint32_t;
constexpr COLORREF KTRRgb(int red, int green, int blue)
{
    return COLORREF(red & 0xFF) | (COLORREF(green & 0xFF) << 8) | (COLORREF(blue & 0xFF) << 16);
}

// The bench tester's settings: window placement, strip-chart view and
// colours, the channels of the chart and the breath-by-breath grid, the
// acquisition options, the low-flow transducer records and the oxygen test.
// Each program mode keeps its own key below "KTRTester".
class KTRTesterRegistry : public QVXRegistry
{
public:
    struct INPUT_CHAN_SETTINGS
    {
        int32_t channel = 0; // 0: pen unused
        COLORREF screenColor = 0;
        COLORREF printColor = 0;
        bool operator==(const INPUT_CHAN_SETTINGS&) const = default;
    };

    struct Pelk_SETTINGS
    {
        int WarmupMinutes = 0;
        int TestMinutes = 0;
        int ZeroFlowMinutes = 0;
        double MaxVoltNoise = 0.0;
        double MaxVolDrift = 0.0;
        std::string LogFolder;
        std::vector<std::string> SerialNumbers;
    };

    struct O2_TEST_SETTINGS
    {
        static constexpr int SensorCount = 8;
        double SoakO2Pct = 0.0;
        double RefO2Pct = 0.0;
        double CalO2Pct = 0.0;
        int SoakSeconds = 0;
        int RespFlushSeconds = 0;
        int CoolDownSeconds = 0;
        std::string LogFolder;
        std::vector<std::string> SerialNumbers;
    };

    // The transducer records, by the device's FlowXDucerType value.
    enum Transducer
    {
        DresserHalfInch = 0,
        Honeywell = 1,
        DresserOneInch = 2,
        Dresser24Inch = 3,
        TransducerCount = 4
    };
    static constexpr int PensPerAxis = 4;
    static constexpr int BxBChannelCount = 8;

    KTRTesterRegistry();
    ~KTRTesterRegistry() override;

    void Open() override;
    void Close() override;
    using QVXRegistry::Load;
    int Store() override;
    virtual void Load(int mode);

    void LoadInputChanSettings(const std::string& name, int list);
    void StoreInputChanSettings(const std::string& name, const std::vector<INPUT_CHAN_SETTINGS>& list);
    void LoadBxBChanSettings();
    void StoreBxBChanSettings();
    void SetDefInChanSettings(int list);
    void SetDefBxBChanSettings();
    static void ClearPelkSettings(Pelk_SETTINGS& settings);
    // The record of a FlowXDucerType value; any unknown value is the 0.5 inch
    // Dresser.
    Pelk_SETTINGS& PelkSettingsFor(int transducerType);
    const Pelk_SETTINGS& PelkSettingsFor(int transducerType) const;
    // The default colour of a pen slot (list 0 or 1, slot 0..3).
    static COLORREF DefaultPenColor(int list, int slot);

    // The stored forms of the channel lists; Parse* accept only what the
    // format allows and leave the list empty otherwise.
    static std::vector<uint8_t> FormatInputChanSettings(const std::vector<INPUT_CHAN_SETTINGS>& list);
    static bool ParseInputChanSettings(const std::vector<uint8_t>& bytes,
                                       std::vector<INPUT_CHAN_SETTINGS>& list);
    static std::vector<uint8_t> FormatBxBChanSettings(const std::vector<int32_t>& channels);
    static bool ParseBxBChanSettings(const std::vector<uint8_t>& bytes, std::vector<int32_t>& channels);

    int GetMode() const { return m_mode; }
    using QVXRegistry::MarkChosen;
    // Values of this mode's key a person confirmed on a screen: a later
    // default never replaces them.
    void MarkChosen(std::initializer_list<const char*> names) const;

    // Window placement
    int nDialogLeft = 0;
    int nDialogTop = 0;
    int nDialogRight = 0;
    int nDialogBottom = 0;
    int nDialogWPFlags = 0;
    int nDialogWPShowCmd = 0;
    // Acquisition
    bool HumanFlowCorr = false;
    int PneumoType = 0;
    int BreathDetectMode = 6;
    bool ClearOnZeroFlow = true;
    int ZeroFlowMinutes = 0;
    int nSampleRate = 100;
    int nDisplayType = 0; // 0 chart, 1 breath-by-breath grid
    int MaxSampleMinutes = 1;
    // Chart view
    bool YScrollLock = false;
    bool XAxisGrids = false;
    bool YAxisGrids = false;
    int XAxisScaleFactorIdx = 0;
    int YAxisScaleFactorIdx = 0;
    int Y2AxisScaleFactorIdx = 0;
    double YAxisMin = -10.0;
    double Y2AxisMin = -10.0;
    double YAxisMax = 10.0;
    double Y2AxisMax = 10.0;
    int YSBPos = 0;
    int Y2SBPos = 0;
    COLORREF Foreground = KTRRgb(255, 255, 255);
    COLORREF Background = KTRRgb(0, 0, 0);
    COLORREF PrintForeground = KTRRgb(0, 0, 0);
    COLORREF PrintBackground = KTRRgb(255, 255, 255);
    std::vector<INPUT_CHAN_SETTINGS> InputChanSettings;
    std::vector<INPUT_CHAN_SETTINGS> Input2ChanSettings;
    std::vector<int32_t> BxBChanSettings;
    std::array<Pelk_SETTINGS, TransducerCount> PelkSettings;
    O2_TEST_SETTINGS O2TestSettings;

private:
    void LoadCommonValues();
    void StoreCommonValues();
    void LoadGeneralValues();
    void StoreGeneralValues();
    void LoadO2Values();
    void StoreO2Values();
    void LoadPelkRecord(const QVXSettingsKey& key, Transducer transducer);

    int m_mode = 0;
    QVXSettingsKey m_testerRootKey;
    QVXSettingsKey m_testerKey;
    std::array<QVXSettingsKey, TransducerCount> m_transducerKeys;
};
