/*
 * Defines the in-memory form of the program's settings: plain structs of numbers, strings and byte
 * blocks, grouped by screen or subject, together with the key handles of their sections. Apart
 * from the calibration log's pair, the section methods take no arguments and so have to work on
 * the members of this object. Screens reach the structs directly, while the key handles stay
 * private. The calibration screens show the pattern: they read General.bPrintToPDF and let their
 * log panel write column widths straight into CalLog.
 */
#pragma once

#include "QVXCalLogSettings.h"
#include "QVXGXDlgSettings.h"
#include "QVXRegistry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The workstation program's own settings below "SoftWare\Velorant\Stravo",
// held in memory for the whole run. Screens read and change the members in
// place; a change reaches the settings file at the next Store.
class QVXStravoRegistry : public QVXRegistry
{
public:
    // The gas-exchange modes, in the order of their records.
    enum GXMode
    {
        // The values start at 0 and serve as array indexes, so a mode put in the middle would
        // shift the ones after it onto other records.
        GXModeBike,
        GXModeTreadmill,
        GXModeNone,
        GXModeMetabolic,
        GXModeCanopy,
        GXModeVent,
        GXModeFick,
        // Not a mode but the number of modes, 7, which sizes GXDlgModes and m_modeKeys. It has to
        // stay last.
        GXModeCount
    };

    struct GeneralSettings
    {
        int nDataDisplayMode = 0;
        int nOperatingMode = 0;
        int nCalibrationThreshold = 0;
        int nCalibrationDeleteCount = 0;
        int bEnableAutoExport = 0;
        std::string strAutoExportPath;
        int nBikeID = 0;
        int nTreadmillID = 0;
        int nPulseOxID = 0;
        int nHRMonID = 0;
        int nBikePort = 0;
        int nTreadmillPort = 0;
        int nPulseOxPort = 0;
        int nAssesmentWarning = 0;
        std::string strPDFPrinter;
        std::string strPDFOutputPath;
        // Read as a flag, where any value but 0 means on. When it is on, the calibration log sets
        // a PDF file name before it prints.
        int bPrintToPDF = 0;
        int bComments = 0;
    };

    struct VisitListDlgSettings
    {
        int nSortCol = 0;
        int nSortOrder = 0;
        int nIDWidth = 0;
        int nLastNameWidth = 0;
        int nFirstNameWidth = 0;
        int nMiddleNameWidth = 0;
        int nVisitDateWidth = 0;
    };

    // Two members share this layout, RunPredictedsDlg and RunGXPredictedsDlg, so a field added
    // here appears in both.
    struct RunPredictedsDlgSettings
    {
        int nNameColWidth = 0;
        int nRowHeaderColWidth = 0;
        int nValueColWidth = 0;
        int nAuthorColWidth = 0;
        int nFormulaColWidth = 0;
        int nRaceCorrectionColWidth = 0; // the gas-exchange screen has none
    };

    struct PredictedsSettings
    {
        int PedLower = 0;
        int PedUpper = 0;
        int AdoLower = 0;
        int AdoUpper = 0;
        int AdultLower = 0;
        int AdultUpper = 0;
        int GXPedLower = 0;
        int GXPedUpper = 0;
        int GXAdultLower = 0;
        int GXAdultUpper = 0;
        int GXSeniorLower = 0;
        int GXSeniorUpper = 0;
        int bForceSVCSameAsFVC = 0;
        int bDisableObesityThresholds = 0;
        int bVCO2Factor = 0;
        int bComputeTrueO2CO2 = 0;
        int bVO2Kg = 0;
        int bMETs = 0;
        int bO2Pulse = 0;
        int bVEVO2 = 0;
        int bVEVCO2 = 0;
        int nPredMaxVE = 0;
        // These factors are doubles in spite of the n prefix, and passing one through an int would
        // lose its fraction. They start at 0.0, not 1.0, so a product formed before the settings
        // are loaded comes out as zero.
        double nFEV1ConversionFactor = 0.0;
        double nVCO2Factor = 0.0;
        double nMaleBMI = 0.0;
        double nFemaleBMI = 0.0;
        double nVERatioCorrection = 0.0;
    };

    // The spirometry screens: effort grid columns and saved graph properties.
    struct TestDlgSettings
    {
        // One array size serves three screens. SVCDlg has four grid columns and MVVDlg three, so
        // code that walks all five slots must not take the last ones for columns of those screens.
        std::array<int, 5> nColVarID{};
        std::vector<uint8_t> GraphProps;
        std::vector<uint8_t> RTGraphProps;
    };

    // Several names also occur in StrapTGVDlgSettings, such as nRRThreshold, dStrapThreshold and
    // SwitchInVol. They are separate values: changing one here leaves the other screen's as it
    // was.
    struct StrapRawDlgSettings
    {
        std::array<int, 3> nRawColVarID{};
        double nRRThreshold = 0.0;
        int MinFrequencyOpen = 0;
        int MaxFrequencyOpen = 0;
        int MinFrequencyClosed = 0;
        int MaxFrequencyClosed = 0;
        int OpenShutterBreaths = 0;
        double dStrapThreshold = 0.0;
        double SwitchInVol = 0.0;
        int bAutoCloseShutter = 0;
        std::vector<uint8_t> GraphProps;
        std::vector<uint8_t> RTGraphProps;
    };

    struct StrapTGVDlgSettings
    {
        std::array<int, 3> nTGVColVarID{};
        double nRRThreshold = 0.0;
        int OpenShutterBreaths = 0;
        int ClosedShutterDuration = 0;
        int nStrapDataWindowModel = 0;
        double dStrapThreshold = 0.0;
        double SwitchInVol = 0.0;
        double dPctTidal = 0.0;
        int bAutoCloseShutter = 0;
        int bShowStrapDataWindow = 0;
        int bShowVolError = 0;
        std::vector<uint8_t> GraphProps;
        std::vector<uint8_t> RTGraphProps;
    };

    struct ReportsDlgSettings
    {
        int nLeftMargin = 0;
        int nRightMargin = 0;
        int nTopMargin = 0;
        int nBottomMargin = 0;
        int nChartSpeed = 0;
        int nVolumeScale = 0;
        int nBioAgeIndex = 0;
        int nTimeDownAvg = 0;
    };

    struct ProtocolsDlgSettings
    {
        int nNameColWidth = 0;
        int nActiveColWidth = 0;
    };

    // Differs by one letter from ProtocolsDlgSettings. The two have separate members, keys and
    // methods, so check which one a screen needs.
    struct ProtocolDlgSettings
    {
        int nLabelWidth = 0;
        int nDosageWidth = 0;
        int nBreathsWidth = 0;
        int nCommentWidth = 0;
    };

    struct ExProtocolDlgSettings
    {
        int nTypeWidth = 0;
        int nTimeWidth = 0;
        int nSpeedWidth = 0;
        int nGradeWidth = 0;
        int nWattsWidth = 0;
    };

    // Seven widths: one for the variable, then three age groups for each of two sexes, 1 + 2 * 3.
    struct SelectPFPredAuthorSettings
    {
        int nVariableColWidth = 0;
        int nMalePedColWidth = 0;
        int nMaleAdolColWidth = 0;
        int nMaleAdultColWidth = 0;
        int nFemalePedColWidth = 0;
        int nFemaleAdolColWidth = 0;
        int nFemaleAdultColWidth = 0;
    };

    // The gas-exchange counterpart has no split by sex but one more group: 1 + 4 widths.
    struct SelectGXPredAuthorSettings
    {
        int nVariableColWidth = 0;
        int nPedColWidth = 0;
        int nAdolColWidth = 0;
        int nAdultColWidth = 0;
        int nObeseColWidth = 0;
    };

    struct GXCalibrationSettings
    {
        double RefO2Pct = 0.0;
        double RefCO2Pct = 0.0;
        double CalO2Pct = 0.0;
        double CalCO2Pct = 0.0;
        int HiAmbCO2PPM = 0;
        double SigCO2GainChangePct = 0.0;
        int RecGasCalDays = 0;
        double RestrictSampPDDecr = 0.0;
    };

    // One set of values whatever the mode is, unlike GXDlgModes, which holds a record for each
    // mode.
    struct GXDlgValues
    {
        int nGXScriptID = 0;
        int nExtDeadSpaceCPX = 0;
        int nMechDeadSpaceCPX = 0;
        int nExtDeadSpaceNKT = 0;
        int nMechDeadSpaceNKT = 0;
    };

    QVXStravoRegistry();
    ~QVXStravoRegistry() override;

    void Open() override;
    void Close() override;
    void Load() override;
    int Store() override;

    // One pair per section; only between Open and Close.
    void LoadGeneralSettings();
    void StoreGeneralSettings();
    void LoadVisitListDlgSettings();
    void StoreVisitListDlgSettings();
    void LoadRunPredictedsDlgSettings();
    void StoreRunPredictedsDlgSettings();
    void LoadRunGXPredictedsDlgSettings();
    void StoreRunGXPredictedsDlgSettings();
    void LoadPredictedsSettings();
    void StorePredictedsSettings();
    void LoadFVCDlgSettings();
    void StoreFVCDlgSettings();
    void LoadSVCDlgSettings();
    void StoreSVCDlgSettings();
    void LoadGXDlgSettings();
    void StoreGXDlgSettings();
    void LoadStrapTGVDlgSettings();
    void StoreStrapTGVDlgSettings();
    void LoadStrapRawDlgSettings();
    void StoreStrapRawDlgSettings();
    void LoadMVVDlgSettings();
    void StoreMVVDlgSettings();
    void LoadReportsDlgSettings();
    void StoreReportsDlgSettings();
    void LoadProtocolsDlgSettings();
    void StoreProtocolsDlgSettings();
    void LoadProtocolDlgSettings();
    void StoreProtocolDlgSettings();
    void LoadExProtocolDlgSettings();
    void StoreExProtocolDlgSettings();
    void LoadSelectPFPredAuthorSettings();
    void StoreSelectPFPredAuthorSettings();
    void LoadSelectGXPredAuthorSettings();
    void StoreSelectGXPredAuthorSettings();
    // Unlike the other pairs, this one is given its key and its struct, so it can also fill a
    // QVXCalLogSettings that is not the CalLog member.
    void LoadCalLogSettings(const QVXSettingsKey& key, QVXCalLogSettings& settings);
    void StoreCalLogSettings(const QVXSettingsKey& key, const QVXCalLogSettings& settings);

    GeneralSettings General;
    VisitListDlgSettings VisitListDlg;
    RunPredictedsDlgSettings RunPredictedsDlg;
    PredictedsSettings Predicteds;
    // The calibration log hands the address of this member to its panel, which writes widths
    // through it as late as its own destructor. This object must therefore outlive that screen.
    QVXCalLogSettings CalLog;
    TestDlgSettings FVCDlg;
    TestDlgSettings SVCDlg; // four grid columns: the fourth is read, never written
    // Indexed by GXMode. GXModeCount itself is one past the end.
    std::array<QVXGXDlgSettings, GXModeCount> GXDlgModes;
    GXCalibrationSettings GXCalibration;
    GXDlgValues GXDlg;
    StrapRawDlgSettings StrapRawDlg;
    StrapTGVDlgSettings StrapTGVDlg;
    ReportsDlgSettings ReportsDlg;
    TestDlgSettings MVVDlg; // three grid columns
    ProtocolsDlgSettings ProtocolsDlg;
    ProtocolDlgSettings ProtocolDlg;
    ExProtocolDlgSettings ExProtocolDlg;
    SelectPFPredAuthorSettings SelectPFPredAuthor;
    SelectGXPredAuthorSettings SelectGXPredAuthor;
    RunPredictedsDlgSettings RunGXPredictedsDlg;

private:
    // The three section handles that belong to one gas-exchange mode.
    struct ModeKeys
    {
        QVXSettingsKey mode;
        QVXSettingsKey bxb;
        QVXSettingsKey summary;
    };

    // The program's key and one handle per section key: 41 in all.
    QVXSettingsKey m_stravoKey;
    QVXSettingsKey m_generalKey;
    QVXSettingsKey m_predictedsKey;
    QVXSettingsKey m_runPredictedsDlgKey;
    QVXSettingsKey m_runGXPredictedsDlgKey;
    QVXSettingsKey m_selectPFPredAuthorKey;
    QVXSettingsKey m_selectGXPredAuthorKey;
    QVXSettingsKey m_visitListDlgKey;
    QVXSettingsKey m_fvcDlgKey;
    QVXSettingsKey m_svcDlgKey;
    QVXSettingsKey m_mvvDlgKey;
    QVXSettingsKey m_strapRawDlgKey;
    QVXSettingsKey m_strapTGVDlgKey;
    QVXSettingsKey m_reportsDlgKey;
    QVXSettingsKey m_protocolsDlgKey;
    QVXSettingsKey m_protocolDlgKey;
    QVXSettingsKey m_exProtocolDlgKey;
    QVXSettingsKey m_calLogKey;
    QVXSettingsKey m_gxDlgKey;
    QVXSettingsKey m_gxCalibrationKey;
    // Indexed by GXMode, like GXDlgModes. These are 7 * 3 = 21 handles, which with the 20 single
    // ones above make the 41.
    std::array<ModeKeys, GXModeCount> m_modeKeys;
};
