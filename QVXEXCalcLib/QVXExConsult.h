#pragma once

#include "QVXAvgType.h"
#include "QVXDomainObject.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class QVXGXDerivedData;
class QVXVisit;

// The interpretation text of an exercise test: the visit's gas-exchange
// summary values are graded against the interpreting doctor's 64 limits,
// the grades choose numbered statements of the doctor's library, and the
// statements, with their limit placeholders filled in, make the text.
class QVXExConsult : public QVXDomainObject
{
public:
    // Kinds of the EX data table's cells.
    enum ExDataKind
    {
        Rest = 0,
        AT = 1,
        Peak = 2,
        Predicted = 3,
        MaxWork = 4,
    };
    static constexpr int ExDataCount = 38;
    static constexpr int ExDataKindCount = 5;
    static constexpr int LimitCount = 64;

    // One reading of the two event variables during the test.
    struct Event
    {
        int32_t elapsedSeconds = 0;
        double value3037 = 0.0;
        double value3038 = 0.0;
    };

    QVXExConsult();
    ~QVXExConsult() override;
    QVXExConsult(const QVXExConsult&) = delete;
    QVXExConsult& operator=(const QVXExConsult&) = delete;

    // Runs the consult on the visit; the result is GetConsult.
    void Run(QVXVisit* visit);
    const std::string& GetConsult() const { return m_consult; }

    // What the caller sets before Run.
    void SetConfigFolder(const std::string& folder) { m_configFolder = folder; }
    void SetAvgType(const QVXAvgType& avgType) { m_avgType = avgType; }
    void SetEXFiles(const std::string& libraryName, const std::string& limitsName);
    void SetNBGFiles(const std::string& libraryName, const std::string& limitsName);
    void SetTestTexts(const std::string& stoppedReason, const std::string& ECGBefore,
                      const std::string& ECGDuring, const std::string& ECGAfter,
                      const std::string& protocolName);
    void SetDoctorName(const std::string& name) { m_doctorName = name; }
    void SetUseEstimated(int32_t useEstimated) { m_useEstimated = useEstimated; }
    void SetStoppedByNone(int32_t stoppedByNone) { m_stoppedByNone = stoppedByNone; }

    // The steps of Run.
    bool LoadExerciseData();
    void ReadLimitsFile();
    void ReadStatementLibrary();
    void Evaluate();
    void BuildText();

    void AddStatement(int32_t number) { m_statements.push_back(number); }
    bool HasStatement(int32_t number) const;
    void RemoveStatement(int32_t number);
    const std::vector<int32_t>& GetStatements() const { return m_statements; }
    void ClearStatements() { m_statements.clear(); }

    // The data the rules read; LoadExerciseData fills them from the visit.
    double GetExData(int number, int kind) const;
    void SetExData(int number, int kind, double value);
    std::vector<Event>& GetEvents() { return m_events; }
    // Limit ordinals 1 to 64; ordinal 0 is always 0.
    double GetLimit(int ordinal) const;
    void SetLimit(int ordinal, double value);
    int32_t GetATVO2Flag() const { return m_ATVO2Flag; }
    void SetATVO2Flag(int32_t flag) { m_ATVO2Flag = flag; }
    double GetMVVFEV1Factor() const { return m_MVVFEV1Factor; }
    void SetMVVFEV1Factor(double factor) { m_MVVFEV1Factor = factor; }
    void SetExerciseWindow(double exerciseStartSeconds, double recoveryStartSeconds);
    // Age in years, MVV, FEV1, parameter 2 and the two predicted values.
    void SetLungValues(float age, float MVV, float FEV1, float parameter2, float FEV1Predicted,
                       float parameter2Predicted);
    bool GetNBGFilesFlag() const { return m_NBGFiles; }
    void SetNBGFilesFlag(bool NBGFiles) { m_NBGFiles = NBGFiles; }

    // The statement table: entry n is statement n; its size is N + 1.
    const std::vector<std::string>& GetStatementTable() const { return m_statementTable; }
    // The statement with its limit placeholders filled in.
    std::string FillLimits(const std::string& statement) const;

private:
    struct Grades;
    void ComputeGrades(Grades& grades);
    void AddStatements(const Grades& grades);
    void AddConclusionForEffort1(const Grades& grades);
    // The path of a rule file of the configuration folder; empty, reported,
    // for a name that is not a plain file name.
    std::string RuleFilePath(const std::string& name) const;
    // Opens the rule file, or reports with the formats why it cannot.
    bool OpenRuleFile(const std::string& name, const char* missingFormat, const char* openFormat,
                      std::ifstream& file, std::string& path) const;
    std::string FormatLimit(int ordinal) const;

    std::string m_consult;
    QVXVisit* m_visit = nullptr;
    std::unique_ptr<QVXGXDerivedData> m_derivedData;
    QVXAvgType m_avgType;
    std::string m_configFolder;
    std::string m_EXLibraryName;
    std::string m_EXLimitsName;
    std::string m_NBGLibraryName;
    std::string m_NBGLimitsName;
    std::string m_stoppedReason;
    std::string m_ECGBefore;
    std::string m_ECGDuring;
    std::string m_ECGAfter;
    std::string m_protocolName;
    std::string m_doctorName;
    bool m_NBGFiles = false;
    std::array<std::array<double, ExDataKindCount>, ExDataCount> m_exData{};
    std::vector<Event> m_events;
    std::array<double, LimitCount + 1> m_limits{};
    std::vector<int32_t> m_statements;
    std::vector<std::string> m_statementTable;
    int32_t m_useEstimated = 0;
    int32_t m_stoppedByNone = 0;
    int32_t m_ATVO2Flag = 0;
    double m_MVVFEV1Factor = 0.0;
    double m_exerciseStartSeconds = 0.0;
    double m_recoveryStartSeconds = 0.0;
    float m_age = 0.0F;
    float m_MVV = 0.0F;
    float m_FEV1 = 0.0F;
    float m_parameter2 = 0.0F;
    float m_FEV1Predicted = 0.0F;
    float m_parameter2Predicted = 0.0F;
};
