#pragma once

#include "QVXDateTimeValue.h"
#include "QVXSettingsKey.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Settings shared by every program: the values of the machine keys "Common"
// and "HIS" below "SoftWare\Velorant". A missing value is read as its
// default and, for most values, written back at once, so the settings file
// lists every setting after the first start. Each program derives its own
// settings class, calling these operations and adding its own subkeys.
class QVXRegistry
{
public:
    QVXRegistry();
    virtual ~QVXRegistry();

    virtual void Open();
    virtual void Close();
    virtual void Load();
    virtual int Store();

    bool IsOpened() const { return m_opened != 0; }
    bool IsLoaded() const { return m_loaded != 0; }
    // Folder of the configuration and rule files ("cfg/" beside the program).
    const std::string& GetConfigurationFolder() const { return m_configurationFolder; }
    // The chosen folder, or when it is empty the configuration folder of the
    // common settings; ends in "/" unless empty.
    static std::string ConfigurationFolderOr(const std::string& chosen);
    // A screen or set-up stores a person's choice for the value name of the
    // key below "SoftWare\\Velorant" ("Common", "Stravo\\General"): a
    // later default never replaces it.
    void MarkChosen(const std::string& keyPath, const std::string& name) const;
    // Each of the names, for a screen that confirms several values at once.
    void MarkChosen(const std::string& keyPath, std::initializer_list<const char*> names) const;

    // Common
    std::string ExecutablePath;
    int nLimitCalculations = 0;
    int nReportsMRUCount = 0;
    int bSharedDatabaseValid = 0;
    int HeightUnit = 0;
    int WeightUnit = 0;
    int nHeightDecimals = 0;
    int nWeightDecimals = 0;
    int nBMIDecimals = 0;
    int SIUnit = 0;
    int TemperatureUnit = 0;
    int PressureUnit = 0;
    int SpeedUnit = 0;
    int QTPredictedAuthor = 0;
    DATE_TIME ResourceTablesLastSynchronized;
    DATE_TIME PatientDemographicsLastSynchronized;
    std::string strLocalServerName;
    std::string strSharedServerName;
    std::string strLocalServerPath;
    std::string strSharedServerPath;
    std::string strLocalServerInstanceName;
    std::string strSharedServerInstanceName;
    int nLocalServerType = 0;
    int nSharedServerType = 0;
    int nHardwareType = 0;
    int nHardwareComPort = 0;
    int nATMethod = 0;
    int bAvgExternalDevices = 0;
    int bShowReportSwitchboard = 0;
    int bEnableLastLogin = 0;
    std::string strLastLogin;
    int nCommandTimeout = 0;
    int nWaitForSlowConnection = 0;
    int nKinoraAvg = 0;
    int nExConAvgMethod = 0;
    int nExConAvgXValue = 0;
    int nExConAvgYValue = 0;
    int bExConUseEstimatedVdVt = 0;
    int nTestRecordMode = 0;
    int bIgnoreAssertErrors = 0;
    int nAssesmentWarning = 0;
    int nAuthenticationMode = 0;
    std::string strAName;
    std::string strAValue;
    std::string strAssertLogFileName;

    // HIS
    struct ExportSettings
    {
        std::string strExportDirectory;
        int bIncludeLoopData = 0;
        int bIncludeEvents = 0;
        int bIncludeBxBData = 0;
        int nAveragingMethod = 0;
        int nAverageXValue = 0;
        int nAverageYValue = 0;
    };
    int nDefaultDecimalPlaces = 0;
    int nDefaultUnit = 0;
    int bEnableAutoHIS = 0;
    ExportSettings DBTools;
    ExportSettings Kelvra;
    ExportSettings Tessaly;
    ExportSettings Stravo; // has no export directory

protected:
    // Derived settings classes copy their settings with these.
    QVXRegistry(const QVXRegistry&) = default;
    QVXRegistry& operator=(const QVXRegistry&) = default;

    const QVXSettingsKey& RootKey() const { return m_rootKey; }
    const QVXSettingsKey& CommonKey() const { return m_commonKey; }
    const QVXSettingsKey& HISKey() const { return m_hisKey; }

private:
    void LoadCommon();
    void LoadHIS();
    void LoadExport(const std::string& target, ExportSettings& settings, int defaultIncludeBxBData,
                    bool hasDirectory);
    void StoreCommon();
    void StoreHIS();
    void StoreExport(const std::string& target, const ExportSettings& settings, bool hasDirectory);

    std::string m_rootKeyPath;
    QVXSettingsKey m_rootKey;
    QVXSettingsKey m_commonKey;
    QVXSettingsKey m_hisKey;
    int m_opened = 0;
    int m_loaded = 0;
    std::string m_configurationFolder;
};

// Free helpers that read one value with a default (written back when the
// value is missing or of another type) or write one value. Status results:
// 0 written, non-zero not.
// A value is either the program's default, written back, or a choice; the
// helpers record which beside the values. A stored value recorded as the
// default it was written as reads as the present default, so a changed
// default reaches it; a value written with another value than its recorded
// default becomes a choice and is kept. A value without a record (written
// before the records) is a default where it equals the present default or
// an earlier one, else a choice.
uint32_t RegReadBinary(const QVXSettingsKey& key, const std::string& name, std::vector<uint8_t>& bytes);
std::string RegReadString(const QVXSettingsKey& key, const std::string& name, const std::string& defaultText);
// As RegReadString, but a missing value is left for the next store to write.
std::string RegReadStringForStore(const QVXSettingsKey& key, const std::string& name,
                                  const std::string& defaultText,
                                  const std::vector<std::string>& earlierDefaults = {});
// The value was chosen on a screen, even where it equals a default.
void RegMarkChosen(const QVXSettingsKey& key, const std::string& name);
int RegReadInt(const QVXSettingsKey& key, const std::string& name, int defaultValue);
double RegReadScaledDouble(const QVXSettingsKey& key, const std::string& name, int decimals,
                           double defaultValue);
double RegReadScaledDoubleInRange(const QVXSettingsKey& key, const std::string& name, int decimals,
                                  double defaultValue, double minimum, double maximum);
void RegReadDoubleArray(const QVXSettingsKey& key, const std::string& name, const std::string& defaultText,
                        std::vector<double>& values);
void RegReadIntArray(const QVXSettingsKey& key, const std::string& name, const std::string& defaultText,
                     std::vector<int>& values);
int RegWriteBinary(const QVXSettingsKey& key, const std::string& name, const std::vector<uint8_t>& bytes);
int RegWriteString(const QVXSettingsKey& key, const std::string& name, const std::string& text);
int RegWriteInt(const QVXSettingsKey& key, const std::string& name, int value);
int RegWriteScaledDouble(const QVXSettingsKey& key, const std::string& name, int decimals, double value);
void RegWriteIntArray(const QVXSettingsKey& key, const std::string& name, const std::vector<int>& values);
