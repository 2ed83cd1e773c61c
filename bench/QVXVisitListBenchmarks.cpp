/*
 * Times the loading of the visit list from a generated patient database, as a first page or as a
 * whole, sorted by last name or by visit date. Database() builds the data once, on first use, and
 * the runs share it, because filling it takes 120,000 inserts. LoadVisitList does the work for
 * both benchmarks, which differ only in the flag they pass; the benchmark argument is the sort
 * criterion. The generator starts from a fixed seed, so repeated runs of the same program list the
 * same rows.
 */
#include "QVXDataStore.h"
#include "QVXDbTransaction.h"
#include "QVXPatientVisitCollection.h"

#include "QVXSettingsHive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

// How long the main window's visit list takes over a large patient
// database on SQLite: 100,000 visits of 20,000 patients, the first page in
// the order of the names and of the visit dates, and the whole list.
namespace
{
constexpr int patientCount = 20000;
constexpr int visitsPerPatient = 5;
constexpr int pageRows = 50;

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

class VisitDatabase
{
public:
    // Settings and data folder of its own, so that no database lands in
    // the user's data folder; the open database outlives the settings.
    VisitDatabase()
    {
        // A writable array, because mkdtemp puts the final folder name into it.
        char folder[] = "/tmp/qvx-visit-list-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_folder = folder;
        // The old values are copied before setenv replaces them, since the text getenv points to
        // may change with it.
        const std::string oldHome = Environment("QVX_HOME");
        const std::string oldConfig = Environment("XDG_CONFIG_HOME");
        setenv("QVX_HOME", m_folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        QVXResetSettingsHives();
        // Fill needs an open database and is skipped when the opening fails. A failure without an
        // error text still gets a message, because IsReady takes an empty m_problem for success.
        if (m_dataStore.OpenPatientDatabase() != DS_OPEN_SUCCESS || !Fill())
            m_problem =
                m_dataStore.GetLastError().empty() ? "cannot fill the database" : m_dataStore.GetLastError();
        QVXResetSettingsHives();
        setenv("QVX_HOME", oldHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    }
    ~VisitDatabase()
    {
        // Closed before the folder with its database files is deleted.
        m_dataStore.Close();
        if (!m_folder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    // Both tests are needed: when mkdtemp fails, the constructor returns with an empty folder and
    // no problem text.
    bool IsReady() const { return !m_folder.empty() && m_problem.empty(); }
    QVXDataStore& DataStore() { return m_dataStore; }

private:
    bool Fill()
    {
        QVXDbConnection& database = *m_dataStore.GetPatientDatabase();
        // One transaction for the 120,000 inserts; on its own, each insert would be a transaction
        // that SQLite has to write out to disk. A failed insert returns without Commit.
        QVXDbTransaction transaction(database);
        static const char* const lastNames[] = {"Smith",  "jones", "Miller", "Brown", "o'Neil",
                                                "Garcia", "Lee",   "Walker", "Young", "King",
                                                "Wright", "Lopez", "Hill",   "Scott"};
        uint32_t seed = 12345;
        // A linear congruential generator whose unsigned arithmetic wraps at 32 bits by
        // definition. The lowest 8 bits repeat after short periods, so they are dropped, which
        // leaves numbers from 0 to 16,777,215.
        const auto next = [&seed]()
        {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) & 0xFFFFFF;
        };
        for (int patient = 0; patient < patientCount; ++patient)
        {
            // Holds the 38 characters of a braced GUID and the terminating zero. The patient
            // number in the last group keeps the GUIDs distinct even if the random part repeats:
            // patient 19999 ends in 000000004E1F.
            char guid[39];
            std::snprintf(guid, sizeof guid, "{%08X-0000-4000-8000-%012X}", next(), patient);
            // 14 names with 500 endings give at most 7,000 last names for 20,000 patients, so the
            // sort by name has to deal with equal names.
            const std::string lastName =
                std::string(lastNames[next() % std::size(lastNames)]) + std::to_string(next() % 500);
            // The day runs from 1 to 28 and starts over, so patient 27 gets the 28th and patient
            // 28 the 1st.
            if (!database.Execute(
                    "INSERT INTO Patient (PatientGUID, PatientIDNum, PatientLastName, PatientFirstName, "
                    "LastTest) VALUES (?, ?, ?, ?, ?)",
                    {QVXDbValue::Text(guid), QVXDbValue::Text("ID" + std::to_string(patient)),
                     QVXDbValue::Text(lastName), QVXDbValue::Text("First" + std::to_string(patient)),
                     QVXDbValue::DateTime(QVXOleDateTime(2026, 1, 1 + patient % 28, 9, 0, 0))}))
                return false;
            for (int visit = 0; visit < visitsPerPatient; ++visit)
            {
                // The years run from 2000 to 2025, and the day stops at 28 because that day exists
                // in every month.
                const QVXOleDateTime visitTime(
                    2000 + static_cast<int>(next() % 26), 1 + static_cast<int>(next() % 12),
                    1 + static_cast<int>(next() % 28), static_cast<int>(next() % 24),
                    static_cast<int>(next() % 60), 0);
                if (!database.Execute(
                        "INSERT INTO PatVisit (PatientGUID, VisitDateTime, ReviewStatusID) VALUES (?, "
                        "?, ?)",
                        {QVXDbValue::Text(guid), QVXDbValue::DateTime(visitTime),
                         QVXDbValue::Int32(static_cast<int32_t>(next() % 4))}))
                    return false;
            }
        }
        return transaction.Commit();
    }

    std::string m_folder;
    std::string m_problem;
    QVXDataStore m_dataStore;
};

VisitDatabase& Database()
{
    // Built on the first call, so a run whose filter leaves these benchmarks out does not pay for
    // the filling. It lives until the program ends, when its destructor removes the folder.
    static VisitDatabase database;
    return database;
}

void LoadVisitList(benchmark::State& state, bool firstPageOnly)
{
    // Fetched before the timed loop, so the filling on first use is not measured.
    VisitDatabase& database = Database();
    if (!database.IsReady())
    {
        state.SkipWithError("no visit database");
        return;
    }
    const auto criterion = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        // A new collection for each iteration, so that no load finds the rows or the sort order of
        // the one before.
        QVXPatientVisitCollection visits;
        visits.GetSort().SetCriteria(criterion);
        // Visit dates are listed newest first, last names in ascending order.
        visits.GetSort().SetDescending(criterion == QVXPatientVisitCollection::SortByVisitDateTime);
        // The page starts at row 0 and asks for 50 rows; the other overload is given no limit.
        const DS_LOAD_RETURN result = firstPageOnly ? database.DataStore().Load(&visits, 0, pageRows)
                                                    : database.DataStore().Load(&visits);
        if (result != DS_LOAD_SUCCESS)
        {
            state.SkipWithError("the visit list did not load");
            return;
        }
        benchmark::DoNotOptimize(visits.GetCount());
    }
}

void BM_VisitListFirstPage(benchmark::State& state)
{
    LoadVisitList(state, true);
}
BENCHMARK(BM_VisitListFirstPage)
    ->Arg(QVXPatientVisitCollection::SortByPatientLastName)
    ->Arg(QVXPatientVisitCollection::SortByVisitDateTime)
    ->ArgName("criterion")
    ->Unit(benchmark::kMillisecond);

void BM_VisitListWhole(benchmark::State& state)
{
    LoadVisitList(state, false);
}
BENCHMARK(BM_VisitListWhole)
    ->Arg(QVXPatientVisitCollection::SortByPatientLastName)
    ->Arg(QVXPatientVisitCollection::SortByVisitDateTime)
    ->ArgName("criterion")
    ->Unit(benchmark::kMillisecond);
} // namespace
