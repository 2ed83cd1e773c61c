/*
 * Checks login, password change, rights, logout and the automatic logout time against a patient
 * database, once per backend. The fixture stores a role and one member, then puts a scripted
 * object in place of the dialogs, so a single call to the security object may use up several
 * scripted answers. Results are read back from four sides: the session shared with the security
 * object, the captured message boxes, the audit records and the stored member itself. The dialogs
 * must be installed before a test logs in, and the former ones put back before the fixture is
 * destroyed.
 */
#include "QVXExCalcSecurity.h"

#include "QVXExCalcAuditTrail.h"
#include "QVXExCalcSession.h"

#include "QVXExCalcAuditRecords.h"
#include "QVXExCalcTestFile.h"
#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXGlobalHelpers.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXRegistry.h"
#include "QVXWorkstation.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace
{
// Answers the dialogs from a script: each entry is what the user types
// before pressing OK, or a cancel.
class ScriptedDialogs : public IQVXExCalcDialogs
{
public:
    struct Entry
    {
        bool ok = true;
        std::string first;
        std::string second;
        std::string third;
    };

    // Records what the dialog was opened with before overwriting it. An empty script answers false
    // and leaves the strings alone, so a dialog opened more often than planned counts as
    // cancelled.
    bool AskLogin(std::string& login, std::string& password, Focus focus) override
    {
        shownLogins.push_back(login);
        focuses.push_back(focus);
        if (script.empty())
            return false;
        // Taken by value, because a reference to the front element would dangle after pop_front.
        const Entry entry = script.front();
        script.pop_front();
        login = entry.first;
        password = entry.second;
        // The typed texts are handed over even when the entry is a cancel; the caller has to go by
        // the result.
        return entry.ok;
    }

    // Takes its answers from the same queue as AskLogin, so a script must list its entries in the
    // order in which the dialogs open. Here first is the current password, second the new one and
    // third the retyped one.
    bool AskPasswordChange(std::string& currentPassword, std::string& newPassword,
                           std::string& retypedPassword, Focus focus) override
    {
        focuses.push_back(focus);
        if (script.empty())
            return false;
        const Entry entry = script.front();
        script.pop_front();
        currentPassword = entry.first;
        newPassword = entry.second;
        retypedPassword = entry.third;
        return entry.ok;
    }

    // Used up from the front; assigning a new list also drops whatever an earlier call left over.
    std::deque<Entry> script;
    std::vector<std::string> shownLogins;
    // Gains one element per opened dialog of either kind, so back() tells where the cursor stood
    // in the latest one.
    std::vector<Focus> focuses;
};

class QVXExCalcSecurityTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the store is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_dataStore.SetEnableAuditing(true);
        m_dataStore.SetEnableAuditChanges(true);
        QVXRole role;
        role.SetName("Technician");
        role.SetRight(QVXRole::ViewPatient, true);
        role.SetRight(QVXRole::EditSite, true);
        ASSERT_EQ(m_dataStore.Store(&role), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        // Copied after Store, so that StoreMember hands out the role as the store left it.
        m_role = role;
        StoreMember("anne.martin", "Spiro-2024 secret", "T-17");
        // The dialogs are set for the whole process while m_dialogs lives only as long as this
        // fixture, hence the saved pointer that TearDown puts back.
        m_previousDialogs = QVXSetExCalcDialogs(&m_dialogs);
        // The server's own data store is opened by each method.
        m_security.SetOpenPatientDatabase([this]
                                          { return m_dataStore.OpenPatientDatabase() == DS_OPEN_SUCCESS; });
    }

    // Goes backwards through the set-up: dialogs first, then the audit trail, and the base class
    // with its database last.
    void TearDown() override
    {
        QVXSetExCalcDialogs(m_previousDialogs);
        m_trail.Close();
        QVXPatientDataStoreTest::TearDown();
    }

    // The members differ in login, password and ID number only; name, type and role are the same.
    // The stored object is returned so that a test can change it and store it again. Failures are
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
    QVXStaff StoreMember(const std::string& login, const std::string& password, const std::string& IDNum)
    {
        QVXStaff staff;
        staff.SetLastName("Martin");
        staff.SetFirstName("Anne");
        staff.SetIDNum(IDNum);
        staff.SetLogin(login);
        staff.SetStaffType(QVXStaff::Technician);
        staff.SetRole(m_role);
        staff.SetPasswordHash(QuickPasswordHash(password));
        EXPECT_EQ(m_dataStore.Store(&staff), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return staff;
    }

    // Sorted by time; the stable sort leaves records of the same instant in the order in which
    // they were read.
    std::vector<QVXAuditRecord> AuditRecords()
    {
        std::vector<QVXAuditRecord> items = StoredAuditRecords();
        std::stable_sort(items.begin(), items.end(),
                         [](const QVXAuditRecord& a, const QVXAuditRecord& b)
                         { return a.GetAuditTime() < b.GetAuditTime(); });
        return items;
    }

    // Sorted by number and not by time, so a test compares against a fixed list whatever the order
    // of writing. Duplicates stay: a refusal (12) followed by a login (1) gives {1, 12}, two
    // refusals would give {12, 12}.
    std::vector<int32_t> AuditTypes()
    {
        std::vector<int32_t> types;
        for (const QVXAuditRecord& record : AuditRecords())
            types.push_back(record.GetType());
        std::sort(types.begin(), types.end());
        return types;
    }

    // Asks the database and not the session, whose copy of the member may be older. An object with
    // nothing but its login set serves as the search key.
    bool MemberDeleted(const std::string& login)
    {
        QVXStaff member;
        member.SetLogin(login);
        EXPECT_EQ(m_dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        EXPECT_EQ(m_dataStore.Load(&member), DS_LOAD_SUCCESS);
        return member.GetDeleted();
    }

    QVXRole m_role;
    QVXExCalcSession m_session;
    QVXDataStore m_auditStore;
    // Members are built in the order of declaration, so the store and the session must stand above
    // the trail, and all of them above m_security.
    QVXExCalcAuditTrail m_trail{m_auditStore, m_session};
    QVXRegistry m_settings;
    QVXExCalcSecurity m_security{m_session, m_dataStore, m_trail, m_settings};
    ScriptedDialogs m_dialogs;
    IQVXExCalcDialogs* m_previousDialogs = nullptr;
    QVXCapturedMessages m_messages;
};

TEST_P(QVXExCalcSecurityTest, TheLoginDialogLogsInWithTheRightPasswordOnly)
{
    // One Login call works through all three entries: it asks again after the empty login and
    // after the refusal, and ends at the first success.
    m_dialogs.script = {{true, "", "", ""},
                        {true, "Anne.Martin", "Spiro-2024 secret", ""},
                        {true, "anne.martin", "Spiro-2024 secret", ""}};
    // Starts at a value that is neither 0 nor 1, so the check below proves that Login wrote it.
    int32_t mustExit = -1;
    ASSERT_TRUE(m_security.Login(8, mustExit));
    EXPECT_EQ(mustExit, 0);
    EXPECT_TRUE(!m_session.LoggedInStaff.GetLogin().empty());
    EXPECT_EQ(m_security.GetCurrentUserID(), "T-17");
    EXPECT_EQ(m_security.GetCurrentUserLogin(), "anne.martin");
    EXPECT_EQ(m_session.ApplicationID, 8);
    // An empty login is no attempt; the login typed with another letter
    // case is refused like a wrong password.
    EXPECT_EQ(m_messages.BoxTexts(), (std::vector<std::string>{
                                         "Login non entré.",
                                         "Mot de passe non valable pour login 'Anne.Martin'.",
                                     }));
    // Box 0 belongs to the empty login, box 1 to the refused one.
    EXPECT_EQ(m_messages.Boxes()[1].caption, "Login");
    EXPECT_EQ(m_messages.Boxes()[1].icon, QVX_MB_ICONEXCLAMATION);
    // The third dialog, opened after the refusal, starts in the password field.
    EXPECT_EQ(m_dialogs.focuses.back(), IQVXExCalcDialogs::Focus::Password);
    // One record for the refusal and one for the login. The empty login left none, or there would
    // be three.
    EXPECT_EQ(AuditTypes(), (std::vector<int32_t>{1, 12}));
    // The last login is kept for the next dialog.
    EXPECT_EQ(m_settings.strLastLogin, "anne.martin");
}

// The dialog counts its failures in total and not per login: one for nobody and two for
// anne.martin already make three. Login2 counts differently, as the tests below show.
TEST_P(QVXExCalcSecurityTest, AnUnknownLoginIsAnsweredLikeAWrongPasswordAndThreeFailuresEndTheDialog)
{
    m_dialogs.script = {
        {true, "nobody", "x", ""}, {true, "anne.martin", "wrong", ""}, {true, "anne.martin", "wrong", ""}};
    int32_t mustExit = -1;
    // True even though nobody got in; the outcome is in mustExit and in the session.
    ASSERT_TRUE(m_security.Login(1, mustExit));
    EXPECT_EQ(mustExit, 1);
    EXPECT_FALSE(!m_session.LoggedInStaff.GetLogin().empty());
    EXPECT_EQ(m_messages.BoxTexts(), (std::vector<std::string>{
                                         "Mot de passe non valable pour login 'nobody'.",
                                         "Mot de passe non valable pour login 'anne.martin'.",
                                         "Mot de passe non valable pour login 'anne.martin'.",
                                         "Trop d'essais d'inscription infructueux.",
                                     }));
    const std::vector<QVXAuditRecord> records = AuditRecords();
    // Three attempts leave four records of type 12, as many as there are boxes, the last of which
    // announces the limit.
    ASSERT_EQ(records.size(), 4u);
    for (const QVXAuditRecord& record : records)
    {
        EXPECT_EQ(record.GetType(), 12);
        EXPECT_EQ(record.GetAppID(), 1);
        // Nobody is logged in at a refusal, so the placeholder is recorded even where the typed
        // login exists.
        EXPECT_EQ(record.GetStaffID(), "<Inconnu>");
    }
}

TEST_P(QVXExCalcSecurityTest, AnInactiveMemberCannotLogIn)
{
    QVXStaff member = StoreMember("old.member", "pw-old", "T-3");
    // Inactive means that the Deleted flag is set; the member stays in the database and can still
    // be loaded.
    member.SetDeleted(true);
    member.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&member), DS_STORE_SUCCESS);
    // The password is the right one, so the flag alone causes the refusal.
    m_dialogs.script = {{true, "old.member", "pw-old", ""}};
    int32_t mustExit = -1;
    ASSERT_TRUE(m_security.Login(1, mustExit));
    EXPECT_EQ(mustExit, 1);
    // Guards the access to element 0 below.
    ASSERT_FALSE(m_messages.BoxTexts().empty());
    EXPECT_EQ(m_messages.BoxTexts()[0],
              "Ce membre d'équipe 'old.member' a été inactivé et ne peut pas se connecter.");

    int32_t success = -1, tries = -1;
    // The same refusal without a dialog: tries is 0 at once, where a first wrong password for an
    // active member would leave 2.
    ASSERT_TRUE(m_security.Login2("old.member", "pw-old", 1, success, tries));
    EXPECT_EQ(success, 0);
    EXPECT_EQ(tries, 0);
}

TEST_P(QVXExCalcSecurityTest, Login2CountsWrongPasswordsAndMakesTheMemberInactive)
{
    int32_t success = -1, tries = -1;
    // An unknown login counts down exactly like a wrong password.
    ASSERT_TRUE(m_security.Login2("nobody", "x", 1, success, tries));
    EXPECT_EQ(success, 0);
    EXPECT_EQ(tries, 2);
    // Still 2 left after the failure of nobody, since each login has its own count.
    ASSERT_TRUE(m_security.Login2("anne.martin", "wrong", 1, success, tries));
    EXPECT_EQ(tries, 2);
    ASSERT_TRUE(m_security.Login2("anne.martin", "wrong", 1, success, tries));
    EXPECT_EQ(tries, 1);
    // A correct password in between starts the count again.
    ASSERT_TRUE(m_security.Login2("anne.martin", "Spiro-2024 secret", 7, success, tries));
    // Without the new start, the next wrong password would already leave 0 tries, as 1 was left
    // before.
    EXPECT_EQ(success, 1);
    EXPECT_EQ(m_security.GetCurrentUserID(), "T-17");
    // The login also loaded the member's role into the session.
    EXPECT_TRUE(m_session.Role.GetRight(QVXRole::ViewPatient));
    for (int32_t expected : {2, 1, 0})
    {
        ASSERT_TRUE(m_security.Login2("anne.martin", "wrong", 1, success, tries));
        EXPECT_EQ(success, 0);
        EXPECT_EQ(tries, expected);
        // A failed attempt also ends the login that was open before it: the session held
        // anne.martin until the first pass of this loop.
        EXPECT_FALSE(!m_session.LoggedInStaff.GetLogin().empty());
    }
    // The third wrong password in a row set the flag in the database, so from here on even the
    // right password is refused.
    EXPECT_TRUE(MemberDeleted("anne.martin"));
    ASSERT_TRUE(m_security.Login2("anne.martin", "Spiro-2024 secret", 1, success, tries));
    EXPECT_EQ(success, 0);
    EXPECT_EQ(tries, 0);
    // Case matters.
    ASSERT_TRUE(m_security.Login2("Anne.Martin", "Spiro-2024 secret", 1, success, tries));
    EXPECT_EQ(success, 0);

    const std::vector<QVXAuditRecord> records = AuditRecords();
    int logins = 0;
    for (const QVXAuditRecord& record : records)
    {
        if (record.GetType() == 1)
        {
            ++logins;
            // 7 was passed to the one successful call and 1 to the others, so the record carries
            // the number given with its own attempt.
            EXPECT_EQ(record.GetAppID(), 7);
            EXPECT_EQ(record.GetData2(), "anne.martin");
        }
    }
    EXPECT_EQ(logins, 1);
    // One record per attempt: three failures, one success, three failures, one try as inactive
    // member and one with the wrong letter case make 9.
    EXPECT_EQ(records.size(), 9u);
}

TEST_P(QVXExCalcSecurityTest, Login2ReadsTheStoredMemberAtEachAttempt)
{
    int32_t success = -1, tries = -1;
    ASSERT_TRUE(m_security.Login2("anne.martin", "Spiro-2024 secret", 1, success, tries));
    ASSERT_EQ(success, 1);
    // For a password change the first text is the current password, not a login.
    m_dialogs.script = {{true, "Spiro-2024 secret", "new one", "new one"}};
    int32_t mustExit = -1;
    m_security.ChangePassword(1, mustExit);
    ASSERT_EQ(m_messages.BoxTexts().back(), "Changement mot de passe réussi.");

    struct Case
    {
        const char* password;
        int32_t success;
    };
    // The old password must fail and the new one work in the same process, which a hash kept from
    // the first login would get wrong. The order matters too: the successful attempt comes last
    // and leaves the session logged in for the password change below.
    for (const Case& attempt : {Case{"Spiro-2024 secret", 0}, Case{"new one", 1}})
    {
        ASSERT_TRUE(m_security.Login2("anne.martin", attempt.password, 1, success, tries));
        EXPECT_EQ(success, attempt.success) << attempt.password;
    }

    // Made inactive elsewhere: refused at once, and the password change
    // of the session still open does not make it active again.
    QVXStaff member;
    member.SetLogin("anne.martin");
    // Changed through the store directly, so the session's own copy of the member still says
    // active.
    ASSERT_EQ(m_dataStore.Load(&member), DS_LOAD_SUCCESS);
    member.SetDeleted(true);
    member.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&member), DS_STORE_SUCCESS);
    m_dialogs.script = {{true, "new one", "newer", "newer"}};
    m_security.ChangePassword(1, mustExit);
    EXPECT_TRUE(MemberDeleted("anne.martin"));
    ASSERT_TRUE(m_security.Login2("anne.martin", "new one", 1, success, tries));
    EXPECT_EQ(success, 0);
    // 0 and not 2 shows that the member was refused as inactive rather than for a wrong password.
    EXPECT_EQ(tries, 0);
}

TEST_P(QVXExCalcSecurityTest, WrongPasswordsAreCountedPerMemberAndAgainAfterReactivation)
{
    StoreMember("ben.roy", "Ben-2024 secret", "T-18");
    int32_t success = -1, tries = -1;
    // Uses up all three tries, which makes the member inactive and sets the scene for the
    // reactivation below.
    for (int32_t expected : {2, 1, 0})
    {
        ASSERT_TRUE(m_security.Login2("anne.martin", "wrong", 1, success, tries));
        EXPECT_EQ(tries, expected);
    }
    ASSERT_TRUE(MemberDeleted("anne.martin"));
    // Another member's count is his own.
    ASSERT_TRUE(m_security.Login2("ben.roy", "wrong", 1, success, tries));
    EXPECT_EQ(tries, 2);

    QVXStaff member;
    member.SetLogin("anne.martin");
    ASSERT_EQ(m_dataStore.Load(&member), DS_LOAD_SUCCESS);
    member.SetDeleted(false);
    member.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&member), DS_STORE_SUCCESS);
    ASSERT_TRUE(m_security.Login2("anne.martin", "wrong", 1, success, tries));
    // The count begins afresh. Had the exhausted count survived, this single mistake would have
    // made the member inactive again.
    EXPECT_EQ(tries, 2);
    EXPECT_FALSE(MemberDeleted("anne.martin"));
    ASSERT_TRUE(m_security.Login2("anne.martin", "Spiro-2024 secret", 1, success, tries));
    EXPECT_EQ(success, 1);

    // Unknown logins never count beyond the limit, however many are typed.
    for (int attempt = 0; attempt <= QVXExCalcSecurity::maximumAttempts; ++attempt)
        ASSERT_TRUE(m_security.Login2("nobody", "x", 1, success, tries));
    // The loop makes one attempt more than the limit, so this also checks that tries stops at 0
    // and does not turn negative.
    EXPECT_EQ(tries, 0);
}

TEST_P(QVXExCalcSecurityTest, RightsFollowTheRoleOfTheLoggedInMember)
{
    int32_t canDo = -1;
    // Nobody logged in and no other server: refused, no error.
    for (int32_t function : {13, 15, 14, 999})
    {
        // With nobody logged in even 14 is simply answered with 0, although the same number is
        // reported as unknown after a login: the login is looked at before the number.
        EXPECT_EQ(m_security.CanPerformFunction(function, canDo), QVXExCalcSecurity::RightAnswer::Answered);
        EXPECT_EQ(canDo, 0) << function;
    }
    EXPECT_FALSE(m_security.CheckViewRight());

    int32_t success = 0, tries = 0;
    ASSERT_TRUE(m_security.Login2("anne.martin", "Spiro-2024 secret", 1, success, tries));
    ASSERT_EQ(success, 1);
    struct Case
    {
        int32_t function;
        int32_t canDo;
    };
    for (const Case& test :
         {Case{13, 1}, Case{12, 0}, Case{11, 1}, Case{10, 0}, Case{15, 1}, Case{26, 1}, Case{110, 0}})
    {
        // Reset before each call, so that an answer left from the previous case cannot pass for a
        // new one.
        canDo = -1;
        EXPECT_EQ(m_security.CanPerformFunction(test.function, canDo),
                  QVXExCalcSecurity::RightAnswer::Answered);
        EXPECT_EQ(canDo, test.canDo) << test.function;
    }
    // Created only now, so it holds the reports of the call below and none from the cases above.
    QVXCapturedReports reports;
    canDo = -1;
    EXPECT_EQ(m_security.CanPerformFunction(14, canDo), QVXExCalcSecurity::RightAnswer::UnknownFunction);
    EXPECT_EQ(canDo, 0);
    EXPECT_EQ(m_security.GetUnknownFunctionID(), 14);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid audit function: 14."}));
    EXPECT_TRUE(m_security.CheckViewRight());
    EXPECT_FALSE(m_security.CheckEditRight());

    // Another server registered in the process answers for a process where
    // nobody logged in.
    m_security.Logout(1, 0, {});
    // Saying yes to 12 alone tells the two checks apart: CheckEditRight asks with 12,
    // CheckViewRight with another number.
    m_security.SetAskActiveInstance([](int32_t function) { return function == 12; });
    EXPECT_TRUE(m_security.CheckEditRight());
    EXPECT_FALSE(m_security.CheckViewRight());
}

TEST_P(QVXExCalcSecurityTest, LogoutAuditsThePatientFileUnderTheReviewProgram)
{
    int32_t success = 0, tries = 0;
    ASSERT_TRUE(m_security.Login2("anne.martin", "Spiro-2024 secret", 8, success, tries));
    QVXExCalcSecurity::LogoutContext context;
    context.hasPatientFile = true;
    context.patientKeyText = "{PATIENT}";
    m_security.Logout(8, 0, context);
    EXPECT_FALSE(!m_session.LoggedInStaff.GetLogin().empty());
    std::vector<int32_t> types = AuditTypes();
    // Type 1 comes from the login, 2 and 10 from the logout with a patient file.
    EXPECT_EQ(types, (std::vector<int32_t>{1, 2, 10}));
    for (const QVXAuditRecord& record : AuditRecords())
    {
        if (record.GetType() == 10)
        {
            EXPECT_EQ(record.GetData2(), "{PATIENT}");
        }
        // The logout records still name the member although the session is empty afterwards, so
        // the ID must be taken before the session is cleared.
        EXPECT_EQ(record.GetStaffID(), "T-17");
    }

    ASSERT_TRUE(m_security.Login2("anne.martin", "Spiro-2024 secret", 8, success, tries));
    // The context is used again with its patient file still set, which is why 10 appears a second
    // time below.
    context.hasCurrentVisit = true;
    context.visitDateTimeText = "13/12/2026 10:00:00";
    context.consultSaved = true;
    m_security.Logout(8, 1, context);
    types = AuditTypes();
    // This round adds 1, 10, 41 and 66 to the earlier {1, 2, 10}, but no second 2.
    EXPECT_EQ(types, (std::vector<int32_t>{1, 1, 2, 10, 10, 41, 66}));
}

TEST_P(QVXExCalcSecurityTest, ThePasswordChangesOnlyWithTheCurrentPasswordAndAMatchingRetype)
{
    int32_t success = 0, tries = 0;
    ASSERT_TRUE(m_security.Login2("anne.martin", "Spiro-2024 secret", 1, success, tries));
    // Both entries serve one call. The first retype has a zero in place of the letter o, so the
    // dialog is opened again.
    m_dialogs.script = {{true, "Spiro-2024 secret", "new one", "new 0ne"},
                        {true, "Spiro-2024 secret", "new one", "new one"}};
    int32_t mustExit = -1;
    m_security.ChangePassword(1, mustExit);
    EXPECT_EQ(mustExit, 0);
    EXPECT_EQ(m_messages.BoxTexts(), (std::vector<std::string>{
                                         "Le mot de passe retapé ne correspond pas au nouveau mot de passe.",
                                         "Changement mot de passe réussi.",
                                     }));
    // After a failed retype the cursor goes to the new password and not to the current one.
    EXPECT_EQ(m_dialogs.focuses.back(), IQVXExCalcDialogs::Focus::NewPassword);
    QVXStaff stored;
    stored.SetLogin("anne.martin");
    ASSERT_EQ(m_dataStore.Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_TRUE(stored.VerifyPassword("new one"));
    EXPECT_FALSE(stored.VerifyPassword("Spiro-2024 secret"));
    // The failed retype left no record; 14 stands for the change that succeeded.
    EXPECT_EQ(AuditTypes(), (std::vector<int32_t>{1, 14}));

    m_dialogs.script = {{true, "a", "b", "b"}, {true, "c", "d", "d"}, {true, "e", "f", "f"}};
    m_security.ChangePassword(1, mustExit);
    EXPECT_EQ(mustExit, 1);
    // Three wrong current passwords add a single 13, whereas refused logins are recorded one by
    // one.
    EXPECT_EQ(AuditTypes(), (std::vector<int32_t>{1, 13, 14}));
    ASSERT_EQ(m_dataStore.Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_TRUE(stored.VerifyPassword("new one"));

    // An empty new password is no change.
    m_dialogs.script = {{true, "new one", "", ""}};
    m_security.ChangePassword(1, mustExit);
    EXPECT_EQ(mustExit, 0);
    EXPECT_EQ(m_messages.BoxTexts().back(), "Impossible de changer mot de passe.");
    EXPECT_EQ(AuditTypes(), (std::vector<int32_t>{1, 13, 14}));
}

TEST_P(QVXExCalcSecurityTest, TheAutomaticLogoutTimeIsThisWorkstations)
{
    int32_t time = -1;
    ASSERT_TRUE(m_security.GetAutoLogoutTime(time));
    // No workstation is stored yet under this computer's name, which gives 0 and not an error.
    EXPECT_EQ(time, 0);
    QVXWorkstation workstation;
    std::string computer;
    // The workstation is found by name, so it must be stored under the name this computer reports.
    GetComputerNameString(computer);
    workstation.SetName(computer);
    workstation.SetAutoLogoutTime(240);
    ASSERT_EQ(m_dataStore.Store(&workstation), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    // The same object sees the new value, so the 0 from the first call was not kept.
    ASSERT_TRUE(m_security.GetAutoLogoutTime(time));
    EXPECT_EQ(time, 240);
}

// Tests written with TEST_P do not run until they are instantiated, here for the database
// backends.
QVX_INSTANTIATE_BACKEND_TESTS(QVXExCalcSecurityTest);
} // namespace
