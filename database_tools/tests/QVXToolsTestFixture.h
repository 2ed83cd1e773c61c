/*
 * Sets up the tools application on a test database and gives tests helpers to store patients and
 * visits and to drive modal dialogs. SetUp prepares the database first, then the Qt application,
 * the password file and the tools application, whose folder settings it points at temporary
 * folders.
 */
#pragma once

#include "CStravoToolsApp.h"
#include "QVXStravoScreens.h"
#include "QVXTestDataStore.h"

#include "QVXCapturedMessages.h"
#include "QVXPatient.h"
#include "QVXTestFolder.h"
#include "QVXVisit.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>

// The tools on a fresh patient database of the backend, with folders of
// their own for backups and exports. On PostgreSQL the server's password
// reaches pg_dump and pg_restore only through a password file of the
// user's, as at a site.
class QVXToolsTest : public QVXDataStoreTest
{
protected:
    QVXToolsTest()
    {
        m_sharedDatabases = {"dbase", "audit"};
        m_laidDatabases = true;
    }

    void SetUp() override
    {
        QVXDataStoreTest::SetUp();
        // A skip or fatal failure in the base only returns from the base, so it is checked here
        // before the application starts without a database.
        if (IsSkipped() || HasFatalFailure())
            return;
        QVXEnsureApplication();
        if (Backend() == QVXDbBackend::PostgreSQL)
            WritePasswordFile();
        m_app = std::make_unique<CStravoToolsApp>();
        m_app->InitInstance();
        CStravoToolsRegistry& settings = m_app->GetSettings();
        // Backup and restore share a folder, as do export and import, so what one command writes
        // the other finds.
        settings.strBackupPath = m_backups.Path();
        settings.strRestorePath = m_backups.Path();
        settings.strExportPath = m_exports.Path();
        settings.strImportPath = m_exports.Path();
    }

    void TearDown() override
    {
        // The application goes before the base clears away the databases it may be using.
        m_app.reset();
        QVXDataStoreTest::TearDown();
    }

    void WritePasswordFile()
    {
        const char* password = std::getenv("PGPASSWORD");
        if (password == nullptr)
            return;
        std::string escaped;
        for (const char* letter = password; *letter != '\0'; ++letter)
        {
            // Colons separate the fields of a PostgreSQL password file, so a colon or backslash in
            // the password gets a backslash: a:b\c becomes a\:b\\c.
            if (*letter == ':' || *letter == '\\')
                escaped += '\\';
            escaped += *letter;
        }
        const std::string path = m_passwordFolder.File("pgpass");
        // The four stars match any host, port, database and user. The stream closes at the end of
        // this statement; the file is then narrowed to 0600, since libpq ignores a password file
        // that others can access.
        std::ofstream(path) << "*:*:*:*:" << escaped << "\n";
        ::chmod(path.c_str(), 0600);
        ::setenv("PGPASSFILE", path.c_str(), 1);
    }

    QVXPatient StorePatient(const std::string& idNumber, const std::string& lastName)
    {
        QVXDataStore store;
        EXPECT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS) << store.GetLastError();
        QVXPatient patient;
        patient.SetIDNumber(idNumber);
        patient.SetLastName(lastName);
        patient.SetFirstName("Ada");
        EXPECT_EQ(store.Store(&patient), DS_STORE_SUCCESS) << store.GetLastError();
        return patient;
    }

    // A visit of the patient at the time, stored; gives the visit's id.
    int32_t StoreVisit(QVXPatient& patient, const QVXOleDateTime& time)
    {
        QVXDataStore store;
        EXPECT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS) << store.GetLastError();
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(time);
        EXPECT_EQ(store.Store(&visit), DS_STORE_SUCCESS) << store.GetLastError();
        return visit.GetKey().GetLongKey();
    }

    // Runs the action on the next modal dialog of the type when it shows.
    template <typename Dialog> void OnNextModal(std::function<void(Dialog&)> action)
    {
        // A modal dialog blocks its caller, so the action must be arranged beforehand; the timer
        // keeps firing inside the dialog's own event loop.
        auto* poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, qApp,
                         [poll, action]()
                         {
                             auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
                             if (dialog == nullptr)
                                 return;
                             // Stopped before the action runs, as the action may start another
                             // event loop in which the timer would fire again.
                             poll->stop();
                             poll->deleteLater();
                             action(*dialog);
                         });
        poll->start();
    }

    QVXCapturedMessages m_messages;
    QVXTestFolder m_backups;
    QVXTestFolder m_exports;
    QVXTestFolder m_passwordFolder;
    std::unique_ptr<CStravoToolsApp> m_app;
};
