// An older database may hold anything in a column: a number, a blob, an
// empty text or a word where a date belongs, infinity or 1e300 as a height,
// a blob as a name. Every list and loader reads such a value exactly as it
// reads NULL, and lists every row, the odd one too.
#include "QVXDataStore.h"

#include "QVXFOTEffort.h"
#include "QVXFOTEffortsCollection.h"
#include "QVXPFProtocol.h"
#include "QVXVariable.h"

#include "QVXPatient.h"
#include "QVXPatientFile.h"
#include "QVXPatientVisitCollection.h"
#include "QVXPatientVisitRowsTest.h"
#include "QVXPatientsCollection.h"
#include "QVXVisit.h"
#include "QVXVisitListFilter.h"
#include "QVXVisitsCollection.h"

#include "QVXCapturedReports.h"
#include "QVXFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The two patient keys in their braced text form. They serve as the keys of the stored rows, as
// the keys that open the patient files, and, for ann, as text inside the WHERE clause of the odd
// updates.
constexpr const char* ann = "{AAAAAAAA-0000-0000-0000-00000000000A}";
constexpr const char* bob = "{BBBBBBBB-0000-0000-0000-00000000000B}";

// Turns a time into text in which a null, a valid and an invalid time all differ. A date read as
// invalid instead of null therefore changes the line and fails the comparison with the missing
// value.
std::string Shown(const QVXOleDateTime& time)
{
    switch (time.GetStatus())
    {
    case QVXOleDateTime::Status::Null:
        return "null";
    case QVXOleDateTime::Status::Valid:
        return QVXFormat("%04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(), time.GetDay(),
                         time.GetHour(), time.GetMinute(), time.GetSecond());
    default:
        return "invalid";
    }
}

// Holds two patients with three visits, one forced-oscillation effort and one variable definition,
// and knows how to read them back through each list and loader as plain text lines. The test
// changes one column at a time and compares those lines.
class QVXOddStoredValuesTest : public QVXPatientVisitRowsTest
{
protected:
    void SetUp() override
    {
        QVXPatientVisitRowsTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here. Without this check the rows below would be added to a database that was
        // not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddPatient({ann, "P1", "Abel", "Ann", "", Day(20)});
        AddPatient({bob, "P2", "Baker", "Bob", "", Day(10)});
        // Both patients get a birthday, so when Ann's is overwritten Bob's line still shows a real
        // date beside it.
        ASSERT_TRUE(Database().Execute("UPDATE Patient SET Birthday = ?",
                                       {QVXDbValue::DateTime(QVXOleDateTime(1960, 7, 8, 0, 0, 0))}));
        // Ann has two visits and Bob one. The visit at index 1, Ann's second, is the one that
        // later receives the odd values, so the other two show that neighbouring rows are read as
        // before.
        m_visits = {AddVisit(ann, Day(1), 3), AddVisit(ann, Day(2), 3), AddVisit(bob, Day(3), 3)};
        Run("UPDATE PatVisit SET Height = 170");
        // The one effort belongs to the visit at index 1. The effort loader asks for that visit's
        // efforts and expects exactly one row.
        Run("INSERT INTO FOTData (PatVisitID, EffortTypeID) VALUES (" + std::to_string(m_visits[1]) + ", 1)");
        Run("INSERT INTO ParamsDef (ParamsDefID, ParamsTableName, ParamsFieldName) VALUES (17, '[FVLData]', "
            "'FEV1')");
    }

    // What one list or loader read, a line per row, sorted: an odd value
    // may sort elsewhere than NULL, but it must read the same.
    struct List
    {
        // Names the list in a failure message, since one loop checks them all.
        const char* name;
        // Patients, visits, or both for a patient file.
        size_t rows;
        // Runs the load when it is called, not when the table is built, so the same entry can be
        // read at any state of the database.
        std::function<std::vector<std::string>()> read;
    };

    // Builds the table of readers in a fixed order. The test calls it once for the missing value
    // and once for the odd one and pairs the results by index, so the order must not depend on
    // what the database holds.
    std::vector<List> EveryListAndLoader()
    {
        // Shared by the two sorted visit lists. The entries below capture it by value because it
        // is a local of this function and their closures are called after the function has
        // returned.
        const auto visitList = [this](int32_t criterion)
        {
            QVXPatientVisitCollection visits;
            visits.GetSort().SetCriteria(criterion);
            EXPECT_EQ(m_dataStore.Load(&visits), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
            return VisitLines(visits);
        };
        return {
            {"visit list by visit time", 3,
             [=] { return visitList(QVXPatientVisitCollection::SortByVisitDateTime); }},
            {"visit list by last test", 3,
             [=] { return visitList(QVXPatientVisitCollection::SortByLastTest); }},
            {"visit list page by page", 3,
             [this]
             {
                 // All pages go into one collection. With three visits and pages of two, the
                 // starts 0, 2 and 4 bring two rows, one row and none. A visit lost or repeated
                 // between pages shows in the lines.
                 QVXPatientVisitCollection visits;
                 for (int32_t first = 0; first < 6; first += 2)
                     m_dataStore.Load(&visits, first, 2);
                 return VisitLines(visits);
             }},
            {"patient list", 2,
             [this]
             {
                 QVXPatientsCollection patients;
                 EXPECT_EQ(m_dataStore.Load(&patients), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
                 return PatientLines(patients);
             }},
            {"patient list of a review status", 2,
             [this]
             {
                 QVXPatientsCollection patients;
                 // The filter sends the patient list through its filtered form, which must still
                 // list both patients when one of them holds an odd value.
                 patients.SetReviewStatusFilter(3);
                 EXPECT_EQ(m_dataStore.Load(&patients), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
                 return PatientLines(patients);
             }},
            {"reports visit list", 3,
             [this]
             {
                 std::vector<std::string> lines;
                 // The load keeps its rows inside the data store and returns their count; the
                 // entries are then fetched by index from the same store. A count of zero or less
                 // gives no lines, which fails the row check.
                 const int count = m_dataStore.LoadReportsVisitList(QVXVisitListFilter());
                 for (int index = 0; index < count; ++index)
                 {
                     std::string idNum, patientGUID, lastName, firstName;
                     QVXOleDateTime time;
                     int32_t id = 0;
                     m_dataStore.GetReportsVisitListEntry(index, idNum, patientGUID, lastName, firstName,
                                                          time, id);
                     lines.push_back(std::to_string(id) + " " + lastName + " " + Shown(time));
                 }
                 return Sorted(lines);
             }},
            {"review visit list", 3,
             [this]
             {
                 std::vector<std::string> lines;
                 // Works like the reports list: load first, then fetch by index. Most of the
                 // fetched fields are needed just to make the call; the id, last name and time go
                 // into the line.
                 const int count = m_dataStore.LoadTessalyVisitList(QVXVisitListFilter());
                 for (int index = 0; index < count; ++index)
                 {
                     std::string lastName, firstName, idNum, tech, doctor, doctor2, doctor3, site, patient;
                     QVXOleDateTime time;
                     int32_t status = 0;
                     int32_t id = 0;
                     m_dataStore.GetTessalyVisitListEntry(index, lastName, firstName, idNum, time, status,
                                                          tech, doctor, doctor2, doctor3, site, id, patient);
                     lines.push_back(std::to_string(id) + " " + lastName + " " + Shown(time));
                 }
                 return Sorted(lines);
             }},
            {"patient file with its visits", 5,
             [this]
             {
                 std::vector<std::string> lines;
                 for (const char* key : {ann, bob})
                 {
                     QVXPatientFile file;
                     file.GetKey().SetKey(std::string(key));
                     EXPECT_EQ(m_dataStore.Load(&file), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
                     // One line for the patient and one for each visit: Ann gives 1 + 2 and Bob 1
                     // + 1, which makes the 5 rows expected of this entry.
                     lines.push_back(PatientLine(file.GetPatient()));
                     for (int index = 0; index < file.GetVisits().GetCount(); ++index)
                         lines.push_back(VisitLine(*file.GetVisits().GetItemAs(index)));
                 }
                 return Sorted(lines);
             }},
            {"forced-oscillation efforts", 1,
             [this]
             {
                 QVXFOTEffortsCollection efforts;
                 efforts.GetOwnerKey().SetKey(m_visits[1]);
                 QVXPFProtocol protocol;
                 EXPECT_EQ(m_dataStore.Load(&efforts, &protocol, 0), DS_LOAD_SUCCESS)
                     << m_dataStore.GetLastError();
                 std::vector<std::string> lines;
                 for (int index = 0; index < efforts.GetCount(); ++index)
                 {
                     std::string line;
                     // Eight variables, as many as the FOTData columns the test overwrites.
                     // Printed as text, infinity and minus infinity differ, and a NaN could be
                     // matched by its text although it does not equal itself as a number.
                     for (int variable = 334; variable <= 341; ++variable)
                         line += QVXFormat(" %g", efforts.GetItemAs(index)->GetVariable(variable));
                     lines.push_back(line);
                 }
                 return lines;
             }},
            {"variable definition", 1,
             [this]
             {
                 QVXVariable variable;
                 // Names the ParamsDef row that SetUp inserted.
                 variable.SetVariableId(17);
                 EXPECT_EQ(m_dataStore.Load(&variable), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
                 return std::vector<std::string>{QVXFormat("%g", variable.Get95Percent())};
             }},
            {"visit opened whole", 3,
             [this]
             {
                 std::vector<std::string> lines;
                 // Each visit is loaded by its own key in the order of m_visits, so the lines come
                 // in the same order on every call and need no sorting.
                 for (int32_t id : m_visits)
                 {
                     QVXVisit visit;
                     visit.GetKey().SetKey(id);
                     EXPECT_EQ(m_dataStore.LoadFullVisit(&visit, 1, 0), DS_LOAD_SUCCESS)
                         << m_dataStore.GetLastError();
                     lines.push_back(VisitLine(visit));
                 }
                 return lines;
             }},
        };
    }

    // Takes the lines by value, so the caller's vector can be moved or copied in and the sorted
    // copy handed back.
    static std::vector<std::string> Sorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Prints the patient's last test and birthday beside the visit's own time. An odd value in a
    // Patient column is therefore seen through the visit lists as well.
    static std::vector<std::string> VisitLines(const QVXPatientVisitCollection& visits)
    {
        std::vector<std::string> lines;
        for (const QVXPatientVisit& entry : visits.GetItems())
            lines.push_back(std::to_string(entry.GetPatVisitID().GetLongKey()) + " " +
                            entry.GetPatientLastName() + " " + Shown(entry.GetVisitDateTime()) + " " +
                            Shown(entry.GetLastTest()) + " " + Shown(entry.GetBirthday()));
        return Sorted(lines);
    }

    static std::string PatientLine(const QVXPatient& patient)
    {
        return patient.GetKey().GetKey() + " " + patient.GetLastName() + " " + Shown(patient.GetLastTest()) +
               " " + Shown(patient.GetBirthday());
    }

    static std::vector<std::string> PatientLines(const QVXPatientsCollection& patients)
    {
        std::vector<std::string> lines;
        for (int index = 0; index < patients.GetCount(); ++index)
            lines.push_back(PatientLine(*patients.GetItemAs(index)));
        return Sorted(lines);
    }

    // Prints the visit time and the fourteen measurements, in the order in which the test names
    // their columns. Each of those columns is thus seen through every loader that uses this line.
    static std::string VisitLine(const QVXVisit& visit)
    {
        std::string line =
            std::to_string(visit.GetKey().GetLongKey()) + " " + Shown(visit.GetVisitDateTime());
        // Walks over pointers to the getters, so one loop formats them all. A column added to the
        // list in the test needs its getter here, or its odd value would go unnoticed.
        for (float (QVXVisit::*get)() const :
             {&QVXVisit::GetAgeAtVisit, &QVXVisit::GetWeight, &QVXVisit::GetHeight, &QVXVisit::GetArmSpan,
              &QVXVisit::GetBSA, &QVXVisit::GetBMI, &QVXVisit::GetYearsSmoke, &QVXVisit::GetQuitYears,
              &QVXVisit::GetPackaDay, &QVXVisit::GetPackYears, &QVXVisit::GetTemperature,
              &QVXVisit::GetBarPress, &QVXVisit::GetHumidity, &QVXVisit::GetLeanBodyMass})
            line += QVXFormat(" %g", double((visit.*get)()));
        return line;
    }

    // The ids of the three visits in the order they were added; index 1 is the visit that gets the
    // odd values.
    std::vector<int32_t> m_visits;
};
} // namespace

// For each odd value the column is first set to its missing value and every list is read, then set
// to the odd value and read again. The last odd value of a column stays in place while the next
// column is tried; both readings then see it, so the comparison still holds.
TEST_P(QVXOddStoredValuesTest, EveryListAndLoaderReadsAValueItCannotUseAsMissing)
{
    const bool sqlite = Backend() == QVXDbBackend::SQLite;
    // Each backend has its own way to write the same two bytes, 00 and FF.
    const std::string blob = sqlite ? "x'00FF'" : "'\\x00ff'::bytea";
    const std::string annOnly = std::string(" WHERE PatientGUID = '") + ann + "'";
    const std::string oddVisit = " WHERE PatVisitID = " + std::to_string(m_visits[1]);
    struct Odd
    {
        // Holds the table, the word SET and the column, so that "UPDATE " before it and " = " with
        // a value after it make a statement.
        std::string column;
        // Either limits the update to one row or is empty, which changes every row of the table.
        std::string where;
        // What the column holds for a value that is not there.
        std::string missing;
        // Written into the statement as SQL, so texts carry their own quotes and a blob its own
        // literal form.
        std::string value;
        // SQLite keeps any value; PostgreSQL refuses what its column type
        // cannot hold and reads 'yesterday' as a date.
        bool postgresHolds;
        // When false, the value is one the backend can use, such as 'yesterday' as a PostgreSQL
        // date. Then the lines may differ from the missing ones and only their number is checked.
        bool readAsMissing;
    };
    std::vector<Odd> odd;
    for (const auto& [column, where] : {std::pair{"Patient SET Birthday", annOnly},
                                        {"Patient SET LastTest", annOnly},
                                        {"PatVisit SET VisitDateTime", oddVisit}})
    {
        odd.push_back({column, where, "NULL", "5", false, true});
        odd.push_back({column, where, "NULL", blob, false, true});
        odd.push_back({column, where, "NULL", "''", false, true});
        // SQLite keeps this word as text, which is no date and must read as missing. PostgreSQL
        // turns it into a real date, so there it is expected to be read as one.
        odd.push_back({column, where, "NULL", "'yesterday'", true, sqlite});
        // PostgreSQL has infinity as a timestamp of its own, while SQLite keeps the word as text.
        // Both must read as a missing date.
        odd.push_back({column, where, "NULL", "'infinity'", true, true});
    }
    for (const std::string& value :
         {std::string(sqlite ? "9e999" : "'Infinity'"), std::string(sqlite ? "-9e999" : "'-Infinity'"),
          std::string("'NaN'"), std::string("'tall'"), blob})
        odd.push_back(
            {"PatVisit SET Height", oddVisit, "0", value, value != "'tall'" && value != blob, true});
    // A number the value's kind cannot hold, in every column read into
    // single precision: beyond its range, or a non-zero that would read as
    // 0. PostgreSQL refuses them in its single-precision columns.
    const std::string positiveInfinity = sqlite ? "9e999" : "'Infinity'";
    // Just outside single precision, whose largest value is about 3.4e38: 3.5e38 would overflow
    // and 1e-50 would round to 0. PostgreSQL keeps just the two infinities here, which the search
    // for the word "Infinity" picks out; on SQLite that flag is not looked at.
    for (const char* column :
         {"Age", "Weight", "Height", "ArmSpan", "BSA", "BMI", "YearsSmoke", "QuitYears", "PackaDay",
          "PackYears", "Temperature", "BarPress", "Humidity", "LeanBodyMass"})
        for (const std::string& value :
             {std::string("1e300"), std::string("3.5e38"), std::string("-1e39"), std::string("1e-50"),
              positiveInfinity, std::string(sqlite ? "-9e999" : "'-Infinity'")})
            odd.push_back({std::string("PatVisit SET ") + column, oddVisit, "0", value,
                           value.find("Infinity") != std::string::npos, true});
    for (const std::string& value :
         {std::string("1e300"), std::string("3.5e38"), std::string("-1e39"), std::string("1e-50"),
          positiveInfinity, std::string(sqlite ? "-9e999" : "'-Infinity'")})
        odd.push_back({"ParamsDef SET \"95Percent\"", "", "0", value,
                       value.find("Infinity") != std::string::npos, true});
    // Each kept in single precision; a missing one is not a number, as
    // infinity reads.
    for (const char* column :
         {"DiscFn", "FRes", "FDep_4_24", "AvrR_4_24", "AvrX_4_24", "FDepFull", "AvrRFull", "AvrXFull"})
        for (const std::string& value :
             {std::string("1e300"), std::string("3.5e38"), std::string("-1e39"), std::string("1e-50"),
              std::string(sqlite ? "-9e999" : "'-Infinity'"), std::string("'NaN'")})
            odd.push_back({std::string("FOTData SET ") + column, "", positiveInfinity, value, true, true});
    // PostgreSQL keeps a blob given to a text column as its text.
    odd.push_back({"Patient SET PatientLastName", annOnly, "''", blob, true, sqlite});

    for (const Odd& value : odd)
    {
        SCOPED_TRACE(value.column + " = " + value.value);
        const std::string update = "UPDATE " + value.column + " = ";
        if (!sqlite && !value.postgresHolds)
        {
            // The refusal itself is the expected result, and there is nothing to read afterwards.
            // The reports are captured below this branch, so a message about the refused statement
            // could not count against the empty list at the end.
            EXPECT_FALSE(Database().Execute(update + value.value + value.where));
            continue;
        }
        // Made anew for each value and kept over both readings, so a message from either one fails
        // under the trace of the value that caused it.
        QVXCapturedReports reports;
        std::vector<std::vector<std::string>> missing;
        // The missing value has to be written and read before the odd one, since both go into the
        // same column.
        Run(update + value.missing + value.where);
        for (const List& list : EveryListAndLoader())
            missing.push_back(list.read());
        Run(update + value.value + value.where);
        const std::vector<List> lists = EveryListAndLoader();
        for (size_t index = 0; index < lists.size(); ++index)
        {
            const std::vector<std::string> lines = lists[index].read();
            // Checks the reading of the missing value against a fixed number. Otherwise a list
            // that came back empty both times would pass as equal.
            EXPECT_EQ(missing[index].size(), lists[index].rows) << lists[index].name;
            if (value.readAsMissing)
                EXPECT_EQ(lines, missing[index]) << lists[index].name;
            else
                EXPECT_EQ(lines.size(), lists[index].rows) << lists[index].name;
        }
        // An odd value is not an error: reading it must not report anything, just as reading a
        // missing one does not.
        EXPECT_EQ(reports.Messages(), std::vector<std::string>{});
    }
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXOddStoredValuesTest);
