#pragma once

#include "QVXExCalcErrors.h"
#include "QVXExCalcResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QVXOleDateTime;
class QVXPatientFile;
class QVXVisit;
struct QVXVisitListFilter;

// Fixed identities of the calculation server: every program and control
// that looks a calculation object up by class (the running-object table)
// or creates one by name uses these values.
inline constexpr const char* QVX_EXCALC_PROGID = "QVXExCalcLib.QVXExCalc.1";
inline constexpr const char* QVX_EXCALC_VERSION_INDEPENDENT_PROGID = "QVXExCalcLib.QVXExCalc";
inline constexpr const char* QVX_EXCALC_CLSID = "{3A7E2C43-9B56-4D08-8F13-C52E0A6B7D94}";
inline constexpr const char* QVX_EXCALC_IID = "{3A7E2C42-9B56-4D08-8F13-C52E0A6B7D94}";
inline constexpr const char* QVX_EXCALC_LIBID = "{3A7E2C41-9B56-4D08-8F13-C52E0A6B7D94}";

// A client on a calculation object's notify list. The object tells it about
// changes by name, without arguments: "DetachCalcObject", "OnVisitChange",
// "AddNewBreath", "RTMarkExerciseStart", "RTMarkRecoveryStart". A client
// answers false for a name it does not handle; it may call back into the
// object from inside the call.
class IQVXExCalcClient
{
public:
    virtual ~IQVXExCalcClient() = default;
    virtual bool Invoke(const std::string& name) = 0;
};

// The calculation server as its clients see it. Every method answers S_OK
// when it did its work. A failure answers DISP_E_EXCEPTION and leaves the
// error code and its description in GetLastException; a method whose rights
// gate refuses answers E_ACCESSDENIED with its outputs cleared. Texts go
// out as copies; objects go out as pointers into the object's patient file,
// valid until the file or the current visit changes.
class IQVXExCalc
{
public:
    virtual ~IQVXExCalc() = default;

    // The exception of the last failed method.
    virtual const QVXExCalcException& GetLastException() const = 0;

    // Database and units.
    virtual HRESULT SetUnits(int16_t nSIUnits, int16_t nHeightUnits, int16_t nWeightUnits,
                             int16_t sNormalsCalcType, int16_t nSpeedUnits, int16_t nTempUnits,
                             int16_t nBarPressureUnits) = 0;
    virtual HRESULT CloseDatabase() = 0;
    virtual HRESULT RegisterOrRevokeActiveObject(int32_t bRegister) = 0;
    virtual HRESULT UpdateDefaultDictionaryLastModified() = 0;
    virtual HRESULT UpdateDictionaryLastModified() = 0;
    virtual HRESULT IsSharedDatabase(int32_t* bIsSharedDatabase) = 0;
    virtual HRESULT OpenPatientDatabase(int32_t nDatabaseType) = 0;
    virtual HRESULT ClosePatientDatabase() = 0;
    virtual HRESULT SetPatientDatabaseType(int32_t nPatientDatabaseType) = 0;

    // Patient file and current visit.
    virtual HRESULT HasVisitData(int32_t* b) = 0;
    virtual HRESULT LoadPatientFile(const std::string& strPatientGUID, int32_t bLoadUnconditionally) = 0;
    virtual HRESULT LoadPatientFileByIDNum(const std::string& bstrPatientIDNum,
                                           int32_t bLoadUnconditionally) = 0;
    virtual HRESULT GetPatientFile(QVXPatientFile** pPatientFile) = 0;
    // The client keeps ownership and detaches before it frees the file.
    virtual HRESULT AttachExistingPatientFile(QVXPatientFile* lPatientFilePtr) = 0;
    virtual HRESULT DetachExistingPatientFile() = 0;
    virtual HRESULT SetCurrentVisit(int32_t lVisitID, int32_t bFirstParamIsKey) = 0;
    virtual HRESULT SetCurrentVisitByDate(const QVXOleDateTime& visitDate) = 0;
    virtual HRESULT GetCurrentVisit(QVXVisit** pVisit) = 0;
    virtual HRESULT GetVisitCount(int32_t* nVisitCount) = 0;
    virtual HRESULT GetAge(double* pAge) = 0;
    virtual HRESULT GetSex(int16_t* pSex) = 0;
    virtual HRESULT GetHeight(double* dHeight) = 0;
    virtual HRESULT GetWeight(double* dWeight) = 0;
    virtual HRESULT LoadVisitCalData() = 0;

    // Notify list.
    virtual HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> pDispatch) = 0;
    virtual HRESULT RemoveFromNotifyList(const IQVXExCalcClient* pDispatch) = 0;
    virtual HRESULT AddNewBreath() = 0;
    virtual HRESULT RedrawGXGraphs() = 0;
    virtual HRESULT RTMarkExerciseStart() = 0;
    virtual HRESULT RTMarkRecoveryStart() = 0;

    // Gas-exchange calculation slots and breath markers.
    virtual HRESULT AddGXCalc(int32_t* nCalcIndex) = 0;
    virtual HRESULT RemoveGXCalc(int32_t nCalcIndex) = 0;
    virtual HRESULT InitializeGXCalc(int32_t nCalcIndex) = 0;
    virtual HRESULT ComputeGXCalc(int32_t nCalcIndex, int32_t nAvgType, int32_t nAvgX, int32_t nAvgY,
                                  int32_t bOmitExcludedData) = 0;
    virtual HRESULT NewGXBreathAdded() = 0;
    virtual HRESULT GetGXBreathCount(int32_t nCalcIndex, int32_t* nBreathCount) = 0;
    virtual HRESULT GetGXWorkStartBreath(int32_t nCalcIndex, int32_t* pBreath) = 0;
    virtual HRESULT GetGXMaxWorkBreath(int32_t nCalcIndex, int32_t* pBreath) = 0;
    virtual HRESULT GetGXMaxVO2Breath(int32_t nCalcIndex, int32_t* pBreath) = 0;
    virtual HRESULT GetGXATBreath(int32_t nCalcIndex, int32_t* pBreath) = 0;
    virtual HRESULT GetGXRCBreath(int32_t nCalcIndex, int32_t* pBreath) = 0;
    virtual HRESULT GetGXRER1Breath(int32_t nCalcIndex, int32_t* pBreath) = 0;
    virtual HRESULT GetGXExerciseStartBreath(int32_t nCalcIndex, int32_t* pBreath) = 0;
    virtual HRESULT GetGXRecoveryStartBreath(int32_t nCalcIndex, int32_t* pBreath) = 0;
    virtual HRESULT GetGXBreathIndexFromTime(int32_t nCalcIndex, int16_t nTime, int32_t* pIndex) = 0;
    virtual HRESULT GetGXSummaryData(int32_t nCalcIndex, int32_t nVariableNumber, int32_t nDataType,
                                     int32_t* bEmpty, float* fValue) = 0;
    virtual HRESULT GetTimeData(int32_t nCalcIndex, int32_t nVariableNumber, int32_t nBreathIndex,
                                int32_t* bEmpty, float* fValue) = 0;
    virtual HRESULT GetGXBxBData(int32_t nCalcIndex, int32_t lVariable, int32_t nBreath, double* pValue) = 0;
    virtual HRESULT GetGXConstantValue(int32_t nCalcIndex, int32_t nCalcNumber,
                                       std::string* strConstantValue) = 0;
    virtual HRESULT GetZoneData(int32_t nCalcIndex, int32_t* nRowCount, int32_t* nColumnCount) = 0;
    virtual HRESULT GetZoneRow(int32_t nCalcIndex, int32_t nRowIndex, int32_t* nRowType,
                               std::string* bstrRowData) = 0;

    // Variables, predicted values, events, windows and scripts.
    virtual HRESULT GetVariableCount(int16_t nVariableType, int32_t* pCount) = 0;
    virtual HRESULT GetVariable(int32_t nIndex, int16_t nVariableType, std::string* pUserName, int32_t* pID,
                                double* pDefaultMinimum, double* pDefaultMaximum, double* pStep,
                                int16_t* pDecimals, int16_t* pGraphDecimals, std::string* pUnit,
                                int32_t* pTestTypeID, int32_t* pPDLevel, std::string* pFixedPred,
                                int32_t* bRatio) = 0;
    virtual HRESULT GetVariable2(int32_t nIndex, int16_t nVariableType, std::string* pUserName, int32_t* pID,
                                 double* pDefaultMinimum, double* pDefaultMaximum, double* pStep,
                                 int16_t* pDecimals, int16_t* pGraphDecimals, std::string* pUnit,
                                 int32_t* pTestTypeID, int32_t* pPDLevel, std::string* pFixedPred,
                                 int32_t* bRatio, double* pAutoScaleMinimum) = 0;
    virtual HRESULT GetGXPredictedValue(int32_t lVariable, double* pValue) = 0;
    virtual HRESULT GetEventCount(int32_t* nEventCount) = 0;
    virtual HRESULT GetEvent(int32_t nIndex, int16_t* nElapsedTime, std::string* strText) = 0;
    virtual HRESULT AddEvent(const std::string& bstrPatientIDNum, const QVXOleDateTime& visitDate,
                             const QVXOleDateTime& eventTime, const std::string& bstrEvent) = 0;
    virtual HRESULT GetGXDataWindowCount(int32_t* nCount) = 0;
    virtual HRESULT GetGXDataWindow(int16_t nIndex, int32_t* nStart, int32_t* nEnd) = 0;
    virtual HRESULT GetGXDataExclusionCount(int32_t* nCount) = 0;
    virtual HRESULT GetGXDataExclusion(int16_t nIndex, int32_t* nStart, int32_t* nEnd) = 0;
    virtual HRESULT GetGXExerScript(std::string* strExerScript, int16_t* nFatLowerLimit,
                                    int16_t* nFatUpperLimit, int16_t* nTrainingLowerLimit,
                                    int16_t* nTrainingUpperLimit) = 0;
    virtual HRESULT GetGXScriptType(int32_t* pScriptType) = 0;

    // Trend, stage and time tables.
    virtual HRESULT SetVisitTrending(int32_t lVisitID, int32_t bTrend) = 0;
    virtual HRESULT SetTrendVisit(int32_t lPatVisitID, int32_t bVisitSelected, int32_t* nTrendCount) = 0;
    virtual HRESULT GetPFTrendCount(int32_t* nTrendCount) = 0;
    virtual HRESULT GetTrendCount(int32_t* nTrendCount) = 0;
    virtual HRESULT GetTrendCount2(int32_t nAvgType, int32_t nAvgX, int32_t nAvgY, int32_t bOmitExcludedData,
                                   int32_t* nTrendCount) = 0;
    virtual HRESULT SetTrendDelimeter(const std::string& bstrDelimeter) = 0;
    virtual HRESULT SetTrendDecimalPlaces(int32_t nDecimalPlaces) = 0;
    virtual HRESULT GetTrendData(int32_t nTrendIndex, const std::string& bstrVarIDs,
                                 const std::string& bstrDataTypes, std::string* bstrTrendData) = 0;
    virtual HRESULT GetStageCount(int32_t* nStageCount) = 0;
    virtual HRESULT GetStageCountWithData(int32_t* nStageCount, const std::string& bstrVarIDs) = 0;
    virtual HRESULT SetStageDelimeter(const std::string& bstrDelimeter) = 0;
    virtual HRESULT SetStageDecimalPlaces(int32_t nVarDecimalPlaces, int32_t nChangeDecimalPlaces) = 0;
    virtual HRESULT GetStageData(int32_t nStartStage, int32_t nStageCount, int32_t nVarID,
                                 std::string* bstrResult) = 0;
    virtual HRESULT GetStageChange(int32_t nStartStage, int32_t nStageCount, int32_t nVarID,
                                   std::string* bstrResult) = 0;
    virtual HRESULT GetTimeCount(const std::string& bstrVarIDs, int32_t* nTimeCount) = 0;
    virtual HRESULT SetTimeDecimalPlaces(int32_t nVarDecimalPlaces, int32_t nChangeDecimalPlaces) = 0;
    virtual HRESULT SetTimeDelimeter(const std::string& bstrDelimeter) = 0;
    virtual HRESULT GetTimeRow(int32_t nStartTime, int32_t nTimeCount, int32_t nVarID,
                               std::string* bstrResult) = 0;
    virtual HRESULT GetTimeChange(int32_t nStartTime, int32_t nTimeCount, int32_t nVarID,
                                  std::string* bstrResult) = 0;

    // Gas-exchange text rows.
    virtual HRESULT SetTACols(int32_t nCalcIndex, int32_t nBreathIndex, int32_t nBreathCount) = 0;
    virtual HRESULT GetTARow(int32_t nCalcIndex, int32_t nVarID, std::string* bstrRow) = 0;
    virtual HRESULT SetDecimalPlaces(int32_t nCalcIndex, int32_t nDecimalPlaces) = 0;
    virtual HRESULT SetDelimeter(int32_t nCalcIndex, const std::string& bstrDelimeter) = 0;
    virtual HRESULT SetTDCols(int32_t nCalcIndex, const std::string& bstrColumn) = 0;
    virtual HRESULT SetTDRows(int32_t nCalcIndex, int32_t bData, int32_t bUserEvents, int32_t bStandardEvents,
                              int32_t bWindows, int32_t* nTDCount) = 0;
    virtual HRESULT GetTDCount(int32_t nCalcIndex, int32_t* nTDCount) = 0;
    virtual HRESULT GetTDRow(int32_t nCalcIndex, int32_t nRowIndex, std::string* bstrRow) = 0;
    virtual HRESULT SetTABCols(int32_t nCalcIndex, const std::string& bstrColumn) = 0;
    virtual HRESULT GetTABRow(int32_t nCalcIndex, int32_t nVarID, std::string* bstrRow) = 0;

    // Staff login, rights, audit, visit lists and consults.
    virtual HRESULT CanPerformFunction(int32_t lFunctionID, int32_t* bCanDo) = 0;
    // Login through the login dialog; bMustExit 1 when it was cancelled.
    virtual HRESULT Login(int32_t nAppID, int32_t* bMustExit) = 0;
    virtual HRESULT Logout(int32_t nAppID, int32_t bAutoLogoff) = 0;
    virtual HRESULT ChangePassword(int32_t nAppID, int32_t* bMustExit) = 0;
    virtual HRESULT GetCurrentUserID(std::string* bstrID) = 0;
    virtual HRESULT GetCurrentRole(std::string* bstrRoleGUID) = 0;
    virtual HRESULT GetCurrentUserLogin(std::string* bstrUserLogin) = 0;
    virtual HRESULT GetAutoLogoutTime(int32_t* pAutoLogoutTime) = 0;
    // Login with a login and password the client collected.
    virtual HRESULT Login2(const std::string& strLogin, const std::string& strPassword, int32_t nAppID,
                           int32_t* bSuccess, int32_t* nTriesRemaining) = 0;
    virtual HRESULT AppendAuditRecord(int32_t nType, int32_t nAppID, int32_t nData1,
                                      const std::string& bstrData2) = 0;
    virtual HRESULT AppendAuditRecordGetAuditGUID(int32_t nType, int32_t nAppID, int32_t nData1,
                                                  const std::string& bstrData2,
                                                  std::string* pbstrAuditGUID) = 0;
    virtual HRESULT AppendAuditChangeRecord(const std::string& bstrAuditGUID, int32_t nIndex, int32_t nLevel,
                                            int32_t nCategory, int32_t nItem, const std::string& bstrOldValue,
                                            const std::string& bstrNewValue,
                                            const std::string& bstrMiscValue) = 0;
    // 0: the pulmonary-function consult of the current visit; any other
    // type: the exercise consult.
    virtual HRESULT RunConsult(int32_t nType, std::string* strConsult) = 0;
    // lSuccess 1 stored, 2 patient locked, 0 not done.
    virtual HRESULT SaveConsultForCurrentVisit(const std::string& pfConsult, const std::string& exConsult,
                                               int32_t reviewStatus, int32_t* lSuccess) = 0;
    virtual HRESULT GetConsultStatement(int32_t nIndex, std::string* statement, int32_t* nID) = 0;
    virtual HRESULT GetConsultStatementCount(int32_t* nCount, int32_t nType) = 0;
    virtual HRESULT StoreConsultStatements() = 0;
    // nAction 0 delete, 1 insert, 2 replace the statement at nID.
    virtual HRESULT EditConsultStatement(int32_t nAction, const std::string& statement, int32_t nID) = 0;

    // Pulmonary-function values and rows: parameter ids with data types
    // 10101-10121; 999 gives the supplemental-oxygen text.
    virtual HRESULT GetPFParamByCurrent(int32_t nParamID, int32_t nPFDataType, double* dValue,
                                        std::string* bstrSupplementalO2) = 0;
    virtual HRESULT GetPFParamByVisitID(int32_t lVisitID, int32_t nParamID, int32_t nPFDataType,
                                        double* dValue, std::string* bstrSupplementalO2) = 0;
    virtual HRESULT GetPFRow(int32_t nVarID, const std::string& bstrColumn, std::string* bstrRow) = 0;
    virtual HRESULT SetPFDelimeter(const std::string& bstrDelimeter) = 0;
    virtual HRESULT SetPFDecimalPlaces(int32_t nDecimalPlaces) = 0;

    // Demographic and administrative items of a visit by id (6000-6903), as
    // texts. The list methods split the ids at the first character of the
    // delimiter and join the values with the whole delimiter; each item has
    // its own decimals, so nDecimalPlaces is not used. nResultCode: 0 served,
    // 1 known but not served here, 2 no such item.
    virtual HRESULT GetDemographicData(const std::string& bstrDelimeter, int32_t nDecimalPlaces,
                                       const std::string& bstrDemographicIDs, std::string* bstrResults) = 0;
    virtual HRESULT GetDemographicDataByVisitIndex(int32_t nVisitIndex, const std::string& bstrDelimeter,
                                                   int32_t nDecimalPlaces,
                                                   const std::string& bstrDemographicIDs,
                                                   std::string* bstrResults) = 0;
    virtual HRESULT GetDemographicDataByVisitID(int32_t lPatVisitID, const std::string& bstrDelimeter,
                                                int32_t nDecimalPlaces, const std::string& bstrDemographicIDs,
                                                std::string* bstrResults) = 0;
    virtual HRESULT GetHISDemographicData(const std::string& bstrDelimeter, int32_t nID,
                                          std::string* bstrLabel, std::string* bstrValueID,
                                          std::string* bstrInfo, int32_t* nResultCode) = 0;
    virtual HRESULT GetDemographicLabel(int32_t lID, std::string* bstrLabel) = 0;
    // Writes the exercise-stopped code (6160), the ECG interpretations before,
    // during and after exercise (6161-6163) or the stopped reason (6164) into
    // the current visit's test; any id marks the visit modified. Nothing is
    // stored here.
    virtual HRESULT SetDemographicData(int32_t lID, const std::string& strData) = 0;

    // Filtered efforts of one test of the current visit. Blobs go into the
    // caller's byte arrays as far as they reach; they are never resized.
    virtual HRESULT SetEffortFilter(int32_t lTestType, int32_t bpredFilter, int32_t bPreFilter,
                                    int32_t bChlgFilter, int32_t bPostFilter, int32_t bStageFilter,
                                    int32_t bAllSelectedFilter, int32_t bAllEffortsFilter,
                                    int32_t bAllSelectedPreFilter, int32_t bAllSelectedPostFilter) = 0;
    virtual HRESULT GetFilteredEffortCount(int32_t lTestType, int32_t* lCount) = 0;
    virtual HRESULT GetFilteredEffortPFParam(int32_t lTestType, int32_t lVariableID, int32_t lIndex,
                                             double* dValue) = 0;
    virtual HRESULT GetFilteredEffortTestMode(int32_t lTestType, int32_t lIndex, int32_t* lTestMode) = 0;
    virtual HRESULT GetFilteredEffortTime(int32_t lTestType, int32_t lIndex, QVXOleDateTime* date) = 0;
    virtual HRESULT GetFilteredEffortBlobs(int32_t lTestType, int32_t lIndex, std::vector<uint8_t>* blob1,
                                           std::vector<uint8_t>* blob2, std::vector<uint8_t>* blob3) = 0;
    virtual HRESULT GetFilteredEffortBlobSizes(int32_t lTestType, int32_t lIndex, int32_t* lSize1,
                                               int32_t* lSize2, int32_t* lSize3) = 0;
    virtual HRESULT GetFilteredEffortProtocolStageData(int32_t lTestType, int32_t lIndex, double* dCDU,
                                                       double* dDosage) = 0;
    // Phase marks moved by hand on a filtered delta-CO2 effort (the graph's
    // phase drag): breath by breath its phase-2, phase-3 and phase-4 index,
    // 15 in all. The effort is calculated again with them and the visit
    // marked modified. The index error (1010), nothing changed, for marks out
    // of order or outside the trace; E_NOTIMPL for a test without such marks.
    virtual HRESULT SetFilteredEffortPhaseMarks(int32_t lTestType, int32_t lIndex,
                                                const std::vector<int16_t>& marks) = 0;

    // Visit lists for reports and review, chosen by typed criteria (no
    // query text), and the staff, sites and review statuses they offer.
    virtual HRESULT LoadReportsVisitList(const QVXVisitListFilter& filter, int32_t* lCount) = 0;
    virtual HRESULT GetReportsVisitListEntry(int32_t nIndex, std::string* bstrPatientID,
                                             std::string* bstrPatientGUID, std::string* bstrLastName,
                                             std::string* strFirstName, QVXOleDateTime* visitDate,
                                             int32_t* lVisitID) = 0;
    virtual HRESULT GetStaffCount(int32_t* nCount) = 0;
    virtual HRESULT GetSiteCount(int32_t* nCount) = 0;
    virtual HRESULT GetStaff(int32_t nIndex, std::string* lastName, std::string* firstName, std::string* guid,
                             int32_t* nType) = 0;
    virtual HRESULT GetSite(int32_t nIndex, std::string* name, std::string* guid) = 0;
    virtual HRESULT GetReviewStatus(int32_t nIndex, std::string* desc, int32_t* nID) = 0;
    virtual HRESULT GetReviewStatusCount(int32_t* nCount) = 0;
    virtual HRESULT LoadTessalyVisitList(const std::string& bstrLastName, const QVXOleDateTime& fromDate,
                                         const QVXOleDateTime& toDate, int32_t nReviewStatusID,
                                         const std::string& physicianGUID, const std::string& technicianGUID,
                                         const std::string& siteGUID, int32_t* lCount) = 0;
    virtual HRESULT GetTessalyVisitListEntry(int32_t nIndex, std::string* bstrLastName,
                                             std::string* bstrFirstName, std::string* bstrPatientID,
                                             QVXOleDateTime* visitDate, int32_t* lReviewStatusID,
                                             std::string* bstrTechGUID, std::string* bstrDoctor1GUID,
                                             std::string* bstrDoctor2GUID, std::string* bstrDoctor3GUID,
                                             std::string* bstrSiteGUID, int32_t* lVisitID,
                                             std::string* bstrPatientGUID) = 0;
    virtual HRESULT GetGraphImagesBlob(std::vector<uint8_t>* b) = 0;
    virtual HRESULT GetGraphImagesBlobSize(int32_t* lSize) = 0;
    virtual HRESULT GetTessalyConfig(std::vector<uint8_t>* b) = 0;
    virtual HRESULT GetTessalyConfigSize(int32_t* lSize) = 0;
    virtual HRESULT StoreTessalyConfig(int32_t lSize, const std::vector<uint8_t>& v) = 0;
};

// Creates a calculation object by its ProgID (with or without the version
// suffix); null for any other name. The session is the program's login
// state and must outlive the object.
class QVXExCalcSession;
std::shared_ptr<IQVXExCalc> QVXCreateExCalc(const std::string& progID, QVXExCalcSession& session);
