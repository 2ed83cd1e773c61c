#include "QVXVKTRSettings.h"

#include "EnvSettings.h"
#include "LogSettings.h"
#include "QVXFormat.h"
#include "QVXHwSetupSettings.h"
#include "QVXKTRVKTR.h"
#include "QVXRegistry.h"
#include "QVXSimIOMan.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
const std::vector<std::string> MANAGERS = {"QVXKTRIOMan", "QVXDKTRIOMan"};
constexpr const char* BOSS_KEY = "SOFTWARE\\Velorant\\VKTRBoss";
constexpr const char* RECORDS_KEY = "ProgramDefaults";

// A gas cart of type 49 with a switch-driven calibration valve and an
// output, so that every section of the device has entries.
QVXSimConfig GasCart()
{
    QVXSimConfig config;
    config.inputCount = 8;
    config.channelSlots = {{CHAN_FlowV, 0}, {CHAN_O2V, 1}, {CHAN_CO2V, 2}, {CHAN_TempV, 3}};
    config.switchOutputs = {{IOSW_O2GasSelect, 0}, {IOSW_CPXCalGas, 1}};
    config.dacOutputs = {{0, 0}};
    config.autoFrames = 1;
    return config;
}

// Every settings section the hardware manager reads at its start and writes
// back at its exit, as it does: its own two, then each device's.
class Program
{
public:
    Program() : m_device(HARDWARE_TYPE(49), HARDWARE_COM_PORT(0), 0) { Start(); }
    ~Program() { Exit(); }

    static QVXSettingsKey BossKey() { return QVXSettingsKey::Create(QVXMachineSettings(), BOSS_KEY); }
    QVXKTRVKTR& Device() { return m_device; }
    QVXVKTRSettings& Section(const std::string& name)
    {
        if (name == "EnvSettings")
            return m_env;
        if (name == "LogSettings")
            return m_log;
        if (name == "ChanCalSettings")
            return m_device.GetChanCalSettings();
        if (name == "IOSwitchSettings")
            return m_device.GetIOSwitchSettings();
        if (name == "DACSettings")
            return m_device.GetDACSettings();
        return m_device.GetHwSetupSettings();
    }
    // The section's key as the program names it.
    std::string SectionPath(const std::string& name) const
    {
        const bool own = name == "EnvSettings" || name == "LogSettings";
        return std::string(BOSS_KEY) + "\\" + (own ? name : m_device.GetRegistryKeyName() + "\\" + name);
    }

private:
    void Start()
    {
        const QVXSettingsKey key = BossKey();
        m_env.LoadRegistry(key);
        m_log.LoadRegistry(key);
        m_device.LoadRegistry(key);
    }
    void Exit()
    {
        const QVXSettingsKey key = BossKey();
        m_env.StoreRegistry(key);
        m_log.StoreRegistry(key);
        m_device.StoreRegistry(key);
    }

    EnvSettings m_env;
    LogSettings m_log;
    QVXKTRVKTR m_device;
};

std::string Read(Program& program, const std::string& section, const std::string& name)
{
    QVXVKTRSettings& settings = program.Section(section);
    return settings.GetString(settings.GetIdByName(name));
}

// Writes a value into a section as a version writes it at exit: with the
// record of it as the program's default or without (a choice), or as a
// version before the records did (no record at all).
enum class Written
{
    AsDefault,
    AsChoice,
    BeforeRecords
};

void WriteAsEarlierRun(const std::string& path, const std::string& name, const std::string& text, Written how)
{
    const QVXSettingsKey key = QVXSettingsKey::Create(QVXMachineSettings(), path);
    ASSERT_EQ(RegWriteString(key, name, text), 0);
    if (how == Written::BeforeRecords)
    {
        QVXMachineSettings()->DeleteKey(path + "\\" + RECORDS_KEY);
        return;
    }
    const QVXSettingsKey records = key.CreateSubKey(RECORDS_KEY);
    if (how == Written::AsDefault)
        ASSERT_EQ(RegWriteString(records, name, text), 0);
    else
        records.DeleteValue(name);
}

struct SegmentCase
{
    const char* section;
    std::string name;
    // A value other than the present default.
    const char* other;
};

// One entry of every section written back at exit.
const std::vector<SegmentCase> SEGMENTS = {
    {"EnvSettings", "TempDegC", "20.5"},
    {"LogSettings", "MaxEntries", "250"},
    {"ChanCalSettings", QVXFormat("%04dGains", CHAN_O2V), "1.25"},
    {"IOSwitchSettings", QVXFormat("%04dMinRuntimes", IOSW_CPXCalGas), "1800"},
    {"DACSettings", "0000SettleTime", "2.5"},
    {"DevSpecSettings", "GXDryLineEffPct", "92.0"},
};
} // namespace

// A value that was the program's default when it was written back follows
// the present default; a value set away from the default stays through
// every later start and exit, even where it equals the present default.
TEST(QVXWrittenBackSettingsTest, EverySectionWrittenAtExitTellsAChoiceFromAWrittenBackDefault)
{
    QVXSimIOManScope sims(MANAGERS, GasCart());
    for (const SegmentCase& segment : SEGMENTS)
    {
        SCOPED_TRACE(segment.section + ("/" + segment.name));
        std::string present;
        std::string path;
        {
            QVXFreshSettings settings;
            Program program;
            ASSERT_GE(program.Section(segment.section).GetIdByName(segment.name), 0);
            present = Read(program, segment.section, segment.name);
            ASSERT_NE(present, segment.other);
            path = program.SectionPath(segment.section);
        }
        for (Written how : {Written::AsDefault, Written::AsChoice})
        {
            const bool chosen = how == Written::AsChoice;
            QVXFreshSettings settings;
            WriteAsEarlierRun(path, segment.name, segment.other, how);
            {
                Program program;
                EXPECT_EQ(Read(program, segment.section, segment.name), chosen ? segment.other : present);
            }
            Program restarted;
            EXPECT_EQ(Read(restarted, segment.section, segment.name), chosen ? segment.other : present);
        }
        // Chosen on a screen equal to the default of the day: a later default
        // does not take it.
        QVXFreshSettings settings;
        WriteAsEarlierRun(path, segment.name, present, Written::AsChoice);
        {
            Program program;
            EXPECT_TRUE(program.Section(segment.section)
                            .IsChosen(program.Section(segment.section).GetIdByName(segment.name)));
        }
        QVXSettingsValue records;
        EXPECT_FALSE(QVXSettingsKey::Open(QVXMachineSettings(), path + "\\" + RECORDS_KEY)
                         .QueryValue(segment.name, records));
        Program restarted;
        EXPECT_EQ(Read(restarted, segment.section, segment.name), present);
    }
}

// A data home written before the records: the gas phase-delay percents of 0
// every run wrote back at exit read as today's 50; a percent a technician
// entered on the gas-calibration set-up page then stays, as does one
// entered now.
TEST(QVXWrittenBackSettingsTest,
     AnEarlierVersionsWrittenBackPhaseDelayFollowsTheDefaultAndEnteredPercentsStay)
{
    QVXSimIOManScope sims(MANAGERS, GasCart());
    QVXFreshSettings settings;
    std::string path;
    {
        Program probe;
        path = probe.SectionPath("DevSpecSettings");
    }
    QVXMachineSettings()->DeleteKey(path);
    const struct
    {
        const char* name;
        const char* text;
    } earlier[] = {{"GXCalO2PDRespPct", "0.0"},
                   {"GXCalCO2PDRespPct", "0.0"},
                   {"GXGasCalCalO2Pct", "15.5"},
                   {"GXGasCalCalCO2Pct", "5.0"}};
    for (const auto& value : earlier)
        WriteAsEarlierRun(path, value.name, value.text, Written::BeforeRecords);
    {
        Program program;
        EXPECT_EQ(program.Device().GetDevSpecDouble(HWS_GXCalO2PDRespPct), 50.0);
        EXPECT_EQ(program.Device().GetDevSpecDouble(HWS_GXCalCO2PDRespPct), 50.0);
        EXPECT_EQ(program.Device().GetDevSpecDouble(HWS_GXGasCalCalO2Pct), 15.5);
        EXPECT_EQ(program.Device().GetDevSpecDouble(HWS_GXGasCalCalCO2Pct), 5.0);
        program.Device().SetDevSpecDouble(HWS_GXGasCalCalCO2Pct, 4.5);
        // A phase delay a person sets to the old default stays his.
        program.Device().SetDevSpecDouble(HWS_GXCalCO2PDRespPct, 0.0);
    }
    Program restarted;
    EXPECT_EQ(restarted.Device().GetDevSpecDouble(HWS_GXCalO2PDRespPct), 50.0);
    EXPECT_EQ(restarted.Device().GetDevSpecDouble(HWS_GXCalCO2PDRespPct), 0.0);
    EXPECT_EQ(restarted.Device().GetDevSpecDouble(HWS_GXGasCalCalO2Pct), 15.5);
    EXPECT_EQ(restarted.Device().GetDevSpecDouble(HWS_GXGasCalCalCO2Pct), 4.5);
}
