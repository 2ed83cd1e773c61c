// The visit lists for reports and review: chosen by a typed filter whose
// values are bound into the data store's own statement, kept in the data
// store and handed out one row at a time.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXRecordset.h"

#include "QVXAsciiCase.h"

#include <utility>

namespace
{
// Both lists read the same columns; each keeps those it hands out.
std::string VisitListStatement(const QVXDbDialect& dialect, const QVXVisitListFilter& filter,
                               std::vector<QVXDbValue>& parameters)
{
    // Each block below adds a criterion and its values together, which keeps the placeholders and
    // parameters in the same order. A filter with nothing set leaves this empty and selects every
    // visit.
    std::string criteria;
    // The first criterion opens the WHERE clause and later ones are joined with AND. A filter with
    // a status and a site gives " WHERE PatVisit.ReviewStatusID = ? AND PatVisit.SiteGUID = ?".
    const auto add = [&criteria](const std::string& criterion)
    { criteria += (criteria.empty() ? " WHERE " : " AND ") + criterion; };
    if (!filter.patientLastName.empty())
    {
        add(dialect.EqualsIgnoringCase("Patient.PatientLastName"));
        parameters.push_back(QVXDbValue::Text(filter.patientLastName));
    }
    if (!filter.patientFirstName.empty())
    {
        add(dialect.EqualsIgnoringCase("Patient.PatientFirstName"));
        parameters.push_back(QVXDbValue::Text(filter.patientFirstName));
    }
    if (!filter.patientIDNum.empty())
    {
        // Unlike the two names, the ID number is compared directly, without the dialect's handling
        // of letter case.
        add("Patient.PatientIDNum = ?");
        parameters.push_back(QVXDbValue::Text(filter.patientIDNum));
    }
    // Zero and negative values mean that the status is not filtered.
    if (filter.reviewStatusID > 0)
    {
        add("PatVisit.ReviewStatusID = ?");
        parameters.push_back(QVXDbValue::Int32(filter.reviewStatusID));
    }
    // Keys are kept in upper case.
    if (!filter.technicianGUID.empty())
    {
        add("PatVisit.TechGUID = ?");
        parameters.push_back(QVXDbValue::Text(QVXAsciiUpper(filter.technicianGUID)));
    }
    if (!filter.physicianGUID.empty())
    {
        // The parentheses are needed because AND binds more tightly than OR; without them a visit
        // matching only one doctor column could escape the other criteria. The same GUID is bound
        // three times, once for each column.
        add("(PatVisit.DoctorGUID = ? OR PatVisit.DoctorGUID2 = ? OR PatVisit.DoctorGUID3 = ?)");
        for (int doctor = 0; doctor < 3; ++doctor)
            parameters.push_back(QVXDbValue::Text(QVXAsciiUpper(filter.physicianGUID)));
    }
    if (!filter.siteGUID.empty())
    {
        add("PatVisit.SiteGUID = ?");
        parameters.push_back(QVXDbValue::Text(QVXAsciiUpper(filter.siteGUID)));
    }
    // A date that is not valid leaves its end of the range open, so either limit can be used
    // alone. Both comparisons include the limit itself.
    if (filter.visitFrom.GetStatus() == QVXOleDateTime::Status::Valid)
    {
        add("PatVisit.VisitDateTime >= ?");
        parameters.push_back(QVXDbValue::DateTime(filter.visitFrom));
    }
    if (filter.visitTo.GetStatus() == QVXOleDateTime::Status::Valid)
    {
        add("PatVisit.VisitDateTime <= ?");
        parameters.push_back(QVXDbValue::DateTime(filter.visitTo));
    }
    // The inner join yields one row per visit, so a patient with three visits appears three times
    // and one without visits not at all. Visits are ordered by last name, then newest first with
    // undated ones at the end; the visit id settles ties, so that equal times still give a fixed
    // order.
    return "SELECT Patient.PatientIDNum AS PatientIDNum, Patient.PatientLastName AS PatientLastName, "
           "Patient.PatientFirstName AS PatientFirstName, Patient.PatientGUID AS PatientGUID, "
           "PatVisit.PatVisitID AS PatVisitID, PatVisit.VisitDateTime AS VisitDateTime, "
           "PatVisit.ReviewStatusID AS ReviewStatusID, PatVisit.TechGUID AS TechGUID, "
           "PatVisit.DoctorGUID AS DoctorGUID, PatVisit.DoctorGUID2 AS DoctorGUID2, "
           "PatVisit.DoctorGUID3 AS DoctorGUID3, PatVisit.SiteGUID AS SiteGUID "
           "FROM Patient INNER JOIN PatVisit ON Patient.PatientGUID = PatVisit.PatientGUID" +
           criteria + " ORDER BY " + dialect.OrderIgnoringCase("Patient.PatientLastName", false) +
           ", PatVisit.VisitDateTime DESC NULLS LAST, PatVisit.PatVisitID DESC";
}

// What an entry getter gives for an index outside its list.
QVXOleDateTime InvalidVisitTime()
{
    // Month 0 and day 0 name no calendar day, so this cannot be mistaken for the time of a real
    // visit.
    return QVXOleDateTime(0, 0, 0, 0, 0, 0);
}

// The row at the index, when there is one.
template <typename Row> void TakeVisitListRow(std::vector<Row>& list, int index, Row& row)
{
    // The negative test comes first because the cast would turn -1 into a huge unsigned number.
    // The row is left as the caller prepared it, which is how the defaults get through.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    // The row is copied out before the list may be cleared, since clearing destroys the element.
    // With three rows, indexes 0 and 1 leave the list alone and index 2 empties it; asking for any
    // index after that gives the defaults until the list is loaded again.
    row = list[static_cast<size_t>(index)];
    // A list is read once, in order: its last row empties it.
    if (static_cast<size_t>(index) + 1 == list.size())
        list.clear();
}
} // namespace

// Does the work for both lists: it runs the common statement and lets readRow pick the columns for
// its kind of row. The result is the number of rows, or -1 when the query or a move to the next
// row fails.
template <typename Row>
int QVXDataStore::LoadVisitList(const QVXVisitListFilter& filter, std::vector<Row>& list,
                                void (*readRow)(const QVXDbRow& row, Row& listRow)) const
{
    if (!m_patientDatabase)
    {
        QVX_DATASTORE_REPORT("Connection is empty.");
        return 0;
    }
    // The old rows go before the query runs, so a query that cannot be opened leaves an empty list
    // and not the result of an earlier filter.
    list.clear();
    std::vector<QVXDbValue> parameters;
    const std::string sql = VisitListStatement(m_patientDatabase->GetDialect(), filter, parameters);
    QVXRecordset rows(*m_patientDatabase);
    if (!rows.Open(sql, parameters))
    {
        ReportDatabaseError(rows.GetLastError());
        return -1;
    }
    // A value that cannot be read leaves its field empty; it never takes
    // another row's value, nor fails the list.
    while (!rows.IsEOF())
    {
        // A new row object for each pass keeps values of the previous visit from carrying over.
        Row listRow;
        readRow(rows, listRow);
        list.push_back(std::move(listRow));
        // The loop condition has already ruled out the end, so false here is handled as an error
        // and ends the load.
        if (!rows.MoveNext())
        {
            ReportDatabaseError(rows.GetLastError());
            return -1;
        }
    }
    return static_cast<int>(list.size());
}

int QVXDataStore::LoadReportsVisitList(const QVXVisitListFilter& filter)
{
    // The row type is spelled out because it cannot be deduced from a lambda. The lambda captures
    // nothing, which is what lets it convert to the plain function pointer that LoadVisitList
    // takes; adding a capture would break that.
    return LoadVisitList<ReportsVisitListRow>(filter, m_reportsVisitList,
                                              [](const QVXDbRow& row, ReportsVisitListRow& listRow)
                                              {
                                                  listRow.patientIDNum = row.ReadText("PatientIDNum");
                                                  listRow.patientGUID = row.ReadText("PatientGUID");
                                                  listRow.lastName = row.ReadText("PatientLastName");
                                                  listRow.firstName = row.ReadText("PatientFirstName");
                                                  listRow.visitTime = row.ReadDateTime("VisitDateTime");
                                                  listRow.visitID = row.ReadInt32("PatVisitID");
                                              });
}

// Fills a list separate from that of LoadReportsVisitList, so the two can be loaded and read
// independently, even with different filters.
int QVXDataStore::LoadTessalyVisitList(const QVXVisitListFilter& filter)
{
    return LoadVisitList<TessalyVisitListRow>(filter, m_tessalyVisitList,
                                              [](const QVXDbRow& row, TessalyVisitListRow& listRow)
                                              {
                                                  listRow.lastName = row.ReadText("PatientLastName");
                                                  listRow.firstName = row.ReadText("PatientFirstName");
                                                  listRow.patientIDNum = row.ReadText("PatientIDNum");
                                                  listRow.visitTime = row.ReadDateTime("VisitDateTime");
                                                  // Only the low byte of the status is kept: 258 would
                                                  // become 2, while values from 0 to 255 pass
                                                  // unchanged.
                                                  listRow.reviewStatusID =
                                                      row.ReadInt32("ReviewStatusID") & 0xFF;
                                                  listRow.techGUID = row.ReadText("TechGUID");
                                                  listRow.doctorGUID = row.ReadText("DoctorGUID");
                                                  listRow.doctorGUID2 = row.ReadText("DoctorGUID2");
                                                  listRow.doctorGUID3 = row.ReadText("DoctorGUID3");
                                                  listRow.siteGUID = row.ReadText("SiteGUID");
                                                  listRow.visitID = row.ReadInt32("PatVisitID");
                                                  listRow.patientGUID = row.ReadText("PatientGUID");
                                              });
}

// Hands out one loaded visit through the reference parameters. Callers should go from index 0
// upwards, as reading the last entry empties the list and the others are then gone. Every
// parameter is overwritten, also for an index outside the list.
void QVXDataStore::GetReportsVisitListEntry(int index, std::string& patientIDNum, std::string& patientGUID,
                                            std::string& lastName, std::string& firstName,
                                            QVXOleDateTime& visitTime, int32_t& visitID)
{
    ReportsVisitListRow row;
    // Set before the lookup, so that it survives only when no row is found; a row that is found
    // replaces it together with all other fields.
    row.visitTime = InvalidVisitTime();
    TakeVisitListRow(m_reportsVisitList, index, row);
    patientIDNum = row.patientIDNum;
    patientGUID = row.patientGUID;
    lastName = row.lastName;
    firstName = row.firstName;
    visitTime = row.visitTime;
    visitID = row.visitID;
}

// Works like GetReportsVisitListEntry on the other list. Six of the parameters are neighbouring
// GUID or name strings of the same type, so the compiler will not notice arguments passed in the
// wrong order; the order also differs from that of the reports getter.
void QVXDataStore::GetTessalyVisitListEntry(int index, std::string& lastName, std::string& firstName,
                                            std::string& patientIDNum, QVXOleDateTime& visitTime,
                                            int32_t& reviewStatusID, std::string& techGUID,
                                            std::string& doctorGUID, std::string& doctorGUID2,
                                            std::string& doctorGUID3, std::string& siteGUID, int32_t& visitID,
                                            std::string& patientGUID)
{
    TessalyVisitListRow row;
    row.visitTime = InvalidVisitTime();
    // This may empty the list, which is why the values below are taken from the local copy and not
    // from the list.
    TakeVisitListRow(m_tessalyVisitList, index, row);
    lastName = row.lastName;
    firstName = row.firstName;
    patientIDNum = row.patientIDNum;
    visitTime = row.visitTime;
    reviewStatusID = row.reviewStatusID;
    techGUID = row.techGUID;
    doctorGUID = row.doctorGUID;
    doctorGUID2 = row.doctorGUID2;
    doctorGUID3 = row.doctorGUID3;
    siteGUID = row.siteGUID;
    visitID = row.visitID;
    patientGUID = row.patientGUID;
}
