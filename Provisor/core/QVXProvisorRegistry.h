#pragma once

#include "QVXRegistry.h"
#include "QVXSettingsKey.h"

#include <cfloat>
#include <string>
#include <vector>

// A set-up result passes when min <= value <= max; -DBL_MAX and DBL_MAX
// mean no bound on that side.
struct SETUP_LIMITS
{
    double min = -DBL_MAX;
    double max = DBL_MAX;

    bool Passes(double value) const { return min <= value && value <= max; }
};

// How the set-up report's grid marks failed values, and the widths of its
// columns as the report left them.
struct CAL_SPREAD_SETTINGS
{
    int failureDrawMode = 0;
    std::vector<int> colWidths;
};

// What the production set-up wizard remembers between runs: its window
// placement, the room conditions last entered, the syringe settings, the
// report window and grid, and the pass/fail limits of every result, kept
// per hardware type below "SetupLimits_<type>".
class QVXProvisorRegistry : public QVXRegistry
{
public:
    QVXProvisorRegistry();
    ~QVXProvisorRegistry() override;
    QVXProvisorRegistry(const QVXProvisorRegistry&) = delete;
    QVXProvisorRegistry& operator=(const QVXProvisorRegistry&) = delete;

    void Open() override;
    void Close() override;
    void Load() override;
    // False, with nothing of this program written, when the common settings
    // refuse to be stored.
    int Store() override;

    // Re-read at every step start, so limits edited by hand count at once.
    void LoadEnvLimits(int hardwareType);
    void LoadFlowLimits(int hardwareType);
    void LoadGXLimits(int hardwareType);

    static void InitSetupLimits(SETUP_LIMITS& limits);
    // "min, max": a missing or empty field leaves its bound open, numbers
    // after the second are ignored; the default text is written when the
    // value is missing.
    static void LoadSetupLimits(const QVXSettingsKey& key, const std::string& name,
                                const std::string& defaultText, SETUP_LIMITS& limits);

    // Wizard placement
    int dlgLeft = 0;
    int dlgTop = 0;
    int dlgRight = 0;
    int dlgBottom = 0;
    int dlgWPFlags = 0;
    int dlgWPShowCmd = 0;
    // Room conditions last entered: degrees C, mmHg, percent.
    double targTempDegC = 0.0;
    double targBarommHg = 0.0;
    double targRHumPct = 0.0;
    // Flow step
    double syringeVol = 0.0; // litres
    int numEfforts = 0;
    bool usingMechLung = false;
    // Environmental limits
    SETUP_LIMITS TempOffsetV;
    SETUP_LIMITS BaroOffsetV;
    SETUP_LIMITS RHumGain;
    // Flow limits
    SETUP_LIMITS InsSlowSTF;
    SETUP_LIMITS InsMedSTF;
    SETUP_LIMITS InsFastSTF;
    SETUP_LIMITS ExpSlowSTF;
    SETUP_LIMITS ExpMedSTF;
    SETUP_LIMITS ExpFastSTF;
    // Gas-exchange limits
    SETUP_LIMITS HiFloPr;
    SETUP_LIMITS HiFloO2Gain;
    SETUP_LIMITS HiFloO2Offset;
    SETUP_LIMITS HiFloO2Resp;
    SETUP_LIMITS HiFloO2Delay;
    SETUP_LIMITS HiFloCO2Gain;
    SETUP_LIMITS HiFloCO2CalV;
    SETUP_LIMITS HiFloCO2Resp;
    SETUP_LIMITS HiFloCO2Delay;
    // Report window
    int calLogLeft = 0;
    int calLogTop = 0;
    int calLogWidth = 450;
    int calLogHeight = 300;
    CAL_SPREAD_SETTINGS calSpread;

private:
    struct LimitEntry
    {
        const char* name;
        const char* defaultText;
        SETUP_LIMITS QVXProvisorRegistry::*member;
    };
    void LoadLimitGroup(int hardwareType, const char* group, const LimitEntry* entries, size_t count);
    void LoadCalLogDlgSettings();
    void StoreCalLogDlgSettings();
    void LoadCalSpreadSettings();
    void StoreCalSpreadSettings();

    QVXSettingsKey m_programKey;
    QVXSettingsKey m_calLogKey;
};
