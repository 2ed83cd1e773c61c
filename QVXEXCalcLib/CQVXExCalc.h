#pragma once

#include "IQVXExCalc.h"
#include "QVXExCalcAuditTrail.h"
#include "QVXExCalcConsults.h"
#include "QVXExCalcSecurity.h"

#include "QVXAvgType.h"
#include "QVXDataStore.h"
#include "QVXDateTime.h"
#include "QVXGXTest.h"
#include "QVXPFEffort.h"
#include "QVXRegistry.h"
#include "QVXReviewStatusCollection.h"
#include "QVXSitesCollection.h"
#include "QVXStaffCollection.h"
#include "QVXVariablesCollection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QVXExCalcSession;
class QVXGXDerivedData;
class QVXPFEffort;
class QVXPFEffortsCollection;
class QVXPatient;
class QVXPatientFile;
class QVXVariable;
class QVXVisit;
class QVXVisitLogEntry;

// The calculation server object: one patient file with its current visit,
// the gas-exchange calculation slots and text tables drawn from it, and the
// login, audit, review and consult services of the program's session.
// Methods live in one source file per family (CQVXExCalc*.cpp).
class CQVXExCalc : public IQVXExCalc
{
public:
    explicit CQVXExCalc(QVXExCalcSession& session);
    ~CQVXExCalc() override;
    CQVXExCalc(const CQVXExCalc&) = delete;
    CQVXExCalc& operator=(const CQVXExCalc&) = delete;

    const QVXExCalcException& GetLastException() const override { return m_lastException; }

    // Database and units (CQVXExCalc.cpp).
    HRESULT SetUnits(int16_t nSIUnits, int16_t nHeightUnits, int16_t nWeightUnits, int16_t sNormalsCalcType,
                     int16_t nSpeedUnits, int16_t nTempUnits, int16_t nBarPressureUnits) override;
    HRESULT CloseDatabase() override;
    HRESULT RegisterOrRevokeActiveObject(int32_t bRegister) override;
    HRESULT UpdateDefaultDictionaryLastModified() override;
    HRESULT UpdateDictionaryLastModified() override;
    HRESULT IsSharedDatabase(int32_t* bIsSharedDatabase) override;
    HRESULT OpenPatientDatabase(int32_t nDatabaseType) override;
    HRESULT ClosePatientDatabase() override;
    HRESULT SetPatientDatabaseType(int32_t nPatientDatabaseType) override;

    // Patient file and current visit (CQVXExCalcPatientFile.cpp).
    HRESULT HasVisitData(int32_t* b) override;
    HRESULT LoadPatientFile(const std::string& strPatientGUID, int32_t bLoadUnconditionally) override;
    HRESULT LoadPatientFileByIDNum(const std::string& bstrPatientIDNum,
                                   int32_t bLoadUnconditionally) override;
    HRESULT GetPatientFile(QVXPatientFile** pPatientFile) override;
    HRESULT AttachExistingPatientFile(QVXPatientFile* lPatientFilePtr) override;
    HRESULT DetachExistingPatientFile() override;
    HRESULT SetCurrentVisit(int32_t lVisitID, int32_t bFirstParamIsKey) override;
    HRESULT SetCurrentVisitByDate(const QVXOleDateTime& visitDate) override;
    HRESULT GetCurrentVisit(QVXVisit** pVisit) override;
    HRESULT GetVisitCount(int32_t* nVisitCount) override;
    HRESULT GetAge(double* pAge) override;
    HRESULT GetSex(int16_t* pSex) override;
    HRESULT GetHeight(double* dHeight) override;
    HRESULT GetWeight(double* dWeight) override;
    HRESULT LoadVisitCalData() override;

    // Notify list (CQVXExCalcNotify.cpp).
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> pDispatch) override;
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient* pDispatch) override;
    HRESULT AddNewBreath() override;
    HRESULT RedrawGXGraphs() override;
    HRESULT RTMarkExerciseStart() override;
    HRESULT RTMarkRecoveryStart() override;

    // Gas-exchange calculation slots (CQVXExCalcGXSlots.cpp).
    HRESULT AddGXCalc(int32_t* nCalcIndex) override;
    HRESULT RemoveGXCalc(int32_t nCalcIndex) override;
    HRESULT InitializeGXCalc(int32_t nCalcIndex) override;
    HRESULT ComputeGXCalc(int32_t nCalcIndex, int32_t nAvgType, int32_t nAvgX, int32_t nAvgY,
                          int32_t bOmitExcludedData) override;
    HRESULT NewGXBreathAdded() override;
    HRESULT GetGXBreathCount(int32_t nCalcIndex, int32_t* nBreathCount) override;
    HRESULT GetGXWorkStartBreath(int32_t nCalcIndex, int32_t* pBreath) override;
    HRESULT GetGXMaxWorkBreath(int32_t nCalcIndex, int32_t* pBreath) override;
    HRESULT GetGXMaxVO2Breath(int32_t nCalcIndex, int32_t* pBreath) override;
    HRESULT GetGXATBreath(int32_t nCalcIndex, int32_t* pBreath) override;
    HRESULT GetGXRCBreath(int32_t nCalcIndex, int32_t* pBreath) override;
    HRESULT GetGXRER1Breath(int32_t nCalcIndex, int32_t* pBreath) override;
    HRESULT GetGXExerciseStartBreath(int32_t nCalcIndex, int32_t* pBreath) override;
    HRESULT GetGXRecoveryStartBreath(int32_t nCalcIndex, int32_t* pBreath) override;
    HRESULT GetGXBreathIndexFromTime(int32_t nCalcIndex, int16_t nTime, int32_t* pIndex) override;
    HRESULT GetGXSummaryData(int32_t nCalcIndex, int32_t nVariableNumber, int32_t nDataType, int32_t* bEmpty,
                             float* fValue) override;
    HRESULT GetTimeData(int32_t nCalcIndex, int32_t nVariableNumber, int32_t nBreathIndex, int32_t* bEmpty,
                        float* fValue) override;
    HRESULT GetGXBxBData(int32_t nCalcIndex, int32_t lVariable, int32_t nBreath, double* pValue) override;
    HRESULT GetGXConstantValue(int32_t nCalcIndex, int32_t nCalcNumber,
                               std::string* strConstantValue) override;
    HRESULT GetZoneData(int32_t nCalcIndex, int32_t* nRowCount, int32_t* nColumnCount) override;
    HRESULT GetZoneRow(int32_t nCalcIndex, int32_t nRowIndex, int32_t* nRowType,
                       std::string* bstrRowData) override;

    // Variables, predicted values, events, windows, scripts
    // (CQVXExCalcVariables.cpp).
    HRESULT GetVariableCount(int16_t nVariableType, int32_t* pCount) override;
    HRESULT GetVariable(int32_t nIndex, int16_t nVariableType, std::string* pUserName, int32_t* pID,
                        double* pDefaultMinimum, double* pDefaultMaximum, double* pStep, int16_t* pDecimals,
                        int16_t* pGraphDecimals, std::string* pUnit, int32_t* pTestTypeID, int32_t* pPDLevel,
                        std::string* pFixedPred, int32_t* bRatio) override;
    HRESULT GetVariable2(int32_t nIndex, int16_t nVariableType, std::string* pUserName, int32_t* pID,
                         double* pDefaultMinimum, double* pDefaultMaximum, double* pStep, int16_t* pDecimals,
                         int16_t* pGraphDecimals, std::string* pUnit, int32_t* pTestTypeID, int32_t* pPDLevel,
                         std::string* pFixedPred, int32_t* bRatio, double* pAutoScaleMinimum) override;
    HRESULT GetGXPredictedValue(int32_t lVariable, double* pValue) override;
    HRESULT GetEventCount(int32_t* nEventCount) override;
    HRESULT GetEvent(int32_t nIndex, int16_t* nElapsedTime, std::string* strText) override;
    HRESULT AddEvent(const std::string& bstrPatientIDNum, const QVXOleDateTime& visitDate,
                     const QVXOleDateTime& eventTime, const std::string& bstrEvent) override;
    HRESULT GetGXDataWindowCount(int32_t* nCount) override;
    HRESULT GetGXDataWindow(int16_t nIndex, int32_t* nStart, int32_t* nEnd) override;
    HRESULT GetGXDataExclusionCount(int32_t* nCount) override;
    HRESULT GetGXDataExclusion(int16_t nIndex, int32_t* nStart, int32_t* nEnd) override;
    HRESULT GetGXExerScript(std::string* strExerScript, int16_t* nFatLowerLimit, int16_t* nFatUpperLimit,
                            int16_t* nTrainingLowerLimit, int16_t* nTrainingUpperLimit) override;
    HRESULT GetGXScriptType(int32_t* pScriptType) override;

    // Trend, stage and time tables (CQVXExCalcTrend.cpp,
    // CQVXExCalcStageTime.cpp).
    HRESULT SetVisitTrending(int32_t lVisitID, int32_t bTrend) override;
    HRESULT SetTrendVisit(int32_t lPatVisitID, int32_t bVisitSelected, int32_t* nTrendCount) override;
    HRESULT GetPFTrendCount(int32_t* nTrendCount) override;
    HRESULT GetTrendCount(int32_t* nTrendCount) override;
    HRESULT GetTrendCount2(int32_t nAvgType, int32_t nAvgX, int32_t nAvgY, int32_t bOmitExcludedData,
                           int32_t* nTrendCount) override;
    HRESULT SetTrendDelimeter(const std::string& bstrDelimeter) override;
    HRESULT SetTrendDecimalPlaces(int32_t nDecimalPlaces) override;
    HRESULT GetTrendData(int32_t nTrendIndex, const std::string& bstrVarIDs, const std::string& bstrDataTypes,
                         std::string* bstrTrendData) override;
    HRESULT GetStageCount(int32_t* nStageCount) override;
    HRESULT GetStageCountWithData(int32_t* nStageCount, const std::string& bstrVarIDs) override;
    HRESULT SetStageDelimeter(const std::string& bstrDelimeter) override;
    HRESULT SetStageDecimalPlaces(int32_t nVarDecimalPlaces, int32_t nChangeDecimalPlaces) override;
    HRESULT GetStageData(int32_t nStartStage, int32_t nStageCount, int32_t nVarID,
                         std::string* bstrResult) override;
    HRESULT GetStageChange(int32_t nStartStage, int32_t nStageCount, int32_t nVarID,
                           std::string* bstrResult) override;
    HRESULT GetTimeCount(const std::string& bstrVarIDs, int32_t* nTimeCount) override;
    HRESULT SetTimeDecimalPlaces(int32_t nVarDecimalPlaces, int32_t nChangeDecimalPlaces) override;
    HRESULT SetTimeDelimeter(const std::string& bstrDelimeter) override;
    HRESULT GetTimeRow(int32_t nStartTime, int32_t nTimeCount, int32_t nVarID,
                       std::string* bstrResult) override;
    HRESULT GetTimeChange(int32_t nStartTime, int32_t nTimeCount, int32_t nVarID,
                          std::string* bstrResult) override;

    // Gas-exchange text rows (CQVXExCalcTextRows.cpp).
    HRESULT SetTACols(int32_t nCalcIndex, int32_t nBreathIndex, int32_t nBreathCount) override;
    HRESULT GetTARow(int32_t nCalcIndex, int32_t nVarID, std::string* bstrRow) override;
    HRESULT SetDecimalPlaces(int32_t nCalcIndex, int32_t nDecimalPlaces) override;
    HRESULT SetDelimeter(int32_t nCalcIndex, const std::string& bstrDelimeter) override;
    HRESULT SetTDCols(int32_t nCalcIndex, const std::string& bstrColumn) override;
    HRESULT SetTDRows(int32_t nCalcIndex, int32_t bData, int32_t bUserEvents, int32_t bStandardEvents,
                      int32_t bWindows, int32_t* nTDCount) override;
    HRESULT GetTDCount(int32_t nCalcIndex, int32_t* nTDCount) override;
    HRESULT GetTDRow(int32_t nCalcIndex, int32_t nRowIndex, std::string* bstrRow) override;
    HRESULT SetTABCols(int32_t nCalcIndex, const std::string& bstrColumn) override;
    HRESULT GetTABRow(int32_t nCalcIndex, int32_t nVarID, std::string* bstrRow) override;

    // Staff login and rights (CQVXExCalcLogin.cpp), audit
    // (CQVXExCalcAudit.cpp) and consults (CQVXExCalcConsult.cpp).
    HRESULT CanPerformFunction(int32_t lFunctionID, int32_t* bCanDo) override;
    HRESULT Login(int32_t nAppID, int32_t* bMustExit) override;
    HRESULT Logout(int32_t nAppID, int32_t bAutoLogoff) override;
    HRESULT ChangePassword(int32_t nAppID, int32_t* bMustExit) override;
    HRESULT GetCurrentUserID(std::string* bstrID) override;
    HRESULT GetCurrentRole(std::string* bstrRoleGUID) override;
    HRESULT GetCurrentUserLogin(std::string* bstrUserLogin) override;
    HRESULT GetAutoLogoutTime(int32_t* pAutoLogoutTime) override;
    HRESULT Login2(const std::string& strLogin, const std::string& strPassword, int32_t nAppID,
                   int32_t* bSuccess, int32_t* nTriesRemaining) override;
    HRESULT AppendAuditRecord(int32_t nType, int32_t nAppID, int32_t nData1,
                              const std::string& bstrData2) override;
    HRESULT AppendAuditRecordGetAuditGUID(int32_t nType, int32_t nAppID, int32_t nData1,
                                          const std::string& bstrData2, std::string* pbstrAuditGUID) override;
    HRESULT AppendAuditChangeRecord(const std::string& bstrAuditGUID, int32_t nIndex, int32_t nLevel,
                                    int32_t nCategory, int32_t nItem, const std::string& bstrOldValue,
                                    const std::string& bstrNewValue,
                                    const std::string& bstrMiscValue) override;
    HRESULT RunConsult(int32_t nType, std::string* strConsult) override;
    HRESULT SaveConsultForCurrentVisit(const std::string& pfConsult, const std::string& exConsult,
                                       int32_t reviewStatus, int32_t* lSuccess) override;
    HRESULT GetConsultStatement(int32_t nIndex, std::string* statement, int32_t* nID) override;
    HRESULT GetConsultStatementCount(int32_t* nCount, int32_t nType) override;
    HRESULT StoreConsultStatements() override;
    HRESULT EditConsultStatement(int32_t nAction, const std::string& statement, int32_t nID) override;

    // Pulmonary-function values and rows: parameter ids with data types
    // 10101-10121; 999 gives the supplemental-oxygen text.
    HRESULT GetPFParamByCurrent(int32_t nParamID, int32_t nPFDataType, double* dValue,
                                std::string* bstrSupplementalO2) override;
    HRESULT GetPFParamByVisitID(int32_t lVisitID, int32_t nParamID, int32_t nPFDataType, double* dValue,
                                std::string* bstrSupplementalO2) override;
    HRESULT GetPFRow(int32_t nVarID, const std::string& bstrColumn, std::string* bstrRow) override;
    HRESULT SetPFDelimeter(const std::string& bstrDelimeter) override;
    HRESULT SetPFDecimalPlaces(int32_t nDecimalPlaces) override;

    // Demographic data (CQVXExCalcDemographics.cpp).
    HRESULT GetDemographicData(const std::string& bstrDelimeter, int32_t nDecimalPlaces,
                               const std::string& bstrDemographicIDs, std::string* bstrResults) override;
    HRESULT GetDemographicDataByVisitIndex(int32_t nVisitIndex, const std::string& bstrDelimeter,
                                           int32_t nDecimalPlaces, const std::string& bstrDemographicIDs,
                                           std::string* bstrResults) override;
    HRESULT GetDemographicDataByVisitID(int32_t lPatVisitID, const std::string& bstrDelimeter,
                                        int32_t nDecimalPlaces, const std::string& bstrDemographicIDs,
                                        std::string* bstrResults) override;
    HRESULT GetHISDemographicData(const std::string& bstrDelimeter, int32_t nID, std::string* bstrLabel,
                                  std::string* bstrValueID, std::string* bstrInfo,
                                  int32_t* nResultCode) override;
    HRESULT GetDemographicLabel(int32_t lID, std::string* bstrLabel) override;
    HRESULT SetDemographicData(int32_t lID, const std::string& strData) override;

    // One demographic item: its three texts, and 0 served, 1 known but not
    // served here, 2 no such item.
    struct DemographicItem
    {
        int32_t resultCode = 2;
        std::string label;
        std::string valueID;
        std::string value;
    };
    static std::string GetDemographicLabelText(int32_t id);
    // Texts joined by ", ", skipping empty ones after the first.
    static std::string JoinAddressParts(const std::string& first, const std::string& second,
                                        const std::string& third, const std::string& fourth);
    // "Last, First Middle", leaving out the separators of empty parts.
    static std::string JoinFullName(const std::string& last, const std::string& first,
                                    const std::string& middle);

    // Filtered efforts of one test of the current visit. Blobs go into the
    // caller's byte arrays as far as they reach; they are never resized.
    HRESULT SetEffortFilter(int32_t lTestType, int32_t bpredFilter, int32_t bPreFilter, int32_t bChlgFilter,
                            int32_t bPostFilter, int32_t bStageFilter, int32_t bAllSelectedFilter,
                            int32_t bAllEffortsFilter, int32_t bAllSelectedPreFilter,
                            int32_t bAllSelectedPostFilter) override;
    HRESULT GetFilteredEffortCount(int32_t lTestType, int32_t* lCount) override;
    HRESULT GetFilteredEffortPFParam(int32_t lTestType, int32_t lVariableID, int32_t lIndex,
                                     double* dValue) override;
    HRESULT GetFilteredEffortTestMode(int32_t lTestType, int32_t lIndex, int32_t* lTestMode) override;
    HRESULT GetFilteredEffortTime(int32_t lTestType, int32_t lIndex, QVXOleDateTime* date) override;
    HRESULT GetFilteredEffortBlobs(int32_t lTestType, int32_t lIndex, std::vector<uint8_t>* blob1,
                                   std::vector<uint8_t>* blob2, std::vector<uint8_t>* blob3) override;
    HRESULT GetFilteredEffortBlobSizes(int32_t lTestType, int32_t lIndex, int32_t* lSize1, int32_t* lSize2,
                                       int32_t* lSize3) override;
    HRESULT GetFilteredEffortProtocolStageData(int32_t lTestType, int32_t lIndex, double* dCDU,
                                               double* dDosage) override;
    HRESULT SetFilteredEffortPhaseMarks(int32_t lTestType, int32_t lIndex,
                                        const std::vector<int16_t>& marks) override;

    // Visit lists for reports and review, chosen by typed criteria (no
    // query text), and the staff, sites and review statuses they offer.
    HRESULT LoadReportsVisitList(const QVXVisitListFilter& filter, int32_t* lCount) override;
    HRESULT GetReportsVisitListEntry(int32_t nIndex, std::string* bstrPatientID, std::string* bstrPatientGUID,
                                     std::string* bstrLastName, std::string* strFirstName,
                                     QVXOleDateTime* visitDate, int32_t* lVisitID) override;
    HRESULT GetStaffCount(int32_t* nCount) override;
    HRESULT GetSiteCount(int32_t* nCount) override;
    HRESULT GetStaff(int32_t nIndex, std::string* lastName, std::string* firstName, std::string* guid,
                     int32_t* nType) override;
    HRESULT GetSite(int32_t nIndex, std::string* name, std::string* guid) override;
    HRESULT GetReviewStatus(int32_t nIndex, std::string* desc, int32_t* nID) override;
    HRESULT GetReviewStatusCount(int32_t* nCount) override;
    HRESULT LoadTessalyVisitList(const std::string& bstrLastName, const QVXOleDateTime& fromDate,
                                 const QVXOleDateTime& toDate, int32_t nReviewStatusID,
                                 const std::string& physicianGUID, const std::string& technicianGUID,
                                 const std::string& siteGUID, int32_t* lCount) override;
    HRESULT GetTessalyVisitListEntry(int32_t nIndex, std::string* bstrLastName, std::string* bstrFirstName,
                                     std::string* bstrPatientID, QVXOleDateTime* visitDate,
                                     int32_t* lReviewStatusID, std::string* bstrTechGUID,
                                     std::string* bstrDoctor1GUID, std::string* bstrDoctor2GUID,
                                     std::string* bstrDoctor3GUID, std::string* bstrSiteGUID,
                                     int32_t* lVisitID, std::string* bstrPatientGUID) override;
    HRESULT GetGraphImagesBlob(std::vector<uint8_t>* b) override;
    HRESULT GetGraphImagesBlobSize(int32_t* lSize) override;
    HRESULT GetTessalyConfig(std::vector<uint8_t>* b) override;
    HRESULT GetTessalyConfigSize(int32_t* lSize) override;
    HRESULT StoreTessalyConfig(int32_t lSize, const std::vector<uint8_t>& v) override;

    // One standard event of a TD table: a marker breath's rounded time.
    struct TDStandardEvent
    {
        int32_t time = 0;
        int32_t kind = 0;
        std::string label;
    };

    // One gas-exchange calculation slot. Removing a slot frees its derived
    // data and tables in place, so indexes are never reused.
    struct GXCalcSlot
    {
        bool computed = false;
        bool TDData = true;
        bool TDUserEvents = true;
        bool TDStandardEvents = true;
        bool TDWindows = true;
        int32_t TDRowCount = 0;
        std::vector<TDStandardEvent> TDStandardEventRecords;
        std::vector<int32_t> TDColumnIds;
        std::vector<std::string> TDRows;
        int32_t TAFirstBreath = -1;
        int32_t TABreathCount = -1;
        int32_t TABColumnKind = 0;
        std::vector<int32_t> TABColumnIds;
        std::vector<std::string> zoneRows;
        std::vector<int32_t> zoneRowTypes;
        int32_t decimalPlaces = 5;
        char delimiter = ';';
        std::unique_ptr<QVXGXDerivedData> derivedData;
        QVXAvgType averaging;
        bool omitExcluded = false;
    };

    // One row of the time table: an effort date-time and the stage texts of
    // the first effort seen at it.
    struct TimeRow
    {
        QVXDateTime dateTime;
        std::string stageLabel;
        std::string dosage;
        std::string doseUnits;
        std::string cumulativeDoseUnits;
    };
    struct TimeSeriesPoint
    {
        double value = 0.0;
        std::string text;
        QVXDateTime dateTime;
    };
    struct TimeSeries
    {
        int32_t columnId = 0;
        int32_t testType = 0;
        double referenceValue = 0.0;
        std::vector<TimeSeriesPoint> points;
    };

private:
    // Frame shared by every method.
    HRESULT ReportError(int32_t code);
    HRESULT ReportError(int32_t code, int32_t value);
    HRESULT ReportError(int32_t code, const std::string& value);
    // Opens the patient database with the stored type on first use;
    // OpenedDatabase also fails (1000) when that opened nothing.
    HRESULT OpenDatabase();
    HRESULT OpenedDatabase();
    // The start of every gated method with one text output: E_POINTER, or
    // E_ACCESSDENIED with the text cleared, or S_OK.
    HRESULT GatedTextOutput(std::string* output);
    bool CheckViewRight();
    int32_t AskActiveInstance(int32_t functionID);
    void LoadSettings();
    void Broadcast(const char* name);

    // The current visit of the current patient file; null without one.
    QVXVisit* CurrentVisit() const;
    // audited: chosen by SetCurrentVisit, whose choice the review program
    // records.
    HRESULT MakeVisitCurrent(int index, bool audited);
    // The object's own (new, empty) patient file becomes current.
    void UseOwnPatientFile();
    // Slots and the trend table point into the file they were set up on;
    // whenever the current file changes or is reloaded they are let go, so
    // their readers answer "not computed" or "no such index" until set up
    // again.
    void ReleasePatientFileViews();
    // Loads the current file by the key or ID number it carries (1000,
    // 1001 naming the requested text).
    HRESULT ReloadPatientFile(const std::string& requested);
    // A visit's date-time as the audit records show it.
    static std::string VisitDateTimeText(const QVXVisit& visit);
    // Audit types of the patient-file loads.
    static constexpr int32_t auditPatientLoaded = 9;
    static constexpr int32_t auditVisitOpened = 16;
    HRESULT GetVisitMeasure(double* output, float (QVXVisit::*measure)() const);
    // Gas-exchange slots: the index check (1010), and the computed check
    // (1013) after it.
    HRESULT FindSlot(int32_t nCalcIndex, GXCalcSlot*& slot);
    HRESULT FindComputedSlot(int32_t nCalcIndex, GXCalcSlot*& slot);
    // The slot's derived data; reported when the slot was removed.
    QVXGXDerivedData* SlotDerivedData(GXCalcSlot& slot);
    // Finds the slot (computed only, or any), then hands its derived data to
    // read; a removed slot is reported and read is not called.
    HRESULT ReadSlot(int32_t nCalcIndex, bool computedOnly,
                     const std::function<void(const QVXGXDerivedData&)>& read);
    void InitializeSlot(GXCalcSlot& slot, QVXVisit& visit);
    // A value of a computed slot: the empty mark, or the value (in display
    // units when convert).
    HRESULT GetSlotValue(int32_t nCalcIndex, int32_t variableId, bool convert, int32_t* bEmpty, float* fValue,
                         const std::function<double(const QVXGXDerivedData&)>& read);
    HRESULT GetSlotMarker(int32_t nCalcIndex, int32_t* output, int (QVXGXDerivedData::*marker)() const);
    // A stored value of a variable in the units the user chose.
    static double ToDisplayUnits(int32_t variableId, double value);

    // Text rows: ids split at a delimiter (ending at the first empty
    // field); the text of one value, empty for the derived data's empty mark.
    static std::vector<int32_t> ParseIds(const std::string& text, char delimiter);
    // Cells joined by a delimiter; an empty cell keeps its place.
    static std::string JoinCells(const std::vector<std::string>& cells, char delimiter);
    static std::string CellText(double value, int32_t variableId, int32_t decimalPlaces, bool convert);
    int32_t CollectStandardEvents(GXCalcSlot& slot);
    void BuildTDRows(GXCalcSlot& slot);

    // Variable definitions, loaded on first use (1008, 1000), and the
    // lookups by type: below 0 none, 0 all, 255 all but gas exchange, else
    // that test type.
    HRESULT LoadVariables();
    int32_t CountVariables(int16_t variableType) const;
    const QVXVariable* FindVariable(int32_t index, int16_t variableType) const;
    // The test type of a variable id; an unknown id leaves testType as it is.
    void GetVariableTestType(int32_t variableId, int32_t& testType) const;
    // False only when the current visit's test has exactly one data window
    // and it is not the whole-test window.
    bool NoSingleDataWindow() const;
    struct VariableOutputs
    {
        std::string* pUserName;
        int32_t* pID;
        double* pDefaultMinimum;
        double* pDefaultMaximum;
        double* pStep;
        int16_t* pDecimals;
        int16_t* pGraphDecimals;
        std::string* pUnit;
        int32_t* pTestTypeID;
        int32_t* pPDLevel;
        std::string* pFixedPred;
        int32_t* bRatio;
        double* pAutoScaleMinimum;
        void ClearAll() const;
    };
    HRESULT ReadVariable(int32_t nIndex, int16_t nVariableType, VariableOutputs& outputs);
    // Events of the current visit (log entries of types 2, 4 and 5) and
    // their seconds from the start of the gas-exchange test.
    std::vector<const QVXVisitLogEntry*> CurrentVisitEvents() const;
    static int32_t ElapsedEventSeconds(const QVXOleDateTime& eventTime, const QVXOleDateTime& testStart);
    // The current visit's gas-exchange test when it has been loaded.
    const QVXGXTest* LoadedGXTest() const;
    HRESULT GetWindow(const std::vector<QVXGXTest::TimeWindow>& windows, int16_t nIndex, int32_t* nStart,
                      int32_t* nEnd);

    // Pulmonary-function values and the trend, stage and time tables.
    QVXPFEffortsCollection* EffortsOfTestType(QVXVisit& visit, int32_t testType);
    // The efforts of a test for the tables: loaded first, and the exercise
    // flow-volume and NICO efforts only when the visit has an exercise test.
    QVXPFEffortsCollection* TableEfforts(QVXVisit& visit, int32_t testType);
    static bool ShowsGXTest(const QVXVisit& visit);
    static std::string SupplementalOxygenText(const QVXPFEffort& effort);
    // The first pre, post, challenge or stage effort of a protocol stage.
    static const QVXPFEffort* FindStageEffort(const QVXPFEffortsCollection* efforts,
                                              const std::string& label);
    // The start of the PF value readers: pointers, gate (outputs cleared),
    // units.
    HRESULT PFValueOutputs(double* dValue, std::string* bstrSupplementalO2);
    double GetPFValue(int32_t paramId, int32_t dataType, QVXVisit& visit, std::string& text);
    double GetPFStageValue(int32_t paramId, int32_t dataType, QVXVisit& visit);
    HRESULT RebuildTrend(int32_t* nTrendCount);
    HRESULT CurrentVisitForTables(QVXVisit*& visit);
    HRESULT CheckStageRange(int32_t nStartStage, int32_t nStageCount, QVXVisit*& visit);
    std::string StageValueCell(QVXVisit& visit, const std::string& label, int32_t id);
    void BuildTimeSeries(QVXVisit& visit, int32_t id);
    void AddTimeRow(const QVXDateTime& dateTime, const QVXPFEffort& effort);
    HRESULT CheckTimeRange(int32_t nStartTime, int32_t nTimeCount);
    const TimeSeriesPoint* FindTimePoint(int32_t id, const TimeRow& row, const TimeSeries*& series) const;
    void LoadOnePFTest(QVXVisit& visit, int32_t testType);
    // Filtered efforts: the current visit (1005 without one) and the
    // collection of the test type (null for the lung-volume records and
    // for types without one); the effort at a filtered index, null and
    // reported when there is none.
    HRESULT FilteredEfforts(int32_t lTestType, QVXVisit*& visit, QVXPFEffortsCollection*& efforts);
    HRESULT FindFilteredEffort(int32_t lTestType, int32_t lIndex, QVXPFEffort*& effort);
    const QVXPFEffort::LUNG_VOLUME_EFFORT* FindLungVolumeRecord(int32_t lIndex);

    // Demographic items of a visit and its patient.
    DemographicItem GetDemographicItem(int32_t id, const QVXPatient& patient, QVXVisit& visit);
    HRESULT ComposeDemographicData(QVXVisit& visit, const std::string& bstrDelimeter,
                                   const std::string& bstrDemographicIDs, std::string* bstrResults);
    // The view gate and the units check that the three list methods share.
    HRESULT DemographicListOutput(std::string* bstrResults);
    void DemographicValue(int32_t id, const QVXPatient& patient, QVXVisit& visit, DemographicItem& item);
    // A height (centimetres) or weight (kilograms) in the object's unit.
    std::string HeightText(float centimetres, bool withUnit) const;
    std::string WeightText(float kilograms, bool withUnit) const;
    // A pick list of the patient database, each entry followed by "$".
    template <typename Collection> std::string DictionaryText();
    // Brings a visit's calibration record and its workstation into memory.
    void LoadCalData(QVXVisit& visit);

    // Brings a visit's tests into memory from the patient database; what a
    // visit already holds stays.
    HRESULT LoadVisitTestData(QVXVisit& visit);

    QVXExCalcSession& m_session;
    QVXExCalcException m_lastException;
    uint32_t m_activeObjectCookie = 0;
    bool m_attached = false;
    bool m_consultSaved = false;
    int32_t m_databaseType = 0;
    QVXDataStore m_patientDataStore;
    QVXDataStore m_auditDataStore;
    // The object's own patient file; current or saved files may also be a
    // client's, which the client owns.
    std::unique_ptr<QVXPatientFile> m_ownPatientFile;
    QVXPatientFile* m_currentPatientFile = nullptr;
    QVXPatientFile* m_savedPatientFile = nullptr;
    QVXRegistry m_registry;
    bool m_unitsInitialized = false;

    // Units.
    int16_t m_SIUnits = 0;
    int16_t m_heightUnits = 0;
    int16_t m_weightUnits = 0;
    int16_t m_ageUnits = 1;
    int16_t m_pressureUnits = 0;

    std::vector<std::shared_ptr<IQVXExCalcClient>> m_notifyList;
    bool m_hasVisitData = false;
    std::vector<GXCalcSlot> m_slots;

    // Variable definitions, loaded on first use.
    QVXVariablesCollection m_variables;
    bool m_variablesLoaded = false;

    // Trend table.
    QVXAvgType m_trendAveraging;
    bool m_trendOmitExcluded = true;
    std::vector<int32_t> m_trendVisits;
    std::vector<std::unique_ptr<QVXGXDerivedData>> m_trendDerivedData;
    std::vector<int32_t> m_trendColumnIds;
    std::vector<int32_t> m_trendDataTypes;
    int32_t m_trendDecimalPlaces = 5;
    char m_trendDelimiter = ';';

    // Stage table.
    std::vector<std::string> m_stageLabels;
    int32_t m_stageValueDecimalPlaces = 5;
    int32_t m_stageChangeDecimalPlaces = 5;
    char m_stageDelimiter = ';';

    // Time table.
    std::vector<TimeRow> m_timeRows;
    std::vector<TimeSeries> m_timeSeries;
    int32_t m_timeValueDecimalPlaces = 5;
    int32_t m_timeChangeDecimalPlaces = 5;
    char m_timeDelimiter = ';';

    // Pulmonary-function rows.
    std::vector<int32_t> m_PFColumns;
    // 0: the columns are parameter ids, 1: data types.
    int32_t m_PFColumnKind = 0;
    int32_t m_PFDecimalPlaces = 5;
    char m_PFDelimiter = ';';

    // Staff login, rights, audit and consults, on the data stores, the
    // settings and the session above.
    QVXExCalcSecurity MakeSecurity();
    QVXExCalcConsults MakeConsults();
    bool CheckEditRight();
    // Stores the patient file with its visits; false when it cannot.
    bool StorePatientFile(QVXPatientFile& patientFile);
    // Visit lists and the collections their filters offer, each loaded by
    // its first count.
    HRESULT RunVisitListLoad(int32_t* lCount, const std::function<int()>& load);
    template <typename Collection> HRESULT CountLoadedOnce(Collection& collection, int32_t* nCount);
    QVXStaffCollection m_staffList;
    QVXSitesCollection m_siteList;
    QVXReviewStatusCollection m_reviewStatusList;

    QVXExCalcAuditTrail m_auditTrail{m_auditDataStore, m_session};
    QVXExCalcSecurity m_security{MakeSecurity()};
    QVXExCalcConsults m_consults{MakeConsults()};
};
