#pragma once

#include "QVXStaffCollection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QVXDataStore;
class QVXExCalcAuditTrail;
class QVXExCalcSession;
class QVXRegistry;

// The login and change-password dialogs. The Qt program fills it with its
// dialogs; tests answer from a script. The server runs the dialogs' logic
// and shows their messages through the UI hooks; an implementation only
// collects what the user typed.
class IQVXExCalcDialogs
{
public:
    // Dialog texts.
    static constexpr const char* loginCaption = "Login";
    static constexpr const char* loginLabel = "Login:";
    static constexpr const char* passwordLabel = "Mot de Passe:";
    static constexpr const char* cancelText = "Annuler";
    static constexpr const char* changePasswordCaption = "Changer mot de Passe";
    static constexpr const char* currentPasswordLabel = "Mot de Passe courant:";
    static constexpr const char* newPasswordLabel = "Nouveau Mot de Passe:";
    static constexpr const char* retypedPasswordLabel = "Retaper Nouveau Mot de Passe:";

    // Which edit takes the focus (with its text selected) when the dialog
    // is shown again after a refused attempt.
    enum class Focus
    {
        Login,
        Password,
        CurrentPassword,
        NewPassword,
    };

    virtual ~IQVXExCalcDialogs() = default;
    // Shows the modal, topmost, centred login dialog with the login edit
    // filled in and waits for OK (true) or Annuler (false).
    virtual bool AskLogin(std::string& login, std::string& password, Focus focus) = 0;
    // The same for the change-password dialog; the edits come back as typed.
    virtual bool AskPasswordChange(std::string& currentPassword, std::string& newPassword,
                                   std::string& retypedPassword, Focus focus) = 0;
};

// Installs the dialogs for the whole program (null: none, and every
// dialog counts as cancelled); returns the ones installed before.
IQVXExCalcDialogs* QVXSetExCalcDialogs(IQVXExCalcDialogs* dialogs);
IQVXExCalcDialogs* QVXGetExCalcDialogs();

// Staff login, rights and automatic logout of the calculation server, on
// the server's patient data store, audit trail and settings.
class QVXExCalcSecurity
{
public:
    // Application ids with a meaning of their own.
    static constexpr int32_t physicianReviewAppID = 2;
    static constexpr int32_t reviewAppID = 8;
    // Refused attempts allowed before a dialog gives up or a member is made
    // inactive.
    static constexpr int32_t maximumAttempts = 3;

    // Audit types written here.
    static constexpr int32_t auditLogin = 1;
    static constexpr int32_t auditLogout = 2;
    static constexpr int32_t auditPatient = 10;
    static constexpr int32_t auditLoginFailed = 12;
    static constexpr int32_t auditPasswordChangeAbandoned = 13;
    static constexpr int32_t auditPasswordChanged = 14;
    static constexpr int32_t auditVisit = 41;
    static constexpr int32_t auditAutoLogout = 66;

    enum class RightAnswer
    {
        Answered,
        // The function id is not one of the application functions.
        UnknownFunction,
    };

    // What the logout audits of the open patient file.
    struct LogoutContext
    {
        bool hasPatientFile = false;
        std::string patientKeyText;
        bool hasCurrentVisit = false;
        std::string visitDateTimeText;
        bool consultSaved = false;
    };

    QVXExCalcSecurity(QVXExCalcSession& session, QVXDataStore& patientStore, QVXExCalcAuditTrail& auditTrail,
                      QVXRegistry& settings);

    // Opens the patient database as the server does; false when it cannot.
    void SetOpenPatientDatabase(std::function<bool()> open) { m_openPatientDatabase = std::move(open); }
    // The answer of the registered active server for a function id; false
    // when none is registered.
    void SetAskActiveInstance(std::function<bool(int32_t)> ask) { m_askActiveInstance = std::move(ask); }

    // False when the database failed (the server's error 1000).
    bool Login(int32_t appID, int32_t& mustExit);
    bool Login2(const std::string& login, const std::string& password, int32_t appID, int32_t& success,
                int32_t& triesRemaining);
    void ChangePassword(int32_t appID, int32_t& mustExit);
    void Logout(int32_t appID, int32_t autoLogoff, const LogoutContext& context);
    RightAnswer CanPerformFunction(int32_t functionID, int32_t& canDo);
    int32_t GetUnknownFunctionID() const { return m_unknownFunctionID; }
    bool CheckViewRight();
    bool CheckEditRight();
    // False when the database failed.
    bool GetAutoLogoutTime(int32_t& autoLogoutTime);

    std::string GetCurrentUserID() const;
    std::string GetCurrentRole() const;
    std::string GetCurrentUserLogin() const;

    // The audit switches as the data store keeps them.
    void ReadAuditOptions();
    // An audit record by the current staff member.
    void Audit(int32_t type, int32_t appID, int32_t data1, const std::string& data2);

private:
    enum class DialogEnd
    {
        Ok,
        Cancelled,
        TooManyAttempts,
    };
    DialogEnd RunLoginDialog(QVXStaff& member);
    DialogEnd RunChangePasswordDialog(bool& changed);
    void RefuseLogin(const std::string& message);
    bool OpenPatientDatabase();
    bool AskActiveInstance(int32_t functionID) const;

    QVXExCalcSession& m_session;
    QVXDataStore& m_patientStore;
    QVXExCalcAuditTrail& m_auditTrail;
    QVXRegistry& m_settings;
    std::function<bool()> m_openPatientDatabase;
    std::function<bool(int32_t)> m_askActiveInstance;
    // Counts one more refused attempt under the key (at most
    // maximumAttempts) and gives the count; the map keeps at most
    // maximumCountedKeys keys.
    static int32_t CountAttempt(std::map<std::string, int32_t>& attempts, const std::string& key);
    static constexpr size_t maximumCountedKeys = 1024;

    // Wrong passwords in a row, by the member's key, and for logins that
    // no member has, so that both are answered alike.
    std::map<std::string, int32_t> m_wrongPasswords;
    std::map<std::string, int32_t> m_unknownLoginAttempts;
    int32_t m_unknownFunctionID = 0;
};
