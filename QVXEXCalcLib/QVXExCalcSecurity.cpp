/*
 * Checks staff logins, password changes and rights for the calculation server and writes the audit
 * records that go with them. A login opens the patient store, reads the audit switches, clears the
 * shared session and, once accepted, fills it with the member and a copy of the role, which the
 * rights checks read later. When nobody is logged in, or a view or edit right is refused, the
 * registered active instance is asked. Audit records take the staff id from the session, so the
 * member is set before a login is recorded and cleared after a logout is.
 */
#include "QVXExCalcSecurity.h"

#include "QVXExCalcAuditTrail.h"
#include "QVXExCalcSession.h"

#include "QVXAssert.h"
#include "QVXDataStore.h"
#include "QVXGUID.h"
#include "QVXGlobalHelpers.h"
#include "QVXPasswordHash.h"
#include "QVXRegistry.h"
#include "QVXSettingsHive.h"
#include "QVXUIHooks.h"
#include "QVXWorkstation.h"

#include <array>
#include <cctype>
#include <optional>

namespace
{
// The last typed login is written under this key of the machine settings.
constexpr const char* commonKeyPath = "SoftWare\\Velorant\\Common";

constexpr const char* loginMissingText = "Login non entré.";
constexpr const char* wrongPasswordText = "Mot de passe non valable pour login '%s'.";
constexpr const char* inactiveMemberText =
    "Ce membre d'équipe '%s' a été inactivé et ne peut pas se connecter.";
constexpr const char* tooManyAttemptsText = "Trop d'essais d'inscription infructueux.";
constexpr const char* retypedDiffersText =
    "Le mot de passe retapé ne correspond pas au nouveau mot de passe.";
constexpr const char* passwordChangedText = "Changement mot de passe réussi.";
constexpr const char* passwordNotChangedText = "Impossible de changer mot de passe.";

// Function ids 13 and 12 ask the view and edit rights; 110 and 111 the
// physician-review ones.
constexpr int32_t viewFunction = 13;
constexpr int32_t editFunction = 12;
constexpr int32_t reviewViewFunction = 110;
constexpr int32_t reviewEditFunction = 111;

// What a function id asks of the role: one right, or nothing (always
// granted).
struct FunctionRight
{
    int32_t functionID;
    std::optional<QVXRole::Right> right;
};

// Several ids may ask for the same right: 17 to 19 rest on EditPatient, and both 50 and 102 on
// MakeReviewStatus2. The numbering has gaps, such as 14, and an id without a row is reported as
// unknown, not just refused. Ids must stay unique, since the search stops at the first match.
constexpr FunctionRight functionRights[] = {
    {0, QVXRole::DeleteAlarmset},
    {1, QVXRole::EditAlarmset},
    {2, QVXRole::DeleteBreathThreshold},
    {3, QVXRole::EditBreathThreshold},
    {4, QVXRole::DeletePFProtocol},
    {5, QVXRole::EditPFProtocol},
    {6, QVXRole::DeleteExerciseProtocol},
    {7, QVXRole::EditExerciseProtocol},
    {8, QVXRole::DeleteGXScript},
    {9, QVXRole::EditGXScript},
    {10, QVXRole::DeleteSite},
    {11, QVXRole::EditSite},
    {12, QVXRole::EditPatient},
    {13, QVXRole::ViewPatient},
    {15, std::nullopt},
    {16, std::nullopt},
    {17, QVXRole::EditPatient},
    {18, QVXRole::EditPatient},
    {19, QVXRole::EditPatient},
    {20, QVXRole::DeletePatient},
    {21, QVXRole::EditPatient},
    {22, QVXRole::EditPatient},
    {23, QVXRole::EditPatient},
    {24, QVXRole::EditPatient},
    {25, QVXRole::EditPatient},
    {26, std::nullopt},
    {27, QVXRole::EditPatient},
    {28, QVXRole::EditPatient},
    {29, QVXRole::LockUnlockConfigs},
    {30, QVXRole::DeleteStaff},
    {31, QVXRole::EditStaff},
    {32, QVXRole::DeleteRole},
    {33, QVXRole::EditRole},
    {34, QVXRole::EditStaffSecurityData},
    {35, QVXRole::EditAuditTrailOptions},
    {36, QVXRole::ViewAuditTrail},
    {37, QVXRole::DeleteAuditTrail},
    {38, QVXRole::DeletePatient},
    {39, QVXRole::EditPredAuthor},
    {40, QVXRole::DeletePredAuthor},
    {41, QVXRole::EditResources},
    {42, QVXRole::ViewResources},
    {43, QVXRole::EditEnvironmental},
    {44, QVXRole::EditAutoLogoutTime},
    {45, QVXRole::DeleteReport},
    {46, QVXRole::EditReport},
    {47, QVXRole::PrintReport},
    {48, QVXRole::EditPatient},
    {49, QVXRole::DeleteCalibration},
    {50, QVXRole::MakeReviewStatus2},
    {51, QVXRole::MakeReviewStatus3},
    {52, QVXRole::MakeReviewStatus4},
    {53, QVXRole::MakeReviewStatus5},
    {54, QVXRole::MakeReviewStatus6},
    {55, QVXRole::UnlockStatus},
    {100, QVXRole::TessalyLockUnlockConfigs},
    {101, QVXRole::EditPostingOptions},
    {102, QVXRole::MakeReviewStatus2},
    {103, QVXRole::MakeReviewStatus3},
    {104, QVXRole::MakeReviewStatus4},
    {105, QVXRole::MakeReviewStatus5},
    {106, QVXRole::MakeReviewStatus6},
    {107, QVXRole::UnlockStatus},
    {108, QVXRole::HasOwnDictionary},
    {109, QVXRole::PostManually},
    {110, QVXRole::PhysicianReviewViewPatient},
    {111, QVXRole::PhysicianReviewEditPatient},
    {112, QVXRole::EditDefaultDictionary},
    {201, QVXRole::LoadShapeTables},
    {202, QVXRole::CompactRepairDB},
    {203, QVXRole::BackupDatabase},
    {204, QVXRole::DBToolsPurgeUnselectedEfforts},
    {205, QVXRole::Import},
    {206, QVXRole::Export},
    {207, QVXRole::ConnectToADP},
    {208, QVXRole::DetachDatabase},
    {209, QVXRole::SetMSDEMemorySize},
    {210, QVXRole::SetDBPasswords},
    {211, QVXRole::DropDatabase},
    {212, QVXRole::GetServerStatus},
    {213, QVXRole::RestoreDatabase},
    {214, QVXRole::WindowsAdministrator},
    {500, QVXRole::QualityControlView},
    {501, QVXRole::QualityControlCreateModifyQuery},
    {600, QVXRole::PatientQueryView},
    {601, QVXRole::PatientQueryCreateModifyQuery},
    {800, QVXRole::RunKelvraFromStudyApp},
    {801, QVXRole::RunStudyCalibration},
    {802, QVXRole::RunStudyTest},
};

// Null tells the caller that the id has no row, which is different from a row that asks for no
// right.
const FunctionRight* FindFunction(int32_t functionID)
{
    for (const FunctionRight& function : functionRights)
    {
        if (function.functionID == functionID)
            return &function;
    }
    return nullptr;
}

// A hash no password matches, verified against when there is no member,
// so that an unknown login costs as long as a wrong password.
const std::string& StandInHash()
{
    // Made once, at first use, from a fresh GUID text; later calls share it, so an unknown login
    // costs one verification and not a new hash as well.
    static const std::string hash = []
    {
        std::string made;
        QVXPasswordHash::Hash(NewGUIDText(), made);
        return made;
    }();
    return hash;
}

void ShowMessage(const std::string& text, const char* caption, QVX_MB_ICON icon)
{
    QVXMessageRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    QVXMessageBox(request);
}

// One pointer for the whole program, not owned here: whoever installs the dialogs keeps them alive
// until others, or null, are installed.
IQVXExCalcDialogs* installedDialogs = nullptr;

// The login text is the mark of a logged-in member, so ClearMember is what logs somebody out.
bool IsLoggedIn(const QVXExCalcSession& session)
{
    return !session.LoggedInStaff.GetLogin().empty();
}

// Member and role are cleared together, because CheckViewRight and CheckEditRight read the role
// without first asking whether anybody is logged in.
void ClearMember(QVXExCalcSession& session)
{
    session.LoggedInStaff.Clear();
    session.Role.Clear();
}

std::string UpperCase(std::string text)
{
    // The cast to unsigned char is needed: std::toupper is undefined for negative values other
    // than EOF, and accented letters give such values where char is signed.
    for (char& character : text)
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    return text;
}
} // namespace

// The previous dialogs are given back so that a caller can install its own for a while and then
// restore the old ones.
IQVXExCalcDialogs* QVXSetExCalcDialogs(IQVXExCalcDialogs* dialogs)
{
    IQVXExCalcDialogs* previous = installedDialogs;
    installedDialogs = dialogs;
    return previous;
}

IQVXExCalcDialogs* QVXGetExCalcDialogs()
{
    return installedDialogs;
}

QVXExCalcSecurity::QVXExCalcSecurity(QVXExCalcSession& session, QVXDataStore& patientStore,
                                     QVXExCalcAuditTrail& auditTrail, QVXRegistry& settings)
    : m_session(session), m_patientStore(patientStore), m_auditTrail(auditTrail), m_settings(settings)
{
}

// An installed opener takes the place of the store's own open call.
bool QVXExCalcSecurity::OpenPatientDatabase()
{
    if (m_openPatientDatabase)
        return m_openPatientDatabase();
    return m_patientStore.OpenPatientDatabase() == DS_OPEN_SUCCESS;
}

// No installed function counts as a refusal. The test before the call is needed because calling an
// empty std::function throws.
bool QVXExCalcSecurity::AskActiveInstance(int32_t functionID) const
{
    return m_askActiveInstance && m_askActiveInstance(functionID);
}

// Reads the switches from the store, so both logins call it after the database is open and before
// their first audit record.
void QVXExCalcSecurity::ReadAuditOptions()
{
    m_auditTrail.SetOptions(m_patientStore.GetEnableAuditing(), m_patientStore.GetEnableAuditChanges());
}

// Stamps the record with the id of whoever is in the session at this moment. For a refused login
// that is the cleared member, since both logins clear the session first.
void QVXExCalcSecurity::Audit(int32_t type, int32_t appID, int32_t data1, const std::string& data2)
{
    m_auditTrail.AppendAuditRecord(type, appID, data1, data2, m_session.LoggedInStaff.GetIDNum());
}

// Returns true even when the user cancels or runs out of attempts; mustExit is then 1. It is set
// only when true is returned, so a caller must look at the result first.
bool QVXExCalcSecurity::Login(int32_t appID, int32_t& mustExit)
{
    m_session.ApplicationID = appID;
    if (!OpenPatientDatabase())
        return false;
    ReadAuditOptions();
    // The previous member is logged out before the dialog appears, so cancelling it does not bring
    // that member back.
    ClearMember(m_session);
    QVXStaff member;
    const DialogEnd end = RunLoginDialog(member);
    if (end == DialogEnd::Ok)
    {
        // The session is filled before the audit, which takes the staff id from it.
        m_session.LoggedInStaff = member;
        m_session.Role = member.GetRole();
        Audit(auditLogin, appID, 0, std::string());
        mustExit = 0;
    }
    else
        mustExit = 1;
    m_patientStore.Close();
    return true;
}

// The same text is shown and audited, so the record holds the refusal as the user read it.
void QVXExCalcSecurity::RefuseLogin(const std::string& message)
{
    ShowMessage(message, IQVXExCalcDialogs::loginCaption, QVX_MB_ICONEXCLAMATION);
    Audit(auditLoginFailed, m_session.ApplicationID, 0, message);
}

// Loops until a login is accepted, the user cancels or the attempts run out. The member counts
// only when Ok is returned.
QVXExCalcSecurity::DialogEnd QVXExCalcSecurity::RunLoginDialog(QVXStaff& member)
{
    if (QVXGetExCalcDialogs() == nullptr)
    {
        QVX_REPORT("Login dialog not initialized.");
        return DialogEnd::Cancelled;
    }
    // The switch decides only whether the last login is offered again; the login is stored below
    // whatever the switch says.
    std::string login = m_settings.bEnableLastLogin != 0 ? m_settings.strLastLogin : std::string();
    std::string password;
    IQVXExCalcDialogs::Focus focus = IQVXExCalcDialogs::Focus::Login;
    int32_t attempts = 0;
    for (;;)
    {
        // The login stays as typed for the next round, while the password must be typed again.
        password.clear();
        if (!QVXGetExCalcDialogs()->AskLogin(login, password, focus))
        {
            member.Clear();
            return DialogEnd::Cancelled;
        }
        // An empty login is sent back before the counter moves, so it costs no attempt and leaves
        // no audit record.
        if (login.empty())
        {
            ShowMessage(loginMissingText, IQVXExCalcDialogs::loginCaption, QVX_MB_ICONEXCLAMATION);
            focus = IQVXExCalcDialogs::Focus::Login;
            continue;
        }
        ++attempts;
        // Stored before the check, so a refused login is remembered too.
        m_settings.strLastLogin = login;
        QVXMachineSettings()->SetValue(commonKeyPath, "strLastLogin", QVXSettingsValue::String(login));

        // Takes away what an earlier round loaded, so that nothing of another member is left if
        // this load fails.
        member.Clear();
        member.SetLogin(login);
        // The data store finds logins letter case aside; a login counts
        // only as typed.
        const bool found = m_patientStore.Load(&member) == DS_LOAD_SUCCESS && member.GetLogin() == login;
        // Verify stands first so that the hash is worked out for an unknown login too; with found
        // in front, && would skip it. A member without a password hash is refused whatever Verify
        // answers.
        const bool verified =
            QVXPasswordHash::Verify(password, found ? member.GetPasswordHash() : StandInHash()) && found &&
            !member.GetPasswordHash().empty();
        if (found && member.GetDeleted())
        {
            RefuseLogin(QVXFormat(inactiveMemberText, login.c_str()));
            focus = IQVXExCalcDialogs::Focus::Login;
        }
        else if (!verified)
        {
            // An unknown login is answered like a wrong password.
            RefuseLogin(QVXFormat(wrongPasswordText, login.c_str()));
            focus = IQVXExCalcDialogs::Focus::Password;
        }
        else
            return DialogEnd::Ok;
        // The last refusal gives two messages and two audit records, its own and this one, so
        // three wrong passwords leave four failed-login records.
        if (attempts >= maximumAttempts)
        {
            RefuseLogin(tooManyAttemptsText);
            member.Clear();
            return DialogEnd::TooManyAttempts;
        }
    }
}

// Logs in without a dialog. The result only tells whether the database could be opened; success
// tells whether the login was accepted. triesRemaining is filled once the database is open.
bool QVXExCalcSecurity::Login2(const std::string& login, const std::string& password, int32_t appID,
                               int32_t& success, int32_t& triesRemaining)
{
    m_session.ApplicationID = appID;
    success = 0;
    if (!OpenPatientDatabase())
        return false;
    ReadAuditOptions();
    ClearMember(m_session);
    // Common end of the refusals: it audits the login as typed and returns true, since a refused
    // login is an answer and not a database failure.
    auto fail = [&]
    {
        Audit(auditLoginFailed, m_session.ApplicationID, 0, login);
        success = 0;
        return true;
    };
    triesRemaining = maximumAttempts;
    // Read at each attempt, so that a changed password or a member made
    // inactive counts at once. The data store finds logins letter case
    // aside; a login counts only as typed.
    QVXStaff member;
    member.SetLogin(login);
    // An empty login is not looked up and takes the same path as an unknown one.
    const bool found =
        !login.empty() && m_patientStore.Load(&member) == DS_LOAD_SUCCESS && member.GetLogin() == login;
    if (!found)
    {
        // Answered like a wrong password for a member: the same count and
        // the same time.
        QVXPasswordHash::Verify(password, StandInHash());
        m_patientStore.Close();
        // Gives 2, 1, 0 for repeated attempts and then stays at 0, because CountAttempt stops at
        // maximumAttempts.
        triesRemaining = maximumAttempts - CountAttempt(m_unknownLoginAttempts, login);
        return fail();
    }
    const std::string memberKey = member.GetKey().GetKey();
    const bool verified = member.VerifyPassword(password);
    // An inactive member has no attempts left, whatever the password, and nothing is counted.
    if (member.GetDeleted())
    {
        triesRemaining = 0;
        return fail();
    }
    if (!verified)
    {
        // The first wrong password leaves 2 attempts, the second 1; the third leaves 0 and makes
        // the member inactive in the store. The counts live in this object's memory and not in the
        // staff record.
        const int32_t wrong = CountAttempt(m_wrongPasswords, memberKey);
        triesRemaining = maximumAttempts - wrong;
        if (wrong >= maximumAttempts)
        {
            // A member made active again starts with every attempt.
            m_wrongPasswords.erase(memberKey);
            member.SetDeleted(true);
            member.SetExists(true);
            member.SetModified(true);
            if (m_patientStore.Store(&member) != DS_STORE_SUCCESS)
                QVX_REPORT("Can't make staff member inactive: %s.", login.c_str());
        }
        return fail();
    }
    // Nobody logs in on a role that cannot be read.
    if (!member.GetRole().Exists())
        return fail();
    // Reached only with a right password and a readable role. The next wrong password then counts
    // as the first again, which is why the count means wrong passwords in a row.
    m_wrongPasswords.erase(memberKey);
    m_session.LoggedInStaff = member;
    m_session.Role = member.GetRole();
    Audit(auditLogin, appID, 0, login);
    success = 1;
    return true;
}

// A key already present counts on even when the map is full; only a new key pushes another out. At
// 1024 keys the first in key order goes, so the size stays at 1024. The count stops at
// maximumAttempts, so callers can subtract it without falling below 0.
int32_t QVXExCalcSecurity::CountAttempt(std::map<std::string, int32_t>& attempts, const std::string& key)
{
    auto found = attempts.find(key);
    if (found == attempts.end())
    {
        // Bounded whatever is typed: some other entry makes room.
        if (attempts.size() >= maximumCountedKeys)
            attempts.erase(attempts.begin());
        found = attempts.emplace(key, 0).first;
    }
    if (found->second < maximumAttempts)
        ++found->second;
    return found->second;
}

// mustExit becomes 1 only when the attempts ran out; cancelling, a database that does not open or
// a failed store leaves it at 0.
void QVXExCalcSecurity::ChangePassword(int32_t appID, int32_t& mustExit)
{
    mustExit = 0;
    if (!OpenPatientDatabase())
        return;
    bool changed = false;
    const DialogEnd end = RunChangePasswordDialog(changed);
    // Ok can also end a dialog whose new password was not stored, hence the second test: only a
    // stored change is audited.
    if (end == DialogEnd::Ok && changed)
        Audit(auditPasswordChanged, appID, 0, std::string());
    else if (end == DialogEnd::TooManyAttempts)
    {
        Audit(auditPasswordChangeAbandoned, appID, 0, std::string());
        mustExit = 1;
    }
}

// Wrong current passwords and differing retypes share one counter, and the third refusal of either
// kind ends the dialog. Once both checks pass the dialog ends with Ok, and changed tells whether
// the record was really stored.
QVXExCalcSecurity::DialogEnd QVXExCalcSecurity::RunChangePasswordDialog(bool& changed)
{
    changed = false;
    if (QVXGetExCalcDialogs() == nullptr)
    {
        QVX_REPORT("Change password dialog not initialized.");
        return DialogEnd::Cancelled;
    }
    IQVXExCalcDialogs::Focus focus = IQVXExCalcDialogs::Focus::CurrentPassword;
    std::string currentPassword;
    std::string newPassword;
    std::string retypedPassword;
    int32_t attempts = 0;
    for (;;)
    {
        if (!QVXGetExCalcDialogs()->AskPasswordChange(currentPassword, newPassword, retypedPassword, focus))
            return DialogEnd::Cancelled;
        ++attempts;
        // The stored record, not the one held since login: the password may
        // have changed and the member may have been made inactive since.
        QVXStaff member;
        // Only the key is taken from the session; the password and the inactive mark come from the
        // store.
        member.GetKey().SetKey(m_session.LoggedInStaff.GetKey().GetKey());
        const bool found = m_patientStore.Load(&member) == DS_LOAD_SUCCESS && !member.GetDeleted();
        // A member who is no longer found, or is inactive, is answered like a wrong current
        // password.
        if (!found || !member.VerifyPassword(currentPassword))
        {
            ShowMessage(QVXFormat(wrongPasswordText, m_session.LoggedInStaff.GetLogin().c_str()),
                        IQVXExCalcDialogs::changePasswordCaption, QVX_MB_ICONEXCLAMATION);
            focus = IQVXExCalcDialogs::Focus::CurrentPassword;
        }
        else if (newPassword != retypedPassword)
        {
            ShowMessage(retypedDiffersText, IQVXExCalcDialogs::changePasswordCaption, QVX_MB_ICONEXCLAMATION);
            // Both new passwords are emptied for retyping; the current one, just verified, stays
            // filled in.
            newPassword.clear();
            retypedPassword.clear();
            focus = IQVXExCalcDialogs::Focus::NewPassword;
        }
        else
        {
            member.SetPassword(newPassword);
            member.SetPasswordConfirmation(retypedPassword);
            member.SetExists(true);
            member.SetModified(true);
            // An empty new password would keep the old one: not a change.
            if (!newPassword.empty() && m_patientStore.Store(&member) == DS_STORE_SUCCESS)
            {
                // Keeps the hash held in the session in step with the record just stored.
                m_session.LoggedInStaff.SetPasswordHash(member.GetPasswordHash());
                ShowMessage(passwordChangedText, IQVXExCalcDialogs::changePasswordCaption,
                            QVX_MB_ICONINFORMATION);
                changed = true;
            }
            else
                ShowMessage(passwordNotChangedText, IQVXExCalcDialogs::changePasswordCaption,
                            QVX_MB_ICONEXCLAMATION);
            return DialogEnd::Ok;
        }
        // The counter was raised at the top of the round, so this holds after the third refusal.
        if (attempts > 2)
            return DialogEnd::TooManyAttempts;
    }
}

// The records must be written before the trail is closed and the member cleared, since Audit uses
// both. The patient file is audited according to the application id given at login; the appID
// passed here goes only into the logout record.
void QVXExCalcSecurity::Logout(int32_t appID, int32_t autoLogoff, const LogoutContext& context)
{
    if (m_session.ApplicationID == reviewAppID && context.hasPatientFile)
    {
        // The visit record comes before the patient record; its number is 1 when the consult was
        // saved, otherwise 0.
        if (context.hasCurrentVisit)
            Audit(auditVisit, reviewAppID, context.consultSaved ? 1 : 0, context.visitDateTimeText);
        Audit(auditPatient, reviewAppID, 0, context.patientKeyText);
    }
    Audit(autoLogoff != 0 ? auditAutoLogout : auditLogout, appID, 0, std::string());
    m_auditTrail.Close();
    ClearMember(m_session);
}

// With somebody logged in, 12 asks the role for EditPatient, 15 is granted without a right, and 14
// has no row and gives UnknownFunction with canDo 0. With nobody logged in the active instance
// decides and the table is not searched, so an unknown id is not reported then.
QVXExCalcSecurity::RightAnswer QVXExCalcSecurity::CanPerformFunction(int32_t functionID, int32_t& canDo)
{
    canDo = 0;
    if (!IsLoggedIn(m_session))
    {
        canDo = AskActiveInstance(functionID) ? 1 : 0;
        return RightAnswer::Answered;
    }
    const FunctionRight* function = FindFunction(functionID);
    if (function == nullptr)
    {
        QVX_REPORT("Invalid audit function: %ld.", static_cast<long>(functionID));
        m_unknownFunctionID = functionID;
        return RightAnswer::UnknownFunction;
    }
    // The || binds tighter than the conditional operator, so the whole test chooses between 1 and
    // 0. The right is dereferenced only when there is one.
    canDo = !function->right || m_session.Role.GetRight(*function->right) ? 1 : 0;
    return RightAnswer::Answered;
}

// The session's role is asked first, and a refusal goes on to the active instance even when
// somebody is logged in, unlike in CanPerformFunction. The application id of the last login
// chooses between the physician-review right and the ordinary one.
bool QVXExCalcSecurity::CheckViewRight()
{
    const bool review = m_session.ApplicationID == physicianReviewAppID;
    if (m_session.Role.GetRight(review ? QVXRole::PhysicianReviewViewPatient : QVXRole::ViewPatient))
        return true;
    return AskActiveInstance(review ? reviewViewFunction : viewFunction);
}

// Works like CheckViewRight: for application 2 the role needs PhysicianReviewEditPatient and the
// instance is asked about 111, otherwise EditPatient and 12.
bool QVXExCalcSecurity::CheckEditRight()
{
    const bool review = m_session.ApplicationID == physicianReviewAppID;
    if (m_session.Role.GetRight(review ? QVXRole::PhysicianReviewEditPatient : QVXRole::EditPatient))
        return true;
    return AskActiveInstance(review ? reviewEditFunction : editFunction);
}

// The workstation record is looked up by this computer's name. A computer without a record gives 0
// and still true; false means only that the database could not be opened.
bool QVXExCalcSecurity::GetAutoLogoutTime(int32_t& autoLogoutTime)
{
    autoLogoutTime = 0;
    if (!OpenPatientDatabase())
        return false;
    QVXWorkstation workstation;
    std::string computer;
    GetComputerNameString(computer);
    workstation.SetName(computer);
    if (m_patientStore.Load(&workstation, 0) == DS_LOAD_SUCCESS)
        autoLogoutTime = workstation.GetAutoLogoutTime();
    return true;
}

std::string QVXExCalcSecurity::GetCurrentUserID() const
{
    return m_session.LoggedInStaff.GetIDNum();
}

std::string QVXExCalcSecurity::GetCurrentUserLogin() const
{
    return m_session.LoggedInStaff.GetLogin();
}

std::string QVXExCalcSecurity::GetCurrentRole() const
{
    return UpperCase(m_session.LoggedInStaff.GetKey().GetKey());
}
