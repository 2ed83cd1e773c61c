/*
 * Supplies test databases by copying one prepared template per kind. For PostgreSQL, Create first
 * tries to rename a spare copy that a worker finished earlier, and otherwise copies the template
 * itself. Work and Create both go through MakeTemplate, so whichever comes first builds the
 * template. The queues and counts that tests and workers share sit under m_mutex, which both
 * release before they run SQL, so a slow copy does not hold up Drop. For SQLite the template is a
 * closed file that the file system copies.
 */
#include "QVXTestDatabasePool.h"

#include "QVXDbConnection.h"
#include "QVXTestDatabase.h"

#include "QVXTestFolder.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The text becomes part of unquoted SQL names and of SQLite file names, so it must differ between
// kinds and stay a plain lower-case word.
const char* KindName(QVXTestDatabaseKind kind)
{
    switch (kind)
    {
    case QVXTestDatabaseKind::Empty:
        return "empty";
    case QVXTestDatabaseKind::Patient:
        return "patient";
    case QVXTestDatabaseKind::Audit:
        return "audit";
    case QVXTestDatabaseKind::Query:
        return "query";
    }
    return "empty";
}

// Empty would fall through to Patient here, so callers must sort Empty out before they apply a
// schema; MakeTemplate and SQLiteTemplates::Path both do.
QVXDbDatabaseKind SchemaKind(QVXTestDatabaseKind kind)
{
    return kind == QVXTestDatabaseKind::Audit   ? QVXDbDatabaseKind::Audit
           : kind == QVXTestDatabaseKind::Query ? QVXDbDatabaseKind::Query
                                                : QVXDbDatabaseKind::Patient;
}

bool Run(QVXDbConnection& server, const std::string& sql, std::string& problem)
{
    if (server.ExecuteScript(sql))
        return true;
    problem = server.GetLastError();
    return false;
}

class PostgreSQLPool
{
public:
    PostgreSQLPool()
    {
        // The threads start in the constructor body, when the members declared after m_workers,
        // which Work uses, are already built.
        for (int worker = 0; worker < workerCount; ++worker)
            m_workers.emplace_back([this] { Work(); });
    }

    ~PostgreSQLPool()
    {
        {
            // Set under the mutex, so that a worker cannot test the flag, miss the notification
            // and then sleep for good while join waits for it.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
        // With the workers joined, the queues can be read without a lock. The session may be
        // closed here if no Create ever opened it.
        QVXDbConnection& server = m_session;
        if (!server.IsConnected() && !server.Open(QVXPostgreSQLTestServerSettings()))
            return;
        std::vector<std::string> names(m_dropQueue.begin(), m_dropQueue.end());
        for (auto& [kind, spares] : m_spares)
            names.insert(names.end(), spares.begin(), spares.end());
        for (auto& [kind, made] : m_templates)
        {
            // MakeTemplate's lookup adds a false entry before the template is built, so an entry
            // alone does not mean that the database exists.
            if (made)
                names.push_back(TemplateName(kind));
        }
        for (const std::string& name : names)
            server.ExecuteScript("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    }

    // The name goes unquoted into the SQL, so it must be a plain identifier. The problem text
    // counts only when the result is false: a failed rename fills it even if the copy after it
    // succeeds.
    bool Create(QVXTestDatabaseKind kind, const std::string& name, std::string& problem)
    {
        // One session for every test: a new one costs more than the copy.
        std::lock_guard<std::mutex> sessionLock(m_sessionMutex);
        QVXDbConnection& server = m_session;
        if (!server.IsConnected() && !server.Open(QVXPostgreSQLTestServerSettings()))
        {
            problem = server.GetLastError();
            return false;
        }
        std::string spare;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Workers make spares only for kinds marked here, so a kind no test asks for costs
            // nothing. The mark also lets workers try again after a failed spare cleared it.
            m_wanted[kind] = true;
            std::deque<std::string>& spares = m_spares[kind];
            if (!spares.empty())
            {
                spare = spares.front();
                spares.pop_front();
            }
        }
        m_wake.notify_all();
        if (!spare.empty())
        {
            // A rename copies no data, which is what makes a spare quick to hand out. PostgreSQL
            // refuses it while a session is connected to that database, and workers connect to the
            // server's own database, not to the spare.
            if (Run(server, "ALTER DATABASE " + spare + " RENAME TO " + name, problem))
                return true;
            Drop(spare);
        }
        std::string templateName;
        if (!MakeTemplate(kind, templateName, problem))
            return false;
        return Run(server, "CREATE DATABASE " + name + templateName, problem);
    }

    // Queues the name and returns without touching the server. The name must not be empty, because
    // Work reads an empty string as no drop taken.
    void Drop(const std::string& name)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_dropQueue.push_back(name);
        }
        m_wake.notify_all();
    }

private:
    static constexpr int workerCount = 2;
    // Counts finished spares and those being made: with one ready and one in the making, 1 + 1 < 2
    // is false and no third is started.
    static constexpr size_t sparesPerKind = 2;

    static std::string TemplateName(QVXTestDatabaseKind kind)
    {
        // The process id keeps test programs that run side by side apart: process 4711 gets
        // qvx_template_4711_audit for Audit.
        return "qvx_template_" + std::to_string(getpid()) + "_" + KindName(kind);
    }

    // The " TEMPLATE …" clause that copies the kind; made on first use.
    bool MakeTemplate(QVXTestDatabaseKind kind, std::string& clause, std::string& problem)
    {
        clause.clear();
        if (kind == QVXTestDatabaseKind::Empty)
            return true;
        // Held for the whole build, so a second caller waits and then finds the template made
        // instead of creating the same name twice.
        std::lock_guard<std::mutex> lock(m_templateMutex);
        const std::string name = TemplateName(kind);
        clause = " TEMPLATE " + name;
        if (m_templates[kind])
            return true;
        QVXDbConnection server;
        if (!server.Open(QVXPostgreSQLTestServerSettings()))
        {
            problem = server.GetLastError();
            return false;
        }
        if (!Run(server, "CREATE DATABASE " + name, problem))
            return false;
        QVXDbConnectionSettings settings = QVXPostgreSQLTestServerSettings();
        settings.databaseName = name;
        QVXDbConnection database;
        if (!database.Open(settings) || !ApplySchemaRevisions(database, SchemaKind(kind)))
        {
            problem = database.GetLastError();
            // Removing the half-made database frees its name for the next attempt. FORCE is needed
            // because the connection above may still be open to it.
            server.ExecuteScript("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            return false;
        }
        // A template takes no connections while it is copied.
        database.Close();
        m_templates[kind] = true;
        return true;
    }

    void Work()
    {
        QVXDbConnection server;
        bool connected = false;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            std::string drop;
            bool spare = false;
            QVXTestDatabaseKind spareKind = QVXTestDatabaseKind::Empty;
            // The condition also claims the job it finds. It runs under m_mutex, so two workers
            // cannot take the same drop or overfill a kind. Drops come before spares, and the test
            // before sleeping picks up work queued while the worker was busy.
            m_wake.wait(lock,
                        [&]
                        {
                            if (m_stopping)
                                return true;
                            if (!m_dropQueue.empty())
                            {
                                drop = m_dropQueue.front();
                                m_dropQueue.pop_front();
                                return true;
                            }
                            for (auto& [kind, wanted] : m_wanted)
                            {
                                if (wanted && m_spares[kind].size() + m_making[kind] < sparesPerKind)
                                {
                                    spare = true;
                                    spareKind = kind;
                                    ++m_making[kind];
                                    return true;
                                }
                            }
                            return false;
                        });
            if (m_stopping)
            {
                // A taken drop goes back for the final clean-up.
                if (!drop.empty())
                    m_dropQueue.push_back(drop);
                if (spare)
                    --m_making[spareKind];
                return;
            }
            lock.unlock();
            if (!connected)
                connected = server.Open(QVXPostgreSQLTestServerSettings());
            std::string made;
            if (!drop.empty())
                server.ExecuteScript("DROP DATABASE IF EXISTS " + drop + " WITH (FORCE)");
            else
            {
                std::string clause;
                std::string problem;
                const std::string name =
                    "qvx_spare_" + std::to_string(getpid()) + "_" + std::to_string(m_spareCounter++);
                if (MakeTemplate(spareKind, clause, problem) &&
                    server.ExecuteScript("CREATE DATABASE " + name + clause))
                    made = name;
            }
            lock.lock();
            if (spare)
            {
                --m_making[spareKind];
                // Clearing the mark keeps the workers from retrying a failing copy in an endless
                // loop.
                if (made.empty())
                    m_wanted[spareKind] = false; // Tests make their own; they report the problem.
                else
                    m_spares[spareKind].push_back(made);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
    std::deque<std::string> m_dropQueue;
    std::map<QVXTestDatabaseKind, std::deque<std::string>> m_spares;
    std::map<QVXTestDatabaseKind, size_t> m_making;
    std::map<QVXTestDatabaseKind, bool> m_wanted;
    std::atomic<int> m_spareCounter{0};

    std::mutex m_sessionMutex;
    QVXDbConnection m_session;

    std::mutex m_templateMutex;
    std::map<QVXTestDatabaseKind, bool> m_templates;
};

PostgreSQLPool& Pool()
{
    // Built at the first call, so a program that uses no PostgreSQL database starts no workers;
    // destroyed at program exit, which runs the clean-up.
    static PostgreSQLPool pool;
    return pool;
}

class SQLiteTemplates
{
public:
    // The path of the laid file of the kind, made on first use.
    bool Path(QVXTestDatabaseKind kind, std::string& path, std::string& problem)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // This path and the folder and database name set below must lead to the same file, since
        // the connection creates it and the caller copies it.
        path = m_folder.File(std::string(KindName(kind)) + ".db");
        if (m_made[kind])
            return true;
        QVXDbConnectionSettings settings;
        settings.backend = QVXDbBackend::SQLite;
        settings.folder = m_folder.Path();
        settings.databaseName = KindName(kind);
        QVXDbConnection database;
        if (!database.Open(settings) ||
            (kind != QVXTestDatabaseKind::Empty && !ApplySchemaRevisions(database, SchemaKind(kind))))
        {
            problem = database.GetLastError();
            return false;
        }
        // Closing the last connection folds the journal into the file.
        database.Close();
        m_made[kind] = true;
        return true;
    }

private:
    std::mutex m_mutex;
    QVXTestFolder m_folder;
    std::map<QVXTestDatabaseKind, bool> m_made;
};
} // namespace

bool QVXCreateTestDatabase(QVXTestDatabaseKind kind, const std::string& name, std::string& problem)
{
    return Pool().Create(kind, name, problem);
}

void QVXDropTestDatabase(const std::string& name)
{
    Pool().Drop(name);
}

bool QVXCopyTestDatabaseFile(QVXTestDatabaseKind kind, const std::string& folder,
                             const std::string& databaseName, std::string& problem)
{
    static SQLiteTemplates templates;
    std::string source;
    if (!templates.Path(kind, source, problem))
        return false;
    std::error_code error;
    std::filesystem::path target = std::filesystem::path(folder) / (databaseName + ".db");
    // The target folder must already exist, as copy_file creates none. An older database at the
    // target is replaced, and failures come back through the error code instead of an exception.
    if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error))
    {
        problem = error.message();
        return false;
    }
    return true;
}
