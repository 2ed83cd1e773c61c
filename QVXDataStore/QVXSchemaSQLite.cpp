/*
 * Supplies the SQL text that builds the SQLite databases; nothing here opens a database or runs a
 * statement. One function gives the script of the table that records revisions, the other gives
 * the ordered revisions of one kind of database, each with a number, a description and a script.
 * Number and description correspond to the first two columns of the recording table, so that table
 * has to exist before a revision can be recorded. The texts are constants built on first use and
 * handed out by reference. Revision scripts use plain CREATE statements and therefore suit one run
 * each, in list order.
 */
#include "QVXSchemaScripts.h"

// Date-times are fixed-width text "YYYY-MM-DD HH:MM:SS", so that they sort
// and compare as times. SQLite does not hold SMALLINT to 16 bits: every such
// column checks its range, so that a value out of range fails as it does on
// PostgreSQL.

const std::string& SQLiteRevisionTableScript()
{
    // IF NOT EXISTS makes this script repeatable: on a database that already has the table it
    // changes nothing and keeps the recorded rows. It also means that a column added to this text
    // would not reach a table that already exists. Revision is the primary key, so a second row
    // for the same number is refused. AppliedAt has no default, so whoever inserts a row must
    // supply the time, while a description left out is stored as empty text. The raw string keeps
    // the line breaks and quotes of the SQL as written.
    static const std::string script = R"sql(
CREATE TABLE IF NOT EXISTS QVXSchemaRevision (
    Revision INTEGER NOT NULL PRIMARY KEY,
    Description TEXT NOT NULL DEFAULT '',
    AppliedAt TEXT NOT NULL
);
)sql";
    // The reference stays valid until the program's statics are destroyed, so callers need no
    // copy. Initialisation of a local static runs once, even when several threads make the first
    // call together.
    return script;
}

// Chooses a list by kind and gives back a reference to it; no list is built from the database's
// state, so the caller has to work out which revisions are still to be run. All the lists are set
// up on the first call, whichever kind is asked for. A script holds many statements in one string,
// and SQLite compiles one statement at a time, so whatever runs it must go on to the end of the
// text. A revision run twice fails at its first CREATE TABLE, because the table is already there.
const std::vector<QVXSchemaRevision>& SQLiteSchemaRevisions(QVXDbDatabaseKind kind)
{
    // A key declared INTEGER PRIMARY KEY is SQLite's row id and is filled by the database;
    // AUTOINCREMENT keeps it from reusing the number of a deleted row. A SMALLINT key is no row
    // id, so the insert must supply it. Text keys say NOT NULL because SQLite would otherwise
    // admit nulls in them. Child tables follow their parents and index the referencing column,
    // which SQLite does not do by itself; without the index each cascade would scan the child
    // table. Cascades work only on a connection that has foreign keys switched on.
    static const std::vector<QVXSchemaRevision> patient = {
        {1, "Version table; alarm sets and their alarms", R"sql(
CREATE TABLE Version (
    VersionID INTEGER NOT NULL
);
INSERT INTO Version (VersionID) VALUES (600);

CREATE TABLE AlarmSet (
    AlarmSetGUID TEXT NOT NULL PRIMARY KEY,
    AlarmSetName TEXT NOT NULL DEFAULT '',
    AlarmSetDeleted INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Alarm (
    AlarmID INTEGER PRIMARY KEY AUTOINCREMENT,
    AlarmSetGUID TEXT NOT NULL REFERENCES AlarmSet (AlarmSetGUID) ON DELETE CASCADE,
    AlarmIndex INTEGER NOT NULL DEFAULT 0,
    AlarmLabel TEXT NOT NULL DEFAULT '',
    AlarmParamsDefID SMALLINT NOT NULL DEFAULT 0 CHECK (AlarmParamsDefID BETWEEN -32768 AND 32767),
    AlarmLimitsToCheck INTEGER NOT NULL DEFAULT 0,
    AlarmMinLimit REAL NOT NULL DEFAULT 0,
    AlarmMaxLimit REAL NOT NULL DEFAULT 0,
    AlarmSoundFile TEXT NOT NULL DEFAULT ''
);
CREATE INDEX AlarmBySetAndIndex ON Alarm (AlarmSetGUID, AlarmIndex);
)sql"},
        {2,
         "Last-modified stamps; reference data, set-up records, clinical lists, reports and "
         "hospital-information set-ups",
         R"sql(
CREATE TABLE LastModified (
    TableName TEXT NOT NULL PRIMARY KEY,
    LastModified TEXT NOT NULL
);

CREATE TABLE ChallengeAgent (
    ChallengeAgentID SMALLINT NOT NULL PRIMARY KEY CHECK (ChallengeAgentID BETWEEN 0 AND 255),
    ChallengeAgentName TEXT NOT NULL DEFAULT '',
    ChallengeAgentType SMALLINT NOT NULL DEFAULT 0 CHECK (ChallengeAgentType BETWEEN 0 AND 255)
);

CREATE TABLE EffortType (
    EffortTypeID SMALLINT NOT NULL PRIMARY KEY CHECK (EffortTypeID BETWEEN 0 AND 255),
    EffortTypeDesc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE PFProtocol (
    PFProtocolGUID TEXT NOT NULL PRIMARY KEY,
    PFProtocolName TEXT NOT NULL DEFAULT '',
    PFProtocolIsDefault INTEGER NOT NULL DEFAULT 0,
    ChallengeAgentID SMALLINT NOT NULL DEFAULT 0 CHECK (ChallengeAgentID BETWEEN 0 AND 255),
    PFProtocolDeleted INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE PFProtocolStage (
    PFProtocolStageID INTEGER PRIMARY KEY AUTOINCREMENT,
    PFProtocolGUID TEXT NOT NULL REFERENCES PFProtocol (PFProtocolGUID) ON DELETE CASCADE,
    PFProtocolStageIndex SMALLINT NOT NULL DEFAULT 0 CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    PFProtocolStageLabel TEXT NOT NULL DEFAULT '',
    PFProtocolStageDosage REAL NOT NULL DEFAULT 0,
    PFProtocolStageBreaths SMALLINT NOT NULL DEFAULT 0 CHECK (PFProtocolStageBreaths BETWEEN 0 AND 255),
    PFProtocolStageComment TEXT NOT NULL DEFAULT ''
);
CREATE INDEX PFProtocolStageByProtocol ON PFProtocolStage (PFProtocolGUID, PFProtocolStageIndex);

CREATE TABLE ParamsDef (
    ParamsDefID SMALLINT NOT NULL PRIMARY KEY CHECK (ParamsDefID BETWEEN -32768 AND 32767),
    ParamsTableName TEXT NOT NULL DEFAULT '',
    ParamsFieldName TEXT NOT NULL DEFAULT '',
    ParamsUserName TEXT NOT NULL DEFAULT '',
    ParamsUnit TEXT NOT NULL DEFAULT '',
    ParamsSIUnit TEXT NOT NULL DEFAULT '',
    FixedPred TEXT NOT NULL DEFAULT '',
    PDLevel SMALLINT NOT NULL DEFAULT 0 CHECK (PDLevel BETWEEN -32768 AND 32767),
    "95Percent" REAL NOT NULL DEFAULT 0,
    "Decimal" SMALLINT NOT NULL DEFAULT 0 CHECK ("Decimal" BETWEEN 0 AND 255),
    GraphDecimal SMALLINT NOT NULL DEFAULT 0 CHECK (GraphDecimal BETWEEN 0 AND 255),
    Minimum REAL NOT NULL DEFAULT 0,
    Maximum REAL NOT NULL DEFAULT 0,
    Step REAL NOT NULL DEFAULT 0,
    SIMinimum REAL NOT NULL DEFAULT 0,
    SIMaximum REAL NOT NULL DEFAULT 0,
    SIStep REAL NOT NULL DEFAULT 0,
    AutoScaleMinimum REAL NOT NULL DEFAULT 0,
    AutoScaleSIMinimum REAL NOT NULL DEFAULT 0,
    ManEntryAllowed INTEGER NOT NULL DEFAULT 0,
    Ratio INTEGER NOT NULL DEFAULT 0,
    CalcPredicteds INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Hardware (
    HardwareID SMALLINT NOT NULL PRIMARY KEY CHECK (HardwareID BETWEEN 0 AND 255),
    HardwareDesc TEXT NOT NULL DEFAULT '',
    Spirometry INTEGER NOT NULL DEFAULT 0,
    Pleth INTEGER NOT NULL DEFAULT 0,
    FRC INTEGER NOT NULL DEFAULT 0,
    DLCO INTEGER NOT NULL DEFAULT 0,
    SBN2 INTEGER NOT NULL DEFAULT 0,
    DeltaCO2 INTEGER NOT NULL DEFAULT 0,
    MipMep INTEGER NOT NULL DEFAULT 0,
    Compliance INTEGER NOT NULL DEFAULT 0,
    P100 INTEGER NOT NULL DEFAULT 0,
    GX INTEGER NOT NULL DEFAULT 0,
    FOT INTEGER NOT NULL DEFAULT 0,
    PreLineFlushTime INTEGER NOT NULL DEFAULT 0,
    RelieveTime INTEGER NOT NULL DEFAULT 0,
    FlushLineTimeOnEntry INTEGER NOT NULL DEFAULT 0,
    ValveDelay INTEGER NOT NULL DEFAULT 0,
    EmptyChamberTime INTEGER NOT NULL DEFAULT 0,
    ValveDeadSpace REAL NOT NULL DEFAULT 0,
    MouthDelaySamples SMALLINT NOT NULL DEFAULT 0 CHECK (MouthDelaySamples BETWEEN -32768 AND 32767),
    BoxDelaySamples SMALLINT NOT NULL DEFAULT 0 CHECK (BoxDelaySamples BETWEEN -32768 AND 32767),
    FlowDelaySamples SMALLINT NOT NULL DEFAULT 0 CHECK (FlowDelaySamples BETWEEN -32768 AND 32767),
    BoxCalPumpVolume INTEGER NOT NULL DEFAULT 0,
    N2WashCorrFactorHuman REAL NOT NULL DEFAULT 0,
    N2WashCorrFactorSyringe REAL NOT NULL DEFAULT 0
);

CREATE TABLE FOTBacterialFilter (
    FOTBacterialFilterID INTEGER PRIMARY KEY AUTOINCREMENT,
    FilterName TEXT NOT NULL DEFAULT '',
    FilterPN TEXT NOT NULL DEFAULT '',
    FilterData BLOB NOT NULL DEFAULT x''
);

CREATE TABLE ReviewStatus (
    ReviewStatusID SMALLINT NOT NULL PRIMARY KEY CHECK (ReviewStatusID BETWEEN 0 AND 255),
    ReviewStatusDesc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE DoctorFunction (
    DoctorFunctionID SMALLINT NOT NULL PRIMARY KEY CHECK (DoctorFunctionID BETWEEN 0 AND 255),
    DoctorFunctionDesc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE Diagnosis (
    DiagnosisID INTEGER PRIMARY KEY AUTOINCREMENT,
    DiagnosisIDNum TEXT NOT NULL DEFAULT '',
    DiagnosisDesc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE Medication (
    MedicationID INTEGER PRIMARY KEY AUTOINCREMENT,
    MedicationIDNum TEXT NOT NULL DEFAULT '',
    MedicationDesc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE PostComment (
    PostCommentID INTEGER PRIMARY KEY AUTOINCREMENT,
    PostCommentIDNum TEXT NOT NULL DEFAULT '',
    PostCommentDesc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE InterpDoctor (
    InterpDoctorID INTEGER PRIMARY KEY AUTOINCREMENT CHECK (InterpDoctorID BETWEEN 0 AND 255),
    InterpDoctorName TEXT NOT NULL DEFAULT '',
    InterpDoctorType SMALLINT NOT NULL DEFAULT 0 CHECK (InterpDoctorType BETWEEN 0 AND 255),
    StatementFileName TEXT NOT NULL DEFAULT '',
    LimitFileName TEXT NOT NULL DEFAULT '',
    DegreeFileName TEXT NOT NULL DEFAULT '',
    BdrFileName TEXT NOT NULL DEFAULT ''
);

CREATE TABLE GXECGInterp (
    GXECGInterpID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXECGInterpDesc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE GXStoppedReason (
    GXStoppedReasonID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXStoppedReasonDesc TEXT NOT NULL DEFAULT ''
);

CREATE TABLE VisitAuxData (
    VisitAuxDataID SMALLINT NOT NULL PRIMARY KEY CHECK (VisitAuxDataID BETWEEN 0 AND 255),
    VisitAuxDataLabel TEXT NOT NULL DEFAULT '',
    VisitAuxDataShow INTEGER NOT NULL DEFAULT 0,
    VisitAuxDataRequired INTEGER NOT NULL DEFAULT 0,
    VisitAuxDataPersistant INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE ExternalDevice (
    ExternalDeviceID INTEGER PRIMARY KEY AUTOINCREMENT,
    ExternalDeviceName TEXT NOT NULL DEFAULT '',
    ExternalDeviceType SMALLINT NOT NULL DEFAULT 0 CHECK (ExternalDeviceType BETWEEN 0 AND 255),
    ExternalDeviceDLL TEXT NOT NULL DEFAULT '',
    ExternalDeviceBaudRate INTEGER NOT NULL DEFAULT 0,
    ExternalDeviceDataBits SMALLINT NOT NULL DEFAULT 0 CHECK (ExternalDeviceDataBits BETWEEN 0 AND 255),
    ExternalDeviceStopBits SMALLINT NOT NULL DEFAULT 0 CHECK (ExternalDeviceStopBits BETWEEN 0 AND 255),
    ExternalDeviceParity SMALLINT NOT NULL DEFAULT 0 CHECK (ExternalDeviceParity BETWEEN 0 AND 255),
    ExternalDeviceFlowControl SMALLINT NOT NULL DEFAULT 0 CHECK (ExternalDeviceFlowControl BETWEEN 0 AND 255)
);

CREATE TABLE ExternalDeviceChannel (
    ExternalDeviceChannelID INTEGER PRIMARY KEY AUTOINCREMENT,
    ExternalDeviceID INTEGER NOT NULL REFERENCES ExternalDevice (ExternalDeviceID) ON DELETE CASCADE,
    ExternalDeviceChannelIOMode SMALLINT NOT NULL DEFAULT 0 CHECK (ExternalDeviceChannelIOMode BETWEEN 0 AND 255),
    ExternalDeviceChannelMin REAL NOT NULL DEFAULT 0,
    ExternalDeviceChannelMax REAL NOT NULL DEFAULT 0,
    ExternalDeviceChannelUnitsPerVolt REAL NOT NULL DEFAULT 0,
    ParamsDefID SMALLINT NOT NULL DEFAULT 0 CHECK (ParamsDefID BETWEEN -32768 AND 32767)
);
CREATE INDEX ExternalDeviceChannelByDevice ON ExternalDeviceChannel (ExternalDeviceID);

CREATE TABLE BreathThreshold (
    BreathThresholdGUID TEXT NOT NULL PRIMARY KEY,
    BreathThresholdName TEXT NOT NULL DEFAULT '',
    BreathThresholdMinRER REAL NOT NULL DEFAULT 0,
    BreathThresholdMaxRER REAL NOT NULL DEFAULT 0,
    BreathThresholdMinVO2 REAL NOT NULL DEFAULT 0,
    BreathThresholdMinVCO2 REAL NOT NULL DEFAULT 0,
    BreathThresholdMinTidalVol REAL NOT NULL DEFAULT 0,
    BreathThresholdDeleted INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Config (
    ConfigGUID TEXT NOT NULL PRIMARY KEY,
    ConfigName TEXT NOT NULL DEFAULT '',
    ConfigType SMALLINT NOT NULL DEFAULT 0 CHECK (ConfigType BETWEEN 0 AND 255),
    ConfigVersion INTEGER NOT NULL DEFAULT 0,
    ConfigLocked INTEGER NOT NULL DEFAULT 0,
    ConfigBlob BLOB NOT NULL DEFAULT x''
);
CREATE INDEX ConfigByType ON Config (ConfigType);

CREATE TABLE ExProtocol (
    ExProtocolGUID TEXT NOT NULL PRIMARY KEY,
    ExProtocolName TEXT NOT NULL DEFAULT '',
    ExProtocolDevType INTEGER NOT NULL DEFAULT 0,
    ExProtocolExRamp INTEGER NOT NULL DEFAULT 0,
    ExProtocolExRampTime INTEGER NOT NULL DEFAULT 0,
    ExProtocolExRampSpeed REAL NOT NULL DEFAULT 0,
    ExProtocolExRampWatts REAL NOT NULL DEFAULT 0,
    ExProtocolExRampMETs REAL NOT NULL DEFAULT 0,
    ExProtocolExRampFreewheelTime INTEGER NOT NULL DEFAULT 0,
    ExProtocolDeleted INTEGER NOT NULL DEFAULT 0,
    StudyGUID TEXT
);

CREATE TABLE ExProtocolStage (
    ExProtocolStageID INTEGER PRIMARY KEY AUTOINCREMENT,
    ExProtocolGUID TEXT NOT NULL REFERENCES ExProtocol (ExProtocolGUID) ON DELETE CASCADE,
    ExProtocolStageIndex INTEGER NOT NULL DEFAULT 0,
    ExProtocolStageType INTEGER NOT NULL DEFAULT 0,
    ExProtocolStageTime INTEGER NOT NULL DEFAULT 0,
    ExProtocolStageSpeed REAL NOT NULL DEFAULT 0,
    ExProtocolStageGrade REAL NOT NULL DEFAULT 0,
    ExProtocolStageWatts REAL NOT NULL DEFAULT 0
);
CREATE INDEX ExProtocolStageByProtocol ON ExProtocolStage (ExProtocolGUID);

CREATE TABLE GXScript (
    GXScriptID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXScriptName TEXT NOT NULL DEFAULT '',
    GXScriptType INTEGER NOT NULL DEFAULT 0,
    GXScriptAlarmSetGUID TEXT,
    GXScriptBreathThresholdGUID TEXT NOT NULL DEFAULT '',
    GXScriptDefExProtocolGUID TEXT,
    GXScriptDefBxBConfigGUID TEXT NOT NULL DEFAULT '',
    GXScriptDefSummaryConfigGUID TEXT NOT NULL DEFAULT '',
    GXScriptBikeIn INTEGER NOT NULL DEFAULT 0,
    GXScriptTreadmillIn INTEGER NOT NULL DEFAULT 0,
    GXScriptBPIn INTEGER NOT NULL DEFAULT 0,
    GXScriptHRIn INTEGER NOT NULL DEFAULT 0,
    GXScriptPulseOxIn INTEGER NOT NULL DEFAULT 0,
    GXScriptECGIn INTEGER NOT NULL DEFAULT 0,
    GXScriptBPFreq INTEGER NOT NULL DEFAULT 0,
    GXScriptBorgScale INTEGER NOT NULL DEFAULT 0,
    GXScriptExtDeadSpace REAL NOT NULL DEFAULT 0,
    GXScriptMechDeadspace REAL NOT NULL DEFAULT 0,
    GXScriptFVL INTEGER NOT NULL DEFAULT 0,
    GXScriptNICO INTEGER NOT NULL DEFAULT 0,
    GXScriptSoundAlarms INTEGER NOT NULL DEFAULT 0,
    FICO2 REAL,
    GXScriptDeleted INTEGER NOT NULL DEFAULT 0,
    StudyGUID TEXT
);

CREATE TABLE StdEvents (
    StdEventID INTEGER PRIMARY KEY AUTOINCREMENT,
    StdEventText TEXT NOT NULL DEFAULT ''
);

CREATE TABLE Header (
    HeaderGUID TEXT NOT NULL PRIMARY KEY,
    HeaderName TEXT NOT NULL DEFAULT '',
    HeaderType SMALLINT NOT NULL DEFAULT 0 CHECK (HeaderType BETWEEN 0 AND 255)
);

CREATE TABLE HeaderField (
    HeaderFieldID INTEGER PRIMARY KEY AUTOINCREMENT,
    HeaderGUID TEXT NOT NULL REFERENCES Header (HeaderGUID) ON DELETE CASCADE,
    HeaderFieldIndex INTEGER NOT NULL DEFAULT 0,
    HeaderFieldLabel TEXT NOT NULL DEFAULT '',
    HeaderFieldType INTEGER NOT NULL DEFAULT 0,
    HeaderFieldLeft REAL NOT NULL DEFAULT 0,
    HeaderFieldTop REAL NOT NULL DEFAULT 0,
    HeaderFieldWidth REAL NOT NULL DEFAULT 0,
    HeaderFieldHeight REAL NOT NULL DEFAULT 0,
    HeaderFieldAlign SMALLINT NOT NULL DEFAULT 0 CHECK (HeaderFieldAlign BETWEEN 0 AND 255),
    HeaderFieldColor INTEGER NOT NULL DEFAULT 0,
    HeaderFieldFontSize SMALLINT NOT NULL DEFAULT 0 CHECK (HeaderFieldFontSize BETWEEN 0 AND 255),
    HeaderFieldFontStyle SMALLINT NOT NULL DEFAULT 0 CHECK (HeaderFieldFontStyle BETWEEN 0 AND 255),
    HeaderFieldCanGrow INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX HeaderFieldByHeader ON HeaderField (HeaderGUID);

CREATE TABLE Report (
    ReportGUID TEXT NOT NULL PRIMARY KEY,
    ReportName TEXT NOT NULL DEFAULT '',
    DrawFooter INTEGER NOT NULL DEFAULT 0,
    HeaderGUID TEXT,
    SubHeaderGUID TEXT
);

CREATE TABLE ReportPage (
    ReportPageID INTEGER PRIMARY KEY AUTOINCREMENT,
    ReportGUID TEXT NOT NULL REFERENCES Report (ReportGUID) ON DELETE CASCADE,
    ReportPageIndex INTEGER NOT NULL DEFAULT 0,
    ConfigGUID TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ReportPageByReport ON ReportPage (ReportGUID);
CREATE INDEX ReportPageByConfig ON ReportPage (ConfigGUID);

CREATE TABLE Dictionary (
    DictionaryID INTEGER PRIMARY KEY AUTOINCREMENT,
    DoctorIDNum TEXT NOT NULL DEFAULT '',
    ConsultType SMALLINT NOT NULL DEFAULT 0 CHECK (ConsultType BETWEEN 0 AND 255),
    StatementNum SMALLINT NOT NULL DEFAULT 0 CHECK (StatementNum BETWEEN -32768 AND 32767),
    Statement TEXT NOT NULL DEFAULT ''
);
CREATE INDEX DictionaryByDoctor ON Dictionary (DoctorIDNum, ConsultType);

CREATE TABLE DefaultDictionary (
    DefaultDictionaryID INTEGER PRIMARY KEY AUTOINCREMENT,
    ConsultType SMALLINT NOT NULL DEFAULT 0 CHECK (ConsultType BETWEEN 0 AND 255),
    StatementNum INTEGER NOT NULL DEFAULT 0,
    Statement TEXT NOT NULL DEFAULT ''
);

CREATE TABLE HISSetup (
    HISSetupID SMALLINT NOT NULL PRIMARY KEY CHECK (HISSetupID BETWEEN 0 AND 255),
    Active INTEGER NOT NULL DEFAULT 0,
    HISDirectory TEXT NOT NULL DEFAULT '',
    GXAverageType SMALLINT NOT NULL DEFAULT 0 CHECK (GXAverageType BETWEEN 0 AND 255),
    GXAverageXValue INTEGER NOT NULL DEFAULT 0,
    GXAverageYValue INTEGER NOT NULL DEFAULT 0,
    IncludeLoops INTEGER NOT NULL DEFAULT 0,
    IncludePreLoops INTEGER NOT NULL DEFAULT 0,
    IncludePreInspiratoryLoops INTEGER NOT NULL DEFAULT 0,
    IncludePreExpiratoryLoops INTEGER NOT NULL DEFAULT 0,
    IncludePreTidalLoops INTEGER NOT NULL DEFAULT 0,
    IncludeChallengeLoops INTEGER NOT NULL DEFAULT 0,
    IncludeChallengeInspiratoryLoops INTEGER NOT NULL DEFAULT 0,
    IncludeChallengeExpiratoryLoops INTEGER NOT NULL DEFAULT 0,
    IncludeChallengeTidalLoops INTEGER NOT NULL DEFAULT 0,
    IncludePostLoops INTEGER NOT NULL DEFAULT 0,
    IncludePostInspiratoryLoops INTEGER NOT NULL DEFAULT 0,
    IncludePostExpiratoryLoops INTEGER NOT NULL DEFAULT 0,
    IncludePostTidalLoops INTEGER NOT NULL DEFAULT 0,
    IncludeEvents INTEGER NOT NULL DEFAULT 0,
    IncludeStageMarkerEvents INTEGER NOT NULL DEFAULT 0,
    IncludeGXAutoEvents INTEGER NOT NULL DEFAULT 0,
    IncludeCustomEvents INTEGER NOT NULL DEFAULT 0,
    IncludeOtherEvents INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE HISInfo (
    HISInfoID INTEGER PRIMARY KEY AUTOINCREMENT,
    HISSetupID SMALLINT NOT NULL REFERENCES HISSetup (HISSetupID) ON DELETE CASCADE,
    InfoCode INTEGER NOT NULL DEFAULT 0,
    InfoName TEXT NOT NULL DEFAULT '',
    Include INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX HISInfoBySetup ON HISInfo (HISSetupID);

CREATE TABLE HISDemographic (
    HISDemographicID INTEGER PRIMARY KEY AUTOINCREMENT,
    HISSetupID SMALLINT NOT NULL REFERENCES HISSetup (HISSetupID) ON DELETE CASCADE,
    DemographicCode INTEGER NOT NULL DEFAULT 0,
    DemographicName TEXT NOT NULL DEFAULT '',
    Include INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX HISDemographicBySetup ON HISDemographic (HISSetupID);

CREATE TABLE HISPFTest (
    HISPFTestID INTEGER PRIMARY KEY AUTOINCREMENT,
    HISSetupID SMALLINT NOT NULL REFERENCES HISSetup (HISSetupID) ON DELETE CASCADE,
    DecimalPlaces SMALLINT NOT NULL DEFAULT 0 CHECK (DecimalPlaces BETWEEN -32768 AND 32767),
    SIUnit INTEGER NOT NULL DEFAULT 0,
    PFTestCode INTEGER NOT NULL DEFAULT 0,
    PFTestName TEXT NOT NULL DEFAULT ''
);
CREATE INDEX HISPFTestBySetup ON HISPFTest (HISSetupID);

CREATE TABLE HISGXTest (
    HISGXTestID INTEGER PRIMARY KEY AUTOINCREMENT,
    HISSetupID SMALLINT NOT NULL REFERENCES HISSetup (HISSetupID) ON DELETE CASCADE,
    DecimalPlaces SMALLINT NOT NULL DEFAULT 0 CHECK (DecimalPlaces BETWEEN -32768 AND 32767),
    SIUnit INTEGER NOT NULL DEFAULT 0,
    GXTestCode INTEGER NOT NULL DEFAULT 0,
    GXTestName TEXT NOT NULL DEFAULT ''
);
CREATE INDEX HISGXTestBySetup ON HISGXTest (HISSetupID);

CREATE TABLE HISGXBxB (
    HISGXBxBID INTEGER PRIMARY KEY AUTOINCREMENT,
    HISSetupID SMALLINT NOT NULL REFERENCES HISSetup (HISSetupID) ON DELETE CASCADE,
    DecimalPlaces SMALLINT NOT NULL DEFAULT 0 CHECK (DecimalPlaces BETWEEN -32768 AND 32767),
    SIUnit INTEGER NOT NULL DEFAULT 0,
    GXBxBCode INTEGER NOT NULL DEFAULT 0,
    GXBxBName TEXT NOT NULL DEFAULT ''
);
CREATE INDEX HISGXBxBBySetup ON HISGXBxB (HISSetupID);
)sql"},
    };
    // The audit list is numbered on its own: its revision 1 has nothing to do with revision 1 of
    // the patient list, so the two must not be recorded in one table as if they were one series.
    // Its Version row also starts from another value, 500 where the patient script inserts 600. In
    // both lists the table and its row come from the same script, and the Version table has no
    // key, so nothing in the schema stops a second row from being added.
    static const std::vector<QVXSchemaRevision> audit = {
        {1, "Version table", R"sql(
CREATE TABLE Version (
    VersionID INTEGER NOT NULL
);
INSERT INTO Version (VersionID) VALUES (500);
)sql"},
    };
    // The query database lives only on the shared server.
    static const std::vector<QVXSchemaRevision> none;
    // The switch has no default, which lets a compiler that checks enumerations warn when a new
    // kind is added without a case here. Until it has one, such a kind would fall through to the
    // empty list.
    switch (kind)
    {
    // Revision 2 adds tables and leaves those of revision 1 alone, so a database at revision 1
    // needs only the second script. Ranges differ between like-named columns: StatementNum of
    // 40000 is refused in Dictionary, which checks for 16 bits, but accepted in DefaultDictionary,
    // where it is a plain INTEGER. Most columns default to zero or empty text; the few that may be
    // null, such as FICO2, StudyGUID and a report's HeaderGUID, can tell "not given" from zero or
    // empty. The column "95Percent" needs its quotes in every statement, because a bare name
    // cannot begin with a digit.
    case QVXDbDatabaseKind::Patient:
        return patient;
    // Not every column that names another table's row is a foreign key. In the patient list,
    // ReportPage.ConfigGUID and ExternalDeviceChannel.ParamsDefID have no REFERENCES clause, so
    // SQLite accepts values without a matching row and deletes nothing through them; code that
    // removes a Config or ParamsDef row has to deal with those uses itself. The audit list has no
    // such links, as its one table stands alone.
    case QVXDbDatabaseKind::Audit:
        return audit;
    // Breaks instead of returning, so that this kind shares the empty list with any value outside
    // the enumeration.
    case QVXDbDatabaseKind::Query:
        break;
    }
    // An empty list is a normal answer, not an error: a loop over it runs no script. Callers must
    // not take its first or last element without testing for emptiness, for instance when looking
    // for the newest revision number.
    return none;
}
