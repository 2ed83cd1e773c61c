/*
 * Writes patients and visits straight into the tables with bound SQL, so a test can set up states
 * such as a visit without a patient. AddPatient and AddVisit insert, OrphanVisits counts what a
 * deletion or merge left behind, and RefuseDelete plants a trigger that makes later deletions
 * fail. The only state kept here is the number of visits per patient.
 */
#pragma once

#include "QVXPatientDataStoreTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

// A patient database with patients and visits written as rows, for the
// tests of the lists, deletions and merges.
class QVXPatientVisitRowsTest : public QVXPatientDataStoreTest
{
protected:
    // The members stand in the order of the insert's columns, so a test can write a patient as a
    // brace list and leave off the tail; texts left off are empty.
    struct PatientRow
    {
        std::string guid;
        std::string idNum;
        std::string lastName;
        std::string firstName;
        std::string midName;
        QVXOleDateTime lastTest;
    };

    void AddPatient(const PatientRow& patient)
    {
        // A fatal assertion leaves only this helper; the calling test runs on unless it asks
        // HasFatalFailure.
        ASSERT_TRUE(
            Database().Execute("INSERT INTO Patient (PatientGUID, PatientIDNum, PatientLastName, "
                               "PatientFirstName, PatientMidName, "
                               "LastTest) VALUES (?, ?, ?, ?, ?, ?)",
                               {QVXDbValue::Text(patient.guid), QVXDbValue::Text(patient.idNum),
                                QVXDbValue::Text(patient.lastName), QVXDbValue::Text(patient.firstName),
                                QVXDbValue::Text(patient.midName), QVXDbValue::DateTime(patient.lastTest)}))
            << Database().GetLastError();
    }

    // The visit's id; 0 when it could not be written. Empty staff keys are
    // written as NULL. The DTX name is DTX<patient>-<n> for the patient's
    // n-th visit.
    int32_t AddVisit(const std::string& patientGUID, const QVXOleDateTime& visitTime,
                     int32_t reviewStatusID = 0, const std::string& siteGUID = "",
                     const std::string& techGUID = "", const std::string& doctorGUID = "",
                     const std::string& doctorGUID2 = "", const std::string& doctorGUID3 = "")
    {
        // The check below is an EXPECT because a fatal assertion cannot stand in a function that
        // returns a value.
        int64_t id = 0;
        EXPECT_TRUE(Database().ExecuteInsert(
            "INSERT INTO PatVisit (PatientGUID, VisitDateTime, ReviewStatusID, SiteGUID, TechGUID, "
            "DoctorGUID, "
            "DoctorGUID2, DoctorGUID3, DTXName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {QVXDbValue::Text(patientGUID), QVXDbValue::DateTime(visitTime),
             QVXDbValue::Int32(reviewStatusID), QVXDbValue::Text(siteGUID), QVXDbValue::TextOrNull(techGUID),
             QVXDbValue::TextOrNull(doctorGUID), QVXDbValue::TextOrNull(doctorGUID2),
             QVXDbValue::TextOrNull(doctorGUID3),
             QVXDbValue::Text("DTX" + patientGUID + "-" + std::to_string(++m_visitsOf[patientGUID]))},
            "PatVisitID", id))
            << Database().GetLastError();
        return static_cast<int32_t>(id);
    }

    // Visits whose patient row is missing.
    int64_t OrphanVisits()
    {
        // NOT EXISTS also counts a visit whose PatientGUID is NULL, as no patient equals NULL.
        return CountRows(
            "PatVisit",
            " WHERE NOT EXISTS (SELECT 1 FROM Patient WHERE Patient.PatientGUID = PatVisit.PatientGUID)");
    }

    // From now on the table's rows cannot be deleted.
    void RefuseDelete(const std::string& table)
    {
        // The table's name goes unquoted into the SQL and into the trigger's name, so it must be a
        // plain identifier, and a second call for the same table fails. The trigger fires per row:
        // a deletion that matches no row still succeeds.
        std::string script;
        if (Backend() == QVXDbBackend::SQLite)
            script = "CREATE TRIGGER RefuseDelete" + table + " BEFORE DELETE ON " + table +
                     " BEGIN SELECT RAISE(ABORT, 'delete refused'); END";
        else
            script =
                "CREATE FUNCTION RefuseDelete" + table +
                "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'delete refused'; END $$ LANGUAGE plpgsql; "
                "CREATE TRIGGER RefuseDelete" +
                table + " BEFORE DELETE ON " + table + " FOR EACH ROW EXECUTE FUNCTION RefuseDelete" + table +
                "()";
        Run(script);
    }

    // Day(5) is 5 March 2026 at 9:00. Fixed days keep the order of visits independent of the
    // clock.
    static QVXOleDateTime Day(int day, int hour = 9) { return QVXOleDateTime(2026, 3, day, hour, 0, 0); }

    // A patient not yet in the map starts at 0 and is counted up before use, so the second visit
    // of "P1" is named DTXP1-2.
    std::map<std::string, int> m_visitsOf;
};
