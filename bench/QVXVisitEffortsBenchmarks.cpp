/*
 * Times how long a visit's test efforts take to be stored and read back, and how long a stored
 * visit takes to open with its recomputed values. Both benchmarks build a ScratchDataStore, which
 * points the settings and data folders at a temporary place and opens a patient database there,
 * then add one visit row and fill a VisitEfforts with that row's id as owner. StoreVisit writes
 * the four collections in one transaction, and LoadInto reads one collection back by the owner's
 * id. The setup stays outside the timed loops. The environment variables belong to the whole
 * process, so two scratch stores must not live at the same time.
 */
#include "QVXDataStore.h"
#include "QVXDbTransaction.h"
#include "QVXRecordset.h"

#include "QVXDLCOEffortsCollection.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXPatient.h"
#include "QVXPlethEffortsCollection.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXSettingsHive.h"
#include "QVXVisit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// How long a visit's efforts take to reach the database and come back: one
// visit of eight FVC, three SVC, two DLCO efforts and one pleth effort with
// their traces, on the embedded database and on a PostgreSQL server (when
// PGHOST names one); and opening that visit as the workstation does.
namespace
{
const char* const commonKey = "SoftWare\\Velorant\\Common";
const char* const dataStoreKey = "SoftWare\\Velorant\\DataStore";

// getenv gives null for an unset variable, which a std::string must not be built from, so unset
// reads as empty.
std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

// Settings and data folder of the benchmark's own, so that no database
// lands in the user's data folder; the server database is dropped again.
class ScratchDataStore
{
public:
    // Does the setup in steps and returns at the first that fails, which leaves m_ready false for
    // IsReady to report. The object counts as constructed even then, so the destructor runs and
    // has to cope with a setup that stopped halfway.
    explicit ScratchDataStore(bool shared)
        : m_oldHome(Environment("QVX_HOME")), m_oldConfig(Environment("XDG_CONFIG_HOME"))
    {
        // mkdtemp writes the final name over the six X characters, so it needs a writable string
        // and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "qvx-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        // Set only once the folder exists; an empty m_folder tells the destructor that there is
        // nothing to remove.
        m_folder = pattern;
        std::filesystem::create_directories(m_folder + "/home");
        std::filesystem::create_directories(m_folder + "/config");
        setenv("QVX_HOME", (m_folder + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        // The reset follows the new variables and comes before the first use of the settings, in
        // PrepareServer or in the opening below.
        QVXResetSettingsHives();
        // PrepareServer writes the server's address into the settings, so it has to run before the
        // patient database is opened.
        if (shared && !PrepareServer())
            return;
        m_ready = m_dataStore.OpenPatientDatabase() == DS_OPEN_SUCCESS;
    }

    ~ScratchDataStore()
    {
        // The store is closed first, before the database it worked on is dropped and before its
        // folder is deleted.
        m_dataStore.Close();
        // The name is set only after CREATE DATABASE succeeded, so a database that this object did
        // not create is not dropped.
        if (!m_serverDatabase.empty())
        {
            // A separate connection does the drop, because PostgreSQL refuses to drop the database
            // a session is connected to. FORCE ends other sessions still open on it, which would
            // otherwise make the drop fail.
            QVXDbConnection server;
            if (server.Open(ServerSettings()))
                server.ExecuteScript("DROP DATABASE IF EXISTS " + m_serverDatabase + " WITH (FORCE)");
        }
        QVXResetSettingsHives();
        setenv("QVX_HOME", m_oldHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        if (!m_folder.empty())
        {
            // The overload with an error code reports a failed removal instead of throwing; an
            // exception leaving a destructor would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    // A copy would drop the same database and delete the same folder a second time.
    ScratchDataStore(const ScratchDataStore&) = delete;
    ScratchDataStore& operator=(const ScratchDataStore&) = delete;

    bool IsReady() const { return m_ready; }
    QVXDataStore& Store() { return m_dataStore; }
    // Dereferences the store's pointer without a check, so call it only after IsReady has returned
    // true.
    QVXDbConnection& Database() { return *m_dataStore.GetPatientDatabase(); }

private:
    static QVXDbConnectionSettings ServerSettings()
    {
        QVXDbConnectionSettings settings;
        settings.backend = QVXDbBackend::PostgreSQL;
        settings.host = Environment("PGHOST");
        // Without PGPORT the text is empty, atoi gives 0 and the port is passed on as 0.
        settings.port = static_cast<uint16_t>(atoi(Environment("PGPORT").c_str()));
        settings.user = Environment("PGUSER");
        // A session has to connect to some existing database before it can create another one;
        // postgres is the one a server normally has.
        settings.databaseName = Environment("PGDATABASE").empty() ? "postgres" : Environment("PGDATABASE");
        settings.connectTimeoutSeconds = 5;
        return settings;
    }

    // Creates an empty database on the server and points the scratch settings at it. It returns
    // false when PGHOST is unset, when the connection or the creation fails, or when a setting
    // cannot be written.
    bool PrepareServer()
    {
        if (Environment("PGHOST").empty())
            return false;
        QVXDbConnection server;
        if (!server.Open(ServerSettings()))
            return false;
        // The process id keeps two benchmark runs on one server apart. Process 4711 creates
        // qvx_bench_4711_dbase, while the settings receive just the prefix qvx_bench_4711_, so the
        // ending has to match the name the data store looks for.
        const std::string prefix = "qvx_bench_" + std::to_string(getpid()) + "_";
        if (!server.ExecuteScript("CREATE DATABASE " + prefix + "dbase"))
            return false;
        // Recorded before the settings are written, so that the destructor drops the database even
        // if one of them fails.
        m_serverDatabase = prefix + "dbase";
        QVXSettingsHive& settings = *QVXMachineSettings();
        const QVXDbConnectionSettings address = ServerSettings();
        // The chain stops at the first setting that cannot be written, and the caller then does
        // not open the store.
        return settings.SetValue(commonKey, "bSharedDatabaseValid", QVXSettingsValue::DWord(1)) &&
               settings.SetValue(dataStoreKey, "strSharedDatabasePrefix", QVXSettingsValue::String(prefix)) &&
               settings.SetValue(dataStoreKey, "strSharedServerHost",
                                 QVXSettingsValue::String(address.host)) &&
               settings.SetValue(dataStoreKey, "nSharedServerPort", QVXSettingsValue::DWord(address.port)) &&
               settings.SetValue(dataStoreKey, "strSharedServerUser", QVXSettingsValue::String(address.user));
    }

    std::string m_oldHome;
    std::string m_oldConfig;
    std::string m_folder;
    std::string m_serverDatabase;
    QVXDataStore m_dataStore;
    bool m_ready = false;
};

// A trace of the source data's own channels, points seconds long at 100 Hz.
void FillTrace(QVXSourceData& trace, double seconds)
{
    trace.Clear();
    const int channels = trace.GetChannelCount();
    // At 100 points a second, a trace of 15 seconds gets 1500 points and one of 4 seconds gets
    // 400.
    const int points = static_cast<int>(seconds * 100.0);
    std::vector<double> values(static_cast<size_t>(channels));
    for (int point = 0; point < points; ++point)
    {
        // Each channel is a sawtooth that starts again every 500 points, or 5 seconds, and lies
        // 0.01 above the channel before it. Point 750 of channel 2 is 0.001 * 250 + 0.01 * 2 =
        // 0.27.
        for (int channel = 0; channel < channels; ++channel)
            values[static_cast<size_t>(channel)] = 0.001 * (point % 500) + 0.01 * channel;
        trace.AddTracePoint(values);
    }
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
}

// Builds an effort without traces; the caller fills those in. The index gives the minute of the
// effort time, so index 3 stands for 10:03, and it has to stay below 60. Efforts with an even
// index are selected.
template <typename Effort> Effort MakeEffort(uint8_t kind, int index)
{
    Effort effort;
    effort.SetEffortTypeID(kind);
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 4, 10, index, 0));
    effort.SetSelected(index % 2 == 0, 0);
    return effort;
}

// The visit's efforts as a test session leaves them.
struct VisitEfforts
{
    // Fills the four collections with 44,200 trace points in total: 8 * 2900 for FVC, 3 * 3000 for
    // SVC, 2 * 4000 for DLCO and 4000 for pleth.
    explicit VisitEfforts(int32_t visitID)
    {
        QVXStoreKey owner;
        owner.SetKey(visitID);
        // The four collections have different types, so the list must name the base type; a bare
        // braced list could not be deduced.
        for (QVXCollection* efforts : std::initializer_list<QVXCollection*>{&FVC, &SVC, &DLCO, &pleth})
            efforts->SetOwnerKey(owner);
        // The predicted effort has no trace filled in and brings the FVC collection to nine
        // efforts.
        FVC.Append(MakeEffort<QVXFVCEffort>(QVXPFEffort::KindPredicted, 0));
        for (int index = 1; index <= 8; ++index)
        {
            QVXFVCEffort effort = MakeEffort<QVXFVCEffort>(QVXPFEffort::KindMeasured, index);
            FillTrace(effort.GetFVLExpiratorySourceData(), 15.0);
            FillTrace(effort.GetFVLInspiratorySourceData(), 4.0);
            FillTrace(effort.GetFVLTidalSourceData(), 10.0);
            FVC.Append(effort);
        }
        for (int index = 1; index <= 3; ++index)
        {
            QVXSVCEffort effort = MakeEffort<QVXSVCEffort>(QVXPFEffort::KindMeasured, index);
            FillTrace(effort.GetSVCSourceData(), 30.0);
            SVC.Append(effort);
        }
        for (int index = 1; index <= 2; ++index)
        {
            QVXDLCOEffort effort = MakeEffort<QVXDLCOEffort>(QVXPFEffort::KindMeasured, index);
            FillTrace(effort.GetSVCSourceData(), 20.0);
            FillTrace(effort.GetGasSourceData(), 20.0);
            DLCO.Append(effort);
        }
        QVXPlethEffort effort = MakeEffort<QVXPlethEffort>(QVXPFEffort::KindMeasured, 1);
        FillTrace(effort.GetPlethClosedSourceData(), 10.0);
        FillTrace(effort.GetPlethOpenSourceData(), 10.0);
        FillTrace(effort.GetPlethSVCSourceData(), 20.0);
        pleth.Append(effort);
    }

    QVXFVCEffortsCollection FVC;
    QVXSVCEffortsCollection SVC;
    QVXDLCOEffortsCollection DLCO;
    QVXPlethEffortsCollection pleth;
};

// The visit stores reach the per-test stores; so does the benchmark.
struct EffortStores : QVXDataStore
{
    template <typename Collection> static bool StoreOf(const QVXDataStore& store, Collection& efforts)
    {
        using StoreMember = DS_STORE_RETURN (QVXDataStore::*)(Collection*) const;
        // Naming Store through the derived struct gives access to overloads that are protected in
        // the base, and the cast picks the one for this collection type. The result is a pointer
        // to a member of QVXDataStore itself, so it can be called on a plain store that is no
        // EffortStores.
        return (store.*static_cast<StoreMember>(&EffortStores::Store))(&efforts) == DS_STORE_SUCCESS;
    }
};

// One transaction spans the four stores. The chain stops at the first store that fails, so Commit
// is reached only when the four have succeeded.
bool StoreVisit(ScratchDataStore& scratch, VisitEfforts& efforts)
{
    QVXDbTransaction visit(scratch.Database());
    const QVXDataStore& store = scratch.Store();
    return EffortStores::StoreOf(store, efforts.FVC) && EffortStores::StoreOf(store, efforts.SVC) &&
           EffortStores::StoreOf(store, efforts.DLCO) && EffortStores::StoreOf(store, efforts.pleth) &&
           visit.Commit();
}

// Clears the collection first, so that repeated loads into the same object do not add up. The
// owner key is set after Clear and therefore holds whatever Clear does to it; the load needs it to
// find the visit's efforts.
template <typename Collection>
bool LoadInto(const QVXDataStore& store, Collection& efforts, int32_t visitID, QVXPFProtocol* protocol)
{
    efforts.Clear();
    efforts.GetOwnerKey().SetKey(visitID);
    return store.Load(&efforts, protocol, 0) == DS_LOAD_SUCCESS;
}

// Inserts the patient before the visit that refers to it by GUID. Returns the id of the visit row,
// read after a successful Update, or 0 when the row could not be written. The GUID is fixed, so
// this is meant to be called once for each scratch database.
int32_t AddVisit(ScratchDataStore& scratch)
{
    const std::string patient = "{00000000-0000-4000-8000-000000000001}";
    scratch.Database().Execute("INSERT INTO Patient (PatientGUID) VALUES (?)", {QVXDbValue::Text(patient)});
    QVXRecordset visit(scratch.Database(), "PatVisit", "PatVisitID", true);
    visit.AddNew();
    visit.SetText("PatientGUID", patient);
    return visit.Update() ? visit.GetInt32("PatVisitID") : 0;
}

// One iteration stores the whole visit and loads the four collections again. Argument 0 runs on
// the embedded database and 1 on the server.
void BM_StoreAndReloadVisitEfforts(benchmark::State& state)
{
    ScratchDataStore scratch(state.range(0) != 0);
    if (!scratch.IsReady())
    {
        state.SkipWithError(state.range(0) != 0 ? "No PostgreSQL server (PGHOST)." : "No patient database.");
        return;
    }
    const int32_t visitID = AddVisit(scratch);
    VisitEfforts efforts(visitID);
    // Starts out filled like the stored efforts, but LoadInto clears each collection before it
    // reads.
    VisitEfforts loaded(visitID);
    QVXPFProtocol protocol;
    for (auto _ : state)
    {
        if (!StoreVisit(scratch, efforts) || !LoadInto(scratch.Store(), loaded.FVC, visitID, &protocol) ||
            !LoadInto(scratch.Store(), loaded.SVC, visitID, &protocol) ||
            !LoadInto(scratch.Store(), loaded.DLCO, visitID, &protocol) ||
            !LoadInto(scratch.Store(), loaded.pleth, visitID, &protocol))
        {
            state.SkipWithError(scratch.Store().GetLastError().c_str());
            return;
        }
        benchmark::DoNotOptimize(loaded.FVC.GetCount());
    }
}
// Without PGHOST the run with argument 1 is reported as skipped, and the embedded run is not
// affected.
BENCHMARK(BM_StoreAndReloadVisitEfforts)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening a stored visit: its efforts with their traces, then what the
// workstation recomputes because it is not stored, and the best-of
// efforts of every staged collection.
void BM_OpenVisit(benchmark::State& state)
{
    ScratchDataStore scratch(false);
    if (!scratch.IsReady())
    {
        state.SkipWithError("No patient database.");
        return;
    }
    const int32_t visitID = AddVisit(scratch);
    VisitEfforts stored(visitID);
    // Stored once before the loop, so the timing covers the reading and recomputing but not the
    // writing.
    if (!StoreVisit(scratch, stored))
    {
        state.SkipWithError(scratch.Store().GetLastError().c_str());
        return;
    }
    // The visits in the loop hold a pointer to this patient, so it is declared outside and
    // outlives them.
    QVXPatient patient;
    patient.SetBirthday(QVXOleDateTime(1970, 5, 17, 0, 0, 0));
    for (auto _ : state)
    {
        // A new visit for each iteration, so that nothing computed in the one before is reused;
        // its construction and destruction are part of the measured time.
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2026, 3, 4, 9, 0, 0));
        QVXPFProtocol* protocol = &visit.GetProtocol();
        const QVXDataStore& store = scratch.Store();
        if (!LoadInto(store, visit.GetFVCEfforts(), visitID, protocol) ||
            !LoadInto(store, visit.GetSVCEfforts(), visitID, protocol) ||
            !LoadInto(store, visit.GetDLCOEfforts(), visitID, protocol) ||
            !LoadInto(store, visit.GetPlethEfforts(), visitID, protocol))
        {
            state.SkipWithError(store.GetLastError().c_str());
            return;
        }
        // The recomputing starts after the four loads, because each step receives the whole visit
        // and may look at the other tests' efforts.
        for (QVXPFEffortsCollection* efforts : std::initializer_list<QVXPFEffortsCollection*>{
                 &visit.GetFVCEfforts(), &visit.GetSVCEfforts(), &visit.GetDLCOEfforts(),
                 &visit.GetPlethEfforts()})
        {
            efforts->LookupCrossTestVariables(&visit);
            efforts->ComputeFlowsAtVolumes(true, &visit);
            efforts->ComputeCrossTestVariables(&visit);
            // Comes last, so that changes made by the computing steps above do not leave the
            // loaded efforts marked as modified.
            efforts->ClearModifiedFlags();
        }
        benchmark::DoNotOptimize(visit.GetFVCEfforts().GetCount());
    }
}
BENCHMARK(BM_OpenVisit)->Unit(benchmark::kMillisecond);
} // namespace
