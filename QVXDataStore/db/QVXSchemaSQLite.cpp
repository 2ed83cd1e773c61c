/*
 * Supplies the SQL that builds and upgrades the program's SQLite databases: a table in which
 * applied revisions are recorded, and a numbered list of revisions for each kind of database. The
 * code here runs no SQL; it hands out text, built once and returned by reference. Some revisions
 * are literals, while 8 and 12 are made by searching the text of revisions 5 and 4 for CREATE
 * statements and rewriting them. The layout of those two scripts is therefore input to code as
 * well as to SQLite. A list is meant to be applied in number order, since later scripts alter,
 * fill or index tables that earlier ones create.
 */
#include "QVXSchemaScripts.h"

#include <regex>

namespace
{
// Effort values of the tables the script creates become nullable, so that a
// value that is not a number is stored as NULL rather than refusing the whole
// store. SQLite cannot drop a NOT NULL in place: each table is rebuilt with
// its rows and indexes.
std::string NullableEffortValuesScript(const std::string& effortTables)
{
    // Every table found adds the same sequence to this text: create a copy under another name,
    // fill it, drop the old table, rename the copy, make the indexes again. For FVLData it starts
    // with CREATE TABLE FVLDataRebuilt and ends with CREATE INDEX FVLDataByOwner. A table the
    // pattern does not recognise is left out without any error, so a new way of laying out a
    // CREATE TABLE statement would silently leave that table as it was.
    std::string script;
    // Group 1 is the table's name and group 2 everything between its outer brackets. The class
    // [^;] also takes line breaks and inner brackets, such as those of CHECK (EffortTypeID BETWEEN
    // 0 AND 255), so a match runs on to the bracket and semicolon that close the statement. That
    // holds only while no semicolon stands inside a table, not even in an SQL comment or a default
    // text. The words must be one space apart, and CREATE TABLE IF NOT EXISTS would not match.
    const std::regex table(R"(CREATE TABLE (\w+) \(([^;]*)\);)");
    // The iterator keeps a pointer to the pattern and iterators into the searched text, so both
    // must outlive the loop; that is why the pattern is a named variable. A default-constructed
    // iterator, here end, marks the end of any such search. Tables come in the order of the
    // script, which does not matter here: the effort tables refer to PatVisit or GXTest and never
    // to one another, so each can be rebuilt by itself.
    for (std::sregex_iterator match(effortTables.begin(), effortTables.end(), table), end; match != end;
         ++match)
    {
        // Since the pattern allows only letters, digits and underscores in a name, it can be put
        // unquoted into the SQL below, and into the index pattern without escaping. A quoted table
        // name would not be matched in the first place.
        const std::string name = (*match)[1];
        // Only the REAL columns lose their NOT NULL. In FVLData, "FEV1 REAL NOT NULL DEFAULT 0"
        // becomes "FEV1 REAL DEFAULT 0", while the keys, flags, code texts and BLOB traces keep
        // theirs. The default stays, so an insert that leaves the column out still stores 0, and
        // NULL appears only where it is written explicitly. SQLite turns a bound NaN into NULL,
        // which is how such a value reaches the column. A REAL column with another default would
        // not match and would stay NOT NULL.
        const std::string columns =
            std::regex_replace((*match)[2].str(), std::regex(" REAL NOT NULL DEFAULT 0"), " REAL DEFAULT 0");
        // The copy is created from the full column text, so it has the primary key with
        // AUTOINCREMENT, the checks, the defaults and the REFERENCES clause with its cascade.
        // CREATE TABLE AS SELECT would be shorter but would carry over none of these. The name
        // with "Rebuilt" added must be free at this point; for FVLData it is FVLDataRebuilt, and
        // it exists only until the rename below.
        script += "CREATE TABLE " + name + "Rebuilt (" + columns + ");\n";
        // SELECT * pairs columns by position, not by name. It fits because the rewrite above
        // changes neither their number nor their order. It also requires the live table to have
        // exactly the columns of the script passed in: a column added to it by an earlier revision
        // would supply one value too many, and SQLite would refuse the insert. The ids are copied
        // with the rows.
        script += "INSERT INTO " + name + "Rebuilt SELECT * FROM " + name + ";\n";
        // The old table can go only after its rows have been copied, and it must go before the
        // rename, because its name has to be free. Its indexes disappear with it, which frees
        // their names too. With foreign keys enforced, SQLite deletes the rows of a table before
        // dropping it, so cascades would run; no table in these scripts refers to an effort table,
        // so no other rows depend on the ones dropped here.
        script += "DROP TABLE " + name + ";\n";
        // After this the table has the name it had before, and statements written for it work
        // unchanged. SQLite keeps the AUTOINCREMENT counter under the table's name and moves it
        // along with the rename. The copied ids have already raised that counter: if the highest
        // id copied was 40, the next effort gets 41.
        script += "ALTER TABLE " + name + "Rebuilt RENAME TO " + name + ";\n";
        // The table's name stands between "ON " and " (", so it is compared whole: a search for
        // FVLData does not pick up the index of ExFVLData. Only plain indexes in this one script
        // are found. CREATE UNIQUE INDEX does not match, nor does an index with a WHERE clause
        // after its columns, and an index that another revision had put on the table would not
        // come back either. An index of that sort would have to be created again by hand after the
        // rebuild.
        const std::regex index("CREATE INDEX \\w+ ON " + name + " \\([^;]*\\);");
        // Indexes are made after the drop and the rename because index names are unique within a
        // database: FVLDataByOwner would still be taken while the old table existed. They also
        // have to name the table by its final name, as the matched statements do. The end iterator
        // of the outer loop serves here as well, since it belongs to no particular pattern. A
        // table without an index in the script simply adds nothing.
        for (std::sregex_iterator found(effortTables.begin(), effortTables.end(), index); found != end;
             ++found)
            script += found->str() + "\n";
    }
    // The text holds no BEGIN or COMMIT. A failure halfway, for example after a DROP TABLE, can be
    // undone only if whoever runs the script has put it inside a transaction of its own.
    return script;
}

// The exercise test's elapsed seconds (its marks, thresholds, windows and
// exclusions) once had 16 bits, so a test longer than nine hours wrapped.
// SQLite cannot change a column's check: each table is rebuilt with those
// columns 32 bits wide, its rows and indexes as they were.
std::string WidenedElapsedTimesScript(const std::string& visitTables)
{
    // Unlike the rebuild of the effort tables, which takes every table in its script, this one
    // looks for three by name, because the same script also creates Patient, PatVisit,
    // VisitLogEntry and GXPredicted, which stay as they are. The rebuild steps are the same and
    // need the same order: create, copy, drop, rename, index.
    std::string script;
    // Three things together select a column: a name ending in Time, the type SMALLINT, and the
    // full 16-bit check. In GXTest that finds StartExerciseTime, StartRecoveryTime, ATElapsedTime
    // and RCElapsedTime, but not BreathDetectMode, which has the same check and another ending,
    // nor GXTestExRampTime, which is already INTEGER. The limit of 32767 seconds is 9 hours, 6
    // minutes and 7 seconds; a ten-hour test needs 36000 and would fail the check.
    const std::regex narrowTime(
        R"((\w+Time) SMALLINT NOT NULL DEFAULT 0 CHECK \(\w+ BETWEEN -32768 AND 32767\))");
    // GXTest comes first because the other two refer to it: by the time GXWindowRebuilt and
    // GXExclusionRebuilt are created, the new GXTest already stands under its own name. Another
    // table with narrow times would have to be added to this list, with its parent before it, and
    // it must be defined in the script that is passed in.
    for (const std::string name : {"GXTest", "GXWindow", "GXExclusion"})
    {
        // The match stores positions in visitTables, not copies of the text, so that string must
        // stay alive and unchanged while the match is read. The pattern passed to the search below
        // may be a temporary, because a finished match no longer needs it. The iterators used for
        // the indexes differ in this: they go on using their pattern.
        std::smatch match;
        // The name is followed by a space and the opening bracket, so GXTest can match only the
        // table of exactly that name. The pattern has a single group, the column text, which is
        // why it is read as match[1] here while the effort rebuild reads group 2. If the script
        // has no such table, the name is skipped and no statement is written for it, so the script
        // never drops a table for which it has no new definition.
        if (!std::regex_search(visitTables, match, std::regex("CREATE TABLE " + name + R"( \(([^;]*)\);)")))
            continue;
        // $1 puts back the column's name and the rest is replaced, so "ATElapsedTime SMALLINT NOT
        // NULL DEFAULT 0 CHECK (ATElapsedTime BETWEEN -32768 AND 32767)" becomes "ATElapsedTime
        // INTEGER NOT NULL DEFAULT 0". The check has to go along with the type: SQLite gives
        // SMALLINT and INTEGER the same affinity, so it is the check that refuses 36000, not the
        // type name. The column stays NOT NULL with default 0, and its place in the table does not
        // change.
        const std::string columns =
            std::regex_replace(match[1].str(), narrowTime, "$1 INTEGER NOT NULL DEFAULT 0");
        // The definition comes from the script passed in, not from the live database. Whatever a
        // revision in between had changed in one of these tables would be missing from the copy,
        // so such a change has to be reflected here or be made after this rebuild.
        script += "CREATE TABLE " + name + "Rebuilt (" + columns + ");\n";
        // Copying alters no value: a time that passed the old 16-bit check fits an INTEGER column
        // as it is. The rows need no conversion, only the column's rule is new. As the columns are
        // paired by position, the widened ones must stand where the narrow ones stood.
        script += "INSERT INTO " + name + "Rebuilt SELECT * FROM " + name + ";\n";
        // Dropping the table also removes GXTestByVisit, GXWindowByTest or GXExclusionByTest,
        // whichever belongs to it. Both names, the table's and the index's, are then free for the
        // statements that follow.
        script += "DROP TABLE " + name + ";\n";
        // Foreign keys in SQLite refer to their parent by name, so a definition that says
        // REFERENCES GXTest leads to the rebuilt table once it bears that name. No table mentions
        // the "Rebuilt" name, so the rename has no other definition to rewrite.
        script += "ALTER TABLE " + name + "Rebuilt RENAME TO " + name + ";\n";
        // Built anew for each table, because the name is part of the pattern. For GXWindow it
        // finds "CREATE INDEX GXWindowByTest ON GXWindow (GXTestID, GXWindowID);" and passes over
        // the indexes of Patient and PatVisit in the same script. The pattern is kept in a
        // variable because the iterator below refers to it for as long as the loop runs.
        const std::regex index("CREATE INDEX \\w+ ON " + name + " \\([^;]*\\);");
        // Each match is a whole statement including its semicolon, so it can be appended as it
        // stands, with only a line break between statements. The index definitions need no
        // rewriting: they name columns, and the widened columns have kept their names.
        for (std::sregex_iterator found(visitTables.begin(), visitTables.end(), index), end; found != end;
             ++found)
            script += found->str() + "\n";
    }
    // The result is empty if none of the three tables was found. The caller appends further
    // statements straight after this text, which works because everything written here ends in a
    // semicolon and a line break.
    return script;
}
} // namespace

// Date-times are fixed-width text "YYYY-MM-DD HH:MM:SS", so that they sort
// and compare as times. SQLite does not hold SMALLINT to 16 bits: every such
// column checks its range, so that a value out of range fails as it does on
// PostgreSQL.

const std::string& SQLiteRevisionTableScript()
{
    // IF NOT EXISTS lets this script run against a database that already has the table, without
    // touching its rows. Revision is the primary key, so one number can be recorded only once and
    // a second insert of it fails. AppliedAt has no default and may not be NULL, so whoever
    // records a revision must supply the time. The table is in none of the revision lists: it has
    // to exist before the first of them can be recorded.
    static const std::string script = R"sql(
CREATE TABLE IF NOT EXISTS QVXSchemaRevision (
    Revision INTEGER NOT NULL PRIMARY KEY,
    Description TEXT NOT NULL DEFAULT '',
    AppliedAt TEXT NOT NULL
);
)sql";
    // The reference stays valid until the program ends, since the string is a static local. It is
    // built on the first call, and C++ makes other threads wait while that happens.
    return script;
}

// Gives the revisions for one kind of database, in rising order of number. All lists are built on
// the first call, whatever kind is asked for, because the static variables stand before the
// switch; asking for Audit first therefore also runs the pattern searches for the patient
// revisions. Later calls only choose a list. If building one throws, for instance out of memory,
// C++ leaves that static uninitialised and the next call tries again. The caller gets a reference
// to constant data and must not try to change it.
const std::vector<QVXSchemaRevision>& SQLiteSchemaRevisions(QVXDbDatabaseKind kind)
{
    // A function called on the spot fills this list, because a plain initialiser would not do:
    // revisions 8 and 12 are computed from the scripts of revisions 5 and 4, which must already be
    // in the vector. Once the function returns, the list is constant. Changes to existing tables
    // are made by adding a revision at the end, as 8, 10 and 12 do, so the earlier scripts still
    // describe the tables as they were first created.
    static const std::vector<QVXSchemaRevision> patient = []
    {
        // Parents are created before the tables that refer to them, and ON DELETE CASCADE removes
        // the children with the parent: deleting a Patient takes its visits, their tests and the
        // efforts of both. Other GUID columns, such as PatVisit.TechGUID, have no REFERENCES
        // clause, so deleting a staff member leaves the visits alone. A CHECK fails only when it
        // is false, so a nullable PFProtocolStageIndex accepts NULL as well as 0 to 255. The
        // scripts of revisions 4 and 5 are also searched by the rebuild functions, so their
        // spacing and semicolons matter.
        std::vector<QVXSchemaRevision> revisions = {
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
            {3,
             "Sites, roles, staff and workstations; patient locks and audit switches; calibration "
             "records; predicted-value sets",
             R"sql(
CREATE TABLE Site (
    SiteGUID TEXT NOT NULL PRIMARY KEY,
    SiteName TEXT NOT NULL DEFAULT '',
    SiteDivision TEXT NOT NULL DEFAULT '',
    SiteAddress TEXT NOT NULL DEFAULT '',
    SiteCity TEXT NOT NULL DEFAULT '',
    SiteState TEXT NOT NULL DEFAULT '',
    SiteZipCode TEXT NOT NULL DEFAULT '',
    SiteCountry TEXT NOT NULL DEFAULT '',
    SiteTelephone1 TEXT NOT NULL DEFAULT '',
    SiteTelephone2 TEXT NOT NULL DEFAULT '',
    SiteFax TEXT NOT NULL DEFAULT '',
    SiteEMail TEXT NOT NULL DEFAULT '',
    CCOWUserSuffix TEXT NOT NULL DEFAULT '',
    CCOWPatientSuffix TEXT NOT NULL DEFAULT '',
    CCOWEncounterSuffix TEXT NOT NULL DEFAULT ''
);

CREATE TABLE Role (
    RoleGUID TEXT NOT NULL PRIMARY KEY,
    RoleName TEXT NOT NULL DEFAULT '',
    RoleDeleted INTEGER NOT NULL DEFAULT 0,
    ViewPatient INTEGER NOT NULL DEFAULT 0,
    EditPatient INTEGER NOT NULL DEFAULT 0,
    EditEnvironmental INTEGER NOT NULL DEFAULT 0,
    DeletePatient INTEGER NOT NULL DEFAULT 0,
    EditAlarmset INTEGER NOT NULL DEFAULT 0,
    DeleteAlarmset INTEGER NOT NULL DEFAULT 0,
    EditBreathThreshold INTEGER NOT NULL DEFAULT 0,
    DeleteBreathThreshold INTEGER NOT NULL DEFAULT 0,
    EditGXScript INTEGER NOT NULL DEFAULT 0,
    DeleteGXScript INTEGER NOT NULL DEFAULT 0,
    EditExerciseProtocol INTEGER NOT NULL DEFAULT 0,
    DeleteExerciseProtocol INTEGER NOT NULL DEFAULT 0,
    EditPFProtocol INTEGER NOT NULL DEFAULT 0,
    DeletePFProtocol INTEGER NOT NULL DEFAULT 0,
    EditSite INTEGER NOT NULL DEFAULT 0,
    DeleteSite INTEGER NOT NULL DEFAULT 0,
    EditStaff INTEGER NOT NULL DEFAULT 0,
    DeleteStaff INTEGER NOT NULL DEFAULT 0,
    EditRole INTEGER NOT NULL DEFAULT 0,
    DeleteRole INTEGER NOT NULL DEFAULT 0,
    EditReport INTEGER NOT NULL DEFAULT 0,
    DeleteReport INTEGER NOT NULL DEFAULT 0,
    PrintReport INTEGER NOT NULL DEFAULT 0,
    EditPredAuthor INTEGER NOT NULL DEFAULT 0,
    DeletePredAuthor INTEGER NOT NULL DEFAULT 0,
    EditStaffSecurityData INTEGER NOT NULL DEFAULT 0,
    EditAutoLogoutTime INTEGER NOT NULL DEFAULT 0,
    EditAuditTrailOptions INTEGER NOT NULL DEFAULT 0,
    DeleteAuditTrail INTEGER NOT NULL DEFAULT 0,
    ViewAuditTrail INTEGER NOT NULL DEFAULT 0,
    LockUnlockConfigs INTEGER NOT NULL DEFAULT 0,
    SwitchMerge INTEGER NOT NULL DEFAULT 0,
    EditPostingOptions INTEGER NOT NULL DEFAULT 0,
    TessalyLockUnlockConfigs INTEGER NOT NULL DEFAULT 0,
    PhysicianReviewViewPatient INTEGER NOT NULL DEFAULT 0,
    PhysicianReviewEditPatient INTEGER NOT NULL DEFAULT 0,
    UnlockStatus INTEGER NOT NULL DEFAULT 0,
    HasOwnDictionary INTEGER NOT NULL DEFAULT 0,
    PostManually INTEGER NOT NULL DEFAULT 0,
    ConnectToADP INTEGER NOT NULL DEFAULT 0,
    DetachDatabase INTEGER NOT NULL DEFAULT 0,
    DropDatabase INTEGER NOT NULL DEFAULT 0,
    EditDefaultDictionary INTEGER NOT NULL DEFAULT 0,
    SetMSDEMemorySize INTEGER NOT NULL DEFAULT 0,
    SetDBPasswords INTEGER NOT NULL DEFAULT 0,
    LoadShapeTables INTEGER NOT NULL DEFAULT 0,
    CompactRepairDB INTEGER NOT NULL DEFAULT 0,
    BackupDatabase INTEGER NOT NULL DEFAULT 0,
    RestoreDatabase INTEGER NOT NULL DEFAULT 0,
    WindowsAdministrator INTEGER NOT NULL DEFAULT 0,
    DeleteCalibration INTEGER NOT NULL DEFAULT 0,
    DBToolsPurgeUnselectedEfforts INTEGER NOT NULL DEFAULT 0,
    Import INTEGER NOT NULL DEFAULT 0,
    Export INTEGER NOT NULL DEFAULT 0,
    MakeReviewStatus2 INTEGER NOT NULL DEFAULT 0,
    MakeReviewStatus3 INTEGER NOT NULL DEFAULT 0,
    MakeReviewStatus4 INTEGER NOT NULL DEFAULT 0,
    MakeReviewStatus5 INTEGER NOT NULL DEFAULT 0,
    MakeReviewStatus6 INTEGER NOT NULL DEFAULT 0,
    QualityControlView INTEGER NOT NULL DEFAULT 0,
    QualityControlCreateModifyQuery INTEGER NOT NULL DEFAULT 0,
    PatientQueryView INTEGER NOT NULL DEFAULT 0,
    PatientQueryCreateModifyQuery INTEGER NOT NULL DEFAULT 0,
    EditResources INTEGER NOT NULL DEFAULT 0,
    ViewResources INTEGER NOT NULL DEFAULT 0,
    RunKelvraFromStudyApp INTEGER NOT NULL DEFAULT 0,
    RunStudyCalibration INTEGER NOT NULL DEFAULT 0,
    RunStudyTest INTEGER NOT NULL DEFAULT 0,
    GetServerStatus INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Staff (
    StaffGUID TEXT NOT NULL PRIMARY KEY,
    StaffFirstName TEXT NOT NULL DEFAULT '',
    StaffLastName TEXT NOT NULL DEFAULT '',
    StaffIDNum TEXT NOT NULL DEFAULT '',
    StaffDeleted INTEGER NOT NULL DEFAULT 0,
    StaffLogin TEXT NOT NULL DEFAULT '',
    Type SMALLINT NOT NULL DEFAULT 3 CHECK (Type BETWEEN 0 AND 255),
    PFInterpDoctorID SMALLINT CHECK (PFInterpDoctorID BETWEEN 0 AND 255),
    EXInterpDoctorID SMALLINT CHECK (EXInterpDoctorID BETWEEN 0 AND 255),
    NBGInterpDoctorID SMALLINT CHECK (NBGInterpDoctorID BETWEEN 0 AND 255),
    StaffPasswordHash TEXT NOT NULL DEFAULT '',
    TessalyConfig BLOB NOT NULL DEFAULT x'',
    RoleGUID TEXT
);
-- A login names one member, letter case aside.
CREATE UNIQUE INDEX StaffByLogin ON Staff (lower(StaffLogin)) WHERE StaffLogin <> '';

CREATE TABLE Workstation (
    WorkstationGUID TEXT NOT NULL PRIMARY KEY,
    WorkstationName TEXT NOT NULL DEFAULT '',
    WorkstationUserName TEXT NOT NULL DEFAULT '',
    SiteGUID TEXT,
    WorkstationActive INTEGER NOT NULL DEFAULT 1,
    HardwareID SMALLINT NOT NULL DEFAULT 0 CHECK (HardwareID BETWEEN 0 AND 255),
    ComPort SMALLINT NOT NULL DEFAULT 1 CHECK (ComPort BETWEEN 0 AND 255),
    ComPortBike SMALLINT NOT NULL DEFAULT 1 CHECK (ComPortBike BETWEEN 0 AND 255),
    ComPortTreadmill SMALLINT NOT NULL DEFAULT 1 CHECK (ComPortTreadmill BETWEEN 0 AND 255),
    ComPortHRMonitor SMALLINT NOT NULL DEFAULT 1 CHECK (ComPortHRMonitor BETWEEN 0 AND 255),
    ComPortPulseOximeter SMALLINT NOT NULL DEFAULT 1 CHECK (ComPortPulseOximeter BETWEEN 0 AND 255),
    ComPortBPCuff SMALLINT NOT NULL DEFAULT 1 CHECK (ComPortBPCuff BETWEEN 0 AND 255),
    ComPortECG SMALLINT NOT NULL DEFAULT 1 CHECK (ComPortECG BETWEEN 0 AND 255),
    ComPortWeatherman SMALLINT NOT NULL DEFAULT 1 CHECK (ComPortWeatherman BETWEEN 0 AND 255),
    WeathermanType SMALLINT NOT NULL DEFAULT 0 CHECK (WeathermanType BETWEEN 0 AND 255),
    WorkstationBikeID INTEGER,
    WorkstationTreadmillID INTEGER,
    WorkstationHRMonitorID INTEGER,
    WorkstationBPCuffID INTEGER,
    WorkstationPulseOximeterID INTEGER,
    WorkstationECGID INTEGER,
    WorkstationExternalResistance REAL,
    WorkstationExternalDeadSpace REAL,
    AutoLogoutTime SMALLINT NOT NULL DEFAULT 180 CHECK (AutoLogoutTime BETWEEN -32768 AND 32767),
    PreLineFlushTime INTEGER NOT NULL DEFAULT 0,
    RelieveTime INTEGER NOT NULL DEFAULT 0,
    FlushLineTimeOnEntry INTEGER NOT NULL DEFAULT 0,
    ValveDelay INTEGER NOT NULL DEFAULT 0,
    EmptyChamberTime INTEGER NOT NULL DEFAULT 0,
    ValveDeadSpace REAL NOT NULL DEFAULT 0,
    SyringeDeadSpace REAL NOT NULL DEFAULT 100,
    MouthDelaySamples SMALLINT NOT NULL DEFAULT 0 CHECK (MouthDelaySamples BETWEEN -32768 AND 32767),
    BoxDelaySamples SMALLINT NOT NULL DEFAULT 0 CHECK (BoxDelaySamples BETWEEN -32768 AND 32767),
    FlowDelaySamples SMALLINT NOT NULL DEFAULT 0 CHECK (FlowDelaySamples BETWEEN -32768 AND 32767),
    BoxCalPumpVolume INTEGER NOT NULL DEFAULT 0,
    N2WashCorrFactorHuman REAL NOT NULL DEFAULT 0,
    N2WashCorrFactorSyringe REAL NOT NULL DEFAULT 0
);
CREATE INDEX WorkstationByName ON Workstation (WorkstationName);
CREATE INDEX WorkstationBySite ON Workstation (SiteGUID);

-- Who holds a patient: the holder's workstation GUID and the server time
-- of its last renewal. A row with an empty station is free.
CREATE TABLE PatientLock (
    PatientGUID TEXT NOT NULL PRIMARY KEY,
    LockStation TEXT NOT NULL DEFAULT '',
    LockCaller TEXT NOT NULL DEFAULT '',
    LockTime TEXT
);

-- The audit switches, one row each; a missing row is off.
CREATE TABLE AuditSetting (
    SettingName TEXT NOT NULL PRIMARY KEY,
    SettingValue INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE CalibrationDefaults (
    HardwareID SMALLINT NOT NULL PRIMARY KEY CHECK (HardwareID BETWEEN 0 AND 255),
    SpiroExpFactorDflt REAL NOT NULL DEFAULT 0,
    SpiroInsFactorDflt REAL NOT NULL DEFAULT 0,
    BoxFrequencyL REAL NOT NULL DEFAULT 0,
    BoxFrequencyU REAL NOT NULL DEFAULT 0,
    BoxPressureGainL REAL NOT NULL DEFAULT 0,
    BoxPressureGainU REAL NOT NULL DEFAULT 0,
    BoxZeroOffsetL REAL NOT NULL DEFAULT 0,
    BoxZeroOffsetU REAL NOT NULL DEFAULT 0,
    MipPressureGainL REAL NOT NULL DEFAULT 0,
    MipPressureGainU REAL NOT NULL DEFAULT 0,
    MipRefPressureL REAL NOT NULL DEFAULT 0,
    MipRefPressureU REAL NOT NULL DEFAULT 0,
    MipZeroOffsetL REAL NOT NULL DEFAULT 0,
    MipZeroOffsetU REAL NOT NULL DEFAULT 0,
    MouthPressureGainL REAL NOT NULL DEFAULT 0,
    MouthPressureGainU REAL NOT NULL DEFAULT 0,
    MouthRefPressureL REAL NOT NULL DEFAULT 0,
    MouthRefPressureU REAL NOT NULL DEFAULT 0,
    MouthZeroOffsetL REAL NOT NULL DEFAULT 0,
    MouthZeroOffsetU REAL NOT NULL DEFAULT 0,
    N2GainL REAL NOT NULL DEFAULT 0,
    N2GainU REAL NOT NULL DEFAULT 0,
    N2OffsetL REAL NOT NULL DEFAULT 0,
    N2OffsetU REAL NOT NULL DEFAULT 0,
    N2PhaseDelayL REAL NOT NULL DEFAULT 0,
    N2PhaseDelayU REAL NOT NULL DEFAULT 0,
    N2ResponseL REAL NOT NULL DEFAULT 0,
    N2ResponseU REAL NOT NULL DEFAULT 0,
    SpiroExpErrorL REAL NOT NULL DEFAULT 0,
    SpiroExpErrorU REAL NOT NULL DEFAULT 0,
    SpiroExpFactorL REAL NOT NULL DEFAULT 0,
    SpiroExpFactorU REAL NOT NULL DEFAULT 0,
    SpiroExpMeanL REAL NOT NULL DEFAULT 0,
    SpiroExpMeanU REAL NOT NULL DEFAULT 0,
    SpiroExpRangeL REAL NOT NULL DEFAULT 0,
    SpiroExpRangeU REAL NOT NULL DEFAULT 0,
    SpiroInsErrorL REAL NOT NULL DEFAULT 0,
    SpiroInsErrorU REAL NOT NULL DEFAULT 0,
    SpiroInsFactorL REAL NOT NULL DEFAULT 0,
    SpiroInsFactorU REAL NOT NULL DEFAULT 0,
    SpiroInsMeanL REAL NOT NULL DEFAULT 0,
    SpiroInsMeanU REAL NOT NULL DEFAULT 0,
    SpiroInsRangeL REAL NOT NULL DEFAULT 0,
    SpiroInsRangeU REAL NOT NULL DEFAULT 0,
    CO2GainL REAL NOT NULL DEFAULT 0,
    CO2GainU REAL NOT NULL DEFAULT 0,
    CO2OffsetL REAL NOT NULL DEFAULT 0,
    CO2OffsetU REAL NOT NULL DEFAULT 0,
    CO2PhaseDelayL REAL NOT NULL DEFAULT 0,
    CO2PhaseDelayU REAL NOT NULL DEFAULT 0,
    CO2ResponseL REAL NOT NULL DEFAULT 0,
    CO2ResponseU REAL NOT NULL DEFAULT 0,
    O2GainL REAL NOT NULL DEFAULT 0,
    O2GainU REAL NOT NULL DEFAULT 0,
    O2OffsetL REAL NOT NULL DEFAULT 0,
    O2OffsetU REAL NOT NULL DEFAULT 0,
    O2PhaseDelayL REAL NOT NULL DEFAULT 0,
    O2PhaseDelayU REAL NOT NULL DEFAULT 0,
    O2ResponseL REAL NOT NULL DEFAULT 0,
    O2ResponseU REAL NOT NULL DEFAULT 0,
    BarPressureDflt REAL NOT NULL DEFAULT 0,
    BarPressureL REAL NOT NULL DEFAULT 0,
    BarPressureU REAL NOT NULL DEFAULT 0,
    HumidityDflt REAL NOT NULL DEFAULT 0,
    HumidityL REAL NOT NULL DEFAULT 0,
    HumidityU REAL NOT NULL DEFAULT 0,
    TemperatureDflt REAL NOT NULL DEFAULT 0,
    TemperatureL REAL NOT NULL DEFAULT 0,
    TemperatureU REAL NOT NULL DEFAULT 0,
    SyringeDflt REAL NOT NULL DEFAULT 0,
    CO2RefGasConcDflt REAL NOT NULL DEFAULT 0,
    CO2RefGasConcL REAL NOT NULL DEFAULT 0,
    CO2RefGasConcU REAL NOT NULL DEFAULT 0,
    CO2CalcGasConcDflt REAL NOT NULL DEFAULT 0,
    CO2CalcGasConcL REAL NOT NULL DEFAULT 0,
    CO2CalcGasConcU REAL NOT NULL DEFAULT 0,
    O2RefGasConcDflt REAL NOT NULL DEFAULT 0,
    O2RefGasConcL REAL NOT NULL DEFAULT 0,
    O2RefGasConcU REAL NOT NULL DEFAULT 0,
    O2CalcGasConcDflt REAL NOT NULL DEFAULT 0,
    O2CalcGasConcL REAL NOT NULL DEFAULT 0,
    O2CalcGasConcU REAL NOT NULL DEFAULT 0,
    O2DelayChangeL REAL NOT NULL DEFAULT 0,
    O2DelayChangeU REAL NOT NULL DEFAULT 0,
    CO2DelayChangeL REAL NOT NULL DEFAULT 0,
    CO2DelayChangeU REAL NOT NULL DEFAULT 0,
    CO2CalCountL REAL NOT NULL DEFAULT 0,
    CO2CalCountU REAL NOT NULL DEFAULT 0
);

CREATE TABLE Calibration (
    CalibrationID INTEGER PRIMARY KEY AUTOINCREMENT,
    WorkstationGUID TEXT,
    CalibrationDateTime TEXT,
    HardwareID SMALLINT NOT NULL DEFAULT 0 CHECK (HardwareID BETWEEN 0 AND 255),
    StudyGUID TEXT,
    Temperature REAL NOT NULL DEFAULT 0,
    BarPressure REAL NOT NULL DEFAULT 0,
    Humidity REAL NOT NULL DEFAULT 0,
    EnvCalcType SMALLINT NOT NULL DEFAULT 0 CHECK (EnvCalcType BETWEEN -32768 AND 32767),
    EnvironmentCalTime TEXT,
    Syringe REAL NOT NULL DEFAULT 0,
    SpiroExpFactor REAL NOT NULL DEFAULT 0,
    SpiroExpMean REAL NOT NULL DEFAULT 0,
    SpiroExpRange REAL NOT NULL DEFAULT 0,
    SpiroExpError REAL NOT NULL DEFAULT 0,
    SpiroInsFactor REAL NOT NULL DEFAULT 0,
    SpiroInsMean REAL NOT NULL DEFAULT 0,
    SpiroInsRange REAL NOT NULL DEFAULT 0,
    SpiroInsError REAL NOT NULL DEFAULT 0,
    FlowCalcType SMALLINT NOT NULL DEFAULT 0 CHECK (FlowCalcType BETWEEN -32768 AND 32767),
    PneumotachCalTime TEXT,
    FlowCalSourceData BLOB NOT NULL DEFAULT x'',
    BoxVolume REAL NOT NULL DEFAULT 0,
    PumpVolume REAL NOT NULL DEFAULT 0,
    BoxFrequency REAL NOT NULL DEFAULT 0,
    BoxPressureGain REAL NOT NULL DEFAULT 0,
    BoxZeroOffset REAL NOT NULL DEFAULT 0,
    BoxPressureCalTime TEXT,
    MouthPressureGain REAL NOT NULL DEFAULT 0,
    MouthRefPressure REAL NOT NULL DEFAULT 0,
    MouthZeroOffset REAL NOT NULL DEFAULT 0,
    MouthPressureCalTime TEXT,
    MipPressureGain REAL NOT NULL DEFAULT 0,
    MipRefPressure REAL NOT NULL DEFAULT 0,
    MipZeroOffset REAL NOT NULL DEFAULT 0,
    MipMepCalTime TEXT,
    N2Gain REAL NOT NULL DEFAULT 0,
    N2Offset REAL NOT NULL DEFAULT 0,
    N2PhaseDelay REAL NOT NULL DEFAULT 0,
    N2Response REAL NOT NULL DEFAULT 0,
    N2CalTime TEXT,
    AnalyzerCalcType SMALLINT NOT NULL DEFAULT 0 CHECK (AnalyzerCalcType BETWEEN -32768 AND 32767),
    O2CO2SampPr REAL NOT NULL DEFAULT 0,
    GasConc2Flag SMALLINT NOT NULL DEFAULT 0 CHECK (GasConc2Flag BETWEEN 0 AND 255),
    CO2Gain REAL NOT NULL DEFAULT 0,
    CO2Offset REAL NOT NULL DEFAULT 0,
    CO2PhaseDelay REAL NOT NULL DEFAULT 0,
    CO2Response REAL NOT NULL DEFAULT 0,
    CO2CalcGasConc REAL NOT NULL DEFAULT 0,
    CO2CalCount REAL NOT NULL DEFAULT 0,
    CO2RefGasConc REAL NOT NULL DEFAULT 0,
    O2Gain REAL NOT NULL DEFAULT 0,
    O2Offset REAL NOT NULL DEFAULT 0,
    O2PhaseDelay REAL NOT NULL DEFAULT 0,
    O2Response REAL NOT NULL DEFAULT 0,
    O2CalcGasConc REAL NOT NULL DEFAULT 0,
    O2GroundV REAL NOT NULL DEFAULT 0,
    O2RefGasConc REAL NOT NULL DEFAULT 0,
    O2CO2CalTime TEXT,
    HwSerialNum TEXT NOT NULL DEFAULT '',
    CO2SerialNum TEXT NOT NULL DEFAULT '',
    O2SerialNum TEXT NOT NULL DEFAULT '',
    FOTCalTime TEXT,
    FOTCoheranceData BLOB NOT NULL DEFAULT x'',
    QRSPTCode TEXT NOT NULL DEFAULT ''
);
CREATE INDEX CalibrationByWorkstationAndTime ON Calibration (WorkstationGUID, CalibrationDateTime);
CREATE INDEX CalibrationByTime ON Calibration (CalibrationDateTime, CalibrationID);

CREATE TABLE ExternalDeviceCalibration (
    ExternalDeviceCalibrationID INTEGER PRIMARY KEY AUTOINCREMENT,
    WorkstationGUID TEXT,
    CalibrationDateTime TEXT,
    SpO2ExternalDeviceID INTEGER NOT NULL DEFAULT 0,
    SpO2Gain REAL NOT NULL DEFAULT 0,
    SpO2Offset REAL NOT NULL DEFAULT 0,
    SpO2Target1 REAL NOT NULL DEFAULT 0,
    SpO2Target2 REAL NOT NULL DEFAULT 0,
    SpO2Date TEXT,
    BPExternalDeviceID INTEGER NOT NULL DEFAULT 0,
    BPdiaGain REAL NOT NULL DEFAULT 0,
    BPdiaOffset REAL NOT NULL DEFAULT 0,
    BPdiaTarget1 REAL NOT NULL DEFAULT 0,
    BPdiaTarget2 REAL NOT NULL DEFAULT 0,
    BPdiaDate TEXT,
    BPsysGain REAL NOT NULL DEFAULT 0,
    BPsysOffset REAL NOT NULL DEFAULT 0,
    BPsysTarget1 REAL NOT NULL DEFAULT 0,
    BPsysTarget2 REAL NOT NULL DEFAULT 0,
    BPsysDate TEXT,
    HRExternalDeviceID INTEGER NOT NULL DEFAULT 0,
    HRGain REAL NOT NULL DEFAULT 0,
    HROffset REAL NOT NULL DEFAULT 0,
    HRTarget1 REAL NOT NULL DEFAULT 0,
    HRTarget2 REAL NOT NULL DEFAULT 0,
    HRDate TEXT,
    TreadmillExternalDeviceID INTEGER NOT NULL DEFAULT 0,
    SpeedGain REAL NOT NULL DEFAULT 0,
    SpeedOffset REAL NOT NULL DEFAULT 0,
    SpeedTarget1 REAL NOT NULL DEFAULT 0,
    SpeedTarget2 REAL NOT NULL DEFAULT 0,
    SpeedDate TEXT,
    GradeGain REAL NOT NULL DEFAULT 0,
    GradeOffset REAL NOT NULL DEFAULT 0,
    GradeTarget1 REAL NOT NULL DEFAULT 0,
    GradeTarget2 REAL NOT NULL DEFAULT 0,
    GradeDate TEXT,
    BikeExternalDeviceID INTEGER NOT NULL DEFAULT 0,
    WattsGain REAL NOT NULL DEFAULT 0,
    WattsOffset REAL NOT NULL DEFAULT 0,
    WattsTarget1 REAL NOT NULL DEFAULT 0,
    WattsTarget2 REAL NOT NULL DEFAULT 0,
    WattsDate TEXT,
    RPMGain REAL NOT NULL DEFAULT 0,
    RPMOffset REAL NOT NULL DEFAULT 0,
    RPMTarget1 REAL NOT NULL DEFAULT 0,
    RPMTarget2 REAL NOT NULL DEFAULT 0,
    RPMDate TEXT
);
CREATE INDEX ExternalDeviceCalibrationByWorkstationAndTime ON ExternalDeviceCalibration (WorkstationGUID, CalibrationDateTime);

CREATE TABLE PredAuthor (
    PredAuthorGUID TEXT NOT NULL PRIMARY KEY,
    PredAuthorName TEXT NOT NULL DEFAULT '',
    IgnoreRace INTEGER NOT NULL DEFAULT 1,
    UnitsAreSI INTEGER NOT NULL DEFAULT 1,
    Locked INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE PredVariable (
    PredVariableID INTEGER PRIMARY KEY AUTOINCREMENT,
    PredAuthorGUID TEXT NOT NULL REFERENCES PredAuthor (PredAuthorGUID) ON DELETE CASCADE,
    ParamsDefID SMALLINT NOT NULL DEFAULT 0 CHECK (ParamsDefID BETWEEN -32768 AND 32767),
    PredVariableType SMALLINT NOT NULL DEFAULT 0 CHECK (PredVariableType BETWEEN 0 AND 255),
    CaucasianMalePediatric TEXT NOT NULL DEFAULT '',
    CaucasianMaleAdolescent TEXT NOT NULL DEFAULT '',
    CaucasianMaleAdult TEXT NOT NULL DEFAULT '',
    CaucasianFemalePediatric TEXT NOT NULL DEFAULT '',
    CaucasianFemaleAdolescent TEXT NOT NULL DEFAULT '',
    CaucasianFemaleAdult TEXT NOT NULL DEFAULT '',
    BlackMalePediatric TEXT NOT NULL DEFAULT '',
    BlackMaleAdolescent TEXT NOT NULL DEFAULT '',
    BlackMaleAdult TEXT NOT NULL DEFAULT '',
    BlackFemalePediatric TEXT NOT NULL DEFAULT '',
    BlackFemaleAdolescent TEXT NOT NULL DEFAULT '',
    BlackFemaleAdult TEXT NOT NULL DEFAULT '',
    HispanicMalePediatric TEXT NOT NULL DEFAULT '',
    HispanicMaleAdolescent TEXT NOT NULL DEFAULT '',
    HispanicMaleAdult TEXT NOT NULL DEFAULT '',
    HispanicFemalePediatric TEXT NOT NULL DEFAULT '',
    HispanicFemaleAdolescent TEXT NOT NULL DEFAULT '',
    HispanicFemaleAdult TEXT NOT NULL DEFAULT '',
    AsianMalePediatric TEXT NOT NULL DEFAULT '',
    AsianMaleAdolescent TEXT NOT NULL DEFAULT '',
    AsianMaleAdult TEXT NOT NULL DEFAULT '',
    AsianFemalePediatric TEXT NOT NULL DEFAULT '',
    AsianFemaleAdolescent TEXT NOT NULL DEFAULT '',
    AsianFemaleAdult TEXT NOT NULL DEFAULT ''
);
CREATE INDEX PredVariableByAuthor ON PredVariable (PredAuthorGUID, ParamsDefID, PredVariableType);

CREATE TABLE PredSelectedAuthors (
    PredSelectedAuthorsID INTEGER PRIMARY KEY AUTOINCREMENT,
    ParamsDefID SMALLINT NOT NULL DEFAULT 0 CHECK (ParamsDefID BETWEEN -32768 AND 32767),
    MalePediatricGUID TEXT,
    MaleAdolescentGUID TEXT,
    MaleAdultGUID TEXT,
    FemalePediatricGUID TEXT,
    FemaleAdolescentGUID TEXT,
    FemaleAdultGUID TEXT
);

CREATE TABLE RaceCorrection (
    RaceCorrectionID INTEGER PRIMARY KEY AUTOINCREMENT,
    ParamsDefID SMALLINT NOT NULL DEFAULT 0 CHECK (ParamsDefID BETWEEN -32768 AND 32767),
    Caucasian REAL NOT NULL DEFAULT 1,
    Black REAL NOT NULL DEFAULT 1,
    Hispanic REAL NOT NULL DEFAULT 1,
    Asian REAL NOT NULL DEFAULT 1
);

CREATE TABLE GXPredAuthor (
    GXPredAuthorGUID TEXT NOT NULL PRIMARY KEY,
    GXPredAuthorName TEXT NOT NULL DEFAULT '',
    Locked INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE GXPredVariable (
    GXPredVariableID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXPredAuthorGUID TEXT NOT NULL REFERENCES GXPredAuthor (GXPredAuthorGUID) ON DELETE CASCADE,
    GXVariableID SMALLINT NOT NULL DEFAULT 0 CHECK (GXVariableID BETWEEN -32768 AND 32767),
    MalePediatric TEXT NOT NULL DEFAULT '',
    MaleAdult TEXT NOT NULL DEFAULT '',
    MaleSenior TEXT NOT NULL DEFAULT '',
    MaleObese TEXT NOT NULL DEFAULT '',
    FemalePediatric TEXT NOT NULL DEFAULT '',
    FemaleAdult TEXT NOT NULL DEFAULT '',
    FemaleSenior TEXT NOT NULL DEFAULT '',
    FemaleObese TEXT NOT NULL DEFAULT ''
);
CREATE INDEX GXPredVariableByAuthor ON GXPredVariable (GXPredAuthorGUID, GXVariableID);

CREATE TABLE GXPredSelectedAuthors (
    GXPredSelectedAuthorsID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXVariableID SMALLINT NOT NULL DEFAULT 0 CHECK (GXVariableID BETWEEN -32768 AND 32767),
    MalePediatricGUID TEXT,
    MaleAdultGUID TEXT,
    MaleSeniorGUID TEXT,
    MaleObeseGUID TEXT,
    FemalePediatricGUID TEXT,
    FemaleAdultGUID TEXT,
    FemaleSeniorGUID TEXT,
    FemaleObeseGUID TEXT
);
)sql"},
            {4,
             "Patients and their visits; visit log; gas-exchange tests with their windows and exclusions; "
             "gas-exchange predicted values",
             R"sql(
-- A visit belongs to its patient and everything of a visit to the visit, so
-- deleting either leaves no orphans. The lock holder of a patient is kept in
-- PatientLock, not here.
CREATE TABLE Patient (
    PatientGUID TEXT NOT NULL PRIMARY KEY,
    PatientIDNum TEXT NOT NULL DEFAULT '',
    PatientLastName TEXT NOT NULL DEFAULT '',
    PatientFirstName TEXT NOT NULL DEFAULT '',
    PatientMidName TEXT NOT NULL DEFAULT '',
    UserData TEXT NOT NULL DEFAULT '',
    SexListID SMALLINT NOT NULL DEFAULT 0 CHECK (SexListID BETWEEN 0 AND 255),
    RaceListID SMALLINT NOT NULL DEFAULT 0 CHECK (RaceListID BETWEEN 0 AND 255),
    Birthday TEXT,
    SyringeFlag INTEGER NOT NULL DEFAULT 0,
    LastTest TEXT,
    StudyGUID TEXT
);
CREATE INDEX PatientByIDNum ON Patient (PatientIDNum);
CREATE INDEX PatientByLastName ON Patient (PatientLastName);

CREATE TABLE PatVisit (
    PatVisitID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitGUID TEXT NOT NULL DEFAULT ('{' || upper(hex(randomblob(4))) || '-' || upper(hex(randomblob(2))) || '-' || upper(hex(randomblob(2))) || '-' || upper(hex(randomblob(2))) || '-' || upper(hex(randomblob(6))) || '}'),
    PatientGUID TEXT NOT NULL REFERENCES Patient (PatientGUID) ON DELETE CASCADE,
    PFProtocolGUID TEXT NOT NULL DEFAULT '',
    TechGUID TEXT,
    SiteGUID TEXT NOT NULL DEFAULT '',
    DoctorGUID TEXT,
    DoctorGUID2 TEXT,
    DoctorGUID3 TEXT,
    CalibrationWorkstationGUID TEXT,
    StudyGUID TEXT,
    VisitDateTime TEXT,
    UserData TEXT NOT NULL DEFAULT '',
    Room TEXT NOT NULL DEFAULT '',
    Account TEXT NOT NULL DEFAULT '',
    ReviewStatusID SMALLINT NOT NULL DEFAULT 0 CHECK (ReviewStatusID BETWEEN 0 AND 255),
    DTXName TEXT NOT NULL DEFAULT '',
    LastPFProtocolStageIndex SMALLINT NOT NULL DEFAULT 0 CHECK (LastPFProtocolStageIndex BETWEEN 0 AND 255),
    QRSPTCode TEXT NOT NULL DEFAULT '',
    QRSPTLotNumber TEXT NOT NULL DEFAULT '',
    Posted INTEGER NOT NULL DEFAULT 0,
    PostedDateTime TEXT,
    RequestDateTime TEXT,
    Trend INTEGER NOT NULL DEFAULT 0,
    CopyToQueryDB INTEGER NOT NULL DEFAULT 0,
    CalibrationDateTime TEXT,
    PrePost INTEGER NOT NULL DEFAULT 0,
    PublishedReport INTEGER NOT NULL DEFAULT 0,
    TestingStage INTEGER NOT NULL DEFAULT 0,
    Age REAL NOT NULL DEFAULT 0,
    Weight REAL NOT NULL DEFAULT 0,
    Height REAL NOT NULL DEFAULT 0,
    ArmSpan REAL NOT NULL DEFAULT 0,
    BSA REAL NOT NULL DEFAULT 0,
    BMI REAL NOT NULL DEFAULT 0,
    LeanBodyMass REAL NOT NULL DEFAULT 0,
    Temperature REAL NOT NULL DEFAULT 0,
    BarPress REAL NOT NULL DEFAULT 0,
    Humidity REAL NOT NULL DEFAULT 0,
    TobaccoID SMALLINT NOT NULL DEFAULT 0 CHECK (TobaccoID BETWEEN 0 AND 255),
    DyspneaID SMALLINT NOT NULL DEFAULT 0 CHECK (DyspneaID BETWEEN 0 AND 255),
    CoughID SMALLINT NOT NULL DEFAULT 0 CHECK (CoughID BETWEEN 0 AND 255),
    WheezeID SMALLINT NOT NULL DEFAULT 0 CHECK (WheezeID BETWEEN 0 AND 255),
    YearsSmoke REAL NOT NULL DEFAULT 0,
    QuitYears REAL NOT NULL DEFAULT 0,
    PackaDay REAL NOT NULL DEFAULT 0,
    PackYears REAL NOT NULL DEFAULT 0,
    Diagnosis TEXT NOT NULL DEFAULT '',
    Comments TEXT NOT NULL DEFAULT '',
    PostComm TEXT NOT NULL DEFAULT '',
    Medication TEXT NOT NULL DEFAULT '',
    OccuExpos TEXT NOT NULL DEFAULT '',
    Illness TEXT NOT NULL DEFAULT '',
    PFConsult TEXT NOT NULL DEFAULT '',
    VisitAuxData TEXT NOT NULL DEFAULT '',
    VisitAuxData2 TEXT NOT NULL DEFAULT '',
    VisitAuxData3 TEXT NOT NULL DEFAULT '',
    VisitAuxData4 TEXT NOT NULL DEFAULT '',
    VisitAuxData5 TEXT NOT NULL DEFAULT '',
    VisitAuxData6 TEXT NOT NULL DEFAULT '',
    VisitAuxData7 TEXT NOT NULL DEFAULT '',
    VisitAuxData8 TEXT NOT NULL DEFAULT '',
    VisitAuxData9 TEXT NOT NULL DEFAULT '',
    VisitAuxData10 TEXT NOT NULL DEFAULT '',
    VisitAuxData11 TEXT NOT NULL DEFAULT '',
    VisitAuxData12 TEXT NOT NULL DEFAULT '',
    VisitAuxData13 TEXT NOT NULL DEFAULT '',
    VisitAuxData14 TEXT NOT NULL DEFAULT '',
    VisitAuxData15 TEXT NOT NULL DEFAULT '',
    VisitAuxData16 TEXT NOT NULL DEFAULT '',
    VisitAuxData17 TEXT NOT NULL DEFAULT '',
    VisitAuxData18 TEXT NOT NULL DEFAULT '',
    VisitAuxData19 TEXT NOT NULL DEFAULT '',
    VisitAuxData20 TEXT NOT NULL DEFAULT '',
    FVLTest INTEGER NOT NULL DEFAULT 0,
    SVCTest INTEGER NOT NULL DEFAULT 0,
    MVVTest INTEGER NOT NULL DEFAULT 0,
    TreadmillTest INTEGER NOT NULL DEFAULT 0,
    BikeTest INTEGER NOT NULL DEFAULT 0,
    NKTVentTest INTEGER NOT NULL DEFAULT 0,
    NKTCanopyTest INTEGER NOT NULL DEFAULT 0,
    NKTStandardTest INTEGER NOT NULL DEFAULT 0,
    FRCTest INTEGER NOT NULL DEFAULT 0,
    SBN2Test INTEGER NOT NULL DEFAULT 0,
    DLCOTest INTEGER NOT NULL DEFAULT 0,
    MipMepTest INTEGER NOT NULL DEFAULT 0,
    StaticTest INTEGER NOT NULL DEFAULT 0,
    P100Test INTEGER NOT NULL DEFAULT 0,
    DynamicTest INTEGER NOT NULL DEFAULT 0,
    PlethTest INTEGER NOT NULL DEFAULT 0,
    BloodTest INTEGER NOT NULL DEFAULT 0,
    NICOTest INTEGER NOT NULL DEFAULT 0,
    ExFVLTest INTEGER NOT NULL DEFAULT 0,
    DeltaCO2Test INTEGER NOT NULL DEFAULT 0,
    StrapTGVTest INTEGER NOT NULL DEFAULT 0,
    StrapRawTest INTEGER NOT NULL DEFAULT 0,
    FOTTest INTEGER NOT NULL DEFAULT 0,
    graphs BLOB NOT NULL DEFAULT x''
);
CREATE INDEX PatVisitByPatientAndTime ON PatVisit (PatientGUID, VisitDateTime);
CREATE INDEX PatVisitByTime ON PatVisit (VisitDateTime);
CREATE INDEX PatVisitByDTXName ON PatVisit (DTXName);
CREATE INDEX PatVisitByPTCode ON PatVisit (QRSPTCode);

CREATE TABLE VisitLogEntry (
    VisitLogEntryID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    VisitLogEntryTime TEXT,
    VisitLogEntryText TEXT NOT NULL DEFAULT '',
    VisitLogEntryType SMALLINT NOT NULL DEFAULT 0 CHECK (VisitLogEntryType BETWEEN 0 AND 255),
    VisitLogEntryCDUs REAL NOT NULL DEFAULT 0
);
CREATE INDEX VisitLogEntryByVisit ON VisitLogEntry (PatVisitID, VisitLogEntryTime);

CREATE TABLE GXTest (
    GXTestID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    WorkstationGUID TEXT,
    GXTestStartTime TEXT,
    GXTestEndTime TEXT,
    GXTestExProtocolName TEXT NOT NULL DEFAULT '',
    GXTestExRamp INTEGER NOT NULL DEFAULT 0,
    GXTestExRampWatts REAL NOT NULL DEFAULT 0,
    GXTestExRampMETs REAL NOT NULL DEFAULT 0,
    GXTestExRampSpeed REAL NOT NULL DEFAULT 0,
    GXTestExRampTime INTEGER NOT NULL DEFAULT 0,
    GXTestExRampFreewheelTime INTEGER NOT NULL DEFAULT 0,
    GXTestScriptName TEXT NOT NULL DEFAULT '',
    GXTestScriptType INTEGER NOT NULL DEFAULT 0,
    GXTestBorgScale INTEGER NOT NULL DEFAULT 0,
    GXTestExternalDeadspace REAL NOT NULL DEFAULT 0,
    GXTestMechDeadspace REAL NOT NULL DEFAULT 0,
    FICO2 REAL,
    GXTestBPFreq INTEGER NOT NULL DEFAULT 0,
    GXTestNICO INTEGER NOT NULL DEFAULT 0,
    GXTestFVL INTEGER NOT NULL DEFAULT 0,
    HardwareID SMALLINT NOT NULL DEFAULT 0 CHECK (HardwareID BETWEEN 0 AND 255),
    PortableCal SMALLINT NOT NULL DEFAULT 0 CHECK (PortableCal BETWEEN 0 AND 255),
    PortablePneumotachType SMALLINT NOT NULL DEFAULT 0 CHECK (PortablePneumotachType BETWEEN 0 AND 255),
    Zone1Lo INTEGER NOT NULL DEFAULT 0,
    Zone1Hi INTEGER NOT NULL DEFAULT 0,
    O2KAMarkerTime REAL NOT NULL DEFAULT 0,
    O2KBMarkerTime REAL NOT NULL DEFAULT 0,
    O2KCMarkerTime REAL NOT NULL DEFAULT 0,
    O2KDMarkerTime REAL NOT NULL DEFAULT 0,
    GXTestBxBConfigGUID TEXT,
    GXTestSummaryConfigGUID TEXT,
    GXTestRawData BLOB NOT NULL DEFAULT x'',
    ManuallyEnteredData BLOB NOT NULL DEFAULT x'',
    ExConsult TEXT NOT NULL DEFAULT '',
    ExConECGInterpPre TEXT NOT NULL DEFAULT '',
    ExConECGInterpExer TEXT NOT NULL DEFAULT '',
    ExConECGInterpPost TEXT NOT NULL DEFAULT '',
    ExConExerStoppedReason TEXT NOT NULL DEFAULT '',
    ExConExerStoppedBy SMALLINT NOT NULL DEFAULT 0 CHECK (ExConExerStoppedBy BETWEEN 0 AND 255),
    ExerScript TEXT NOT NULL DEFAULT '',
    ExerScriptHiTrainingZone INTEGER NOT NULL DEFAULT 0,
    ExerScriptLoFatZone INTEGER NOT NULL DEFAULT 0,
    ExerScriptLoTrainingZone INTEGER NOT NULL DEFAULT 0,
    ExerScriptHiFatZone INTEGER NOT NULL DEFAULT 0,
    StartExerciseTime SMALLINT NOT NULL DEFAULT 0 CHECK (StartExerciseTime BETWEEN -32768 AND 32767),
    StartRecoveryTime SMALLINT NOT NULL DEFAULT 0 CHECK (StartRecoveryTime BETWEEN -32768 AND 32767),
    ATElapsedTime SMALLINT NOT NULL DEFAULT 0 CHECK (ATElapsedTime BETWEEN -32768 AND 32767),
    RCElapsedTime SMALLINT NOT NULL DEFAULT 0 CHECK (RCElapsedTime BETWEEN -32768 AND 32767),
    FlowTemperature REAL NOT NULL DEFAULT 0,
    BreathDetectMode SMALLINT NOT NULL DEFAULT 0 CHECK (BreathDetectMode BETWEEN -32768 AND 32767),
    GXTestMaxRER REAL NOT NULL DEFAULT 0,
    GXTestMinRER REAL NOT NULL DEFAULT 0,
    GXTestMinTidalVol REAL NOT NULL DEFAULT 0,
    GXTestMinVCO2 REAL NOT NULL DEFAULT 0,
    GXTestMinVO2 REAL NOT NULL DEFAULT 0,
    GXTestBikeIn INTEGER NOT NULL DEFAULT 0,
    GXTestTreadmillIn INTEGER NOT NULL DEFAULT 0,
    GXTestBPIn INTEGER NOT NULL DEFAULT 0,
    GXTestHRIn INTEGER NOT NULL DEFAULT 0,
    GXTestPulseOxIn INTEGER NOT NULL DEFAULT 0,
    GXTestECGIn INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX GXTestByVisit ON GXTest (PatVisitID);

CREATE TABLE GXWindow (
    GXWindowID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXTestID INTEGER NOT NULL REFERENCES GXTest (GXTestID) ON DELETE CASCADE,
    GXWindowStartTime SMALLINT NOT NULL DEFAULT 0 CHECK (GXWindowStartTime BETWEEN -32768 AND 32767),
    GXWindowEndTime SMALLINT NOT NULL DEFAULT 0 CHECK (GXWindowEndTime BETWEEN -32768 AND 32767)
);
CREATE INDEX GXWindowByTest ON GXWindow (GXTestID, GXWindowID);

CREATE TABLE GXExclusion (
    GXExclusionID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXTestID INTEGER NOT NULL REFERENCES GXTest (GXTestID) ON DELETE CASCADE,
    GXExclusionStartTime SMALLINT NOT NULL DEFAULT 0 CHECK (GXExclusionStartTime BETWEEN -32768 AND 32767),
    GXExclusionEndTime SMALLINT NOT NULL DEFAULT 0 CHECK (GXExclusionEndTime BETWEEN -32768 AND 32767)
);
CREATE INDEX GXExclusionByTest ON GXExclusion (GXTestID, GXExclusionID);

CREATE TABLE GXPredicted (
    GXPredictedID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    BP_systolic REAL NOT NULL DEFAULT 0,
    HR REAL NOT NULL DEFAULT 0,
    METSBike REAL NOT NULL DEFAULT 0,
    METSTreadmill REAL NOT NULL DEFAULT 0,
    RatePresPd REAL NOT NULL DEFAULT 0,
    VE_BTPS REAL NOT NULL DEFAULT 0,
    VO2Bike_kg REAL NOT NULL DEFAULT 0,
    VO2Treadmill_kg REAL NOT NULL DEFAULT 0,
    VO2Bike_mLmin REAL NOT NULL DEFAULT 0,
    VO2Treadmill_mLmin REAL NOT NULL DEFAULT 0,
    VO2HRBike REAL NOT NULL DEFAULT 0,
    VO2HRTreadmill REAL NOT NULL DEFAULT 0,
    VCO2Bike REAL NOT NULL DEFAULT 0,
    VCO2Treadmill REAL NOT NULL DEFAULT 0,
    TrueO2Bike REAL NOT NULL DEFAULT 0,
    TrueO2Treadmill REAL NOT NULL DEFAULT 0,
    TrueCO2Bike REAL NOT NULL DEFAULT 0,
    TrueCO2Treadmill REAL NOT NULL DEFAULT 0,
    VEVO2Bike REAL NOT NULL DEFAULT 0,
    VEVO2Treadmill REAL NOT NULL DEFAULT 0,
    VEVCO2Bike REAL NOT NULL DEFAULT 0,
    VEVCO2Treadmill REAL NOT NULL DEFAULT 0,
    REE_KCalDay REAL NOT NULL DEFAULT 0,
    REE_m2hr REAL NOT NULL DEFAULT 0,
    Speed_KPH REAL NOT NULL DEFAULT 0,
    BikeWatts REAL NOT NULL DEFAULT 0,
    TreadmillWatts REAL NOT NULL DEFAULT 0
);
CREATE INDEX GXPredictedByVisit ON GXPredicted (PatVisitID);
)sql"},
            {5, "The efforts of every pulmonary-function test, one table per test, with their traces",
             R"sql(
CREATE TABLE FVLData (
    FVLDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    ExpTime REAL NOT NULL DEFAULT 0,
    FEF10 REAL NOT NULL DEFAULT 0,
    FEF2001200 REAL NOT NULL DEFAULT 0,
    FEF25 REAL NOT NULL DEFAULT 0,
    FEF2575 REAL NOT NULL DEFAULT 0,
    FEF40 REAL NOT NULL DEFAULT 0,
    FEF50 REAL NOT NULL DEFAULT 0,
    FEF50FIF50 REAL NOT NULL DEFAULT 0,
    FEF60 REAL NOT NULL DEFAULT 0,
    FEF70 REAL NOT NULL DEFAULT 0,
    FEF75 REAL NOT NULL DEFAULT 0,
    FEF7585 REAL NOT NULL DEFAULT 0,
    FEF80 REAL NOT NULL DEFAULT 0,
    FEF85 REAL NOT NULL DEFAULT 0,
    FEF90 REAL NOT NULL DEFAULT 0,
    FEFMax REAL NOT NULL DEFAULT 0,
    PEF REAL NOT NULL DEFAULT 0,
    FET2575 REAL NOT NULL DEFAULT 0,
    FEV05 REAL NOT NULL DEFAULT 0,
    FEV05FVC REAL NOT NULL DEFAULT 0,
    FEV05FEV6 REAL NOT NULL DEFAULT 0,
    FEV1 REAL NOT NULL DEFAULT 0,
    FEV10 REAL NOT NULL DEFAULT 0,
    FEV1FVC REAL NOT NULL DEFAULT 0,
    FEV1SVC REAL NOT NULL DEFAULT 0,
    FEV2 REAL NOT NULL DEFAULT 0,
    FEV2FVC REAL NOT NULL DEFAULT 0,
    FEV2FEV6 REAL NOT NULL DEFAULT 0,
    FEV3 REAL NOT NULL DEFAULT 0,
    FEV3FVC REAL NOT NULL DEFAULT 0,
    FEV3FEV6 REAL NOT NULL DEFAULT 0,
    FEV6 REAL NOT NULL DEFAULT 0,
    FEV6FVC REAL NOT NULL DEFAULT 0,
    FEV7 REAL NOT NULL DEFAULT 0,
    FIF25 REAL NOT NULL DEFAULT 0,
    FIF2575 REAL NOT NULL DEFAULT 0,
    FIF50 REAL NOT NULL DEFAULT 0,
    FIF75 REAL NOT NULL DEFAULT 0,
    FIFMax REAL NOT NULL DEFAULT 0,
    FIV1 REAL NOT NULL DEFAULT 0,
    FIV1FIVC REAL NOT NULL DEFAULT 0,
    FIVC REAL NOT NULL DEFAULT 0,
    FVC REAL NOT NULL DEFAULT 0,
    FVCMeanTr REAL NOT NULL DEFAULT 0,
    MMET REAL NOT NULL DEFAULT 0,
    VolPAlvPk REAL NOT NULL DEFAULT 0,
    ToFEFMax REAL NOT NULL DEFAULT 0,
    VolExtrap REAL NOT NULL DEFAULT 0,
    PAlvPeak REAL NOT NULL DEFAULT 0,
    FEV1FEV6 REAL NOT NULL DEFAULT 0,
    FEFMaxFVC REAL NOT NULL DEFAULT 0,
    FEFMaxFEV6 REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    FVLInspiratorySourceData BLOB NOT NULL DEFAULT x'',
    FVLExpiratorySourceData BLOB NOT NULL DEFAULT x'',
    FVLTidalSourceData BLOB NOT NULL DEFAULT x'',
    FVLATSCodes TEXT NOT NULL DEFAULT '',
    VMax60 REAL NOT NULL DEFAULT 0,
    VMax70 REAL NOT NULL DEFAULT 0,
    VMax80 REAL NOT NULL DEFAULT 0,
    MP30 REAL NOT NULL DEFAULT 0,
    FEF50FVC REAL NOT NULL DEFAULT 0,
    FEF75FVC REAL NOT NULL DEFAULT 0
);
CREATE INDEX FVLDataByOwner ON FVLData (PatVisitID, EffortTime);

CREATE TABLE SVCData (
    SVCDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    VCSVC REAL NOT NULL DEFAULT 0,
    ICSVC REAL NOT NULL DEFAULT 0,
    ERVSVC REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    AutoICSVC REAL NOT NULL DEFAULT 0,
    SVCSourceData BLOB NOT NULL DEFAULT x'',
    SVCSourceTestType SMALLINT NOT NULL DEFAULT 0 CHECK (SVCSourceTestType BETWEEN 0 AND 255)
);
CREATE INDEX SVCDataByOwner ON SVCData (PatVisitID, EffortTime);

CREATE TABLE MVVData (
    MVVDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    MVV REAL NOT NULL DEFAULT 0,
    RRMVV REAL NOT NULL DEFAULT 0,
    TVMVV REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    MVVSourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX MVVDataByOwner ON MVVData (PatVisitID, EffortTime);

CREATE TABLE ExFVLData (
    ExFVLDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXTestID INTEGER NOT NULL REFERENCES GXTest (GXTestID) ON DELETE CASCADE,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortTime TEXT,
    ElapsedTime REAL NOT NULL DEFAULT 0,
    Vt REAL NOT NULL DEFAULT 0,
    ExFEV1 REAL NOT NULL DEFAULT 0,
    ExFEV1FEV1 REAL NOT NULL DEFAULT 0,
    FEFMax REAL NOT NULL DEFAULT 0,
    PEF REAL NOT NULL DEFAULT 0,
    FIFMax REAL NOT NULL DEFAULT 0,
    VtIC REAL NOT NULL DEFAULT 0,
    VtFEV1 REAL NOT NULL DEFAULT 0,
    RR REAL NOT NULL DEFAULT 0,
    VE REAL NOT NULL DEFAULT 0,
    FlowLimitation REAL NOT NULL DEFAULT 0,
    ExpTime REAL NOT NULL DEFAULT 0,
    InsTime REAL NOT NULL DEFAULT 0,
    ExFVLInspiratorySourceData BLOB NOT NULL DEFAULT x'',
    ExFVLExpiratorySourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX ExFVLDataByOwner ON ExFVLData (GXTestID, EffortTime);

CREATE TABLE DLCOData (
    DLCODataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    DLCOcor REAL NOT NULL DEFAULT 0,
    DLCOunc REAL NOT NULL DEFAULT 0,
    DLVA REAL NOT NULL DEFAULT 0,
    Dm REAL NOT NULL DEFAULT 0,
    ERVSB REAL NOT NULL DEFAULT 0,
    FRCSB REAL NOT NULL DEFAULT 0,
    Kco REAL NOT NULL DEFAULT 0,
    RVSB REAL NOT NULL DEFAULT 0,
    RVTLCSB REAL NOT NULL DEFAULT 0,
    SVCSB REAL NOT NULL DEFAULT 0,
    TAU REAL NOT NULL DEFAULT 0,
    TLCSB REAL NOT NULL DEFAULT 0,
    VA REAL NOT NULL DEFAULT 0,
    FiNe REAL NOT NULL DEFAULT 0,
    FeNe REAL NOT NULL DEFAULT 0,
    FiCO REAL NOT NULL DEFAULT 0,
    FeCO REAL NOT NULL DEFAULT 0,
    BHT REAL NOT NULL DEFAULT 0,
    IVC REAL NOT NULL DEFAULT 0,
    StartCollectVol REAL NOT NULL DEFAULT 0,
    StopCollectVol REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    DLCOSVCSourceData BLOB NOT NULL DEFAULT x'',
    DLCOGasSourceData BLOB NOT NULL DEFAULT x'',
    DLCOATSCodes TEXT NOT NULL DEFAULT '',
    CollectionProtocol SMALLINT NOT NULL DEFAULT 0 CHECK (CollectionProtocol BETWEEN -32768 AND 32767),
    MouthPressureError INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX DLCODataByOwner ON DLCOData (PatVisitID, EffortTime);

CREATE TABLE FRCData (
    FRCDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    ClearIndex REAL NOT NULL DEFAULT 0,
    FinalN2 REAL NOT NULL DEFAULT 0,
    FRCN2 REAL NOT NULL DEFAULT 0,
    RVN2 REAL NOT NULL DEFAULT 0,
    RVTLCN2 REAL NOT NULL DEFAULT 0,
    TLCN2 REAL NOT NULL DEFAULT 0,
    VDanN2 REAL NOT NULL DEFAULT 0,
    WashTime REAL NOT NULL DEFAULT 0,
    SwitchInError REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    FRCSourceData BLOB NOT NULL DEFAULT x'',
    FRCATSCodes TEXT NOT NULL DEFAULT '',
    FRCSVCSourceData BLOB NOT NULL DEFAULT x'',
    ExternalDeadspace REAL NOT NULL DEFAULT 0
);
CREATE INDEX FRCDataByOwner ON FRCData (PatVisitID, EffortTime);

CREATE TABLE PlethData (
    PlethDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    RVPleth REAL NOT NULL DEFAULT 0,
    RVTLCPl REAL NOT NULL DEFAULT 0,
    TGVPleth REAL NOT NULL DEFAULT 0,
    TLCPleth REAL NOT NULL DEFAULT 0,
    TrappGas REAL NOT NULL DEFAULT 0,
    Gaw REAL NOT NULL DEFAULT 0,
    Raw REAL NOT NULL DEFAULT 0,
    RawExpiratory REAL NOT NULL DEFAULT 0,
    RawInspiratory REAL NOT NULL DEFAULT 0,
    sGaw REAL NOT NULL DEFAULT 0,
    sRaw REAL NOT NULL DEFAULT 0,
    VPant REAL NOT NULL DEFAULT 0,
    VPantFreq REAL NOT NULL DEFAULT 0,
    SwitchInError REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    PlethRAWSelected INTEGER NOT NULL DEFAULT 0,
    PlethTGVSelected INTEGER NOT NULL DEFAULT 0,
    PlethSourceType SMALLINT NOT NULL DEFAULT 0 CHECK (PlethSourceType BETWEEN 0 AND 255),
    PlethClosedSourceData BLOB NOT NULL DEFAULT x'',
    PlethOpenSourceData BLOB NOT NULL DEFAULT x'',
    PlethOpenSlope REAL NOT NULL DEFAULT 0,
    PlethOpenOffset REAL NOT NULL DEFAULT 0,
    PlethClosedSlope REAL NOT NULL DEFAULT 0,
    PlethClosedOffset REAL NOT NULL DEFAULT 0,
    PlethOpenISlope REAL NOT NULL DEFAULT 0,
    PlethOpenIOffset REAL NOT NULL DEFAULT 0,
    PlethOpenESlope REAL NOT NULL DEFAULT 0,
    PlethOpenEOffset REAL NOT NULL DEFAULT 0,
    PlethAutoOpenSlope REAL NOT NULL DEFAULT 0,
    PlethAutoOpenOffset REAL NOT NULL DEFAULT 0,
    PlethAutoClosedSlope REAL NOT NULL DEFAULT 0,
    PlethAutoClosedOffset REAL NOT NULL DEFAULT 0,
    PlethAutoOpenISlope REAL NOT NULL DEFAULT 0,
    PlethAutoOpenIOffset REAL NOT NULL DEFAULT 0,
    PlethAutoOpenESlope REAL NOT NULL DEFAULT 0,
    PlethAutoOpenEOffset REAL NOT NULL DEFAULT 0,
    PlethATSCodes TEXT NOT NULL DEFAULT '',
    PlethSVCSourceData BLOB NOT NULL DEFAULT x'',
    ExternalResistance REAL NOT NULL DEFAULT 0,
    BoxVolume REAL NOT NULL DEFAULT 0
);
CREATE INDEX PlethDataByOwner ON PlethData (PatVisitID, EffortTime);

CREATE TABLE SBN2Data (
    SBN2DataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    CC REAL NOT NULL DEFAULT 0,
    CCFRC REAL NOT NULL DEFAULT 0,
    CCTLC REAL NOT NULL DEFAULT 0,
    CV REAL NOT NULL DEFAULT 0,
    CVVC REAL NOT NULL DEFAULT 0,
    DPhase3 REAL NOT NULL DEFAULT 0,
    N27501250 REAL NOT NULL DEFAULT 0,
    SVCSBN2 REAL NOT NULL DEFAULT 0,
    TLCSBN2 REAL NOT NULL DEFAULT 0,
    VDanSBN2 REAL NOT NULL DEFAULT 0,
    ICSBN2 REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    SBN2SourceData BLOB NOT NULL DEFAULT x'',
    SBN2SVCSourceData BLOB NOT NULL DEFAULT x'',
    ExternalDeadspace REAL NOT NULL DEFAULT 0
);
CREATE INDEX SBN2DataByOwner ON SBN2Data (PatVisitID, EffortTime);

CREATE TABLE DeltaCO2Data (
    DeltaCO2DataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    Vt REAL NOT NULL DEFAULT 0,
    Vd REAL NOT NULL DEFAULT 0,
    VdVt REAL NOT NULL DEFAULT 0,
    FRC REAL NOT NULL DEFAULT 0,
    RR REAL NOT NULL DEFAULT 0,
    DPhase3 REAL NOT NULL DEFAULT 0,
    Ti REAL NOT NULL DEFAULT 0,
    Te REAL NOT NULL DEFAULT 0,
    Ttot REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    DeltaCO2SourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX DeltaCO2DataByOwner ON DeltaCO2Data (PatVisitID, EffortTime);

CREATE TABLE NICOData (
    NICODataID INTEGER PRIMARY KEY AUTOINCREMENT,
    GXTestID INTEGER NOT NULL REFERENCES GXTest (GXTestID) ON DELETE CASCADE,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortTime TEXT,
    ElapsedTime REAL NOT NULL DEFAULT 0,
    Qt REAL NOT NULL DEFAULT 0,
    SV REAL NOT NULL DEFAULT 0,
    QtIndex REAL NOT NULL DEFAULT 0,
    SVIndex REAL NOT NULL DEFAULT 0,
    FeqCO2 REAL NOT NULL DEFAULT 0,
    PredQT REAL NOT NULL DEFAULT 0,
    Correlation REAL NOT NULL DEFAULT 0,
    MeanRR REAL NOT NULL DEFAULT 0,
    SdRR REAL NOT NULL DEFAULT 0,
    PvCO2 REAL NOT NULL DEFAULT 0,
    CvaCO2 REAL NOT NULL DEFAULT 0,
    VO2 REAL NOT NULL DEFAULT 0,
    VCO2 REAL NOT NULL DEFAULT 0,
    HR REAL NOT NULL DEFAULT 0,
    PetCO2 REAL NOT NULL DEFAULT 0,
    Vt REAL NOT NULL DEFAULT 0,
    HgB REAL NOT NULL DEFAULT 0,
    HgbGmL REAL NOT NULL DEFAULT 0,
    SaO2 REAL NOT NULL DEFAULT 0,
    Watts REAL NOT NULL DEFAULT 0,
    DO2 REAL NOT NULL DEFAULT 0,
    PeqCO2 REAL NOT NULL DEFAULT 0,
    CavO2 REAL NOT NULL DEFAULT 0,
    NICO REAL NOT NULL DEFAULT 0,
    CaO2 REAL NOT NULL DEFAULT 0,
    CvO2 REAL NOT NULL DEFAULT 0,
    VO2DO2 REAL NOT NULL DEFAULT 0,
    VO2PkVO2 REAL NOT NULL DEFAULT 0,
    WorkPkWork REAL NOT NULL DEFAULT 0,
    VO2ExtrapPkVO2 REAL NOT NULL DEFAULT 0,
    PaCO2_est REAL NOT NULL DEFAULT 0,
    Corrections SMALLINT NOT NULL DEFAULT 0 CHECK (Corrections BETWEEN 0 AND 255),
    NICOSourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX NICODataByOwner ON NICOData (GXTestID);

CREATE TABLE MipData (
    MipDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    MEP REAL NOT NULL DEFAULT 0,
    MIP REAL NOT NULL DEFAULT 0,
    PercentTLC REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    MipSourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX MipDataByOwner ON MipData (PatVisitID, EffortTime);

CREATE TABLE P100Data (
    P100DataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    RR REAL NOT NULL DEFAULT 0,
    Vt REAL NOT NULL DEFAULT 0,
    VE REAL NOT NULL DEFAULT 0,
    Pocc REAL NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    P100SourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX P100DataByOwner ON P100Data (PatVisitID, EffortTime);

CREATE TABLE StaticData (
    StaticDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    CstE REAL NOT NULL DEFAULT 0,
    CstI REAL NOT NULL DEFAULT 0,
    SpCstE REAL NOT NULL DEFAULT 0,
    SpCstI REAL NOT NULL DEFAULT 0,
    PtpMax REAL NOT NULL DEFAULT 0,
    PtpMaxVol REAL NOT NULL DEFAULT 0,
    Ptp90TLC REAL NOT NULL DEFAULT 0,
    Ptp80TLC REAL NOT NULL DEFAULT 0,
    Ptp70TLC REAL NOT NULL DEFAULT 0,
    Ptp60TLC REAL NOT NULL DEFAULT 0,
    Ptp50TLC REAL NOT NULL DEFAULT 0,
    Ptp40TLC REAL NOT NULL DEFAULT 0,
    Ptp30TLC REAL NOT NULL DEFAULT 0,
    Ptp20TLC REAL NOT NULL DEFAULT 0,
    Ptp90PredTLC REAL NOT NULL DEFAULT 0,
    Ptp80PredTLC REAL NOT NULL DEFAULT 0,
    Ptp70PredTLC REAL NOT NULL DEFAULT 0,
    Ptp60PredTLC REAL NOT NULL DEFAULT 0,
    Ptp50PredTLC REAL NOT NULL DEFAULT 0,
    Ptp40PredTLC REAL NOT NULL DEFAULT 0,
    Ptp30PredTLC REAL NOT NULL DEFAULT 0,
    Ptp20PredTLC REAL NOT NULL DEFAULT 0,
    PtpFRC REAL NOT NULL DEFAULT 0,
    TLCSt REAL NOT NULL DEFAULT 0,
    ICSt REAL NOT NULL DEFAULT 0,
    CoEffRetr REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    ISelect INTEGER NOT NULL DEFAULT 0,
    ESelect INTEGER NOT NULL DEFAULT 0,
    RecoilSelect INTEGER NOT NULL DEFAULT 0,
    StaticSourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX StaticDataByOwner ON StaticData (PatVisitID, EffortTime);

CREATE TABLE DynamicData (
    DynamicDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    RRDyn REAL NOT NULL DEFAULT 0,
    TVDyn REAL NOT NULL DEFAULT 0,
    Cdyn REAL NOT NULL DEFAULT 0,
    CdynCst REAL NOT NULL DEFAULT 0,
    RpIDyn REAL NOT NULL DEFAULT 0,
    RpEDyn REAL NOT NULL DEFAULT 0,
    RpDyn REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    DynamicSourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX DynamicDataByOwner ON DynamicData (PatVisitID, EffortTime);

CREATE TABLE StrapRawData (
    StrapRawDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    Raw REAL NOT NULL DEFAULT 0,
    Gaw REAL NOT NULL DEFAULT 0,
    sRaw REAL NOT NULL DEFAULT 0,
    sGaw REAL NOT NULL DEFAULT 0,
    PantFreqRawStrap REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    StrapRawSourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX StrapRawDataByOwner ON StrapRawData (PatVisitID, EffortTime);

CREATE TABLE StrapTGVData (
    StrapTGVDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    TGV REAL NOT NULL DEFAULT 0,
    RV REAL NOT NULL DEFAULT 0,
    TLC REAL NOT NULL DEFAULT 0,
    SwitchInError REAL NOT NULL DEFAULT 0,
    PantFreqTGVStrap REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    StrapTGVSourceData BLOB NOT NULL DEFAULT x''
);
CREATE INDEX StrapTGVDataByOwner ON StrapTGVData (PatVisitID, EffortTime);

CREATE TABLE FOTData (
    FOTDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortManual INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    EffortRpLp INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    DiscFn REAL NOT NULL DEFAULT 0,
    FRes REAL NOT NULL DEFAULT 0,
    AvrR_4_24 REAL NOT NULL DEFAULT 0,
    AvrX_4_24 REAL NOT NULL DEFAULT 0,
    FDep_4_24 REAL NOT NULL DEFAULT 0,
    AvrRFull REAL NOT NULL DEFAULT 0,
    AvrXFull REAL NOT NULL DEFAULT 0,
    FDepFull REAL NOT NULL DEFAULT 0,
    FOTResults BLOB NOT NULL DEFAULT x'',
    FITCoef BLOB NOT NULL DEFAULT x''
);
CREATE INDEX FOTDataByOwner ON FOTData (PatVisitID, EffortTime);

CREATE TABLE BloodData (
    BloodDataID INTEGER PRIMARY KEY AUTOINCREMENT,
    PatVisitID INTEGER NOT NULL REFERENCES PatVisit (PatVisitID) ON DELETE CASCADE,
    EffortTime TEXT,
    EffortTypeID SMALLINT NOT NULL DEFAULT 0 CHECK (EffortTypeID BETWEEN 0 AND 255),
    BaseExcess REAL NOT NULL DEFAULT 0,
    CvP REAL NOT NULL DEFAULT 0,
    COHb REAL NOT NULL DEFAULT 0,
    CvO2 REAL NOT NULL DEFAULT 0,
    CaO2 REAL NOT NULL DEFAULT 0,
    HCO3 REAL NOT NULL DEFAULT 0,
    Lactate REAL NOT NULL DEFAULT 0,
    HCT REAL NOT NULL DEFAULT 0,
    Hgb REAL NOT NULL DEFAULT 0,
    HgbGmL REAL NOT NULL DEFAULT 0,
    HgbFX REAL NOT NULL DEFAULT 0,
    FIO2 REAL NOT NULL DEFAULT 0,
    MetHb REAL NOT NULL DEFAULT 0,
    PAaO2 REAL NOT NULL DEFAULT 0,
    PaCO2 REAL NOT NULL DEFAULT 0,
    PaO2 REAL NOT NULL DEFAULT 0,
    PAO2Alv REAL NOT NULL DEFAULT 0,
    PvCO2 REAL NOT NULL DEFAULT 0,
    PvO2 REAL NOT NULL DEFAULT 0,
    pH REAL NOT NULL DEFAULT 0,
    QspQt REAL NOT NULL DEFAULT 0,
    SaO2 REAL NOT NULL DEFAULT 0,
    SvO2 REAL NOT NULL DEFAULT 0,
    Temperature REAL NOT NULL DEFAULT 0,
    vpH REAL NOT NULL DEFAULT 0,
    CavO2 REAL NOT NULL DEFAULT 0,
    PavO2 REAL NOT NULL DEFAULT 0,
    CvaCO2 REAL NOT NULL DEFAULT 0,
    EffortCDUs REAL NOT NULL DEFAULT 0,
    EffortArtificial INTEGER NOT NULL DEFAULT 0,
    EffortSelected INTEGER NOT NULL DEFAULT 0,
    PFProtocolStageIndex SMALLINT CHECK (PFProtocolStageIndex BETWEEN 0 AND 255),
    SupO2Device TEXT NOT NULL DEFAULT '',
    QspQtManuallyEntered INTEGER NOT NULL DEFAULT 0,
    CvO2ManuallyEntered INTEGER NOT NULL DEFAULT 0,
    PAO2ManuallyEntered INTEGER NOT NULL DEFAULT 0,
    BaseExcessManuallyEntered INTEGER NOT NULL DEFAULT 0,
    HCO3ManuallyEntered INTEGER NOT NULL DEFAULT 0,
    SaO2ManuallyEntered INTEGER NOT NULL DEFAULT 0,
    SvO2ManuallyEntered INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX BloodDataByOwner ON BloodData (PatVisitID, EffortTime);
)sql"},
            {6, "Patients in the order of their names and numbers, letter case aside", R"sql(
-- The visit list's first page by name or number reads these in order
-- instead of sorting every visit.
CREATE INDEX PatientByLastNameFolded ON Patient (PatientLastName COLLATE NOCASE, PatientLastName);
CREATE INDEX PatientByIDNumFolded ON Patient (PatientIDNum COLLATE NOCASE, PatientIDNum);
)sql"},
            {7, "The challenge agent of a protocol without a challenge", R"sql(
-- A cleared protocol names agent 1; without the row such a protocol would
-- not load on a fresh database.
INSERT INTO ChallengeAgent (ChallengeAgentID, ChallengeAgentName, ChallengeAgentType)
VALUES (1, '<none>', 0) ON CONFLICT (ChallengeAgentID) DO NOTHING;
)sql"},
        };
        // Positions count from 0 and revision numbers from 1, so revisions[4] is revision 5, the
        // one that creates the effort tables. Putting an entry in front of it would make this line
        // read another script. The reference is good only until the vector next grows: the
        // push_back below may move every element to new memory. It works there because the new
        // script is complete before the vector is touched, but effortTables must not be used after
        // that statement.
        const std::string& effortTables = revisions[4].script;
        // The new column has to follow the rebuild. FRCData has 23 columns in revision 5; with
        // MeasuredVDanN2 added first, SELECT * would give 24 values for the 23 columns of
        // FRCDataRebuilt, and the insert would be refused. The column has neither NOT NULL nor a
        // default, so efforts stored before this revision read NULL there, which tells an effort
        // without a measured value from one that measured 0. VDanN2 itself remains in the table.
        revisions.push_back({8, "Effort values may be NULL; the FRC effort keeps its measured dead space",
                             NullableEffortValuesScript(effortTables) +
                                 "ALTER TABLE FRCData ADD COLUMN MeasuredVDanN2 REAL;\n"});
        // The script comes from a function rather than a literal and is fetched once, while the
        // list is being built. Its place in the order matters: PFProtocol is created in revision 2
        // and CalibrationDefaults in revision 3, and the agent with id 1, which a protocol without
        // a challenge names, is inserted by revision 7. Rows that rely on any of these can only be
        // added after them.
        revisions.push_back({9, "The default protocol and the calibration defaults", FirstStartSeedScript()});
        // Take a.b.dtx held by visits 5, 12 and 17: 5 keeps it and the others are in Later.
        // Without its dots the name is abdtx, and stripping those characters from the right leaves
        // a.b. with the last dot, so the stem is a.b and the extension .dtx. Visit 17 then tries
        // a.b_visit17.dtx, and if that is held a.b_visit17_2.dtx, until a name is free. The names
        // are settled in a temporary table before any row changes. The UPDATE's WHERE keeps other
        // visits from being set to NULL, and the unique index can only follow the renaming.
        revisions.push_back({10, "No two visits share a DTX file name", R"sql(
-- Two workstations could once store the same name. The visit stored first
-- keeps it; each later one gets its visit id before the extension
-- (name_visit17.dtx), a form the store never chooses, or where a visit
-- holds that name already a further number (name_visit17_2.dtx). No two
-- later visits can end on one name: each name holds its own visit id. The
-- prefix up to the last dot is what rtrim leaves when told to strip every
-- other character.
CREATE TEMP TABLE DTXRename AS
WITH RECURSIVE
Later (PatVisitID, Stem, Extension) AS (
    SELECT PatVisitID,
           CASE WHEN instr(DTXName, '.') = 0 THEN DTXName
                ELSE substr(DTXName, 1, length(rtrim(DTXName, replace(DTXName, '.', ''))) - 1) END,
           CASE WHEN instr(DTXName, '.') = 0 THEN ''
                ELSE substr(DTXName, length(rtrim(DTXName, replace(DTXName, '.', '')))) END
    FROM PatVisit AS Visit
    WHERE DTXName <> '' AND EXISTS (
        SELECT 1 FROM PatVisit AS Earlier
        WHERE Earlier.DTXName = Visit.DTXName AND Earlier.PatVisitID < Visit.PatVisitID)),
Attempt (PatVisitID, Stem, Extension, Number, Name) AS (
    SELECT PatVisitID, Stem, Extension, 1, Stem || '_visit' || PatVisitID || Extension FROM Later
    UNION ALL
    SELECT PatVisitID, Stem, Extension, Number + 1,
           Stem || '_visit' || PatVisitID || '_' || (Number + 1) || Extension
    FROM Attempt WHERE Name IN (SELECT DTXName FROM PatVisit))
SELECT PatVisitID, Name FROM Attempt WHERE Name NOT IN (SELECT DTXName FROM PatVisit);
UPDATE PatVisit SET DTXName = (SELECT Name FROM DTXRename WHERE DTXRename.PatVisitID = PatVisit.PatVisitID)
WHERE PatVisitID IN (SELECT PatVisitID FROM DTXRename);
DROP TABLE DTXRename;
DROP INDEX PatVisitByDTXName;
CREATE UNIQUE INDEX PatVisitByDTXName ON PatVisit (DTXName) WHERE DTXName <> '';
)sql"});
        // This revision changes no row: creating the index simply fails while two visits hold the
        // same non-empty key. The second script is a query that lists those visits with their
        // patients, and the entry carries a message and a describing function along with it. Two
        // copies of one patient and time make one line with Copies 2; copies that differ in time
        // make a line each. The LEFT JOIN keeps a visit whose patient is not found, and the lines
        // follow the lowest visit id in each. Visits with an empty key are left out of both the
        // index and the query.
        revisions.push_back({11, "No two visits share a key", R"sql(
CREATE UNIQUE INDEX PatVisitByGUID ON PatVisit (PatVisitGUID) WHERE PatVisitGUID <> '';
)sql",
                             R"sql(
SELECT Patient.PatientIDNum, Patient.PatientLastName, Patient.PatientFirstName, Patient.PatientMidName,
       PatVisit.VisitDateTime, count(*) AS Copies
FROM PatVisit LEFT JOIN Patient ON Patient.PatientGUID = PatVisit.PatientGUID
WHERE PatVisit.PatVisitGUID IN (
    SELECT PatVisitGUID FROM PatVisit WHERE PatVisitGUID <> '' GROUP BY PatVisitGUID HAVING count(*) > 1)
GROUP BY PatVisit.PatVisitGUID, Patient.PatientIDNum, Patient.PatientLastName, Patient.PatientFirstName,
         Patient.PatientMidName, PatVisit.VisitDateTime
ORDER BY min(PatVisit.PatVisitID)
)sql",
                             QVXDuplicateVisitKeysMessage, QVXDescribeDuplicateVisit});
        // revisions[3] is revision 4, whose script defines GXTest, GXWindow and GXExclusion; the
        // rewritten text is finished before push_back can move the vector's elements. The two
        // flags are added after the rebuild, since the rebuilt GXTest has only the columns of
        // revision 4 and the copy by position would not fit a wider table. SQLite accepts a new
        // NOT NULL column only with a default that is not NULL; with DEFAULT 0, all tests already
        // stored read as not placed by hand.
        revisions.push_back(
            {12, "An exercise test's seconds beyond nine hours; thresholds placed by hand",
             WidenedElapsedTimesScript(revisions[3].script) +
                 "ALTER TABLE GXTest ADD COLUMN ATPlacedByHand INTEGER NOT NULL DEFAULT 0;\n"
                 "ALTER TABLE GXTest ADD COLUMN RCPlacedByHand INTEGER NOT NULL DEFAULT 0;\n"});
        // From here on the list is fixed: the returned vector becomes the constant static above,
        // and the scripts computed along the way are stored in it as ordinary text. A caller
        // cannot tell a generated revision from a literal one.
        return revisions;
    }();
    // The numbers start again at 1, since this list belongs to a database of its own, and the same
    // number means something different in the patient list. AuditStaffID and AuditWorkstation are
    // plain text because the Staff and Workstation tables are in the patient database, and an
    // SQLite foreign key cannot reach into another database. Deleting an Audit row removes its
    // AuditChange rows by cascade; AuditChangeByAudit starts with AuditGUID, so it serves both
    // that lookup and reading the changes of one record in their order. AuditTime has no default
    // and must be given with each record.
    static const std::vector<QVXSchemaRevision> audit = {
        {1, "Version table", R"sql(
CREATE TABLE Version (
    VersionID INTEGER NOT NULL
);
INSERT INTO Version (VersionID) VALUES (500);
)sql"},
        {2, "Audit records and their changes", R"sql(
CREATE TABLE Audit (
    AuditGUID TEXT NOT NULL PRIMARY KEY,
    AuditTime TEXT NOT NULL,
    AuditStaffID TEXT NOT NULL DEFAULT '',
    AuditWorkstation TEXT NOT NULL DEFAULT '',
    Type SMALLINT NOT NULL DEFAULT 0 CHECK (Type BETWEEN -32768 AND 32767),
    AnyChanges INTEGER NOT NULL DEFAULT 0,
    AppID SMALLINT NOT NULL DEFAULT 0 CHECK (AppID BETWEEN -32768 AND 32767),
    Data1 INTEGER NOT NULL DEFAULT 0,
    Data2 TEXT NOT NULL DEFAULT ''
);
CREATE INDEX AuditByTime ON Audit (AuditTime);

CREATE TABLE AuditChange (
    AuditChangeID INTEGER PRIMARY KEY AUTOINCREMENT,
    AuditGUID TEXT NOT NULL REFERENCES Audit (AuditGUID) ON DELETE CASCADE,
    AuditChangeIndex SMALLINT NOT NULL DEFAULT 0 CHECK (AuditChangeIndex BETWEEN -32768 AND 32767),
    AuditChangeLevel SMALLINT NOT NULL DEFAULT 0 CHECK (AuditChangeLevel BETWEEN -32768 AND 32767),
    AuditChangeCategory SMALLINT NOT NULL DEFAULT 0 CHECK (AuditChangeCategory BETWEEN -32768 AND 32767),
    AuditChangeItem SMALLINT NOT NULL DEFAULT 0 CHECK (AuditChangeItem BETWEEN -32768 AND 32767),
    AuditChangeOldValue TEXT NOT NULL DEFAULT '',
    AuditChangeNewValue TEXT NOT NULL DEFAULT '',
    AuditChangeMiscValue TEXT NOT NULL DEFAULT ''
);
CREATE INDEX AuditChangeByAudit ON AuditChange (AuditGUID, AuditChangeIndex);
)sql"},
    };
    // The query database lives only on the shared server.
    static const std::vector<QVXSchemaRevision> none;
    // There is no default label, so a compiler that checks switches over enumerations can point
    // here when a new kind of database is added. Until such a kind has a case, it would fall
    // through to the empty list.
    switch (kind)
    {
    // Choosing a list costs nothing beyond this branch, as each list was completed before the
    // switch was reached.
    case QVXDbDatabaseKind::Patient:
        // What is returned is the shared list itself, not a copy; with its long scripts a copy for
        // each call would be a waste. It remains valid for callers that keep the reference.
        return patient;
    // Audit records are a kind of their own, so their tables are created and upgraded separately
    // from the patient tables, and a revision added to one list has no effect on the other.
    case QVXDbDatabaseKind::Audit:
        // This list consists of literals only, so nothing in it depends on the text of another
        // revision, and unlike in the patient list its entries are not looked up by position.
        return audit;
    // Named explicitly although it has no list, which shows that the case was considered and keeps
    // the switch complete for the compiler.
    case QVXDbDatabaseKind::Query:
        // Leaves the switch and goes to the shared return below, where any value without a case of
        // its own ends up too.
        break;
    }
    // An empty list rather than an error: a caller that walks through the revisions finds nothing
    // to apply. As the function returns a reference, the empty list has to be a static object as
    // well; a temporary would be gone by the time the caller looked at it.
    return none;
}
