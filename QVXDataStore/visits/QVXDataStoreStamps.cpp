// Last-modified stamps, and the copies from the shared database into the
// workstation's local one.
//
// Table LastModified holds one row per stamped table (and one for the
// patient demographics): the time of the latest store or delete that wrote
// it, on the database server's clock, so that stations with clocks apart
// stamp alike. A stamp only moves forward. Stores stamp inside their own
// transaction, so a stamp never tells of a change that was rolled back.
#include "QVXDataStore.h"

#include "QVXDataStoreReport.h"
#include "QVXDbDialect.h"
#include "QVXDbStatement.h"
#include "QVXDbTransaction.h"
#include "QVXRecordset.h"

#include <map>

namespace
{
// Tables copied together: a parent before its children, which cannot be
// copied without it.
using QVXTableGroup = std::vector<const char*>;

const std::vector<QVXTableGroup>& ResourceTableGroups()
{
    static const std::vector<QVXTableGroup> groups = {
        {"AlarmSet", "Alarm"},
        {"BreathThreshold"},
        {"Config"},
        {"ExProtocol", "ExProtocolStage"},
        {"GXScript"},
        {"StdEvents"},
        {"ChallengeAgent"},
        {"EffortType"},
        {"PFProtocol", "PFProtocolStage"},
        {"ParamsDef"},
        {"Hardware"},
        {"FOTBacterialFilter"},
        {"ReviewStatus"},
        {"DoctorFunction"},
        {"Diagnosis"},
        {"Medication"},
        {"PostComment"},
        {"InterpDoctor"},
        {"GXECGInterp"},
        {"GXStoppedReason"},
        {"VisitAuxData"},
        {"ExternalDevice", "ExternalDeviceChannel"},
        {"Header", "HeaderField"},
        {"Report", "ReportPage"},
        {"Dictionary"},
        {"DefaultDictionary"},
        {"HISSetup", "HISInfo", "HISDemographic", "HISPFTest", "HISGXTest", "HISGXBxB"},
        {"Site"},
        {"Role"},
        {"Staff"},
        {"Workstation"},
        {"CalibrationDefaults"},
        {"Calibration"},
        {"ExternalDeviceCalibration"},
        {"PredAuthor", "PredVariable"},
        {"PredSelectedAuthors"},
        {"RaceCorrection"},
        {"GXPredAuthor", "GXPredVariable"},
        {"GXPredSelectedAuthors"},
    };
    return groups;
}

const std::vector<QVXTableGroup>& PatientTableGroups()
{
    static const std::vector<QVXTableGroup> groups = {{"Patient"}};
    return groups;
}

// Whether the database has the table; a question that fails counts as yes,
// so that the statements on it run and report their error.
bool HasTable(QVXDbConnection& database, const std::string& table)
{
    QVXDbStatement probe(database, database.GetDialect().TableExists());
    if (!probe.IsPrepared() || !probe.BindText(1, table))
        return true;
    const QVXDbStepResult step = probe.Step();
    return step != QVXDbStepResult::Done;
}

// Whether the database holds any visit; a database that cannot say is
// taken to hold one.
bool HoldsVisits(QVXDbConnection& database)
{
    if (!HasTable(database, "PatVisit"))
        return false;
    QVXDbStatement visits(database, "SELECT PatVisitID FROM PatVisit" + database.GetDialect().Limit(1));
    return !visits.IsPrepared() || visits.Step() != QVXDbStepResult::Done;
}

bool ReadStamps(QVXDbConnection& database, std::map<std::string, QVXOleDateTime>& stamps)
{
    QVXDbStatement rows(database, "SELECT TableName, LastModified FROM LastModified");
    if (!rows.IsPrepared())
        return false;
    QVXDbStepResult step = rows.Step();
    for (; step == QVXDbStepResult::Row; step = rows.Step())
        stamps[rows.ReadText("TableName")] = rows.ReadDateTime("LastModified");
    return step == QVXDbStepResult::Done && !rows.Failed();
}

// Every row of the table, column by column as the source gives them.
bool CopyRows(QVXDbConnection& source, QVXDbConnection& target, const std::string& table)
{
    QVXDbStatement rows(source, "SELECT * FROM " + table);
    if (!rows.IsPrepared())
    {
        target.SetLastError(source.GetLastError());
        return false;
    }
    QVXDbStatement insert(target);
    std::vector<std::string> columns;
    QVXDbStepResult step = rows.Step();
    for (; step == QVXDbStepResult::Row; step = rows.Step())
    {
        if (columns.empty())
        {
            std::string names;
            std::string placeholders;
            for (int index = 0; index < rows.GetFieldCount(); ++index)
            {
                columns.push_back(rows.GetFieldName(index));
                if (!QVXDbDialect::IsPlainIdentifier(columns.back()))
                {
                    target.SetLastError("Invalid column name in table " + table + ".");
                    return false;
                }
                names += (index == 0 ? "" : ", ") + QVXDbDialect::Identifier(columns.back());
                placeholders += index == 0 ? "?" : ", ?";
            }
            if (!insert.Prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + placeholders + ")"))
                return false;
        }
        insert.Reset();
        for (size_t index = 0; index < columns.size(); ++index)
        {
            const QVXDbValue* value = rows.GetValue(columns[index]);
            if (!insert.Bind(static_cast<int>(index + 1), value != nullptr ? *value : QVXDbValue::Null()))
                return false;
        }
        if (insert.Step() == QVXDbStepResult::Error)
            return false;
    }
    if (step == QVXDbStepResult::Error || rows.Failed())
    {
        target.SetLastError(source.GetLastError());
        return false;
    }
    return true;
}

bool IsDue(const QVXTableGroup& group, const std::map<std::string, QVXOleDateTime>& stamps,
           const QVXOleDateTime& since, bool everything)
{
    if (everything || since.GetStatus() != QVXOleDateTime::Status::Valid)
        return true;
    for (const char* table : group)
    {
        auto stamp = stamps.find(table);
        // Tables no store writes carry no stamp: they are always copied.
        if (stamp == stamps.end() || stamp->second.GetStatus() != QVXOleDateTime::Status::Valid ||
            stamp->second > since)
            return true;
    }
    return false;
}

bool CopyStamp(QVXDbConnection& target, const std::string& name, const QVXOleDateTime& stamp)
{
    return target.Execute("INSERT INTO LastModified (TableName, LastModified) VALUES (?, ?) ON CONFLICT "
                          "(TableName) DO UPDATE SET LastModified = excluded.LastModified",
                          {QVXDbValue::Text(name), QVXDbValue::DateTime(stamp)});
}
} // namespace

void QVXDataStore::StampTable(const std::string& table) const
{
    if (!m_patientDatabase || !m_patientDatabase->IsOpen())
    {
        ReportDatabaseError("The database is not open.");
        return;
    }
    if (!StampTables(*m_patientDatabase, {table}))
        ReportDatabaseError(m_patientDatabase->GetLastError());
}

bool QVXDataStore::StampTables(QVXDbConnection& database, const std::vector<std::string>& tables) const
{
    const QVXDbDialect& dialect = database.GetDialect();
    const std::string stamp = "INSERT INTO LastModified (TableName, LastModified) VALUES (?, " +
                              dialect.CurrentLocalTime() +
                              ") ON CONFLICT (TableName) DO UPDATE SET LastModified = " +
                              dialect.Greatest("LastModified.LastModified", "excluded.LastModified");
    for (const std::string& table : tables)
    {
        if (!database.Execute(stamp, {QVXDbValue::Text(table)}))
            return false;
    }
    return true;
}

QVXOleDateTime QVXDataStore::GetResourceTablesLastModified() const
{
    if (!m_patientDatabase)
        return QVXOleDateTime();
    QVXRecordset latest(*m_patientDatabase);
    if (!latest.Open("SELECT MAX(LastModified) AS Latest FROM LastModified WHERE TableName <> ?",
                     {QVXDbValue::Text(patientDemographicsStamp)}))
    {
        ReportDatabaseError(latest.GetLastError());
        return QVXOleDateTime();
    }
    return latest.ReadDateTime("Latest");
}

QVXOleDateTime QVXDataStore::GetPatientDemographicsLastModified() const
{
    if (!m_patientDatabase)
        return QVXOleDateTime();
    QVXRecordset stamp(*m_patientDatabase);
    if (!stamp.Open("SELECT LastModified FROM LastModified WHERE TableName = ?",
                    {QVXDbValue::Text(patientDemographicsStamp)}))
    {
        ReportDatabaseError(stamp.GetLastError());
        return QVXOleDateTime();
    }
    return stamp.HasRow() ? stamp.ReadDateTime("LastModified") : QVXOleDateTime();
}

bool QVXDataStore::HasAnyVisits() const
{
    if (!m_patientDatabase || !m_patientDatabase->IsOpen())
        return true;
    return HoldsVisits(*m_patientDatabase);
}

DS_COPY_TO_LOCAL_RETURN QVXDataStore::CopyResourceTablesToLocal(const QVXOleDateTime& since, int flag) const
{
    return CopyTablesToLocal(false, since, flag);
}

DS_COPY_TO_LOCAL_RETURN QVXDataStore::CopyPatientsToLocal() const
{
    return CopyTablesToLocal(true, QVXOleDateTime(), 1);
}

DS_COPY_TO_LOCAL_RETURN QVXDataStore::CopyTablesToLocal(bool patients, const QVXOleDateTime& since,
                                                        int flag) const
{
    // Copying the local database onto itself would only empty it.
    if (!m_patientDatabase || !m_patientDatabase->IsOpen() ||
        m_patientDatabase->GetBackend() != QVXDbBackend::PostgreSQL)
    {
        ReportDatabaseError("The data store is not open on a shared database.");
        return DS_COPY_TO_LOCAL_OPEN_FAILED;
    }
    QVXDbConnection local;
    if (!OpenLocalCopy(local))
    {
        ReportDatabaseError(m_lastError);
        return DS_COPY_TO_LOCAL_OPEN_FAILED;
    }
    if (HoldsVisits(local))
        return DS_COPY_TO_LOCAL_HAS_VISITS;

    QVXDbConnection& source = *m_patientDatabase;
    std::map<std::string, QVXOleDateTime> stamps;
    if (!ReadStamps(source, stamps))
    {
        ReportDatabaseError(source.GetLastError());
        return DS_COPY_TO_LOCAL_OPEN_FAILED;
    }
    // A store on the shared side meanwhile may leave a child without its
    // parent; the local side then refuses it and the copy is undone whole.
    QVXDbTransaction copy(local);
    if (!copy.IsActive())
    {
        ReportDatabaseError(local.GetLastError());
        return DS_COPY_TO_LOCAL_OPEN_FAILED;
    }
    bool copied = true;
    for (const QVXTableGroup& group : patients ? PatientTableGroups() : ResourceTableGroups())
    {
        // A table that a later schema brings is copied once it is there.
        if (!HasTable(source, group.front()))
            continue;
        if (!IsDue(group, stamps, since, flag != 0))
            continue;
        for (auto table = group.rbegin(); copied && table != group.rend(); ++table)
            copied = local.Execute(std::string("DELETE FROM ") + *table);
        for (auto table = group.begin(); copied && table != group.end(); ++table)
        {
            copied = CopyRows(source, local, *table);
            auto stamp = stamps.find(*table);
            if (copied && stamp != stamps.end())
                copied = CopyStamp(local, *table, stamp->second);
        }
        if (!copied)
            break;
    }
    if (copied && patients)
    {
        auto stamp = stamps.find(patientDemographicsStamp);
        if (stamp != stamps.end())
            copied = CopyStamp(local, patientDemographicsStamp, stamp->second);
    }
    if (!copied || !copy.Commit())
    {
        const std::string problem = local.GetLastError();
        copy.Rollback();
        ReportDatabaseError(problem);
        return DS_COPY_TO_LOCAL_OPEN_FAILED;
    }
    return DS_COPY_TO_LOCAL_SUCCESS;
}
