#pragma once

#include "QVXDomainObject.h"

#include <array>
#include <string>
#include <vector>

class QVXFile;
class QVXVariablesCollection;
class QVXVisit;

// The written interpretation of a visit's pulmonary-function results: the
// results are tabulated with their limits and deviations, fixed rules
// choose numbered statements from the interpreting doctor's library and
// twelve findings grade them, and the statements become one text.
//
// Made on the caller's stack for one run: set the four file names and the
// doctor names, LoadVisitValues, Interpret, then read m_consultText. The
// rule files are read afresh by every run from s_configFolder.
class QVXPFConsult : public QVXDomainObject
{
public:
    // Parameters are PF variable ids 0..208.
    static constexpr int PARAMETER_COUNT = 209;
    static constexpr int ROW_COUNT = 10;
    static constexpr int FINDING_COUNT = 12;
    static constexpr int LADDER_STEPS = 5;
    static constexpr int DEGREE_PAIR_COUNT = 3;
    static constexpr int RESPONSE_RULE_COUNT = 8;
    static constexpr int SEVERITY_WORD_COUNT = 25;
    static constexpr int CONSULT_WORD_COUNT = 20;

    // A deviation that could not be computed.
    static constexpr double PF_CONSULT_MISSING = -9999.9;
    // A statement count beyond this is a damaged file, not a library.
    static constexpr int MAXIMUM_STATEMENT_COUNT = 10000;

    // Rows of the result table.
    enum Row
    {
        RowUnused = 0,
        RowBaseline = 1,
        RowAfterBronchodilator = 2,
        RowPredicted = 3,
        RowLower = 4,
        RowStandardDeviation = 5,
        RowUpper = 6,
        RowKind4 = 7,
        RowDeviation = 8,
        RowDeviationAfter = 9,
    };

    // Statement numbers with a meaning of their own in the list.
    static constexpr int LINE_BREAK = 0;
    static constexpr int PARAGRAPH_END = -1;
    static constexpr int DOCTOR_NAMES_STATEMENT = 300;

    // A category of -1 marks a finding as off.
    struct Finding
    {
        double category = 0.0;
        double severity = 0.0;
    };

    struct DegreePair
    {
        int parameter = 0;
        double weight = 0.0;
    };

    // One bronchodilator-response rule. The signs of the thresholds choose
    // the base of the percent change and the direction of the change.
    struct ResponseRule
    {
        int parameter = 0;
        int percentThreshold = 0;
        double absoluteThreshold = 0.0;
        int gradingFlag = 0;
        double divisor = 0.0;
    };

    QVXPFConsult();
    ~QVXPFConsult() override;
    QVXPFConsult(const QVXPFConsult&) = delete;
    QVXPFConsult& operator=(const QVXPFConsult&) = delete;

    // Folder of the rule files, ending in "/"; set by the host.
    static std::string s_configFolder;

    // Set by the caller before Interpret.
    std::string m_libraryFileName;
    std::string m_degreeFileName;
    std::string m_limitFileName;
    std::string m_borderlineFileName;
    // Appended for statement 300.
    std::string m_doctorNames;

    // The text of the last run.
    std::string m_consultText;

    // Rows 1..7 from the efforts of the visit, for the variables of the
    // collection; the statement list and the findings emptied.
    void LoadVisitValues(const QVXVariablesCollection& variables, QVXVisit& visit);
    // The whole run; the text is left in m_consultText.
    void Interpret(QVXVisit* visit);

    // The steps of a run, in their order.
    void ReadConfigFiles();
    void ComputeNormalLimits();
    void ApplyParameterSettings();
    void EvaluateRules();
    void FinishConsult();

    // The rule and statement files.
    void ReadLimitsConfig();
    void ReadDegreeConfig();
    void ReadBorderlineConfig();
    void ReadLibraryConfig();
    void ReadConsultStrings();

    // The findings groups that run before the second heading.
    void InitFindings();
    void EvaluateSpirometryPattern();
    void EvaluateAirwayResistance();
    void SelectLungVolumes();
    void EvaluateLungVolumes();
    void EvaluateBronchodilatorResponse();
    void EvaluateDiffusion();
    void ScanVisitDiagnosis();
    bool HasMainResults() const;

    // The sections after the second and third headings.
    void EvaluateSpirometrySection();
    void GradeObstruction();
    void EvaluateClosingSection();

    // The statement list and the text.
    void AddStatement(int number);
    void AddClosingStatements();
    void InsertSeverityWords(std::string& statement) const;
    void BuildConsultText();

    // The result table, findings and statements, for hosts and tests. Out
    // of range rows, parameters or findings read 0 and write nothing.
    double GetValue(int row, int parameter) const;
    void SetValue(int row, int parameter, double value);
    Finding GetFinding(int number) const;
    void SetFinding(int number, double category, double severity);
    const std::vector<int>& GetStatements() const { return m_statements; }
    const std::vector<std::string>& GetLibrary() const { return m_library; }
    const std::string& GetSeverityWord(int index) const;
    const std::string& GetConsultWord(int index) const;
    double GetLimit(int parameter) const;
    bool IsPercentLimitMode() const { return m_percentLimitMode != 0; }
    double GetLadderStep(int ladder, int step) const;
    const DegreePair& GetDegreePair(int index) const { return m_degPairs.at(static_cast<size_t>(index)); }
    const ResponseRule& GetResponseRule(int index) const
    {
        return m_responseRules.at(static_cast<size_t>(index));
    }
    int GetResponseMode() const { return m_responseMode; }
    int GetDegSettingA() const { return m_degSettingA; }
    int GetDegSettingB() const { return m_degSettingB; }
    int GetVCParameter() const { return m_vcParameter; }
    void SetDiagnosisText(const std::string& text) { m_visitDiagnosis = text; }

    // Ladders of GetLadderStep.
    enum Ladder
    {
        GeneralLadder = 0,
        Finding7Ladder = 1,
        Finding6Ladder = 2,
        Finding8Ladder = 3,
    };

private:
    using Table = std::array<std::array<double, PARAMETER_COUNT>, ROW_COUNT>;
    using Steps = std::array<double, LADDER_STEPS>;

    // The path of a rule file in the configuration folder; empty, with a
    // report, when the name would leave the folder.
    std::string RuleFilePath(const std::string& fileName) const;
    // Opens a rule file for reading; false, with the file's own report,
    // when it is missing or cannot be opened.
    bool OpenRuleFile(QVXFile& file, const std::string& path, const char* kind) const;
    // Closes it and reports a failed close.
    void CloseRuleFile(QVXFile& file, const std::string& path, const char* kind) const;

    // Limits and deviations.
    double Deviation(double value, double limit) const;
    void SetTwoSidedDeviations(int parameter);
    void TakePlethLimitsFromWashout();

    static bool SameIgnoringCase(const std::string& first, const std::string& second);

    // Severity words: the step of a ladder the value stands on.
    static double LadderStep(const Steps& ladder, double value);
    bool ChooseSeverityWord(int finding, bool plus, std::string& word) const;

    // Group 3: copies rows 1..9 of a lung-volume set into 56..59.
    void CopyLungVolumeRows(int firstSource);

    // Notation of the rules.
    double v(int p) const { return m_values[RowBaseline][static_cast<size_t>(p)]; }
    double a(int p) const { return m_values[RowAfterBronchodilator][static_cast<size_t>(p)]; }
    double pr(int p) const { return m_values[RowPredicted][static_cast<size_t>(p)]; }
    double lo(int p) const { return m_values[RowLower][static_cast<size_t>(p)]; }
    double sd(int p) const { return m_values[RowStandardDeviation][static_cast<size_t>(p)]; }
    double up(int p) const { return m_values[RowUpper][static_cast<size_t>(p)]; }
    double dv(int p) const { return m_values[RowDeviation][static_cast<size_t>(p)]; }
    double da(int p) const { return m_values[RowDeviationAfter][static_cast<size_t>(p)]; }
    double& Cell(int row, int p) { return m_values[static_cast<size_t>(row)][static_cast<size_t>(p)]; }
    static bool Missing(double deviation) { return deviation == PF_CONSULT_MISSING; }
    // A MISSING deviation counts 0 in sums.
    static double OrZero(double deviation) { return Missing(deviation) ? 0.0 : deviation; }

    Finding& F(int n) { return m_findings[static_cast<size_t>(n)]; }
    const Finding& F(int n) const { return m_findings[static_cast<size_t>(n)]; }
    bool Off(int n) const { return F(n).category == -1.0; }
    bool On(int n) const { return !Off(n); }
    bool gt(int n, double x) const { return On(n) && F(n).severity > x; }
    bool ge(int n, double x) const { return On(n) && F(n).severity >= x; }
    // Also true when the comparison is undecided.
    bool lt(int n, double x) const { return On(n) && !(F(n).severity >= x); }
    bool le(int n, double x) const { return On(n) && F(n).severity <= x; }
    bool ne(int n, double x) const { return On(n) && F(n).severity != x; }
    bool zeroOn(int n) const { return On(n) && F(n).severity == 0.0; }
    bool zero(int n) const { return F(n).severity == 0.0; }
    double Cat(int n) const { return F(n).category; }
    void SetCat(int n, double category) { F(n).category = category; }
    void SetSev(int n, double severity) { F(n).severity = severity; }
    double G(int step) const { return m_generalLadder[static_cast<size_t>(step - 1)]; }
    double L8(int step) const { return m_finding8Ladder[static_cast<size_t>(step - 1)]; }
    void add(int number) { AddStatement(number); }

    // The three blocks of the obstruction grading that depend on TLC.
    void GradeWithNormalDiffusion();
    void GradeWithoutDiffusion();
    void GradeWithRaisedDiffusion();
    void GradeWithLowDiffusion();
    void GradeHighTLC();
    void GradeMVVAgainstRVTLC();

    // Pieces of the spirometry section.
    void RestrictionWithNormalDiffusion();
    void RestrictionWithLowDiffusion();
    void RestrictionWithoutDiffusion();
    void NormalOrIsolatedFindings();
    void DiagnosisMatchesRestriction();

    QVXVisit* m_visit = nullptr;
    std::array<Finding, FINDING_COUNT + 1> m_findings{};
    Table m_values{};
    std::array<double, PARAMETER_COUNT> m_limits{};
    Steps m_generalLadder{};
    Steps m_finding7Ladder{};
    Steps m_finding6Ladder{};
    Steps m_finding8Ladder{};
    std::array<DegreePair, DEGREE_PAIR_COUNT> m_degPairs{};
    std::array<ResponseRule, RESPONSE_RULE_COUNT> m_responseRules{};
    std::vector<int> m_statements;
    std::vector<std::string> m_library;
    std::array<std::string, SEVERITY_WORD_COUNT> m_severityWords;
    std::array<std::string, CONSULT_WORD_COUNT> m_consultWords;
    std::string m_visitDiagnosis;
    int m_percentLimitMode = 0;
    int m_degSettingB = 0;
    std::array<int, PARAMETER_COUNT> m_enabled{};
    // The LMS power of each parameter's predicted value; 0 without one.
    std::array<double, PARAMETER_COUNT> m_lmsPower{};
    int m_responseMode = 0;
    int m_degSettingA = 0;
    int m_vcParameter = 0;
};
