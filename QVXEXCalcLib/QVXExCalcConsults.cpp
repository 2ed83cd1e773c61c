/*
 * Produces interpretation texts for a visit, saves edited texts back into the patient file, and
 * edits a doctor's list of consult statements. Both interpretation paths take doctor IDs from the
 * logged-in staff member, load those doctors from the patient database and pass their file names
 * to a rule engine. Saving checks the patient lock, changes the visit in memory, then hands the
 * whole file to the store callback. The statement methods share one list, so it has to be loaded
 * by the count call before statements are read, edited or stored.
 */
#include "QVXExCalcConsults.h"

#include "QVXExCalcSecurity.h"
#include "QVXExCalcSession.h"
#include "QVXExConsult.h"

#include "QVXAssert.h"
#include "QVXDataStore.h"
#include "QVXInterpDoctor.h"
#include "QVXPFConsult.h"
#include "QVXPFTestType.h"
#include "QVXPatientFile.h"
#include "QVXRegistry.h"
#include "QVXVariablesCollection.h"
#include "QVXVisit.h"

const char* const QVXExCalcConsults::noDoctorText =
    "Ce Docteur n'a pas d'interprétation type par défaut.  Cela se trouve dans le programme Kelvra  dans "
    "l'Editeur du Personnel \"Staff Editor\".";

namespace
{
// The test types whose variables the pulmonary-function consult reads, in
// this order.
constexpr int32_t PFConsultTestTypes[] = {1, 16, 3, 2, 9, 5, 4, 12, 21, 8};

// The comma appears only when both names are present, so a last name alone comes back without a
// trailing separator.
std::string DoctorNames(const QVXStaff& staff)
{
    std::string names = staff.GetLastName();
    if (!staff.GetLastName().empty() && !staff.GetFirstName().empty())
        names += ", " + staff.GetFirstName();
    return names;
}
} // namespace

QVXExCalcConsults::QVXExCalcConsults(QVXExCalcSession& session, QVXDataStore& patientStore,
                                     QVXExCalcSecurity& security, QVXRegistry& settings)
    : m_session(session), m_patientStore(patientStore), m_security(security), m_settings(settings)
{
}

// An installed callback takes precedence over opening the store directly. Methods here call this
// before they touch the store, and pass its failure on as their own false result.
bool QVXExCalcConsults::OpenPatientDatabase()
{
    if (m_openPatientDatabase)
        return m_openPatientDatabase();
    return m_patientStore.OpenPatientDatabase() == DS_OPEN_SUCCESS;
}

// Type 0 selects the pulmonary-function consult and any other value the exercise one. A missing
// visit is reported but still returns true, because false is kept for database failures; the
// caller has to look at consultSet to learn that consult was left untouched.
bool QVXExCalcConsults::RunConsult(int32_t type, QVXVisit* currentVisit, std::string& consult,
                                   bool& consultSet)
{
    consultSet = false;
    if (currentVisit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return true;
    }
    if (type == 0)
    {
        // Set before the run, so it is true even when the database then fails; the return value
        // must be checked first.
        consultSet = true;
        return RunPFConsult(*currentVisit, consult);
    }
    return RunExConsult(*currentVisit, consult, consultSet);
}

bool QVXExCalcConsults::RunPFConsult(QVXVisit& visit, std::string& consult)
{
    const QVXStaff& staff = m_session.LoggedInStaff;
    if (staff.GetPFInterpDoctorID() == 0)
    {
        consult = noDoctorText;
        return true;
    }
    if (!OpenPatientDatabase())
        return false;
    QVXVariablesCollection variables;
    // Each type is loaded into its own collection and then appended, so the merged list follows
    // the order of the table. A type that fails to load is skipped and the consult runs on the
    // remaining variables.
    for (int32_t testType : PFConsultTestTypes)
    {
        QVXVariablesCollection ofType;
        ofType.SetTestType(testType);
        if (m_patientStore.Load(&ofType, 0) != DS_LOAD_SUCCESS)
            continue;
        for (const QVXVariable& variable : ofType.GetItems())
            variables.Append(variable);
    }
    QVXInterpDoctor doctor;
    // The key selects which doctor the following load fetches, so it must be set first.
    doctor.GetKey().SetKey(static_cast<int32_t>(staff.GetPFInterpDoctorID()));
    if (m_patientStore.Load(&doctor) != DS_LOAD_SUCCESS)
        return false;

    // The folder is a static member shared by every engine, so the previous value is kept here and
    // put back after the interpretation. The engine is given its file names and values while this
    // object's folder is in place.
    const std::string previousFolder = QVXPFConsult::s_configFolder;
    QVXPFConsult::s_configFolder = m_configFolder;
    QVXPFConsult engine;
    engine.m_libraryFileName = doctor.GetStatementFileName();
    engine.m_limitFileName = doctor.GetLimitFileName();
    engine.m_degreeFileName = doctor.GetDegreeFileName();
    engine.m_borderlineFileName = doctor.GetBdrFileName();
    engine.m_doctorNames = DoctorNames(staff);
    engine.LoadVisitValues(variables, visit);
    engine.Interpret(&visit);
    QVXPFConsult::s_configFolder = previousFolder;
    consult = engine.m_consultText;
    return true;
}

bool QVXExCalcConsults::RunExConsult(QVXVisit& visit, std::string& consult, bool& consultSet)
{
    // Without a bike or treadmill test there is nothing to interpret: the result is true, with
    // consultSet still false and consult unchanged.
    if (!visit.GetTestFlag(QVXVisit::BikeTest) && !visit.GetTestFlag(QVXVisit::TreadmillTest))
        return true;
    consultSet = true;
    const QVXStaff& staff = m_session.LoggedInStaff;
    // Both doctors are required, since the engine takes a statement file and a limit file from
    // each. If either ID is 0, the explanatory text becomes the consult and the database is not
    // opened.
    if (staff.GetEXInterpDoctorID() == 0 || staff.GetNBGInterpDoctorID() == 0)
    {
        consult = noDoctorText;
        return true;
    }
    if (!OpenPatientDatabase())
        return false;
    QVXInterpDoctor exerciseDoctor;
    exerciseDoctor.GetKey().SetKey(static_cast<int32_t>(staff.GetEXInterpDoctorID()));
    QVXInterpDoctor NBGDoctor;
    NBGDoctor.GetKey().SetKey(static_cast<int32_t>(staff.GetNBGInterpDoctorID()));
    if (m_patientStore.Load(&exerciseDoctor) != DS_LOAD_SUCCESS ||
        m_patientStore.Load(&NBGDoctor) != DS_LOAD_SUCCESS)
        return false;

    std::string doctorName = staff.GetLastName();
    if (!staff.GetFirstName().empty())
        doctorName += ", " + staff.GetFirstName();
    QVXExConsult engine;
    engine.SetConfigFolder(m_configFolder);
    QVXAvgType averaging;
    averaging.SetType(static_cast<int16_t>(m_settings.nExConAvgMethod));
    averaging.SetX(m_settings.nExConAvgXValue);
    averaging.SetY(m_settings.nExConAvgYValue);
    engine.SetAvgType(averaging);
    engine.SetUseEstimated(m_settings.bExConUseEstimatedVdVt);
    engine.SetEXFiles(exerciseDoctor.GetStatementFileName(), exerciseDoctor.GetLimitFileName());
    engine.SetNBGFiles(NBGDoctor.GetStatementFileName(), NBGDoctor.GetLimitFileName());
    engine.SetDoctorName(doctorName);
    const QVXGXTest& test = visit.GetGXTest();
    // The flag is the inverse of the stored code: code 0 passes 1, any other code passes 0.
    engine.SetStoppedByNone(test.GetExConExerStoppedBy() == 0 ? 1 : 0);
    engine.SetTestTexts(test.GetExConExerStoppedReason(), test.GetExConECGInterpPre(),
                        test.GetExConECGInterpExer(), test.GetExConECGInterpPost(), test.GetProtocolName());
    engine.Run(&visit);
    consult = engine.GetConsult();
    return true;
}

bool QVXExCalcConsults::SaveConsultForCurrentVisit(QVXPatientFile* patientFile, QVXVisit* currentVisit,
                                                   const std::string& PFConsult, const std::string& exConsult,
                                                   int32_t reviewStatus, int32_t& success)
{
    // Set first so that every early exit reports an unsaved consult. A null file or visit returns
    // true with this value, whereas a database failure returns false.
    success = notSaved;
    if (patientFile == nullptr || currentVisit == nullptr)
        return true;
    if (!OpenPatientDatabase())
        return false;
    std::string lockText;
    // Checked before the visit is changed, so a locked patient leaves the visit in memory as it
    // was.
    if (m_patientStore.IsPatientLocked(patientFile->GetPatient().GetKey().GetKey(), lockText) != 0)
    {
        success = patientLocked;
        return true;
    }
    QVXVisit& visit = *currentVisit;
    visit.SetPFConsult(PFConsult);
    // The exercise text is kept only for a visit with a bike or treadmill test; otherwise
    // exConsult is ignored.
    if (visit.GetTestFlag(QVXVisit::BikeTest) || visit.GetTestFlag(QVXVisit::TreadmillTest))
    {
        visit.GetGXTest().SetExConsult(exConsult);
        visit.GetGXTest().SetModified(true);
    }
    // Read before the new status overwrites it, because the audit text holds both: going from 2 to
    // 3 is recorded as "2,3". Only sessions running as the review application write this record.
    const int32_t previousStatus = visit.GetReviewStatus().GetIdentifier();
    if (m_session.ApplicationID == reviewAppID)
        m_security.Audit(auditConsultSaved, reviewAppID, 0, QVXFormat("%d,%d", previousStatus, reviewStatus));
    visit.GetReviewStatus().SetIdentifier(static_cast<uint8_t>(reviewStatus));
    visit.SetModified(true);
    // Calling an empty std::function would throw, so a missing callback counts as a failed store.
    if (!m_storePatientFile || !m_storePatientFile(*patientFile))
        return false;
    success = saved;
    return true;
}

bool QVXExCalcConsults::GetConsultStatementCount(int32_t& count, int32_t type)
{
    // The old list is discarded before the database is opened, so unstored edits are lost even if
    // the call then fails. An empty result also returns false, leaving count unchanged.
    m_statements.Clear();
    m_statements.SetConsultType(type);
    if (!OpenPatientDatabase())
        return false;
    m_statements.SetDoctorIDNum(m_session.LoggedInStaff.GetIDNum());
    if (m_patientStore.Load(&m_statements) != DS_LOAD_SUCCESS || m_statements.GetCount() == 0)
        return false;
    count = m_statements.GetCount();
    return true;
}

bool QVXExCalcConsults::GetConsultStatement(int32_t index, std::string& statement, int32_t& id) const
{
    if (index < 0 || index >= m_statements.GetCount())
        return false;
    const QVXConsultStatement& item = *m_statements.GetItemAs(index);
    statement = item.GetStatement();
    id = item.GetStatementNum();
    return true;
}

void QVXExCalcConsults::EditConsultStatement(int32_t action, const std::string& statement, int32_t id)
{
    if (id < 0 || id >= m_statements.GetCount())
        return;
    // Remove and Insert take no index and rely on this position; Replace addresses the item by id
    // directly.
    m_statements.SetCurrentIndex(id);
    switch (action)
    {
    case Delete:
        m_statements.Remove();
        break;
    case Insert:
    {
        QVXConsultStatement item;
        item.SetStatement(statement);
        m_statements.Insert(item);
        break;
    }
    case Replace:
        m_statements.GetItemAs(id)->SetStatement(statement);
        break;
    default:
        break;
    }
    m_statements.SetModified(true);
}

bool QVXExCalcConsults::StoreConsultStatements()
{
    if (!OpenPatientDatabase())
        return false;
    if (m_patientStore.Store(&m_statements) != DS_STORE_SUCCESS)
        return false;
    // Reached only after a successful store, so a failed one leaves no audit record.
    m_security.Audit(auditStatementsStored, reviewAppID, 1, std::string());
    return true;
}
