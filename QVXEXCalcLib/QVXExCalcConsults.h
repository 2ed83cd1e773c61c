#pragma once

#include "QVXConsultStatementCollection.h"

#include <cstdint>
#include <functional>
#include <string>

class QVXDataStore;
class QVXExCalcSecurity;
class QVXPatientFile;
class QVXRegistry;
class QVXVisit;
class QVXExCalcSession;

// The consults of the calculation server: the pulmonary-function and the
// exercise interpretation of the current visit, saving the edited texts
// with the visit's review status, and the logged-in doctor's own consult
// statements.
class QVXExCalcConsults
{
public:
    // The consult asked of a member without interpreting doctors.
    static const char* const noDoctorText;
    static constexpr int32_t reviewAppID = 8;
    static constexpr int32_t auditConsultSaved = 40;
    static constexpr int32_t auditStatementsStored = 42;

    // Actions of EditConsultStatement.
    enum Action : int32_t
    {
        Delete = 0,
        Insert = 1,
        Replace = 2,
    };

    // lSuccess of SaveConsultForCurrentVisit.
    static constexpr int32_t notSaved = 0;
    static constexpr int32_t saved = 1;
    static constexpr int32_t patientLocked = 2;

    QVXExCalcConsults(QVXExCalcSession& session, QVXDataStore& patientStore, QVXExCalcSecurity& security,
                      QVXRegistry& settings);

    // Opens the patient database as the server does; false when it cannot.
    void SetOpenPatientDatabase(std::function<bool()> open) { m_openPatientDatabase = std::move(open); }
    // Stores the patient file with its visits; false when the store failed.
    void SetStorePatientFile(std::function<bool(QVXPatientFile&)> store)
    {
        m_storePatientFile = std::move(store);
    }
    // The folder of the rule files, ending in "/".
    void SetConfigFolder(const std::string& folder) { m_configFolder = folder; }

    // Each gives false for a database failure (the server's error 1000).
    // consultSet tells whether the consult was given at all.
    bool RunConsult(int32_t type, QVXVisit* currentVisit, std::string& consult, bool& consultSet);
    // The caller has checked the edit right.
    bool SaveConsultForCurrentVisit(QVXPatientFile* patientFile, QVXVisit* currentVisit,
                                    const std::string& PFConsult, const std::string& exConsult,
                                    int32_t reviewStatus, int32_t& success);
    bool GetConsultStatementCount(int32_t& count, int32_t type);
    // False, with the outputs untouched, for an index outside the list.
    bool GetConsultStatement(int32_t index, std::string& statement, int32_t& id) const;
    void EditConsultStatement(int32_t action, const std::string& statement, int32_t id);
    bool StoreConsultStatements();

    QVXConsultStatementCollection& GetStatements() { return m_statements; }

private:
    bool OpenPatientDatabase();
    bool RunPFConsult(QVXVisit& visit, std::string& consult);
    bool RunExConsult(QVXVisit& visit, std::string& consult, bool& consultSet);

    QVXExCalcSession& m_session;
    QVXDataStore& m_patientStore;
    QVXExCalcSecurity& m_security;
    QVXRegistry& m_settings;
    std::function<bool()> m_openPatientDatabase;
    std::function<bool(QVXPatientFile&)> m_storePatientFile;
    std::string m_configFolder;
    QVXConsultStatementCollection m_statements;
};
