#pragma once

#include "QVXDataStoreRegistry.h"
#include "QVXDataStoreResults.h"
#include "QVXDbConnection.h"
#include "QVXDbRow.h"
#include "QVXVisitListFilter.h"

#include "QVXOleDateTime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QVXAlarmSet;
class QVXAuditChangeRecord;
class QVXAuditChangeRecordsCollection;
class QVXAuditRecord;
class QVXAuditRecordsCollection;
class QVXAlarmSetsCollection;
class QVXBloodEffortsCollection;
class QVXDLCOEffortsCollection;
class QVXDeltaCO2EffortsCollection;
class QVXDynamicEffortsCollection;
class QVXExFVLEffortsCollection;
class QVXFOTEffortsCollection;
class QVXFRCEffortsCollection;
class QVXFVCEffortsCollection;
class QVXMIPMEPEffortsCollection;
class QVXMVVEffortsCollection;
class QVXNICOEffortsCollection;
class QVXP100EffortsCollection;
class QVXPFEffort;
class QVXPlethEffortsCollection;
class QVXSBN2EffortsCollection;
class QVXSVCEffortsCollection;
class QVXStaticEffortsCollection;
class QVXStrapRawEffortsCollection;
class QVXStrapTGVEffortsCollection;
class QVXAlarmsCollection;
class QVXBreathThreshold;
class QVXCalibrationDefaultsRecord;
class QVXCalibrationRecord;
class QVXBreathThresholdsCollection;
class QVXChallengeAgent;
class QVXChallengeAgentsCollection;
class QVXConfig;
class QVXConfigsCollection;
class QVXConsultStatementCollection;
class QVXDiagnosisCollection;
class QVXEffortType;
class QVXEffortTypesCollection;
class QVXExProtocol;
class QVXExProtocolStagesCollection;
class QVXExProtocolsCollection;
class QVXExtDeviceCalRecord;
class QVXExternalDeviceChannelCollection;
class QVXExternalDeviceCollection;
class QVXFOTBacterialFilterCollection;
class QVXGXECGInterp;
class QVXGXECGInterpsCollection;
class QVXGXPredAuthor;
class QVXGXPredAuthorsCollection;
class QVXGXPredSelectedAuthorsCollection;
class QVXGXPredVariablesCollection;
class QVXGXScript;
class QVXGXScriptsCollection;
class QVXGXStoppedReason;
class QVXGXStoppedReasonsCollection;
class QVXHISDemographicCollection;
class QVXHISGXBxBCollection;
class QVXHISGXTestCollection;
class QVXHISInfoCollection;
class QVXHISPFTestCollection;
class QVXHISSetup;
class QVXHISSetupCollection;
class QVXHardware;
class QVXHardwareCollection;
class QVXHeader;
class QVXHeaderCollection;
class QVXHeaderFieldsCollection;
class QVXInterpDoctor;
class QVXInterpDoctorsCollection;
class QVXMedicationCollection;
class QVXPFProtocol;
class QVXPFProtocolStage;
class QVXPFProtocolStagesCollection;
class QVXPFProtocolsCollection;
class QVXGXPredicteds;
class QVXGXTest;
class QVXPatient;
class QVXPatientVisitCollection;
class QVXPatientsCollection;
class QVXPatientFile;
class QVXPhysicianFunctionsCollection;
class QVXPostTestCommentCollection;
class QVXPredAuthor;
class QVXPredAuthorsCollection;
class QVXPredSelectedAuthorsCollection;
class QVXPredVariablesCollection;
class QVXRaceCorrectionsCollection;
class QVXReport;
class QVXReportCollection;
class QVXReportPagesCollection;
class QVXReviewStatusCollection;
class QVXRole;
class QVXRolesCollection;
class QVXSite;
class QVXSitesCollection;
class QVXStaff;
class QVXStaffCollection;
class QVXStdEvent;
class QVXStoreKey;
class QVXStdEventsCollection;
class QVXVariable;
class QVXVariablesCollection;
class QVXVisit;
class QVXVisitAuxDataEntriesCollection;
class QVXVisitLogEntriesCollection;
class QVXVisitsCollection;
class QVXWorkstation;
class QVXWorkstationsCollection;
class QVXRecordset;
struct QVXDbConnectionSettings;
struct QVXDataStoreDatabaseName;

// The one gate between the programs and their databases. One object holds
// one open database: the patient database (or a study's), the audit
// database or the query database. Local databases are SQLite files in the
// folder of the settings; shared ones are on a PostgreSQL server (the query
// database exists only there). Loads and stores work on objects the caller
// owns; nothing of them is kept between calls.
//
// Nothing throws out of it. A database error during a load gives the load's
// failure result; during a store it rolls the store back and gives
// DS_STORE_FAILURE with the caller's object as it was. Either way the
// backend's message goes to the assertion reporter and is kept for
// GetLastError.
class QVXDataStore
{
public:
    QVXDataStore();
    ~QVXDataStore();
    QVXDataStore(const QVXDataStore&) = delete;
    QVXDataStore& operator=(const QVXDataStore&) = delete;

    bool IsOpened() const { return m_opened; }
    // Null while closed.
    QVXDbConnection* GetPatientDatabase() const { return m_patientDatabase.get(); }
    QVXDbConnection* GetAuditDatabase() const { return m_auditDatabase.get(); }
    QVXDbConnection* GetQueryDatabase() const { return m_queryDatabase.get(); }

    // Asked after a failed attempt to open a patient database: 0 gives up,
    // 1 closes everything and tries again, 2 tries again at once (patient
    // database only). Empty: no second attempt.
    void SetDBSwitchFunction(std::function<int()> switchFunction);
    // Called inside the store of a new visit with the DTX file name chosen
    // for it, just before its row is inserted; it may change the name. A
    // seam for tests that race two stores for one name.
    void SetNewVisitNameHook(std::function<void(std::string& name)> hook);

    // A missing local database is created with the newest schema; any
    // database is brought up to the newest schema revision before its
    // version is checked. An object already open opens nothing else.
    DS_OPEN_RETURN OpenPatientDatabase();
    DS_OPEN_RETURN OpenStudyPatientDatabase();
    DS_OPEN_RETURN OpenAuditDatabase();
    DS_OPEN_RETURN OpenStudyAuditDatabase();
    DS_OPEN_RETURN OpenQueryDatabase();
    void Close();

    // The message of the last failed open or database error; it stays until
    // the next one.
    const std::string& GetLastError() const { return m_lastError; }

    // Every load and store below works on the patient database.

    // The efforts of one pulmonary-function test, appended to the collection
    // in time order. The owner key is the visit's PatVisitID (the GX test's
    // GXTestID for ExFVL and NICO); with the collection's filter mode
    // ReportEffortsOnly, only the selected and best-of efforts and the
    // predicted row are read.
    // A non-zero light flag leaves the traces and the trace-only columns
    // out. Stage indexes are resolved against the visit's PF protocol.
    DS_LOAD_RETURN Load(QVXFVCEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXSVCEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXMVVEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXDLCOEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXFRCEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXPlethEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXSBN2EffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXDeltaCO2EffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXMIPMEPEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXP100EffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXStaticEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXDynamicEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXStrapRawEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXStrapTGVEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXFOTEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXBloodEffortsCollection* efforts, QVXPFProtocol* protocol, int light) const;
    DS_LOAD_RETURN Load(QVXExFVLEffortsCollection* efforts, QVXPFProtocol* protocol) const;
    DS_LOAD_RETURN Load(QVXNICOEffortsCollection* efforts, QVXPFProtocol* protocol) const;
    // Replace every row of the owner (the GX test) by one row per effort.
    DS_STORE_RETURN Store(QVXExFVLEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXNICOEffortsCollection* efforts) const;

    // Patients, patient files and visits. A patient is looked up by its
    // identification number when it has one, else by its key; without a
    // key nothing is read. withoutLock 0 also reads the last test and the
    // holder of the patient's lock.
    DS_LOAD_RETURN Load(QVXPatient* patient, int withoutLock) const;
    // The patient and all its visits (their demographic part).
    DS_LOAD_RETURN Load(QVXPatientFile* file) const;
    // The visits of the owner patient, newest first.
    DS_LOAD_RETURN Load(QVXVisitsCollection* visits) const;
    // One visit's demographic part, by its key.
    DS_LOAD_RETURN Load(QVXVisit* visit) const;
    // Whether a visit of another patient carries the code and lot number,
    // at most 20 days before the reference time or any time after it.
    bool PTCodeHasBeenUsedByAnotherPatient(const std::string& code, const std::string& lotNumber,
                                           const QVXPatient* patient,
                                           const QVXOleDateTime& referenceTime) const;
    // A visit with its test data. allEfforts 0 reads only the selected and
    // best-of efforts and the predicted rows; light non-zero leaves out the
    // report, calibration and study columns and the efforts' traces.
    DS_LOAD_RETURN LoadFullVisit(QVXVisit* visit, int allEfforts, int light) const;
    // Loads what is not loaded yet of the visit's tests, then recomputes
    // what is derived and not stored.
    void LoadVisitTestData(QVXVisit* visit, int allEfforts, int light) const;
    // The efforts of one test (a PF_TEST_TYPE), if not loaded yet.
    void LoadOnePFTest(QVXVisit* visit, int testType, int allEfforts) const;
    void SynchronizeUnstoredVariables(QVXVisit* visit) const;
    // The FVC ratios that are not stored, where an effort has none yet.
    static void DerivedFVCVariables(QVXVisit* visit);
    // The gas-exchange test of the visit named by the test's visit key, with
    // its windows, exclusions, workstation, data and efforts.
    DS_LOAD_RETURN Load(QVXGXTest* test, QVXPFProtocol* protocol) const;
    DS_LOAD_RETURN Load(QVXGXPredicteds* predicteds) const;
    // The visit log: its stored entries merged in time with the visit's
    // efforts, with a stage entry where the protocol stage changes, and the
    // events of the gas-exchange test.
    DS_LOAD_RETURN Load(QVXVisitLogEntriesCollection* log, QVXVisit* visit) const;
    // Each in one transaction: a store that does not succeed leaves the
    // database and the caller's objects as they were. A visit is stored
    // with every modified child (log, efforts, gas-exchange test and
    // predicted values); a patient file with its patient and its visits,
    // and without the visits taken out of it.
    DS_STORE_RETURN Store(QVXPatient* patient) const;
    DS_STORE_RETURN Store(QVXPatientFile* file) const;
    DS_STORE_RETURN Store(QVXVisit* visit) const;
    // A valid date-time into the fields (fraction 0); otherwise the fields
    // stay as they were.
    static void OleToStruct(const QVXOleDateTime& time, TIMESTAMP_STRUCT& fields);
    // Non-zero when the fields form a valid date-time.
    static int StructToOle(const TIMESTAMP_STRUCT& fields, QVXOleDateTime& time);

    // Alarm sets and their alarms; each alarm's variable is loaded with it.
    DS_LOAD_RETURN Load(QVXAlarmsCollection* alarms) const;
    DS_LOAD_RETURN Load(QVXAlarmSetsCollection* alarmSets) const;
    DS_LOAD_RETURN Load(QVXAlarmSet* alarmSet) const;
    DS_STORE_RETURN Store(QVXAlarmSet* alarmSet) const;

    // Reference-equation authors with their equations, the race factors and
    // the chosen authors, resolved into equations on load. A non-zero
    // withVariables loads each author's equations too.
    DS_LOAD_RETURN Load(QVXPredAuthorsCollection* authors, int withVariables) const;
    DS_LOAD_RETURN Load(QVXPredAuthor* author) const;
    DS_LOAD_RETURN Load(QVXPredVariablesCollection* variables) const;
    DS_STORE_RETURN Store(QVXPredAuthor* author) const;
    DS_LOAD_RETURN Load(QVXRaceCorrectionsCollection* corrections) const;
    DS_STORE_RETURN Store(QVXRaceCorrectionsCollection* corrections) const;
    DS_LOAD_RETURN Load(QVXPredSelectedAuthorsCollection* selected) const;
    DS_STORE_RETURN Store(QVXPredSelectedAuthorsCollection* selected) const;
    // Replaces the chosen authors of these variables only; the rows of every
    // other variable stay as they are.
    DS_STORE_RETURN Store(QVXPredSelectedAuthorsCollection* selected,
                          const std::vector<int32_t>& variableIds) const;
    // The same for gas exchange (no race).
    DS_LOAD_RETURN Load(QVXGXPredAuthorsCollection* authors, int withVariables) const;
    DS_LOAD_RETURN Load(QVXGXPredAuthor* author) const;
    DS_LOAD_RETURN Load(QVXGXPredVariablesCollection* variables) const;
    DS_STORE_RETURN Store(QVXGXPredAuthor* author) const;
    DS_LOAD_RETURN Load(QVXGXPredSelectedAuthorsCollection* selected) const;
    DS_STORE_RETURN Store(QVXGXPredSelectedAuthorsCollection* selected) const;

    // The other set-up records of a gas-exchange test.
    DS_LOAD_RETURN Load(QVXBreathThresholdsCollection* thresholds) const;
    DS_LOAD_RETURN Load(QVXBreathThreshold* threshold) const;
    DS_STORE_RETURN Store(QVXBreathThreshold* threshold) const;
    DS_LOAD_RETURN Load(QVXConfigsCollection* configs) const;
    DS_LOAD_RETURN Load(QVXConfig* config) const;
    DS_STORE_RETURN Store(QVXConfig* config) const;
    // All protocols, without their stages.
    DS_LOAD_RETURN Load(QVXExProtocolsCollection* protocols) const;
    // The protocols of one device type, with their stages.
    DS_LOAD_RETURN Load(QVXExProtocolsCollection* protocols, int32_t deviceType) const;
    DS_LOAD_RETURN LoadStudyExProtocol(const std::string& studyGUID,
                                       QVXExProtocolsCollection* protocols) const;
    DS_LOAD_RETURN Load(QVXExProtocol* protocol) const;
    DS_LOAD_RETURN Load(QVXExProtocolStagesCollection* stages) const;
    DS_STORE_RETURN Store(QVXExProtocol* protocol) const;
    DS_LOAD_RETURN Load(QVXGXScriptsCollection* scripts) const;
    DS_LOAD_RETURN LoadStudyGXScript(const std::string& studyGUID, QVXGXScriptsCollection* scripts) const;
    DS_LOAD_RETURN Load(QVXGXScript* script) const;
    DS_STORE_RETURN Store(QVXGXScript* script) const;
    DS_LOAD_RETURN Load(QVXStdEventsCollection* events) const;
    DS_STORE_RETURN Store(QVXStdEvent* event) const;

    // Pulmonary-function reference data.
    DS_LOAD_RETURN Load(QVXChallengeAgentsCollection* agents) const;
    DS_LOAD_RETURN Load(QVXChallengeAgent* agent) const;
    DS_LOAD_RETURN Load(QVXEffortTypesCollection* effortTypes) const;
    DS_LOAD_RETURN Load(QVXEffortType* effortType) const;
    DS_LOAD_RETURN Load(QVXPFProtocolsCollection* protocols) const;
    // Without a key: the default protocol, whose key it then takes.
    DS_LOAD_RETURN Load(QVXPFProtocol* protocol) const;
    DS_LOAD_RETURN Load(QVXPFProtocolStagesCollection* stages) const;
    DS_LOAD_RETURN Load(QVXPFProtocolStage* stage) const;
    DS_STORE_RETURN Store(QVXPFProtocol* protocol) const;
    // Ordered by table and name when orderByTable is non-zero, else by name.
    DS_LOAD_RETURN Load(QVXVariablesCollection* variables, int orderByTable) const;
    DS_LOAD_RETURN Load(QVXVariable* variable) const;
    DS_STORE_RETURN Store(QVXVariable* variable) const;
    DS_LOAD_RETURN Load(QVXHardwareCollection* hardware) const;
    DS_LOAD_RETURN Load(QVXHardware* hardware) const;
    DS_STORE_RETURN Store(QVXHardware* hardware) const;
    DS_LOAD_RETURN Load(QVXFOTBacterialFilterCollection* filters) const;
    DS_LOAD_RETURN Load(QVXReviewStatusCollection* statuses) const;
    DS_LOAD_RETURN Load(QVXPhysicianFunctionsCollection* functions) const;

    // Clinical lists, interpreting doctors and external devices. A list
    // store replaces the whole table.
    DS_LOAD_RETURN Load(QVXDiagnosisCollection* diagnoses) const;
    DS_STORE_RETURN Store(QVXDiagnosisCollection* diagnoses) const;
    DS_LOAD_RETURN Load(QVXMedicationCollection* medications) const;
    DS_STORE_RETURN Store(QVXMedicationCollection* medications) const;
    DS_LOAD_RETURN Load(QVXPostTestCommentCollection* comments) const;
    DS_STORE_RETURN Store(QVXPostTestCommentCollection* comments) const;
    DS_LOAD_RETURN Load(QVXInterpDoctorsCollection* doctors) const;
    DS_LOAD_RETURN Load(QVXInterpDoctor* doctor) const;
    DS_STORE_RETURN Store(QVXInterpDoctor* doctor) const;
    DS_LOAD_RETURN Load(QVXGXECGInterpsCollection* interpretations) const;
    DS_LOAD_RETURN Load(QVXGXECGInterp* interpretation) const;
    DS_STORE_RETURN Store(QVXGXECGInterpsCollection* interpretations) const;
    DS_LOAD_RETURN Load(QVXGXStoppedReasonsCollection* reasons) const;
    DS_LOAD_RETURN Load(QVXGXStoppedReason* reason) const;
    DS_STORE_RETURN Store(QVXGXStoppedReasonsCollection* reasons) const;
    // Empties the collection first.
    DS_LOAD_RETURN Load(QVXVisitAuxDataEntriesCollection* entries) const;
    DS_STORE_RETURN Store(QVXVisitAuxDataEntriesCollection* entries) const;
    DS_LOAD_RETURN Load(QVXExternalDeviceCollection* devices) const;
    DS_LOAD_RETURN Load(QVXExternalDeviceChannelCollection* channels) const;

    // Report headers and definitions, and the consult statements of the
    // interpreting doctors.
    // By the key, or by the name when the key is not set.
    DS_LOAD_RETURN Load(QVXHeader* header) const;
    DS_LOAD_RETURN Load(QVXHeaderCollection* headers) const;
    DS_LOAD_RETURN Load(QVXHeaderFieldsCollection* fields) const;
    DS_STORE_RETURN Store(QVXHeader* header) const;
    // By the name.
    DS_LOAD_RETURN Load(QVXReport* report) const;
    DS_LOAD_RETURN Load(QVXReportCollection* reports) const;
    DS_LOAD_RETURN Load(QVXReportPagesCollection* pages) const;
    DS_STORE_RETURN Store(QVXReport* report) const;
    bool DeleteReport(QVXReport* report) const;
    // The doctor's own statements, else the default ones.
    DS_LOAD_RETURN Load(QVXConsultStatementCollection* statements) const;
    DS_STORE_RETURN Store(QVXConsultStatementCollection* statements) const;

    // Hospital-information set-ups and their lists.
    DS_LOAD_RETURN Load(QVXHISSetup* setup) const;
    DS_LOAD_RETURN Load(QVXHISSetupCollection* setups) const;
    DS_LOAD_RETURN Load(QVXHISInfoCollection* items) const;
    DS_LOAD_RETURN Load(QVXHISDemographicCollection* items) const;
    DS_LOAD_RETURN Load(QVXHISPFTestCollection* items) const;
    DS_LOAD_RETURN Load(QVXHISGXTestCollection* items) const;
    DS_LOAD_RETURN Load(QVXHISGXBxBCollection* items) const;
    DS_STORE_RETURN Store(QVXHISInfoCollection* items) const;
    DS_STORE_RETURN Store(QVXHISDemographicCollection* items) const;

    // Calibrations. A record is chosen by its workstation and time: the
    // newest at or before the record's calibration time, or all from `from`
    // to `to`, newest first. Times that are not valid are stored as NULL; a
    // per-kind time not taken, and flow-calibration source data without
    // points, leave the stored ones alone.
    DS_LOAD_RETURN Load(QVXCalibrationDefaultsRecord* record) const;
    DS_STORE_RETURN Store(QVXCalibrationDefaultsRecord* record) const;
    DS_LOAD_RETURN LoadCalRec(QVXCalibrationRecord* record) const;
    // Empties the array first.
    DS_LOAD_RETURN LoadCalRecs(const QVXStoreKey& workstationKey, const QVXOleDateTime& from,
                               const QVXOleDateTime& to, std::vector<QVXCalibrationRecord>& records) const;
    DS_STORE_RETURN Store(QVXCalibrationRecord* record) const;
    DS_LOAD_RETURN Load(QVXExtDeviceCalRecord* record) const;
    DS_STORE_RETURN Store(QVXExtDeviceCalRecord* record) const;
    // Housekeeping. The count of calibrations and the day of the oldest
    // (unchanged when there is none); true when there is one.
    bool GetCalibrationInfo(int& count, QVXOleDateTime& oldest);
    // The deletions take the oldest by date and id, never a workstation's
    // newest calibration, the one in force, and give the number deleted
    // (-1, reported, on a database error).
    int32_t DeleteCalibrationByCount(int count);
    // Strictly older than the limit.
    int32_t DeleteCalibrationByDate(const QVXOleDateTime& limit);
    void DeleteExternalDeleteCalibration(const QVXOleDateTime& limit);

    // Sites, roles, staff members and workstations. Collections list
    // deleted and inactive records too. A site store writes its modified
    // workstations with it, under its key.
    DS_LOAD_RETURN Load(QVXSitesCollection* sites) const;
    DS_LOAD_RETURN Load(QVXSite* site) const;
    DS_STORE_RETURN Store(QVXSite* site) const;
    DS_LOAD_RETURN Load(QVXRolesCollection* roles) const;
    DS_LOAD_RETURN Load(QVXRole* role) const;
    DS_STORE_RETURN Store(QVXRole* role) const;
    // Staff loads carry the stored password hash, never a password.
    DS_LOAD_RETURN Load(QVXStaffCollection* staff) const;
    // By the key, or by the login (letter case aside) when the key is not
    // set; the member's role is loaded with it.
    DS_LOAD_RETURN Load(QVXStaff* staff) const;
    // A newly typed password is stored as its hash (and the typed texts
    // emptied); without one the stored hash stays. Logins are unique, letter
    // case aside.
    DS_STORE_RETURN Store(QVXStaff* staff) const;
    // Writes only the member's review-program settings, by its key; the
    // rest of the stored record stays as it is.
    DS_STORE_RETURN StoreTessalyConfig(const QVXStaff* staff) const;
    // Whether the login names a member who is not deleted and whose stored
    // hash the password matches; then the member is loaded into staff (when
    // given). An unknown login, an empty stored hash and a wrong password
    // are refused alike and take as long.
    bool CheckLogin(const std::string& login, const std::string& password, QVXStaff* staff) const;
    // A site's workstations when the owner key is set, else all.
    DS_LOAD_RETURN Load(QVXWorkstationsCollection* workstations) const;
    // By the name, or by the key when the name is empty; with activeOnly
    // non-zero the first active one of that name.
    DS_LOAD_RETURN Load(QVXWorkstation* workstation, int activeOnly) const;
    DS_STORE_RETURN Store(QVXWorkstation* workstation) const;

    // The audit switches, kept in the patient database; a switch never set
    // is off.
    bool GetEnableAuditing() const;
    void SetEnableAuditing(bool on) const;
    bool GetEnableAuditChanges() const;
    void SetEnableAuditChanges(bool on) const;
    bool GetIncludeAuditChangesAdds() const;
    void SetIncludeAuditChangesAdds(bool on) const;
    bool GetIncludeAuditChangesDeletes() const;
    void SetIncludeAuditChangesDeletes(bool on) const;

    // The audit trail, on the audit database. The record brings its own
    // GUID. With changes, the record and every change (under the record's
    // GUID) are written in one transaction, the record marked as having
    // changes. A change record needs its audit record and marks it.
    DS_STORE_RETURN AppendAuditRecord(const QVXAuditRecord* record) const;
    DS_STORE_RETURN AppendAuditRecord(const QVXAuditRecord* record,
                                      const QVXAuditChangeRecordsCollection* changes) const;
    DS_STORE_RETURN AppendAuditChangeRecord(const QVXAuditChangeRecord* change) const;
    // Whether the audit database holds the event; false when it cannot say.
    bool HasAuditRecord(const std::string& auditGUID) const;
    // The records from start to end, both included, with their changes.
    void DeleteAuditRecords(QVXOleDateTime start, QVXOleDateTime end) const;
    int32_t GetAuditRecordCount() const;
    // The records its filters admit, in its sort order.
    DS_LOAD_RETURN Load(QVXAuditRecordsCollection* records) const;
    // The changes of the record whose GUID is the owner key.
    DS_LOAD_RETURN Load(QVXAuditChangeRecordsCollection* changes) const;

    // Patient locks between the workstations of one patient database. This
    // workstation is known by the GUID of its workstation record; until it
    // is set nothing is locked. A lock is taken when the patient is free,
    // already held here, or held by a workstation that has not renewed it
    // for the configured timeout (on the database server's clock); the
    // holder renews it while the patient stays open. Only the holder
    // unlocks, except by the administrative unlock. A question the database
    // cannot answer counts the patient as locked by another workstation.
    void SetLockStation(const QVXStoreKey& workstationKey);
    DS_LOCK_RETURN Lock(QVXPatient* patient, const std::string& caller) const;
    // False when the lock is no longer this workstation's.
    bool RenewLock(QVXPatient* patient) const;
    DS_UNLOCK_RETURN Unlock(QVXPatient* patient) const;
    DS_UNLOCK_RETURN UnlockAdministratively(const std::string& patientGUID) const;
    // Non-zero when locked; lockText then holds what the holder's caller
    // gave to Lock.
    int IsPatientLocked(const std::string& patientGUID, std::string& lockText) const;
    DS_CHECK_LOCK_STATUS_RETURN CheckLockStatus(QVXPatient* patient) const;
    // The lock timeout in force for a configured one: a timeout too short to
    // renew within counts as the default.
    static int EffectiveLockTimeoutSeconds(int configuredSeconds);

    // The visit list: one entry per visit that the collection's review
    // status and site filters admit, with its patient's columns, in the
    // collection's sort order (visits of one patient newest first). The
    // paged form gives rowCount entries from the firstRow-th on. A database
    // error is reported, gives DS_LOAD_FAILURE and keeps the entries read.
    DS_LOAD_RETURN Load(QVXPatientVisitCollection* visits) const;
    DS_LOAD_RETURN Load(QVXPatientVisitCollection* visits, int32_t firstRow, int32_t rowCount) const;
    // The patients: every one from the table, or with a filter set, one per
    // identification number among the filtered visit list's entries.
    DS_LOAD_RETURN Load(QVXPatientsCollection* patients) const;
    DS_LOAD_RETURN LoadPatientsCollectionWithoutFilter(QVXPatientsCollection* patients) const;
    DS_LOAD_RETURN LoadPatientsCollectionWithFilter(QVXPatientsCollection* patients) const;

    // Deletions, each one transaction with the stamps of its tables. A
    // record's own rows go with it; an unset key deletes nothing and
    // answers true. False, reported, when a precondition fails or the
    // database refuses.
    bool DeleteHeader(QVXHeader* header) const;
    bool DeleteAlarmSet(QVXAlarmSet* alarmSet) const;
    bool DeleteBreathThreshold(QVXBreathThreshold* threshold) const;
    bool DeletePredAuthor(QVXPredAuthor* author) const;
    bool DeleteGXPredAuthor(QVXGXPredAuthor* author) const;
    bool DeleteExProtocol(QVXExProtocol* protocol) const;
    bool DeleteGXScript(QVXGXScript* script) const;
    bool DeleteStaff(QVXStaff* staff) const;
    bool DeleteSite(QVXSite* site) const;
    bool DeletePFProtocol(QVXPFProtocol* protocol) const;
    bool DeleteRole(QVXRole* role) const;
    void DeleteConfig(const std::string& configName, uint8_t configType) const;
    // A patient with its visits and their test data.
    bool DeletePatient(const std::string& patientGUID) const;
    bool DeleteAllPatients() const;
    bool DeleteAllVisits(const std::string& patientGUID) const;
    // The visit, only when it is the patient's (any patient's when the GUID
    // is empty).
    bool DeleteVisit(const std::string& patientGUID, int32_t visitID) const;
    // The same, and the patient with its last visit.
    bool DeletePatientVisit(const std::string& patientGUID, int32_t visitID) const;
    // Merges: the old record's visits, or its references from visits, move
    // to the new record and the old record is deleted, all in one
    // transaction. Both records must be distinct and the new one stored;
    // staff members must be of one type, technicians or doctors.
    bool ReplaceStaff(QVXStaff* newStaff, QVXStaff* oldStaff) const;
    bool ReplacePatient(QVXPatient* newPatient, QVXPatient* oldPatient) const;

    // The visit lists for reports and review, chosen by the filter and
    // ordered by last name, newest visit first. A load replaces its list and
    // gives its row count (-1, reported, on a database error; 0 with the
    // list unchanged when the database is not open). The entries are read
    // once, in order: reading the last one empties the list. An index
    // outside the list gives empty texts, an invalid time and zeros.
    int LoadReportsVisitList(const QVXVisitListFilter& filter);
    void GetReportsVisitListEntry(int index, std::string& patientIDNum, std::string& patientGUID,
                                  std::string& lastName, std::string& firstName, QVXOleDateTime& visitTime,
                                  int32_t& visitID);
    int LoadTessalyVisitList(const QVXVisitListFilter& filter);
    void GetTessalyVisitListEntry(int index, std::string& lastName, std::string& firstName,
                                  std::string& patientIDNum, QVXOleDateTime& visitTime,
                                  int32_t& reviewStatusID, std::string& techGUID, std::string& doctorGUID,
                                  std::string& doctorGUID2, std::string& doctorGUID3, std::string& siteGUID,
                                  int32_t& visitID, std::string& patientGUID);

    // Questions the editors ask before they store or delete. Names and
    // logins compare without regard to case. A question the database cannot
    // answer gives the cautious answer: not unique, referenced, held.
    bool IsUnique(const QVXAlarmSet& alarmSet) const;
    bool IsUnique(const QVXBreathThreshold& threshold) const;
    bool IsUnique(const QVXExProtocol& protocol) const;
    bool IsUnique(const QVXGXScript& script) const;
    bool IsUnique(QVXPatient* patient) const;
    bool IsUnique(QVXPFProtocol* protocol) const;
    bool IsUnique(const QVXStdEvent& event) const;
    bool IsUnique(QVXWorkstation* workstation) const;
    bool IsUnique(QVXStaff* staff) const;
    bool IsUniqueLogin(QVXStaff* staff) const;
    bool IsUnique(QVXRole* role) const;
    bool IsUnique(QVXSite* site) const;
    bool IsUnique(QVXPredAuthor* author) const;
    bool IsUnique(QVXVariable* variable) const;
    bool IsUnique(QVXHardware* hardware) const;
    bool IsUnique(QVXHeader* header) const;
    bool IsUnique(QVXGXPredAuthor* author) const;
    bool IsUnique(QVXReport* report) const;
    bool IsReferenced(QVXPFProtocol* protocol) const;
    bool IsReferenced(QVXHeader* header) const;
    bool IsReferenced(QVXExProtocol* protocol) const;
    bool IsReferenced(QVXAlarmSet* alarmSet) const;
    bool IsReferenced(QVXBreathThreshold* threshold) const;
    bool IsReferenced(QVXSite* site) const;
    bool IsReferenced(QVXRole* role) const;
    bool IsReferenced(QVXPredAuthor* author) const;
    bool IsReferenced(QVXGXPredAuthor* author) const;
    bool IsReferenced(QVXStaff* staff) const;
    bool IsReferencedByGXTest(QVXConfig* config) const;
    // names: the scripts, or the reports, that use the configuration,
    // joined by ", ".
    bool IsReferencedByGXScript(QVXConfig* config, std::string& names) const;
    bool IsReferencedByReport(QVXConfig* config, std::string& names) const;
    bool Exists(QVXPatient* patient) const;
    bool HasAnyVisits() const;
    // Whether another non-deleted role (or another staff member with a
    // non-deleted role) still has the right; an empty GUID excludes none.
    bool AnyEditRole(const std::string& roleGUID) const;
    bool AnyDeleteRole(const std::string& roleGUID) const;
    bool AnyRunKelvraFromStudyRole(const std::string& roleGUID) const;
    bool AnyStaffEditRole(const std::string& roleGUID, const std::string& staffGUID) const;
    bool AnyStaffDeleteRole(const std::string& roleGUID, const std::string& staffGUID) const;
    bool AnyStaffRunKelvraFromStudyRole(const std::string& roleGUID, const std::string& staffGUID) const;

    // Last-modified stamps: every store stamps the tables it writes, in its
    // own transaction. The resource-tables stamp is the latest of them; a
    // database without stamps gives a null date-time.
    void UpdateDictionaryLastModified() const { StampTable("Dictionary"); }
    void UpdateDefaultDictionaryLastModified() const { StampTable("DefaultDictionary"); }
    QVXOleDateTime GetResourceTablesLastModified() const;
    QVXOleDateTime GetPatientDemographicsLastModified() const;

    // Copies from the shared database this data store is open on into the
    // workstation's local database, in one transaction there: an
    // interrupted copy leaves the local database as it was. A local
    // database with visits is not touched. The resource tables copied are
    // those stamped after `since` or never stamped; all of them when `since`
    // is null or the flag is non-zero. A copy that fails, and a data store
    // that is not open on a shared database, give
    // DS_COPY_TO_LOCAL_OPEN_FAILED with the problem kept for GetLastError.
    DS_COPY_TO_LOCAL_RETURN CopyResourceTablesToLocal(const QVXOleDateTime& since, int flag) const;
    DS_COPY_TO_LOCAL_RETURN CopyPatientsToLocal() const;

protected:
    // The stamps of the tables the stores write.
    void UpdateAlarmLastModified() const { StampTable("Alarm"); }
    void UpdateAlarmSetLastModified() const { StampTable("AlarmSet"); }
    void UpdateBreathThresholdLastModified() const { StampTable("BreathThreshold"); }
    void UpdateCalibrationLastModified() const { StampTable("Calibration"); }
    void UpdateCalibrationDefaultsLastModified() const { StampTable("CalibrationDefaults"); }
    void UpdateConfigLastModified() const { StampTable("Config"); }
    void UpdateDiagnosisLastModified() const { StampTable("Diagnosis"); }
    void UpdateExProtocolLastModified() const { StampTable("ExProtocol"); }
    void UpdateExProtocolStageLastModified() const { StampTable("ExProtocolStage"); }
    void UpdateExternalDeviceCalibrationLastModified() const { StampTable("ExternalDeviceCalibration"); }
    void UpdateGXPredAuthorLastModified() const { StampTable("GXPredAuthor"); }
    void UpdateGXPredVariableLastModified() const { StampTable("GXPredVariable"); }
    void UpdateGXPredSelectedAuthorsLastModified() const { StampTable("GXPredSelectedAuthors"); }
    void UpdateGXScriptLastModified() const { StampTable("GXScript"); }
    void UpdateHardwareLastModified() const { StampTable("Hardware"); }
    void UpdateHeaderLastModified() const { StampTable("Header"); }
    void UpdateHeaderFieldLastModified() const { StampTable("HeaderField"); }
    void UpdateMedicationLastModified() const { StampTable("Medication"); }
    void UpdateParamsDefLastModified() const { StampTable("ParamsDef"); }
    void UpdatePatientDemographicsLastModified() const { StampTable(patientDemographicsStamp); }
    void UpdatePFProtocolLastModified() const { StampTable("PFProtocol"); }
    void UpdatePFProtocolStageLastModified() const { StampTable("PFProtocolStage"); }
    void UpdatePostCommentLastModified() const { StampTable("PostComment"); }
    void UpdatePredAuthorLastModified() const { StampTable("PredAuthor"); }
    void UpdatePredVariableLastModified() const { StampTable("PredVariable"); }
    void UpdatePredSelectedAuthorsLastModified() const { StampTable("PredSelectedAuthors"); }
    void UpdateRaceCorrectionLastModified() const { StampTable("RaceCorrection"); }
    void UpdateReportLastModified() const { StampTable("Report"); }
    void UpdateReportPageLastModified() const { StampTable("ReportPage"); }
    void UpdateRoleLastModified() const { StampTable("Role"); }
    void UpdateSiteLastModified() const { StampTable("Site"); }
    void UpdateStaffLastModified() const { StampTable("Staff"); }
    void UpdateStdEventsLastModified() const { StampTable("StdEvents"); }
    void UpdateVisitAuxDataLastModified() const { StampTable("VisitAuxData"); }
    void UpdateWorkstationLastModified() const { StampTable("Workstation"); }
    void UpdateHISSetupLastModified() const { StampTable("HISSetup"); }
    void UpdateHISInfoLastModified() const { StampTable("HISInfo"); }
    void UpdateHISDemographicLastModified() const { StampTable("HISDemographic"); }
    void UpdateHISPFTestLastModified() const { StampTable("HISPFTest"); }
    void UpdateHISGXTestLastModified() const { StampTable("HISGXTest"); }
    void UpdateHISGXBxBLastModified() const { StampTable("HISGXBxB"); }

    // Replace every row of the owner visit in the test's table by one row
    // per effort (efforts of kind 6 and 7 are left out), in the caller's
    // transaction as a savepoint, or in their own.
    DS_STORE_RETURN Store(QVXFVCEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXSVCEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXMVVEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXDLCOEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXFRCEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXPlethEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXSBN2EffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXDeltaCO2EffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXMIPMEPEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXP100EffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXStaticEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXDynamicEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXStrapRawEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXStrapTGVEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXFOTEffortsCollection* efforts) const;
    DS_STORE_RETURN Store(QVXBloodEffortsCollection* efforts) const;
    // The common part of a loaded effort: key, time, flags, kind, dose and
    // the protocol stage of the given index.
    void LoadPFEffort(QVXPFEffort& effort, int32_t id, TIMESTAMP_STRUCT effortTime, int selected, int rpLp,
                      int artificial, int manual, uint8_t kind, double dose, QVXPFProtocol* protocol,
                      int stageGiven, uint8_t stageIndex) const;
    // Writes the common effort columns of the recordset's new row.
    void StorePFEffort(QVXRecordset* row, QVXPFEffort* effort, int32_t visitID) const;

    // The visit from its row: key, demographic part, graphs.
    void LoadVisit(QVXVisit* visit, const QVXDbRow& row, int light) const;
    void LoadVisitDemographicData(QVXVisit* visit, const QVXDbRow& row, int light) const;
    void LoadFullVisit(QVXVisit* visit, const QVXDbRow& row, int allEfforts, int light) const;
    // The children of a visit, each within the visit's transaction.
    DS_STORE_RETURN Store(QVXVisitLogEntriesCollection* log) const;
    DS_STORE_RETURN Store(QVXGXTest* test) const;
    DS_STORE_RETURN Store(QVXGXPredicteds* predicteds) const;

    // The PF_TEST_TYPE of a test section name such as "[FVLData]", letter
    // case aside; 0 for any other name.
    static int GetTestTypeID(const std::string& sectionName);

    bool IsValidPatientDatabaseVersion() const;
    bool IsValidAuditDatabaseVersion() const;
    bool IsValidQueryDatabaseVersion() const;

private:
    // The chosen authors of every variable (onlyVariables null) or of those.
    DS_STORE_RETURN StoreSelectedAuthors(QVXPredSelectedAuthorsCollection* selected,
                                         const std::vector<int32_t>* onlyVariables) const;
    friend class QVXEffortRows;
    friend class QVXLoadProtocol;
    friend class QVXStoreProtocol;

    // Connects the database and brings its schema up to date; the problem
    // is kept for GetLastError.
    bool Connect(QVXDbConnection& database, bool shared, const QVXDataStoreDatabaseName& name);
    bool DescribeDatabase(bool shared, const QVXDataStoreDatabaseName& name,
                          QVXDbConnectionSettings& settings, std::string& problem) const;
    void ShowOpenFailure() const;
    void ChooseServer(bool shared);
    void ReportDatabaseError(const std::string& message) const;

    // The stamp name of the patient demographics, which is no table.
    static constexpr const char* patientDemographicsStamp = "PatientDemographics";
    // Stamps the table on its own; a failure is reported.
    void StampTable(const std::string& table) const;
    // Stamps each table inside the caller's transaction; false (the
    // connection tells why) when one cannot be stamped.
    bool StampTables(QVXDbConnection& database, const std::vector<std::string>& tables) const;
    // Whether a question's statement returns a row; the cautious answer,
    // reported, when it cannot run.
    bool AnyRow(const std::string& sql, const std::vector<QVXDbValue>& parameters, bool cautious) const;
    // Opens the workstation's local patient database for a copy; false,
    // with the problem kept, when it cannot.
    bool OpenLocalCopy(QVXDbConnection& local) const;
    DS_COPY_TO_LOCAL_RETURN CopyTablesToLocal(bool patients, const QVXOleDateTime& since, int flag) const;
    // Whether every row the statement returns belongs to the object asked
    // about; false, reported, when the statement cannot run.
    bool NoOtherRow(const std::string& sql, const std::vector<QVXDbValue>& parameters,
                    const std::function<bool(const QVXDbRow& row)>& isOwnRow) const;
    // Whether no other row of the table carries the record's name (letter
    // case aside); a missing record or name is reported as `missing`.
    template <class Record>
    bool IsUniqueName(const Record* record, const char* missing, const char* table, const char* keyColumn,
                      const char* nameColumn) const;
    // Whether the statement finds a row that refers to the stored record
    // (its key stands for every "?"); a record not stored has none.
    template <class Record> bool AnyRowReferringTo(const Record* record, const char* sql) const;
    // The records a script names, each of which must load.
    DS_LOAD_RETURN LoadScriptMembers(QVXGXScript& script) const;

    // Deletes the rows of the table whose keys the statement chooses.
    int32_t DeleteCalibrations(const std::string& table, const std::string& keyColumn,
                               const std::string& chosen, const std::vector<QVXDbValue>& parameters,
                               const std::string& errorText) const;
    bool GetAuditSwitch(const char* name) const;
    void SetAuditSwitch(const char* name, bool on) const;
    // Reports a failed audit write and gives DS_STORE_FAILURE.
    DS_STORE_RETURN AuditWriteFailed(const char* operation, const std::string& message) const;
    // Runs a lock statement; changedRow tells whether it changed one row.
    // False, reported, when it could not run.
    bool RunLockStatement(const std::string& sql, const std::vector<QVXDbValue>& parameters,
                          bool& changedRow) const;
    // Whether the patient is locked, and by whom; true when it cannot tell.
    bool LockHolder(const std::string& patientGUID, std::string& station, std::string& caller) const;

    DS_LOAD_RETURN LoadPatientVisits(QVXPatientVisitCollection* visits, int32_t firstRow,
                                     int32_t rowCount) const;
    // Runs the work and stamps the tables in one transaction; on a failure
    // rolls back and reports the problem (through onFailure when given).
    bool RunInOneTransaction(const std::function<bool(QVXDbConnection& database)>& work,
                             const std::vector<std::string>& stampedTables,
                             const std::function<void(const std::string& problem)>& onFailure = {}) const;
    bool DeleteReferenceRecord(const void* object, const QVXStoreKey* key, const char* missingObject,
                               const char* deleteStatement, const std::vector<std::string>& stampedTables,
                               bool numericKey = false) const;
    // "Data Store not open." unless the patient database is open.
    bool CanDeleteOrMerge() const;
    bool CanMerge(const void* newRecord, const void* oldRecord, const char* noNewRecord,
                  const char* noOldRecord) const;
    // Moves the old record's references to the new one, then deletes the
    // old record, in one transaction; the new record must be stored.
    bool CombineRecords(const char* table, const char* keyColumn, const std::string& oldGUID,
                        const std::string& newGUID,
                        const std::function<bool(QVXDbConnection& database, const QVXDbValue& oldKey,
                                                 const QVXDbValue& newKey)>& moveReferences,
                        const std::string& stampedTable) const;

    struct ReportsVisitListRow
    {
        std::string patientIDNum;
        std::string patientGUID;
        std::string lastName;
        std::string firstName;
        QVXOleDateTime visitTime;
        int32_t visitID = 0;
    };
    struct TessalyVisitListRow
    {
        std::string lastName;
        std::string firstName;
        std::string patientIDNum;
        QVXOleDateTime visitTime;
        int32_t reviewStatusID = 0;
        std::string techGUID;
        std::string doctorGUID;
        std::string doctorGUID2;
        std::string doctorGUID3;
        std::string siteGUID;
        int32_t visitID = 0;
        std::string patientGUID;
    };
    // Replaces the list with the rows the filter chooses.
    template <typename Row>
    int LoadVisitList(const QVXVisitListFilter& filter, std::vector<Row>& list,
                      void (*readRow)(const QVXDbRow& row, Row& listRow)) const;

    std::function<int()> m_switchFunction;
    std::function<void(std::string& name)> m_newVisitNameHook;
    bool m_opened = false;
    std::string m_serverName;
    std::string m_instanceName;
    std::unique_ptr<QVXDbConnection> m_auditDatabase;
    std::unique_ptr<QVXDbConnection> m_patientDatabase;
    std::unique_ptr<QVXDbConnection> m_queryDatabase;
    QVXDataStoreRegistry m_settings;
    mutable std::string m_lastError;
    std::string m_lockStation;
    std::vector<ReportsVisitListRow> m_reportsVisitList;
    std::vector<TessalyVisitListRow> m_tessalyVisitList;
};
