/*
 * Loads the program's settings into members, supplies defaults for what is missing, and writes a
 * part of them back. Open must come before Load, because Load reads through the keys that Open
 * creates, and Store does nothing until Load has run. Reads of numbers and texts pass through
 * ReadOrDefault, which uses two record subkeys to tell a value someone chose from a default the
 * program wrote, so that a changed default reaches the places where nobody chose. Writes update
 * the same records through NoteWritten. The free Reg functions offer this behaviour for other
 * keys.
 */
#include "QVXRegistry.h"

#include "QVXClock.h"
#include "QVXDateTime.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXNumberText.h"
#include "QVXPaths.h"
#include "QVXUIHooks.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace
{
const char* const rootKeyPath = "SoftWare\\Velorant";
const char* const configurationFolderName = "cfg/";
const size_t lastLoginMaximumBytes = 50;

// Beside a key's values, subkeys record which of them were only the
// program's default when written (a copy of each) and which were chosen.
// A value in neither was written by a version before the records, which
// wrote every value back at exit, chosen or not.
const char* const programDefaultsKey = "ProgramDefaults";
const char* const programChoicesKey = "ProgramChoices";

// Says whether a default is stored when the value is missing or has another type. It has no say
// over a stored value that turns out to be a mere default: ReadOrDefault replaces that one either
// way.
enum class WriteBack
{
    No,
    Yes
};

// Moves a name to the defaults record. It and RecordChoice each remove the name from the other
// subkey, so a name is meant to stand in one of them at most.
void RecordDefault(const QVXSettingsKey& key, const std::string& name, const QVXSettingsValue& value)
{
    key.CreateSubKey(programDefaultsKey).SetValue(name, value);
    key.OpenSubKey(programChoicesKey).DeleteValue(name);
}

void RecordChoice(const QVXSettingsKey& key, const std::string& name)
{
    key.OpenSubKey(programDefaultsKey).DeleteValue(name);
    // The 1 is a mere marker, since IsChoice asks whether the name is present and does not look at
    // the number.
    key.CreateSubKey(programChoicesKey).SetValue(name, QVXSettingsValue::DWord(1));
}

// Decides whether a stored value must be kept. The defaults record is asked first, then the
// choices record, and values in neither are judged by comparing them with the present and earlier
// defaults. It is not a pure test: it records a choice it discovers, so that the next read finds
// the answer at once.
bool IsChoice(const QVXSettingsKey& key, const std::string& name, const QVXSettingsValue& stored,
              const QVXSettingsValue& present, const std::vector<QVXSettingsValue>& earlierDefaults)
{
    QVXSettingsValue recorded;
    if (key.OpenSubKey(programDefaultsKey).QueryValue(name, recorded))
    {
        // Compares with the default as it was when written, not with the present one. If 10 was
        // recorded and 10 is stored, nobody chose it, even when the default is now 12; a stored 15
        // would be a choice.
        if (recorded == stored)
            return false;
        // Set away from the default since it was written.
        RecordChoice(key, name);
        return true;
    }
    // A recorded choice stays one even when it equals the present default, so a later change of
    // default does not move it.
    if (key.OpenSubKey(programChoicesKey).QueryValue(name, recorded))
        return true;
    // With no record, a value equal to the default cannot be told from one the program wrote, so
    // it counts as a default and will follow later changes.
    if (stored == present)
        return false;
    // A value that matches a default of the past is also taken as the program's own, and the
    // caller then replaces it with the present default.
    for (const QVXSettingsValue& earlier : earlierDefaults)
        if (stored == earlier)
            return false;
    RecordChoice(key, name);
    return true;
}

// A stored choice, or else the present default (written back when asked,
// and recorded as the program's default either way).
QVXSettingsValue ReadOrDefault(const QVXSettingsKey& key, const std::string& name,
                               const QVXSettingsValue& present, WriteBack writeBack,
                               const std::vector<QVXSettingsValue>& earlierDefaults = {})
{
    QVXSettingsValue stored;
    // A value of the wrong type counts as missing, so its contents are not interpreted.
    const bool found = key.QueryValue(name, stored) && stored.type == present.type;
    if (found && IsChoice(key, name, stored, present, earlierDefaults))
        return stored;
    // A stored value that is no choice is brought up to the present default here: with 10 stored
    // and recorded and a default of 12, the key now holds 12. A missing value is filled in on
    // request only.
    if (found || writeBack == WriteBack::Yes)
        key.SetValue(name, present);
    // Recorded even when nothing was stored, so that a later write can be compared with this
    // default and recognised as a choice if it differs.
    RecordDefault(key, name, present);
    return present;
}

// A value written at exit that no longer equals the default it was
// recorded as was changed by someone: from now on it is a choice.
void NoteWritten(const QVXSettingsKey& key, const std::string& name, const QVXSettingsValue& value)
{
    QVXSettingsValue recorded;
    // A name without a recorded default is left alone: it is either a choice already or has no
    // record, and IsChoice will judge it at the next read.
    if (key.OpenSubKey(programDefaultsKey).QueryValue(name, recorded) && !(recorded == value))
        RecordChoice(key, name);
}

std::vector<QVXSettingsValue> AsStrings(const std::vector<std::string>& texts)
{
    std::vector<QVXSettingsValue> values;
    for (const std::string& text : texts)
        values.push_back(QVXSettingsValue::String(text));
    return values;
}

// Values read by Load: a missing value (or one of another type) takes its
// default, written back where the settings table says so.
int ReadInt(const QVXSettingsKey& key, const char* name, int defaultValue, WriteBack writeBack)
{
    // The settings hold unsigned 32-bit numbers. The casts there and back keep negative values: -1
    // is stored as 0xFFFFFFFF and comes back as -1.
    return static_cast<int>(
        ReadOrDefault(key, name, QVXSettingsValue::DWord(static_cast<uint32_t>(defaultValue)), writeBack)
            .dword);
}

std::string ReadText(const QVXSettingsKey& key, const char* name, const std::string& defaultText,
                     WriteBack writeBack, const std::vector<std::string>& earlierDefaults = {})
{
    return ReadOrDefault(key, name, QVXSettingsValue::String(defaultText), writeBack,
                         AsStrings(earlierDefaults))
        .text;
}

// An empty path becomes "/", unlike in ConfigurationFolderOr, which leaves an empty folder empty.
std::string WithTrailingSeparator(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

DATE_TIME FromTm(const std::tm& local)
{
    DATE_TIME value;
    // std::tm counts years from 1900 and months from 0, so 113 and 6 mean July 2013.
    value.year = static_cast<int16_t>(local.tm_year + 1900);
    value.month = static_cast<uint16_t>(local.tm_mon + 1);
    value.day = static_cast<uint16_t>(local.tm_mday);
    value.hour = static_cast<uint16_t>(local.tm_hour);
    value.minute = static_cast<uint16_t>(local.tm_min);
    value.second = static_cast<uint16_t>(local.tm_sec);
    return value;
}

// Synchronisation stamps are written as ISO 8601 ("2013-07-23T14:05:09").
bool ParseIsoStamp(const std::string& text, DATE_TIME& stamp)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    int consumed = 0;
    // The seven conversions do not include %n, which notes how many characters were used.
    // Comparing that with the length refuses trailing text: "2013-07-23T14:05:09Z" uses 19 of its
    // 20 characters. A space is accepted in place of the "T".
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &year, &month, &day, &separator, &hour,
                    &minute, &second, &consumed) != 7 ||
        static_cast<size_t>(consumed) != text.size() || (separator != 'T' && separator != ' '))
        return false;
    // "%2d" takes a sign too: a negative field, like a day the month does
    // not have, makes the stamp unreadable.
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                           std::chrono::day(unsigned(day))};
    if (year < 1800 || month < 1 || day < 1 || !date.ok() || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    // The stamp is filled in after every test has passed, so a refused text leaves it as it was.
    // Four digits at most keep the year within 16 bits.
    stamp.year = static_cast<int16_t>(year);
    stamp.month = static_cast<uint16_t>(month);
    stamp.day = static_cast<uint16_t>(day);
    stamp.hour = static_cast<uint16_t>(hour);
    stamp.minute = static_cast<uint16_t>(minute);
    stamp.second = static_cast<uint16_t>(second);
    return true;
}

// Tries the ISO form first, then the locale's form, then falls back to the current time. It does
// not use ReadOrDefault, so a stamp gets no entry as a default. A stamp read in the locale's form
// turns into ISO text when Store next writes it.
DATE_TIME ReadStamp(const QVXSettingsKey& key, const char* name)
{
    QVXSettingsValue value;
    DATE_TIME stamp;
    if (key.QueryValue(name, value) && value.type == QVX_REG_SZ)
    {
        if (ParseIsoStamp(value.text, stamp))
            return stamp;
        // Older settings hold the stamp in the user's locale.
        bool valid = false;
        QVXDateTime localeText(value.text, valid);
        if (valid)
        {
            localeText.GetDateTime(stamp);
            return stamp;
        }
    }
    // Missing or unreadable: now, written by the next Store.
    return FromTm(QVXGetWallClock().LocalNow());
}

std::string FormatStamp(const DATE_TIME& stamp)
{
    return QVXFormat("%04d-%02d-%02dT%02d:%02d:%02d", stamp.year, stamp.month, stamp.day, stamp.hour,
                     stamp.minute, stamp.second);
}

// Gives 100 for 2 decimals, and 1 for 0 or a negative count.
double PowerOfTen(int decimals)
{
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i)
        scale *= 10.0;
    return scale;
}
} // namespace

QVXRegistry::QVXRegistry() : m_rootKeyPath(rootKeyPath) {}

QVXRegistry::~QVXRegistry() = default;

// Creates the keys where they do not exist yet, so a first run on a fresh machine can go straight
// on to Load.
void QVXRegistry::Open()
{
    std::shared_ptr<QVXSettingsHive> machine = QVXMachineSettings();
    m_rootKey = QVXSettingsKey::Create(machine, m_rootKeyPath);
    m_commonKey = m_rootKey.CreateSubKey("Common");
    m_hisKey = m_rootKey.CreateSubKey("HIS");
    m_opened = 1;
}

void QVXRegistry::Close()
{
    m_commonKey.Close();
    m_hisKey.Close();
    m_rootKey.Close();
    m_opened = 0;
}

// Builds its own key from the root path set in the constructor, so it works without Open or Load.
// The key path is relative to that root.
void QVXRegistry::MarkChosen(const std::string& keyPath, const std::string& name) const
{
    RegMarkChosen(QVXSettingsKey::Create(QVXMachineSettings(), m_rootKeyPath + "\\" + keyPath), name);
}

void QVXRegistry::MarkChosen(const std::string& keyPath, std::initializer_list<const char*> names) const
{
    // One key serves the whole list, as all the names belong to the same path.
    const QVXSettingsKey key = QVXSettingsKey::Create(QVXMachineSettings(), m_rootKeyPath + "\\" + keyPath);
    for (const char* name : names)
        RegMarkChosen(key, name);
}

// Returns the caller's folder when there is one and otherwise asks the settings. Either way a
// folder that is not empty ends in "/", so a file name can be appended directly.
std::string QVXRegistry::ConfigurationFolderOr(const std::string& chosen)
{
    std::string folder = chosen;
    if (folder.empty())
    {
        // This fallback runs a full Load on a temporary object, which can also write missing
        // defaults to the settings.
        QVXRegistry registry;
        registry.Open();
        registry.Load();
        folder = registry.GetConfigurationFolder();
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void QVXRegistry::Load()
{
    // One write of the settings file for all the defaults written back.
    QVXSettingsHive::Batch batch(*QVXMachineSettings());
    LoadCommon();
    // Store tests this flag, which keeps fields that were not loaded from being written over good
    // settings.
    m_loaded = 1;
    LoadHIS();
}

// Fills the members from the Common key. The corrections made after some reads change the member
// alone; the settings keep the old number unless StoreCommon writes that member.
void QVXRegistry::LoadCommon()
{
    const QVXSettingsKey& key = m_commonKey;
    // The program's folder is taken from the running program, never from
    // the settings, so a moved installation cannot point at a stale folder.
    ExecutablePath = QVXExecutableFolder();
    m_configurationFolder = ExecutablePath + configurationFolderName;

    nLimitCalculations = ReadInt(key, "nLimitCalculations", 1, WriteBack::Yes);
    nReportsMRUCount = ReadInt(key, "nReportsMRUCount", 10, WriteBack::Yes);
    // The cap holds in memory: a stored 25 is used as 10, and StoreCommon does not write this
    // count back.
    if (nReportsMRUCount > 10)
        nReportsMRUCount = 10;
    bSharedDatabaseValid = ReadInt(key, "bSharedDatabaseValid", 0, WriteBack::Yes);
    HeightUnit = ReadInt(key, "Height Unit", 1, WriteBack::Yes);
    WeightUnit = ReadInt(key, "Weight Unit", 2, WriteBack::Yes);
    nHeightDecimals = ReadInt(key, "nHeightDecimals", 2, WriteBack::Yes);
    nWeightDecimals = ReadInt(key, "nWeightDecimals", 2, WriteBack::Yes);
    nBMIDecimals = ReadInt(key, "nBMIDecimals", 1, WriteBack::Yes);
    SIUnit = ReadInt(key, "SI Unit", 0, WriteBack::Yes);
    TemperatureUnit = ReadInt(key, "Temperature Unit", 2, WriteBack::Yes);
    // The codes 0 and 1 are carried over to 2 and 3. Store then writes the new code, which passes
    // through here unchanged next time.
    if (TemperatureUnit == 0)
        TemperatureUnit = 2;
    else if (TemperatureUnit == 1)
        TemperatureUnit = 3;
    PressureUnit = ReadInt(key, "Pressure Unit", 0, WriteBack::Yes);
    SpeedUnit = ReadInt(key, "Speed Unit", 5, WriteBack::Yes);
    // Works like the temperature codes, with 0 becoming 4 and 1 becoming 5. The default of 5 needs
    // no change.
    if (SpeedUnit == 0)
        SpeedUnit = 4;
    else if (SpeedUnit == 1)
        SpeedUnit = 5;
    QTPredictedAuthor = ReadInt(key, "QT Predicted Author", 1, WriteBack::Yes);
    ResourceTablesLastSynchronized = ReadStamp(key, "ResourceTablesLastSynchronized");
    PatientDemographicsLastSynchronized = ReadStamp(key, "PatientDemographicsLastSynchronized");
    strLocalServerName = ReadText(key, "strLocalServerName", "(local)", WriteBack::Yes);
    strSharedServerName = ReadText(key, "strSharedServerName", "", WriteBack::Yes);
    // The local database lives in the machine's data folder.
    strLocalServerPath =
        WithTrailingSeparator(ReadText(key, "strLocalServerPath", QVXDataHome(), WriteBack::Yes));
    strSharedServerPath = WithTrailingSeparator(ReadText(key, "strSharedServerPath", "", WriteBack::Yes));
    strLocalServerInstanceName = ReadText(key, "strLocalServerInstanceName", "", WriteBack::Yes);
    strSharedServerInstanceName = ReadText(key, "strSharedServerInstanceName", "", WriteBack::Yes);
    nLocalServerType = ReadInt(key, "nLocalServerType", 0, WriteBack::Yes);
    nSharedServerType = ReadInt(key, "nSharedServerType", 0, WriteBack::Yes);
    nHardwareType = ReadInt(key, "nHardwareType", 0, WriteBack::Yes);
    // Code 31 is folded into 32, and StoreCommon writes 32 back.
    if (nHardwareType == 31)
        nHardwareType = 32;
    nHardwareComPort = RegReadInt(key, "nHardwareComPort", 1);
    nATMethod = ReadInt(key, "nATMethod", 0, WriteBack::Yes);
    bAvgExternalDevices = ReadInt(key, "bAvgExternalDevices", 1, WriteBack::Yes);
    bShowReportSwitchboard = ReadInt(key, "bShowReportSwitchboard", 0, WriteBack::Yes);
    bEnableLastLogin = ReadInt(key, "bEnableLastLogin", 1, WriteBack::Yes);
    // Not written back, so a missing login does not gain an empty entry in the settings.
    strLastLogin = ReadText(key, "strLastLogin", "", WriteBack::No);
    // The limit counts bytes, not characters. A text of 50 bytes is kept, and a longer one is
    // dropped whole, since a shortened name would be a different name.
    if (strLastLogin.size() > lastLoginMaximumBytes)
        strLastLogin.clear();
    nCommandTimeout = ReadInt(key, "nCommandTimeout", 60, WriteBack::Yes);
    nWaitForSlowConnection = ReadInt(key, "nWaitForSlowConnection", 0, WriteBack::Yes);
    nKinoraAvg = ReadInt(key, "nKinoraAvg", 15, WriteBack::Yes);
    nExConAvgMethod = ReadInt(key, "nExConAvgMethod", 2, WriteBack::Yes);
    nExConAvgXValue = ReadInt(key, "nExConAvgXValue", 0, WriteBack::Yes);
    nExConAvgYValue = ReadInt(key, "nExConAvgYValue", 0, WriteBack::Yes);
    bExConUseEstimatedVdVt = ReadInt(key, "bExConUseEstimatedVdVt", 0, WriteBack::Yes);
    nTestRecordMode = ReadInt(key, "nTestRecordMode", 0, WriteBack::Yes);
    bIgnoreAssertErrors = ReadInt(key, "bIgnoreAssertErrors", 0, WriteBack::Yes);
    nAssesmentWarning = ReadInt(key, "nAssesmentWarning", 6, WriteBack::Yes);
    nAuthenticationMode = ReadInt(key, "nAuthenticationMode", 1, WriteBack::Yes);
    // No credential is built in: both default to empty.
    strAName = ReadText(key, "strAName", "", WriteBack::Yes);
    strAValue = ReadText(key, "strAValue", "", WriteBack::Yes);
    strAssertLogFileName = ReadText(key, "strAssertLogFileName", "QVXAssertError.log", WriteBack::Yes);
}

// Reads one export target's settings, building the value names from the target: "Tessaly" gives
// "bTessalyIncludeEvents" and "nTessalyAveragingMethod". Without a directory, strExportDirectory
// is left untouched. The program's folder is passed as an earlier default, so a stored directory
// that still names it, with no record as a choice, is replaced by the data folder. That needs
// ExecutablePath, which LoadCommon sets, so LoadCommon must run first.
void QVXRegistry::LoadExport(const std::string& target, ExportSettings& settings, int defaultIncludeBxBData,
                             bool hasDirectory)
{
    const QVXSettingsKey& key = m_hisKey;
    // Exports go with the machine's data, never into the program's folder.
    if (hasDirectory)
        settings.strExportDirectory = ReadText(key, ("str" + target + "ExportDirectory").c_str(),
                                               QVXDataHome(), WriteBack::No, {ExecutablePath});
    // This flag is a member of the registry object and not of the target's settings, so it is read
    // with one target alone.
    if (target == "Kelvra")
        bEnableAutoHIS = ReadInt(key, "bEnableAutoHIS", 0, WriteBack::Yes);
    settings.bIncludeLoopData = ReadInt(key, ("b" + target + "IncludeLoopData").c_str(), 0, WriteBack::Yes);
    settings.bIncludeEvents = ReadInt(key, ("b" + target + "IncludeEvents").c_str(), 0, WriteBack::Yes);
    settings.bIncludeBxBData =
        ReadInt(key, ("b" + target + "IncludeBxBData").c_str(), defaultIncludeBxBData, WriteBack::Yes);
    settings.nAveragingMethod = ReadInt(key, ("n" + target + "AveragingMethod").c_str(), 2, WriteBack::Yes);
    settings.nAverageXValue = ReadInt(key, ("n" + target + "AverageXValue").c_str(), 0, WriteBack::Yes);
    settings.nAverageYValue = ReadInt(key, ("n" + target + "AverageYValue").c_str(), 0, WriteBack::Yes);
}

// The target names and the directory flags must match those in StoreHIS, or a setting would be
// read under one name and written under another. Stravo differs from the other targets: it has no
// directory, and its IncludeBxBData defaults to 1.
void QVXRegistry::LoadHIS()
{
    nDefaultDecimalPlaces = ReadInt(m_hisKey, "nDefaultDecimalPlaces", 0, WriteBack::Yes);
    nDefaultUnit = ReadInt(m_hisKey, "nDefaultUnit", 0, WriteBack::Yes);
    LoadExport("DBTools", DBTools, 0, true);
    LoadExport("Kelvra", Kelvra, 0, true);
    LoadExport("Tessaly", Tessaly, 0, true);
    LoadExport("Stravo", Stravo, 1, false);
}

// Returns 1 once both groups have been passed on for writing, and 0 when it refuses to start.
int QVXRegistry::Store()
{
    if (!m_loaded)
        return 0;
    // Load gives these units the defaults 1 and 2, so a 0 is taken as a sign of damaged fields.
    // The test stands before the first write, so the stored settings stay as they are.
    if (WeightUnit == 0 || HeightUnit == 0)
    {
        QVXMessageBox("Common - Weight and/or height unit is zero indicating corrupt memory.  Store registry "
                      "terminated.");
        return 0;
    }
    // Covers both groups, so that they go out as one write of the settings file.
    QVXSettingsHive::Batch batch(*QVXMachineSettings());
    StoreCommon();
    StoreHIS();
    return 1;
}

// Writes a part of what LoadCommon reads. Members such as nCommandTimeout and strLocalServerName
// are not here, so changing them in memory does not change the settings. A new setting that must
// survive a restart has to be added in both methods. Each RegWriteInt also turns a default into a
// choice when the member was changed since it was read.
void QVXRegistry::StoreCommon()
{
    const QVXSettingsKey& key = m_commonKey;
    RegWriteInt(key, "bSharedDatabaseValid", bSharedDatabaseValid);
    RegWriteInt(key, "nLimitCalculations", nLimitCalculations);
    RegWriteInt(key, "bAvgExternalDevices", bAvgExternalDevices);
    RegWriteInt(key, "nATMethod", nATMethod);
    RegWriteInt(key, "Height Unit", HeightUnit);
    RegWriteInt(key, "Weight Unit", WeightUnit);
    RegWriteInt(key, "SI Unit", SIUnit);
    RegWriteInt(key, "Temperature Unit", TemperatureUnit);
    RegWriteInt(key, "Pressure Unit", PressureUnit);
    RegWriteInt(key, "Speed Unit", SpeedUnit);
    RegWriteInt(key, "QT Predicted Author", QTPredictedAuthor);
    RegWriteString(key, "ResourceTablesLastSynchronized", FormatStamp(ResourceTablesLastSynchronized));
    RegWriteString(key, "PatientDemographicsLastSynchronized",
                   FormatStamp(PatientDemographicsLastSynchronized));
    RegWriteInt(key, "nHardwareType", nHardwareType);
    RegWriteInt(key, "nExConAvgMethod", nExConAvgMethod);
    RegWriteInt(key, "nExConAvgXValue", nExConAvgXValue);
    RegWriteInt(key, "nExConAvgYValue", nExConAvgYValue);
    RegWriteInt(key, "bExConUseEstimatedVdVt", bExConUseEstimatedVdVt);
    RegWriteInt(key, "nHardwareComPort", nHardwareComPort);
    RegWriteInt(key, "nAuthenticationMode", nAuthenticationMode);
    RegWriteInt(key, "bEnableLastLogin", bEnableLastLogin);
}

// Mirrors LoadExport and must build the same names, letter for letter. A target without a
// directory gets no directory value at all.
void QVXRegistry::StoreExport(const std::string& target, const ExportSettings& settings, bool hasDirectory)
{
    const QVXSettingsKey& key = m_hisKey;
    if (hasDirectory)
        RegWriteString(key, "str" + target + "ExportDirectory", settings.strExportDirectory);
    if (target == "Kelvra")
        RegWriteInt(key, "bEnableAutoHIS", bEnableAutoHIS);
    RegWriteInt(key, "b" + target + "IncludeLoopData", settings.bIncludeLoopData);
    RegWriteInt(key, "b" + target + "IncludeEvents", settings.bIncludeEvents);
    RegWriteInt(key, "b" + target + "IncludeBxBData", settings.bIncludeBxBData);
    RegWriteInt(key, "n" + target + "AveragingMethod", settings.nAveragingMethod);
    RegWriteInt(key, "n" + target + "AverageXValue", settings.nAverageXValue);
    RegWriteInt(key, "n" + target + "AverageYValue", settings.nAverageYValue);
}

void QVXRegistry::StoreHIS()
{
    RegWriteInt(m_hisKey, "nDefaultDecimalPlaces", nDefaultDecimalPlaces);
    RegWriteInt(m_hisKey, "nDefaultUnit", nDefaultUnit);
    StoreExport("DBTools", DBTools, true);
    StoreExport("Kelvra", Kelvra, true);
    StoreExport("Tessaly", Tessaly, true);
    StoreExport("Stravo", Stravo, false);
}

// Returns the number of bytes read. A missing value, one of another type and an empty one all give
// 0; the first two leave the caller's bytes untouched, while the empty one clears them. Binary
// values take no part in the records of defaults and choices.
uint32_t RegReadBinary(const QVXSettingsKey& key, const std::string& name, std::vector<uint8_t>& bytes)
{
    QVXSettingsValue value;
    if (!key.QueryValue(name, value) || value.type != QVX_REG_BINARY)
        return 0;
    bytes = value.bytes;
    return static_cast<uint32_t>(bytes.size());
}

// Reading can also write: a missing value, or a stored one that is no choice, is set to the
// default.
std::string RegReadString(const QVXSettingsKey& key, const std::string& name, const std::string& defaultText)
{
    return ReadOrDefault(key, name, QVXSettingsValue::String(defaultText), WriteBack::Yes).text;
}

// For callers that write the value themselves later. A missing value stays missing, but the
// default is recorded, so RegWriteString can tell at that later write whether the text was
// changed.
std::string RegReadStringForStore(const QVXSettingsKey& key, const std::string& name,
                                  const std::string& defaultText,
                                  const std::vector<std::string>& earlierDefaults)
{
    return ReadOrDefault(key, name, QVXSettingsValue::String(defaultText), WriteBack::No,
                         AsStrings(earlierDefaults))
        .text;
}

int RegReadInt(const QVXSettingsKey& key, const std::string& name, int defaultValue)
{
    return static_cast<int>(
        ReadOrDefault(key, name, QVXSettingsValue::DWord(static_cast<uint32_t>(defaultValue)), WriteBack::Yes)
            .dword);
}

// Marks a value as chosen even when it equals the default, which comparing values could not
// discover.
void RegMarkChosen(const QVXSettingsKey& key, const std::string& name)
{
    RecordChoice(key, name);
}

double RegReadScaledDouble(const QVXSettingsKey& key, const std::string& name, int decimals,
                           double defaultValue)
{
    // Fractions are kept as whole numbers: 0.25 with 2 decimals is stored as 25 and read back as
    // 25 / 100. The default takes the same path, so digits beyond the given decimals are lost from
    // it too.
    double scale = PowerOfTen(decimals);
    int stored = RegReadInt(key, name, TruncateToInt(defaultValue * scale));
    return stored / scale;
}

// Limits what the caller gets, while the stored number stays as it is. A stored 500 with 1 decimal
// and a maximum of 40 is read as 50 and returned as 40.
double RegReadScaledDoubleInRange(const QVXSettingsKey& key, const std::string& name, int decimals,
                                  double defaultValue, double minimum, double maximum)
{
    double value = RegReadScaledDouble(key, name, decimals, defaultValue);
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

// Lays a comma-separated list over the numbers already in values. An empty token keeps the number
// at its place, further numbers are appended, and a short list leaves the tail alone. With 1, 2, 3
// present, the text "5,,7,,9" gives 5, 2, 7, 9.
void RegReadDoubleArray(const QVXSettingsKey& key, const std::string& name, const std::string& defaultText,
                        std::vector<double>& values)
{
    std::string text = RegReadString(key, name, defaultText);
    // A text of nothing but spaces becomes empty here, so the loop does not run and values stays
    // as it was.
    text.erase(0,
               text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    // Taken before anything is appended, because the loop must tell places that existed at the
    // start from those it adds.
    const size_t startingSize = values.size();
    size_t position = 0;
    while (!text.empty())
    {
        size_t comma = text.find(',');
        std::string token = text.substr(0, comma);
        bool advance = true;
        if (!token.empty())
        {
            // A token that holds no number counts as 0, since the parser then leaves this initial
            // value in place. Text after a number is ignored.
            double number = 0.0;
            QVXParseLeadingDouble(token, number);
            if (position < startingSize)
                values[position] = number;
            else
                values.push_back(number);
        }
        else if (position >= startingSize)
        {
            advance = false; // an empty token past the old end adds nothing
        }
        if (comma == std::string::npos)
        {
            text.clear();
        }
        else
        {
            // Drops the token, its comma and the spaces after it, so the text shrinks on each
            // round and the loop ends. A comma at the very end adds no further token.
            size_t next = text.find_first_not_of(' ', comma + 1);
            text.erase(0, next == std::string::npos ? text.size() : next);
        }
        if (advance)
            ++position;
    }
}

void RegReadIntArray(const QVXSettingsKey& key, const std::string& name, const std::string& defaultText,
                     std::vector<int>& values)
{
    // Goes through doubles to share the list parser. A double holds each 32-bit int exactly, so
    // numbers the text does not replace are not altered on the way.
    std::vector<double> numbers(values.begin(), values.end());
    RegReadDoubleArray(key, name, defaultText, numbers);
    values.resize(numbers.size());
    // Rounded half away from zero, so negative whole numbers come back as
    // they were written; text beyond the int range saturates.
    for (size_t i = 0; i < numbers.size(); ++i)
        values[i] = RoundToInt(numbers[i]);
}

// Returns 0 for success and 1 for failure, as RegWriteString and RegWriteInt do.
int RegWriteBinary(const QVXSettingsKey& key, const std::string& name, const std::vector<uint8_t>& bytes)
{
    return key.SetValue(name, QVXSettingsValue::Binary(bytes)) ? 0 : 1;
}

int RegWriteString(const QVXSettingsKey& key, const std::string& name, const std::string& text)
{
    const QVXSettingsValue value = QVXSettingsValue::String(text);
    if (!key.SetValue(name, value))
        return 1;
    // Noted after the write has succeeded, so a failed write does not turn a default into a
    // choice.
    NoteWritten(key, name, value);
    return 0;
}

int RegWriteInt(const QVXSettingsKey& key, const std::string& name, int value)
{
    const QVXSettingsValue stored = QVXSettingsValue::DWord(static_cast<uint32_t>(value));
    if (!key.SetValue(name, stored))
        return 1;
    NoteWritten(key, name, stored);
    return 0;
}

// The reader must use the same number of decimals: 1.25 written with 2 is stored as 125 and would
// read as 12.5 with 1.
int RegWriteScaledDouble(const QVXSettingsKey& key, const std::string& name, int decimals, double value)
{
    return RegWriteInt(key, name, TruncateToInt(value * PowerOfTen(decimals)));
}

// Writes the form RegReadIntArray reads, so 3 and -4 become "3,-4". An empty list is written as an
// empty text, which replaces nothing when it is read back over existing numbers.
void RegWriteIntArray(const QVXSettingsKey& key, const std::string& name, const std::vector<int>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    RegWriteString(key, name, text);
}
