/*
 * Keeps the program's settings in the registry: window positions, room targets, syringe data, the
 * calibration log's layout and the set-up limits per hardware type. Load and Store open the keys,
 * run the base class's part first, move the values between keys and members and close the keys
 * again. The limits are not part of Load: each group has its own function, which hands a table of
 * names, defaults and members to LoadLimitGroup.
 */
#include "QVXProvisorRegistry.h"

#include "QVXFormat.h"
#include "QVXSettingsHive.h"

#include <iterator>

namespace
{
constexpr int SCALED_DECIMALS = 3;
}

QVXProvisorRegistry::QVXProvisorRegistry() = default;

QVXProvisorRegistry::~QVXProvisorRegistry() = default;

// The widest range a double allows, in effect no limit. The lower end is -DBL_MAX because DBL_MIN
// is the smallest positive normal value, not the lowest one.
void QVXProvisorRegistry::InitSetupLimits(SETUP_LIMITS& limits)
{
    limits.min = -DBL_MAX;
    limits.max = DBL_MAX;
}

// The order matters: the program key is created under the root key once the base is open, and the
// log key under the program key.
void QVXProvisorRegistry::Open()
{
    QVXRegistry::Open();
    m_programKey = RootKey().CreateSubKey("Provisor");
    m_calLogKey = m_programKey.CreateSubKey("CalLog");
}

// Closes in the reverse order of Open, the inner key first and the base last.
void QVXProvisorRegistry::Close()
{
    m_calLogKey.Close();
    m_programKey.Close();
    QVXRegistry::Close();
}

void QVXProvisorRegistry::Load()
{
    Open();
    {
        // The inner block ends the batch while the keys are still open.
        QVXSettingsHive::Batch batch(*QVXMachineSettings());
        QVXRegistry::Load();
        const QVXSettingsKey& key = m_programKey;
        dlgLeft = RegReadInt(key, "DlgLeft", 0);
        dlgTop = RegReadInt(key, "DlgTop", 0);
        dlgRight = RegReadInt(key, "DlgRight", 639);
        dlgBottom = RegReadInt(key, "DlgBottom", 479);
        dlgWPFlags = RegReadInt(key, "DlgWPFlags", 0);
        dlgWPShowCmd = RegReadInt(key, "DlgWPShowCmd", 5);
        targTempDegC = RegReadScaledDouble(key, "TargTempDegC", SCALED_DECIMALS, 23.0);
        targBarommHg = RegReadScaledDouble(key, "TargBarommHg", SCALED_DECIMALS, 740.0);
        // Humidity is the one target read with bounds, 0 to 100 percent.
        targRHumPct = RegReadScaledDoubleInRange(key, "TargRHumPct", SCALED_DECIMALS, 26.0, 0.0, 100.0);
        syringeVol = RegReadScaledDouble(key, "SyringeVol", SCALED_DECIMALS, 3.0);
        numEfforts = RegReadInt(key, "NumEfforts", 3);
        // Any number but 0 counts as true; Store writes back 1 or 0.
        usingMechLung = RegReadInt(key, "UsingMechLung", 0) != 0;
        LoadCalLogDlgSettings();
        LoadCalSpreadSettings();
    }
    Close();
}

// Returns 1 when the base class stored its part and 0 when it did not; in that case none of the
// values below are written. The keys are closed on both paths.
int QVXProvisorRegistry::Store()
{
    Open();
    QVXSettingsHive::Batch batch(*QVXMachineSettings());
    if (QVXRegistry::Store() == 0)
    {
        Close();
        return 0;
    }
    const QVXSettingsKey& key = m_programKey;
    RegWriteInt(key, "DlgLeft", dlgLeft);
    RegWriteInt(key, "DlgTop", dlgTop);
    RegWriteInt(key, "DlgRight", dlgRight);
    RegWriteInt(key, "DlgBottom", dlgBottom);
    RegWriteInt(key, "DlgWPFlags", dlgWPFlags);
    RegWriteInt(key, "DlgWPShowCmd", dlgWPShowCmd);
    RegWriteScaledDouble(key, "TargTempDegC", SCALED_DECIMALS, targTempDegC);
    RegWriteScaledDouble(key, "TargBarommHg", SCALED_DECIMALS, targBarommHg);
    RegWriteScaledDouble(key, "TargRHumPct", SCALED_DECIMALS, targRHumPct);
    RegWriteScaledDouble(key, "SyringeVol", SCALED_DECIMALS, syringeVol);
    RegWriteInt(key, "UsingMechLung", usingMechLung ? 1 : 0);
    RegWriteInt(key, "NumEfforts", numEfforts);
    StoreCalLogDlgSettings();
    StoreCalSpreadSettings();
    Close();
    return 1;
}

// Needs the log key open, so it runs between Open and Close. The value names must match those in
// StoreCalLogDlgSettings, or a saved position is not found again.
void QVXProvisorRegistry::LoadCalLogDlgSettings()
{
    calLogTop = RegReadInt(m_calLogKey, "Top", 0);
    calLogLeft = RegReadInt(m_calLogKey, "Left", 0);
    calLogHeight = RegReadInt(m_calLogKey, "Height", 479);
    calLogWidth = RegReadInt(m_calLogKey, "Width", 525);
}

void QVXProvisorRegistry::StoreCalLogDlgSettings()
{
    RegWriteInt(m_calLogKey, "Top", calLogTop);
    RegWriteInt(m_calLogKey, "Left", calLogLeft);
    RegWriteInt(m_calLogKey, "Height", calLogHeight);
    RegWriteInt(m_calLogKey, "Width", calLogWidth);
}

void QVXProvisorRegistry::LoadCalSpreadSettings()
{
    // Set by hand only: the program reads it and never writes it back.
    calSpread.failureDrawMode = RegReadInt(m_calLogKey, "DrawFailureMode", 0);
    // Widths from an earlier load are dropped first, so none of them mix with the ones read now.
    calSpread.colWidths.clear();
    RegReadIntArray(m_calLogKey, "CalColWidths", "", calSpread.colWidths);
}

// Joins the widths with commas, so 80, 60 and 120 become "80,60,120". The comma goes before each
// entry except the first, which leaves none at the end; no widths give an empty text.
void QVXProvisorRegistry::StoreCalSpreadSettings()
{
    std::string text;
    for (size_t index = 0; index < calSpread.colWidths.size(); ++index)
    {
        if (index > 0)
            text += ',';
        text += std::to_string(calSpread.colWidths[index]);
    }
    RegWriteString(m_calLogKey, "CalColWidths", text);
}

void QVXProvisorRegistry::LoadSetupLimits(const QVXSettingsKey& key, const std::string& name,
                                          const std::string& defaultText, SETUP_LIMITS& limits)
{
    // Starting with two elements means that both indexes below exist, and stand for no limit, if
    // the read leaves the vector as it is.
    std::vector<double> bounds{-DBL_MAX, DBL_MAX};
    RegReadDoubleArray(key, name, defaultText, bounds);
    limits.min = bounds[0];
    limits.max = bounds[1];
}

// Type 32 with group "EnvLimits" reads from SetupLimits_32 and its subkey EnvLimits below the
// program key. It opens and closes the object's keys itself, so it must not be called between
// another Open and Close: the caller would find its keys closed afterwards.
void QVXProvisorRegistry::LoadLimitGroup(int hardwareType, const char* group, const LimitEntry* entries,
                                         size_t count)
{
    Open();
    {
        QVXSettingsHive::Batch batch(*QVXMachineSettings());
        QVXSettingsKey limitsKey = m_programKey.CreateSubKey(QVXFormat("SetupLimits_%d", hardwareType));
        QVXSettingsKey groupKey = limitsKey.CreateSubKey(group);
        for (size_t index = 0; index < count; ++index)
        {
            // The member pointer picks the field of this object to fill, so one loop serves all
            // groups.
            SETUP_LIMITS& limits = this->*(entries[index].member);
            InitSetupLimits(limits);
            LoadSetupLimits(groupKey, entries[index].name, entries[index].defaultText, limits);
        }
        // The group key lies below the limits key and is closed before it, and both before the
        // program key.
        groupKey.Close();
        limitsKey.Close();
    }
    Close();
}

// Each row ties a registry name and its default text to a member. The count comes from the array,
// so a new limit needs only a new row and its member.
void QVXProvisorRegistry::LoadEnvLimits(int hardwareType)
{
    static const LimitEntry entries[] = {
        {"TempOffsetV", "-0.05, 0.1", &QVXProvisorRegistry::TempOffsetV},
        {"BaroOffsetV", "-0.2, 0.2", &QVXProvisorRegistry::BaroOffsetV},
        {"RHumGain", "28.0, 65.0", &QVXProvisorRegistry::RHumGain},
    };
    LoadLimitGroup(hardwareType, "EnvLimits", entries, std::size(entries));
}

// The fast factors have 1.0 as both default bounds, a window of a single value, while the slow
// ones default to 0.84 to 0.98.
void QVXProvisorRegistry::LoadFlowLimits(int hardwareType)
{
    static const LimitEntry entries[] = {
        {"InsSlowSTF", "0.84, 0.98", &QVXProvisorRegistry::InsSlowSTF},
        {"InsMedSTF", "0.9, 1.0", &QVXProvisorRegistry::InsMedSTF},
        {"InsFastSTF", "1.0, 1.0", &QVXProvisorRegistry::InsFastSTF},
        {"ExpSlowSTF", "0.84, 0.98", &QVXProvisorRegistry::ExpSlowSTF},
        {"ExpMedSTF", "0.9, 1.0", &QVXProvisorRegistry::ExpMedSTF},
        {"ExpFastSTF", "1.0, 1.0", &QVXProvisorRegistry::ExpFastSTF},
    };
    LoadLimitGroup(hardwareType, "FlowLimits", entries, std::size(entries));
}

// The defaults name the lower bound first, because LoadSetupLimits puts the first number into min
// and the second into max: HiFloO2Offset starts with -0.10 and 0.08.
void QVXProvisorRegistry::LoadGXLimits(int hardwareType)
{
    static const LimitEntry entries[] = {
        {"HiFloPr", "250, 700", &QVXProvisorRegistry::HiFloPr},
        {"HiFloO2Gain", "5.0, 23.0", &QVXProvisorRegistry::HiFloO2Gain},
        {"HiFloO2Offset", "-0.10, 0.08", &QVXProvisorRegistry::HiFloO2Offset},
        {"HiFloO2Resp", "0.02, 0.28", &QVXProvisorRegistry::HiFloO2Resp},
        {"HiFloO2Delay", "0.10, 1.5", &QVXProvisorRegistry::HiFloO2Delay},
        {"HiFloCO2Gain", "0.4, 2.0", &QVXProvisorRegistry::HiFloCO2Gain},
        {"HiFloCO2CalV", "0.0, 1.0", &QVXProvisorRegistry::HiFloCO2CalV},
        {"HiFloCO2Resp", "0.02, 0.25", &QVXProvisorRegistry::HiFloCO2Resp},
        {"HiFloCO2Delay", "0.10, 1.5", &QVXProvisorRegistry::HiFloCO2Delay},
    };
    LoadLimitGroup(hardwareType, "GXLimits", entries, std::size(entries));
}
