// Visits: their rows, the full load with their test data, and the store of
// a visit with its children in one transaction.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"
#include "QVXVisitFileNames.h"

#include "QVXPatient.h"
#include "QVXVisit.h"
#include "QVXVisitsCollection.h"

#include "QVXFormat.h"

#include <set>

namespace
{
// How often a new visit tries a further DTX file name after another writer
// took the one it chose.
constexpr int newVisitNameRetries = 8;

// Ties one PatVisit column to the getter and setter of the visit member it holds. The column list,
// the row reader and the row writer all walk the same table, so one entry serves the select, the
// load and the store alike.
struct QVXVisitFloat
{
    const char* column;
    float (QVXVisit::*get)() const;
    void (QVXVisit::*set)(float);
};

// The order here only sets the order in the SELECT list, since values are read and written by
// column name. A new entry needs a PatVisit column of exactly that name, or the full-visit query
// fails.
const QVXVisitFloat visitFloats[] = {
    {"Age", &QVXVisit::GetAgeAtVisit, &QVXVisit::SetAgeAtVisit},
    {"Weight", &QVXVisit::GetWeight, &QVXVisit::SetWeight},
    {"Height", &QVXVisit::GetHeight, &QVXVisit::SetHeight},
    {"ArmSpan", &QVXVisit::GetArmSpan, &QVXVisit::SetArmSpan},
    {"BSA", &QVXVisit::GetBSA, &QVXVisit::SetBSA},
    {"BMI", &QVXVisit::GetBMI, &QVXVisit::SetBMI},
    {"YearsSmoke", &QVXVisit::GetYearsSmoke, &QVXVisit::SetYearsSmoke},
    {"QuitYears", &QVXVisit::GetQuitYears, &QVXVisit::SetQuitYears},
    {"PackaDay", &QVXVisit::GetPackaDay, &QVXVisit::SetPackaDay},
    {"PackYears", &QVXVisit::GetPackYears, &QVXVisit::SetPackYears},
    {"Temperature", &QVXVisit::GetTemperature, &QVXVisit::SetTemperature},
    {"BarPress", &QVXVisit::GetBarPress, &QVXVisit::SetBarPress},
    {"Humidity", &QVXVisit::GetHumidity, &QVXVisit::SetHumidity},
    {"LeanBodyMass", &QVXVisit::GetLeanBodyMass, &QVXVisit::SetLeanBodyMass},
};

// The same pairing for text columns. The getter type returns a reference to the visit's own
// string, so accessors added to the table must have exactly this signature.
struct QVXVisitText
{
    const char* column;
    const std::string& (QVXVisit::*get)() const;
    void (QVXVisit::*set)(const std::string&);
};

const QVXVisitText visitTexts[] = {
    {"UserData", &QVXVisit::GetUserData, &QVXVisit::SetUserData},
    {"Room", &QVXVisit::GetRoom, &QVXVisit::SetRoom},
    {"Account", &QVXVisit::GetAccount, &QVXVisit::SetAccount},
    {"Diagnosis", &QVXVisit::GetDiagnosis, &QVXVisit::SetDiagnosis},
    {"Comments", &QVXVisit::GetComments, &QVXVisit::SetComments},
    {"PostComm", &QVXVisit::GetPostComm, &QVXVisit::SetPostComm},
    {"Medication", &QVXVisit::GetMedication, &QVXVisit::SetMedication},
    {"OccuExpos", &QVXVisit::GetOccuExpos, &QVXVisit::SetOccuExpos},
    {"Illness", &QVXVisit::GetIllness, &QVXVisit::SetIllness},
    {"PFConsult", &QVXVisit::GetPFConsult, &QVXVisit::SetPFConsult},
};

// The same pairing for answers of one byte: the load reads them with ReadByte, and the store
// widens them to a 32-bit integer.
struct QVXVisitAnswer
{
    const char* column;
    uint8_t (QVXVisit::*get)() const;
    void (QVXVisit::*set)(uint8_t);
};

const QVXVisitAnswer visitAnswers[] = {
    {"TobaccoID", &QVXVisit::GetTobaccoID, &QVXVisit::SetTobaccoID},
    {"DyspneaID", &QVXVisit::GetDyspneaID, &QVXVisit::SetDyspneaID},
    {"CoughID", &QVXVisit::GetCoughID, &QVXVisit::SetCoughID},
    {"WheezeID", &QVXVisit::GetWheezeID, &QVXVisit::SetWheezeID},
};

// Test flags share one getter and one setter on the visit that take the flag as an argument, so an
// entry holds the enumerator instead of two member pointers.
struct QVXVisitTestFlag
{
    const char* column;
    QVXVisit::TestFlag flag;
};

// The column name and the enumerator are paired by hand. A wrong pair would still compile and
// would load and store one test's flag under another's column.
const QVXVisitTestFlag visitTestFlags[] = {
    {"FVLTest", QVXVisit::FVLTest},
    {"SVCTest", QVXVisit::SVCTest},
    {"MVVTest", QVXVisit::MVVTest},
    {"TreadmillTest", QVXVisit::TreadmillTest},
    {"BikeTest", QVXVisit::BikeTest},
    {"NKTVentTest", QVXVisit::NKTVentTest},
    {"NKTCanopyTest", QVXVisit::NKTCanopyTest},
    {"NKTStandardTest", QVXVisit::NKTStandardTest},
    {"FRCTest", QVXVisit::FRCTest},
    {"SBN2Test", QVXVisit::SBN2Test},
    {"DLCOTest", QVXVisit::DLCOTest},
    {"MipMepTest", QVXVisit::MipMepTest},
    {"StaticTest", QVXVisit::StaticTest},
    {"P100Test", QVXVisit::P100Test},
    {"DynamicTest", QVXVisit::DynamicTest},
    {"PlethTest", QVXVisit::PlethTest},
    {"BloodTest", QVXVisit::BloodTest},
    {"NICOTest", QVXVisit::NICOTest},
    {"ExFVLTest", QVXVisit::ExFVLTest},
    {"DeltaCO2Test", QVXVisit::DeltaCO2Test},
    {"StrapTGVTest", QVXVisit::StrapTGVTest},
    {"StrapRawTest", QVXVisit::StrapRawTest},
    {"FOTTest", QVXVisit::FOTTest},
};

// The first column carries no number: 1 gives VisitAuxData, 2 gives VisitAuxData2. Numbers
// therefore start at 1, as in the loops that call this.
std::string AuxDataColumn(int number)
{
    return number == 1 ? "VisitAuxData" : "VisitAuxData" + std::to_string(number);
}

// The columns of the full-visit load; the light load leaves out the rest.
std::string FullVisitColumns(bool light)
{
    // These fixed columns and the tables' columns are in both forms of the load. Each column that
    // LoadVisitDemographicData reads whatever its light argument must be among them.
    std::string columns = "PatVisitID, PFProtocolGUID, VisitDateTime, TechGUID, SiteGUID, DoctorGUID, "
                          "DoctorGUID2, DoctorGUID3, ReviewStatusID, PatVisitGUID";
    for (const QVXVisitFloat& value : visitFloats)
        columns += std::string(", ") + value.column;
    for (const QVXVisitText& text : visitTexts)
        columns += std::string(", ") + text.column;
    for (const QVXVisitAnswer& answer : visitAnswers)
        columns += std::string(", ") + answer.column;
    for (int number = 1; number <= QVXVisit::AuxDataCount; ++number)
        columns += ", " + AuxDataColumn(number);
    for (const QVXVisitTestFlag& test : visitTestFlags)
        columns += std::string(", ") + test.column;
    // LoadVisitDemographicData reads from this part only when its own light argument is 0, so the
    // select and the reader have to be given the same choice.
    if (!light)
        columns += ", DTXName, PrePost, LastPFProtocolStageIndex, PublishedReport, Posted, PostedDateTime, "
                   "RequestDateTime, TestingStage, QRSPTCode, Trend, QRSPTLotNumber, CopyToQueryDB, "
                   "CalibrationDateTime, CalibrationWorkstationGUID, StudyGUID";
    return columns;
}

QVXStoreKey KeyOf(const std::string& text)
{
    QVXStoreKey key;
    key.SetKey(text);
    return key;
}

// A key column that may be NULL: NULL leaves the key unset.
QVXStoreKey NullableKey(const QVXDbRow& row, const char* column)
{
    return row.IsFieldNull(column) ? QVXStoreKey() : KeyOf(row.ReadText(column));
}

QVXDbValue KeyOrNull(const QVXStoreKey& key)
{
    return QVXKeyValue(key, QVXKeyKind::GUID);
}

// A date-time column that a store writes only when the date-time is valid.
void WriteValidDateTime(QVXRecordset& row, const char* column, const QVXOleDateTime& time)
{
    // Nothing is set for a time that is not valid, so storing such a visit does not clear a date
    // the row already has. VisitDateTime is treated differently: WriteVisit sets it to NULL.
    if (time.GetStatus() == QVXOleDateTime::Status::Valid)
        row.SetDateTime(column, time);
}

// Only the letters a to z change, whatever the locale is. Digits, signs and bytes outside ASCII
// pass through, so "ab-1" becomes "AB-1".
std::string ToUpper(std::string text)
{
    for (char& character : text)
        if (character >= 'a' && character <= 'z')
            character = static_cast<char>(character - 'a' + 'A');
    return text;
}

// The efforts collections of a visit in the order the loads take them.
template <typename Action> void ForEachEffortsCollectionToLoad(QVXVisit& visit, Action&& action)
{
    // The action gets each collection as its own type, so a generic lambda can pick the matching
    // Load overload. A new kind of effort has to be added here, to the store list below and to the
    // switch in LoadOnePFTest.
    action(visit.GetDLCOEfforts());
    action(visit.GetFVCEfforts());
    action(visit.GetFRCEfforts());
    action(visit.GetMIPMEPEfforts());
    action(visit.GetDynamicEfforts());
    action(visit.GetStaticEfforts());
    action(visit.GetP100Efforts());
    action(visit.GetMVVEfforts());
    action(visit.GetPlethEfforts());
    action(visit.GetSBN2Efforts());
    action(visit.GetSVCEfforts());
    action(visit.GetBloodEfforts());
    action(visit.GetDeltaCO2Efforts());
    action(visit.GetStrapRawEfforts());
    action(visit.GetStrapTGVEfforts());
    action(visit.GetFOTEfforts());
}

// The same in the order the visit store writes them; stops at the first
// action that answers false.
template <typename Action> bool ForEachEffortsCollectionToStore(QVXVisit& visit, Action&& action)
{
    // The && chain gives both the order and the stop: after the first false, the remaining
    // collections are not visited. The result is true only when the action answered true for all
    // of them.
    return action(visit.GetSBN2Efforts()) && action(visit.GetSVCEfforts()) &&
           action(visit.GetDLCOEfforts()) && action(visit.GetFVCEfforts()) && action(visit.GetFRCEfforts()) &&
           action(visit.GetMIPMEPEfforts()) && action(visit.GetDynamicEfforts()) &&
           action(visit.GetStaticEfforts()) && action(visit.GetP100Efforts()) &&
           action(visit.GetMVVEfforts()) && action(visit.GetPlethEfforts()) &&
           action(visit.GetBloodEfforts()) && action(visit.GetDeltaCO2Efforts()) &&
           action(visit.GetStrapRawEfforts()) && action(visit.GetStrapTGVEfforts()) &&
           action(visit.GetFOTEfforts());
}

// The visit's own fields of its PatVisit row.
void WriteVisit(QVXRecordset& row, const QVXVisit& visit)
{
    // The protocol and site keys are written as plain text, so a visit without one stores what its
    // unset key gives as text. The staff, study and workstation keys go through KeyOrNull instead.
    row.SetText("PFProtocolGUID", visit.GetProtocol().GetKey().GetKey());
    // A visit without a valid time is stored with NULL, and the visits collection load sorts such
    // rows to the end.
    const QVXOleDateTime& visitTime = visit.GetVisitDateTime();
    row.SetValue("VisitDateTime", visitTime.GetStatus() == QVXOleDateTime::Status::Valid
                                      ? QVXDbValue::DateTime(visitTime)
                                      : QVXDbValue::Null());
    row.SetInt32("ReviewStatusID", visit.GetReviewStatus().GetIdentifier());
    for (const QVXVisitFloat& value : visitFloats)
        row.SetDouble(value.column, (visit.*value.get)());
    for (int number = 1; number <= QVXVisit::AuxDataCount; ++number)
        row.SetText(AuxDataColumn(number), visit.GetVisitAuxData(number));
    for (const QVXVisitText& text : visitTexts)
        row.SetText(text.column, (visit.*text.get)());
    for (const QVXVisitAnswer& answer : visitAnswers)
        row.SetInt32(answer.column, (visit.*answer.get)());
    row.SetInt32("Posted", visit.GetPosted());
    WriteValidDateTime(row, "PostedDateTime", visit.GetPostedDateTime());
    WriteValidDateTime(row, "RequestDateTime", visit.GetRequestDateTime());
    WriteValidDateTime(row, "CalibrationDateTime", visit.GetCalibrationDateTime());
    for (const QVXVisitTestFlag& test : visitTestFlags)
        row.SetInt32(test.column, visit.GetTestFlag(test.flag));
    row.SetInt32("Trend", visit.GetTrend());
    row.SetInt32("CopyToQueryDB", visit.GetCopyToQueryDB());
    row.SetText("QRSPTCode", visit.GetQRSPTCode());
    row.SetText("QRSPTLotNumber", visit.GetQRSPTLotNumber());
    row.SetText("DTXName", visit.GetDTXName());
    row.SetText("SiteGUID", visit.GetSite().GetKey().GetKey());
    row.SetValue("TechGUID", KeyOrNull(visit.GetTechnician().GetKey()));
    row.SetValue("DoctorGUID", KeyOrNull(visit.GetDoctor().GetKey()));
    row.SetValue("DoctorGUID2", KeyOrNull(visit.GetDoctor2().GetKey()));
    row.SetValue("DoctorGUID3", KeyOrNull(visit.GetDoctor3().GetKey()));
    // A visit loaded on its own knows no patient: its row keeps the one it
    // has.
    if (visit.GetPatient() != nullptr)
        row.SetText("PatientGUID", visit.GetPatient()->GetKey().GetKey());
    row.SetValue("CalibrationWorkstationGUID", KeyOrNull(visit.GetCalibrationWorkstationKey()));
    row.SetValue("StudyGUID", KeyOrNull(visit.GetStudyKey()));
    row.SetInt32("LastPFProtocolStageIndex", visit.GetLastPFProtocolStageIndex());
    row.SetBlob("graphs", visit.GetGraphs());
}
} // namespace

// Finds a DTX file name that is neither in the taken set nor in a PatVisit row. With A.dtx in the
// table and A_2.dtx in the set, the result is A_3.dtx. False means that a query failed, and name
// then holds the candidate being tried. The name is not reserved, so another writer can still
// store it before the caller does.
bool QVXChooseUniqueDTXName(QVXDbConnection& database, const std::string& wanted,
                            const std::set<std::string>& taken, std::string& name)
{
    // The last dot splits the name, so "a.b.dtx" becomes "a.b" and ".dtx" and the number lands
    // before the extension. A name without a dot gets the number at its end.
    const size_t dot = wanted.rfind('.');
    const std::string stem = dot == std::string::npos ? wanted : wanted.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : wanted.substr(dot);
    for (int number = 1;; ++number)
    {
        // The first candidate is the wanted name unchanged; numbering begins with _2.
        name = number == 1 ? wanted : stem + "_" + std::to_string(number) + extension;
        // Names the caller has already seen refused are passed over without a query.
        if (taken.count(name) != 0)
            continue;
        // The condition on the empty name lets the partial unique index
        // serve the look-up.
        QVXRecordset used(database);
        if (!used.Open("SELECT PatVisitID FROM PatVisit WHERE DTXName <> '' AND DTXName = ?",
                       {QVXDbValue::Text(name)}))
            return false;
        if (used.IsEOF())
            return true;
    }
}

// Loads the visits of the patient whose key is the collection's owner key. Each visit gets its own
// row and the names it refers to; efforts, exercise test and log are left to LoadFullVisit.
DS_LOAD_RETURN QVXDataStore::Load(QVXVisitsCollection* visits) const
{
    if (visits == nullptr)
    {
        QVX_DATASTORE_REPORT("VisitsCollection object does not exist.");
        return DS_LOAD_FAILURE;
    }
    QVXCollectionLoad<QVXVisit> load;
    // Newest first; visits of one time in the order they were made.
    load.sql = "SELECT * FROM PatVisit WHERE PatientGUID = ? ORDER BY VisitDateTime DESC NULLS LAST, "
               "PatVisitID DESC";
    load.parameters = {KeyOrNull(visits->GetOwnerKey())};
    load.needsOwnerKey = true;
    load.readRow = [this, visits](const QVXDbRow& row, QVXVisit& visit)
    {
        // The patient is linked before LoadVisit, which ends by marking the visit as unmodified,
        // so the link does not make a freshly loaded visit look changed.
        visit.SetPatient(visits->GetPatient());
        LoadVisit(&visit, row, 0);
    };
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, GetPatientDatabase(), *visits, load);
}

// Loads a single visit by its numeric key, without test data. No patient is linked here, which is
// the case WriteVisit allows for when it leaves PatientGUID alone.
DS_LOAD_RETURN QVXDataStore::Load(QVXVisit* visit) const
{
    if (visit == nullptr)
    {
        QVX_DATASTORE_REPORT("Visit object does not exist.");
        return DS_LOAD_FAILURE;
    }
    QVXObjectLoad<QVXVisit> load{"SELECT * FROM PatVisit WHERE PatVisitID = ?",
                                 {QVXKeyValue(visit->GetKey(), QVXKeyKind::Numeric)},
                                 [this](const QVXDbRow& row, QVXVisit& object)
                                 { LoadVisit(&object, row, 0); },
                                 {}};
    return QVXLoadProtocol::LoadObject(*this, GetPatientDatabase(), visit->GetKey(), *visit, load);
}

// Takes over a complete PatVisit row. Both callers select every column, so the graphs and the
// columns that a light load would lack are present.
void QVXDataStore::LoadVisit(QVXVisit* visit, const QVXDbRow& row, int light) const
{
    visit->GetKey().SetKey(row.ReadInt32("PatVisitID"));
    LoadVisitDemographicData(visit, row, light);
    visit->GetGraphs().Copy(row.ReadBlob("graphs"));
    // The two flags come last, after the setters above have run, so that filling the visit does
    // not leave it marked as modified.
    visit->SetExists(true);
    visit->SetModified(false);
}

// Copies the row into the visit and fetches the names behind its keys. Up to seven further queries
// run from here for each visit: protocol, site, review status and four staff members. A patient
// with 50 visits can thus cost 350 queries on top of the list itself.
void QVXDataStore::LoadVisitDemographicData(QVXVisit* visit, const QVXDbRow& row, int light) const
{
    QVXDbConnection& database = *GetPatientDatabase();
    // A referenced row that is missing is reported; the member keeps what
    // it had. A visit without a protocol or site (empty key) looks up
    // nothing.
    const auto lookUp = [&](const char* sql, const std::string& key, const char* missing,
                            const std::function<void(const QVXDbRow& found)>& take)
    {
        if (key.empty())
            return;
        // The look-up has its own recordset, because the visit's row is still being read by the
        // caller.
        QVXRecordset found(database);
        if (!found.Open(sql, {QVXDbValue::Text(key)}))
        {
            ReportDatabaseError(found.GetLastError());
            return;
        }
        if (found.IsEOF())
        {
            QVX_DATASTORE_REPORT(missing, key.c_str());
            return;
        }
        take(found);
    };
    const auto loadStaff = [&](const char* column, QVXStaff& staff, const char* missing)
    {
        // A NULL column means that nobody is entered, so the key is cleared and no query runs.
        if (row.IsFieldNull(column))
        {
            staff.GetKey().Clear();
            return;
        }
        const std::string key = row.ReadText(column);
        // The key is set before the look-up and whatever its outcome. If the Staff row is missing,
        // the visit still refers to the same person and a later store writes the reference back.
        staff.GetKey().SetKey(key);
        lookUp("SELECT StaffIDNum, StaffLastName, StaffFirstName FROM Staff WHERE StaffGUID = ?", key,
               missing,
               [&](const QVXDbRow& found)
               {
                   staff.SetIDNum(found.ReadText("StaffIDNum"));
                   staff.SetLastName(found.ReadText("StaffLastName"));
                   staff.SetFirstName(found.ReadText("StaffFirstName"));
               });
    };

    const std::string protocolKey = row.ReadText("PFProtocolGUID");
    // As with the staff, the key is kept even when no protocol row is found; LoadVisitTestData
    // later loads the whole protocol with it.
    visit->GetProtocol().GetKey().SetKey(protocolKey);
    lookUp("SELECT PFProtocolName FROM PFProtocol WHERE PFProtocolGUID = ?", protocolKey,
           "Can't find PFProtocolGUID: %s.",
           [&](const QVXDbRow& found) { visit->GetProtocol().SetName(found.ReadText("PFProtocolName")); });

    visit->SetVisitDateTime(row.ReadDateTime("VisitDateTime"));
    loadStaff("TechGUID", visit->GetTechnician(), "Can't find StaffGUID: %s.");

    const std::string siteKey = row.ReadText("SiteGUID");
    visit->GetSite().GetKey().SetKey(siteKey);
    // The select takes all columns because ReadSite fills a whole site from the row, not just its
    // name.
    lookUp("SELECT * FROM Site WHERE SiteGUID = ?", siteKey, "Can't find siteGUID: %s.",
           [&](const QVXDbRow& found) { ReadSite(found, visit->GetSite()); });

    loadStaff("DoctorGUID", visit->GetDoctor(), "Can't find StaffGUID: %s.");
    loadStaff("DoctorGUID2", visit->GetDoctor2(), "Can't find StafGUID: %s.");
    loadStaff("DoctorGUID3", visit->GetDoctor3(), "Can't find StaffGUID: %s.");

    for (const QVXVisitAnswer& answer : visitAnswers)
        (visit->*answer.set)(row.ReadByte(answer.column));

    const uint8_t reviewStatus = row.ReadByte("ReviewStatusID");
    {
        QVXRecordset found(database);
        if (found.Open("SELECT ReviewStatusDesc FROM ReviewStatus WHERE ReviewStatusID = ?",
                       {QVXDbValue::Int32(reviewStatus)}) &&
            !found.IsEOF())
            visit->GetReviewStatus().SetDescription(found.ReadText("ReviewStatusDesc"));
        // The identifier is set outside the condition, so the visit keeps its status number when
        // no description can be read.
        visit->GetReviewStatus().SetIdentifier(reviewStatus);
    }

    for (const QVXVisitFloat& value : visitFloats)
        (visit->*value.set)(row.ReadFloat(value.column));
    for (const QVXVisitText& text : visitTexts)
        (visit->*text.set)(row.ReadText(text.column));
    for (int number = 1; number <= QVXVisit::AuxDataCount; ++number)
        visit->SetVisitAuxData(number, row.ReadText(AuxDataColumn(number)));
    // The flags have to be in place before the exercise mark is derived from them further down,
    // and before LoadVisitTestData decides whether to load the exercise test.
    for (const QVXVisitTestFlag& test : visitTestFlags)
        visit->SetTestFlag(test.flag, row.ReadInt32(test.column));
    visit->SetPatVisitGUID(row.ReadText("PatVisitGUID"));

    // A light load leaves these members as they were, as its SELECT does not contain their
    // columns.
    if (light == 0)
    {
        visit->SetDTXName(row.ReadText("DTXName"));
        visit->SetLastPFProtocolStageIndex(row.ReadByte("LastPFProtocolStageIndex"));
        // Code and lot number are held in upper case in memory, whatever case the row has.
        visit->SetQRSPTCode(ToUpper(row.ReadText("QRSPTCode")));
        visit->SetQRSPTLotNumber(ToUpper(row.ReadText("QRSPTLotNumber")));
        visit->SetPosted(row.ReadInt32("Posted"));
        visit->SetTrend(row.ReadInt32("Trend"));
        visit->SetCopyToQueryDB(row.ReadInt32("CopyToQueryDB"));
        visit->SetPostedDateTime(row.ReadDateTime("PostedDateTime"));
        visit->SetRequestDateTime(row.ReadDateTime("RequestDateTime"));
        visit->SetCalibrationDateTime(row.ReadDateTime("CalibrationDateTime"));
        visit->SetCalibrationWorkstationKey(NullableKey(row, "CalibrationWorkstationGUID"));
        visit->SetStudyKey(NullableKey(row, "StudyGUID"));
    }
    // This is not a column of its own: it is derived as 1 or 0 from the test flags read above.
    visit->SetExerciseTest(visit->HasExerciseTestFlag() ? 1 : 0);
    visit->GetKey().SetKey(row.ReadInt32("PatVisitID"));
}

// Loads the visit's row and then its test data. An allEfforts of 0 restricts the efforts to those
// for reports, and a light other than 0 selects the shorter column list.
DS_LOAD_RETURN QVXDataStore::LoadFullVisit(QVXVisit* visit, int allEfforts, int light) const
{
    if (visit == nullptr)
    {
        QVX_DATASTORE_REPORT("Visit object does not exist.");
        return DS_LOAD_FAILURE;
    }
    QVXObjectLoad<QVXVisit> load{"SELECT " + FullVisitColumns(light != 0) +
                                     " FROM PatVisit WHERE PatVisitID = ?",
                                 {QVXKeyValue(visit->GetKey(), QVXKeyKind::Numeric)},
                                 [this, allEfforts, light](const QVXDbRow& row, QVXVisit& object)
                                 { LoadFullVisit(&object, row, allEfforts, light); },
                                 {}};
    return QVXLoadProtocol::LoadObject(*this, GetPatientDatabase(), visit->GetKey(), *visit, load);
}

// The order matters: the test data are found through the visit's key and its protocol key, and the
// test flags decide about the exercise test. All of these come from the row.
void QVXDataStore::LoadFullVisit(QVXVisit* visit, const QVXDbRow& row, int allEfforts, int light) const
{
    visit->GetKey().SetKey(row.ReadInt32("PatVisitID"));
    LoadVisitDemographicData(visit, row, light);
    LoadVisitTestData(visit, allEfforts, light);
    visit->SetExists(true);
    visit->SetModified(false);
}

// Fills the efforts, exercise test, predicted values and log of a visit whose row is already
// loaded. Parts that already exist are not loaded again, so a second call adds only what is
// absent. A visit without a key is left alone.
void QVXDataStore::LoadVisitTestData(QVXVisit* visit, int allEfforts, int light) const
{
    if (visit == nullptr || !QVXIsKeySet(visit->GetKey()))
        return;
    QVXPFProtocol& protocol = visit->GetProtocol();
    // The protocol is loaded before the efforts because their loads, and that of the exercise
    // test, are given it as an argument.
    if (!protocol.Exists())
        Load(&protocol);
    ForEachEffortsCollectionToLoad(*visit,
                                   [&](auto& efforts)
                                   {
                                       // The filter mode is set before the load runs. When
                                       // allEfforts is not 0, the filter keeps the mode it has.
                                       if (allEfforts == 0)
                                           efforts.GetFilter().SetMode(
                                               QVXCollectionFilter::ReportEffortsOnly);
                                       efforts.SetOwnerKey(visit->GetKey());
                                       if (!efforts.Exists())
                                           Load(&efforts, &protocol, light);
                                   });
    QVXGXTest& test = visit->GetGXTest();
    // Without an exercise flag no test is loaded, but the visit's empty test object is still what
    // the predicted values are linked to below.
    if (visit->HasExerciseTestFlag())
    {
        test.SetVisitKey(visit->GetKey());
        if (!test.Exists())
            Load(&test, &protocol);
    }
    QVXGXPredicteds& predicteds = visit->GetGXPredicteds();
    predicteds.SetVisitKey(visit->GetKey());
    // The predicted values get a pointer to the visit's own test, not a copy, so the test is
    // loaded first.
    predicteds.SetGXTest(&test);
    if (!predicteds.Exists())
        Load(&predicteds);
    QVXVisitLogEntriesCollection& log = visit->GetVisitLog();
    log.SetOwnerKey(visit->GetKey());
    if (!log.Exists())
        Load(&log, visit);
    // This waits until all parts are loaded, since values of one test are looked up from other
    // tests of the same visit.
    SynchronizeUnstoredVariables(visit);
    // A second pass is needed here: the state flags are updated only once the cross-test values
    // have been filled in for all collections.
    ForEachEffortsCollectionToLoad(*visit, [](auto& efforts) { efforts.UpdateStateFlag(); });
    test.SetLoadedMark();
}

// Loads the efforts of a single test type into a visit that has its key, again only if they are
// not there yet. It does not look up cross-test values or derive FVC ratios; a caller who needs
// them has to call SynchronizeUnstoredVariables.
void QVXDataStore::LoadOnePFTest(QVXVisit* visit, int testType, int allEfforts) const
{
    if (visit == nullptr || !QVXIsKeySet(visit->GetKey()))
        return;
    QVXPFProtocol& protocol = visit->GetProtocol();
    if (!protocol.Exists())
        Load(&protocol);
    const auto loadOne = [&](auto& efforts)
    {
        if (allEfforts == 0)
            efforts.GetFilter().SetMode(QVXCollectionFilter::ReportEffortsOnly);
        efforts.SetOwnerKey(visit->GetKey());
        if (!efforts.Exists())
            Load(&efforts, &protocol, 0);
    };
    // Each branch passes a different collection type, so loadOne is instantiated for each and
    // calls that type's Load. A type not listed loads nothing and reports nothing.
    switch (testType)
    {
    case PF_TEST_TYPE_FVC:
        return loadOne(visit->GetFVCEfforts());
    case PF_TEST_TYPE_MVV:
        return loadOne(visit->GetMVVEfforts());
    case PF_TEST_TYPE_SVC:
        return loadOne(visit->GetSVCEfforts());
    case PF_TEST_TYPE_DLCO:
        return loadOne(visit->GetDLCOEfforts());
    case PF_TEST_TYPE_FRC:
        return loadOne(visit->GetFRCEfforts());
    case PF_TEST_TYPE_Blood:
        return loadOne(visit->GetBloodEfforts());
    case PF_TEST_TYPE_MIPMEP:
        return loadOne(visit->GetMIPMEPEfforts());
    case PF_TEST_TYPE_Static:
        return loadOne(visit->GetStaticEfforts());
    case PF_TEST_TYPE_Dynamic:
        return loadOne(visit->GetDynamicEfforts());
    case PF_TEST_TYPE_SBN2:
        return loadOne(visit->GetSBN2Efforts());
    case PF_TEST_TYPE_Pleth:
        return loadOne(visit->GetPlethEfforts());
    case PF_TEST_TYPE_P100:
        return loadOne(visit->GetP100Efforts());
    case PF_TEST_TYPE_DeltaCO2:
        return loadOne(visit->GetDeltaCO2Efforts());
    case PF_TEST_TYPE_StrapRaw:
        return loadOne(visit->GetStrapRawEfforts());
    case PF_TEST_TYPE_StrapTGV:
        return loadOne(visit->GetStrapTGVEfforts());
    case PF_TEST_TYPE_FOT:
        return loadOne(visit->GetFOTEfforts());
    default:
        return;
    }
}

// Fills in the values that are worked out from other tests of the visit and not read from its
// rows. It expects the efforts to be loaded already, as LoadVisitTestData arranges.
void QVXDataStore::SynchronizeUnstoredVariables(QVXVisit* visit) const
{
    if (visit == nullptr)
        return;
    const auto lookUpAndSettle = [visit](QVXPFEffortsCollection& efforts)
    {
        efforts.LookupCrossTestVariables(visit);
        // Filling in looked-up values is not a user's change. Without this, a visit that was
        // merely opened could count as modified and have its efforts written again at the next
        // store.
        efforts.ClearModifiedFlags();
    };
    lookUpAndSettle(visit->GetFVCEfforts());
    lookUpAndSettle(visit->GetFRCEfforts());
    lookUpAndSettle(visit->GetDLCOEfforts());
    lookUpAndSettle(visit->GetPlethEfforts());
    lookUpAndSettle(visit->GetStrapRawEfforts());
    lookUpAndSettle(visit->GetStrapTGVEfforts());
    lookUpAndSettle(visit->GetStaticEfforts());
    visit->GetGXTest().GetExFVLEfforts().LookupCrossTestVariables(visit);
    // The flags are cleared for the whole exercise test, not only for the flow-volume efforts that
    // were just looked up.
    visit->GetGXTest().ClearModifiedFlags();
    visit->UpdateLungVolumeEfforts();
    DerivedFVCVariables(visit);
    // These efforts are settled last, after the lung volumes have been updated and the FVC ratios
    // derived, so they are kept out of the group above.
    lookUpAndSettle(visit->GetSBN2Efforts());
}

// Works out five ratios, in percent, for the efforts from the first evaluated one onwards. An FEV3
// of 3.8 with an FVC of 4.0 gives an FEV3FVC of 95.0.
void QVXDataStore::DerivedFVCVariables(QVXVisit* visit)
{
    if (visit == nullptr)
        return;
    // These numbers are the variable ids that GetVariable and SetVariable take, so they must agree
    // with the ids the efforts use.
    enum : int
    {
        FVC = 2,
        FEV1 = 4,
        FEV3 = 6,
        FEV6 = 7,
        FEV3FVC = 11,
        FEF50 = 16,
        FEF75 = 19,
        FEV1FEV6 = 69,
        FEV3FEV6 = 243,
        FEF50FVC = 293,
        FEF75FVC = 294
    };
    QVXFVCEffortsCollection& efforts = visit->GetFVCEfforts();
    // A negative index means that no effort has been evaluated, and then nothing is derived.
    const int first = efforts.GetFirstEvaluatedEffortIndex();
    if (first < 0)
        return;
    for (int index = first; index < efforts.GetCount(); ++index)
    {
        QVXPFEffort& effort = *efforts.GetItem(index);
        const double fvc = effort.GetVariable(FVC);
        const double fev6 = effort.GetVariable(FEV6);
        // A ratio already there (1 or more) is kept.
        const auto derive = [&effort](int ratioId, double numerator, double denominator)
        {
            // Values are in percent, so anything below 1 is taken as not yet worked out: 0.0 is
            // replaced, while 82.0 stays.
            if (effort.GetVariable(ratioId) < 1.0)
                effort.SetVariable(ratioId, numerator / denominator * 100.0);
        };
        // The check prevents a division by zero. It is separate from the FEV6 check, so an effort
        // with an FVC but no FEV6 still gets its three FVC ratios.
        if (fvc > 0.0)
        {
            derive(FEF50FVC, effort.GetVariable(FEF50), fvc);
            derive(FEF75FVC, effort.GetVariable(FEF75), fvc);
            derive(FEV3FVC, effort.GetVariable(FEV3), fvc);
        }
        if (fev6 > 0.0)
        {
            derive(FEV3FEV6, effort.GetVariable(FEV3), fev6);
            derive(FEV1FEV6, effort.GetVariable(FEV1), fev6);
        }
    }
}

// Describes to the store protocol how a visit row is written, how a new visit gets its file name
// and how its children follow. The work itself happens in the StoreObject call at the end, so the
// locals that the lambdas refer to are still alive when they run.
DS_STORE_RETURN QVXDataStore::Store(QVXVisit* visit) const
{
    if (!CanStore(*this, visit, "Visit object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *GetPatientDatabase();
    // The wanted name is copied because choosing a name overwrites the one in the visit. Each
    // retry numbers from the original, so it tries A_3.dtx after A_2.dtx and not A_2_2.dtx.
    const std::string DTXName = visit->GetDTXName();
    // Names another writer took between the choice and the insert.
    std::set<std::string> takenNames;

    QVXObjectStore<QVXVisit> description;
    description.table = "PatVisit";
    description.keyColumn = "PatVisitID";
    description.keyKind = QVXKeyKind::Numeric;
    description.notFoundCode = DS_STORE_VISIT_NOT_FOUND;
    description.key = [](QVXVisit& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = WriteVisit;
    // A visit without a DTX name gets no name chosen for it and is stored with the empty one.
    if (!DTXName.empty())
    {
        // A new visit's DTX file name is one no other visit uses, chosen
        // inside the store's transaction; the unique index refuses a name
        // another workstation stored meanwhile, and the next one is tried.
        description.beforeInsert =
            [this, &DTXName, &takenNames](QVXVisit& object, QVXDbConnection& connection, int attempt)
        {
            // From the second attempt on, the visit still carries the name that was just refused;
            // remembering it makes the search move on to the next number.
            if (attempt > 0)
                takenNames.insert(object.GetDTXName());
            std::string name;
            if (!QVXChooseUniqueDTXName(connection, DTXName, takenNames, name))
                return false;
            // The hook, if one is set, learns the chosen name after the search and before it is
            // put into the visit.
            if (m_newVisitNameHook)
                m_newVisitNameHook(name);
            object.SetDTXName(name);
            return true;
        };
        // Eight retries follow the first attempt, so the message speaks of 9 attempts.
        description.uniqueRetries = newVisitNameRetries;
        description.uniqueRetriesMessage =
            QVXFormat("No DTX file name that no other visit uses was found for the new visit in %d attempts.",
                      newVisitNameRetries + 1);
    }
    // Stores the modified children in a fixed order: log, efforts, exercise test, predicted
    // values. The first result other than success ends the work and is returned. Each child is
    // given the visit's key right before its store, as a new visit has none until its row is
    // inserted.
    description.storeChildren = [this](QVXVisit& object, QVXChildStoreFailure&) -> DS_STORE_RETURN
    {
        const QVXStoreKey& key = object.GetKey();
        QVXVisitLogEntriesCollection& log = object.GetVisitLog();
        if (log.IsModified())
        {
            log.SetOwnerKey(key);
            const DS_STORE_RETURN result = Store(&log);
            if (result != DS_STORE_SUCCESS)
                return result;
        }
        // The collection walk only knows true and false, so the actual result code is carried out
        // of the lambda in this variable.
        DS_STORE_RETURN effortsResult = DS_STORE_SUCCESS;
        ForEachEffortsCollectionToStore(object,
                                        [&](auto& efforts)
                                        {
                                            // An unmodified collection answers true, which lets
                                            // the walk go on to the next one.
                                            if (!efforts.IsModified())
                                                return true;
                                            efforts.SetOwnerKey(key);
                                            effortsResult = Store(&efforts);
                                            return effortsResult == DS_STORE_SUCCESS;
                                        });
        if (effortsResult != DS_STORE_SUCCESS)
            return effortsResult;
        QVXGXTest& test = object.GetGXTest();
        if (test.IsModified())
        {
            if (object.HasExerciseTestFlag())
            {
                test.SetVisitKey(key);
                const DS_STORE_RETURN result = Store(&test);
                if (result != DS_STORE_SUCCESS)
                    return result;
            }
            else
            {
                // No exercise test belongs to the visit: nothing of it is
                // written.
                test.ClearModifiedFlags();
                // The raw and the manually entered data have modified flags of their own, which
                // are cleared as well so that this unused test does not keep the visit looking
                // changed.
                test.GetRawData().SetModified(false);
                test.GetManuallyEnteredData().SetModified(false);
            }
        }
        QVXGXPredicteds& predicteds = object.GetGXPredicteds();
        if (predicteds.IsModified())
        {
            predicteds.SetVisitKey(key);
            const DS_STORE_RETURN result = Store(&predicteds);
            if (result != DS_STORE_SUCCESS)
                return result;
        }
        return DS_STORE_SUCCESS;
    };
    // The visit row and every child in one transaction.
    return QVXStoreProtocol::StoreObject(*this, database, *visit, description);
}
