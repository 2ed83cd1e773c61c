#pragma once

#include "QVXPFPredictedReasons.h"
#include "QVXReportPrintContext.h"

#include "QVXGXDerivedData.h"
#include "QVXPFDataType.h"
#include "QVXVariablesCollection.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

class QVXDataStore;
class QVXPatientFile;
class QVXPFProtocol;
class QVXReportsDlg;
class QVXStravoRegistry;
class QVXVariable;
class QVXVisit;

// The column of a report row that stays empty.
constexpr PF_DATA_TYPE PF_DATA_TYPE_Empty = PF_DATA_TYPE(10100);

// What a report prints from: the patient file with its current visit, the
// data store, the program's settings and its PF protocol (none owned).
struct QVXReportSources
{
    QVXPatientFile* patientFile = nullptr;
    QVXDataStore* dataStore = nullptr;
    QVXStravoRegistry* settings = nullptr;
    const QVXPFProtocol* protocol = nullptr;

    // The application's; empty without an application object.
    static QVXReportSources Application();
    QVXVisit* Visit() const;
};

// A visit's date and time in the user's locale, as the reports and the
// Kinora panel name a visit; empty for a visit without a valid time.
QString QVXReportVisitDateTime(const QVXVisit& visit);
// Whether a visit holds an exercise test (bike or treadmill), and whether it
// holds resting gas exchange: an exercise test's rest or a resting test.
bool QVXReportVisitHoldsExercise(const QVXVisit& visit);
bool QVXReportVisitHoldsResting(const QVXVisit& visit);

// The base of the reports that lay a visit's results out in a grid of
// equal columns: it opens the job on the chooser's target, keeps the print
// position, prints texts into columns, the rows of pulmonary variables,
// the smoking history, comments and the interpretation, and ends the job.
// A report object prints once and is then destroyed.
class QVXPrintedReport
{
public:
    static constexpr QVXColorRef BLACK = 0;
    static constexpr QVXColorRef RED = 255;
    static constexpr int INITIAL_LINE_HEIGHT = 200;
    static constexpr const char* DOCUMENT_NAME = "Stravo Report";
    // The visit's auxiliary text that holds the reason for the test.
    static constexpr int REASON_FOR_TEST_AUX = 15;

    explicit QVXPrintedReport(const QVXReportSources& sources);
    virtual ~QVXPrintedReport();
    QVXPrintedReport(const QVXPrintedReport&) = delete;
    QVXPrintedReport& operator=(const QVXPrintedReport&) = delete;

    virtual void Print(QVXReportsDlg* chooser) = 0;

    // Opens the chooser's target and page 1 and lays out the columns; false
    // when there is no target. EndReport follows either way.
    bool StartReport(QVXReportsDlg* chooser);
    void EndReport();

    void NewLine() { m_layout.top += m_lineHeight; }
    void PrintColumnText(const QString& text, int column, int fontCode, int format);
    void PrintLabelColumn(int stringId, int column, int fontCode, int format);
    void DetectChallengeStages();
    void PrintPFVariableRows();
    // One pulmonary value as printed; a value missing for want of its
    // predicted value prints the mark, and its reason is kept for the notes.
    QString FormatPFValue(const QVXVariable* variable, PF_DATA_TYPE type);
    // The reasons of the marks printed since the last notes, one paragraph
    // each, below the print position; the list is then empty.
    void PrintPredictedNotes();
    const std::vector<std::string>& PredictedNotes() const { return m_predictedNotes; }
    // One exercise value as printed: breath -1 the summary of the data
    // type, any other the breath's value; times as minutes and seconds.
    QString FormatGXValue(const QVXVariable* variable, int dataType, int breath);
    // A value of an exercise variable as printed with the decimals given;
    // times as minutes and seconds when formatTimes, else blank.
    QString FormatGXNumber(const QVXVariable* variable, double value, int decimals, bool formatTimes);
    void PrintSmokingHistory();
    void PrintReasonForTest();
    void PrintComments();
    void PrintInterpretation(bool draw);

    // The state a report keeps while it prints.
    QVXReportPrintContext& Context() { return m_context; }
    const QVXReportRect& Layout() const { return m_layout; }
    QVXReportRect& Layout() { return m_layout; }
    int LineHeight() const { return m_lineHeight; }
    int ColumnWidth() const { return m_columnWidth; }
    const std::vector<int>& ColumnPositions() const { return m_columnPositions; }
    QVXColorRef TextColour() const { return m_textColour; }
    bool HasSecondStage() const { return m_secondStage; }
    bool HasThirdStage() const { return m_thirdStage; }
    const std::array<std::string, 3>& StageNames() const { return m_stageNames; }
    int ColumnCount() const { return m_columnCount; }
    int FirstValueColumn() const { return m_firstValueColumn; }
    int ValueColumnCount() const { return m_valueColumnCount; }
    std::vector<PF_DATA_TYPE>& PFDataTypes() { return m_pfDataTypes; }
    QVXVariablesCollection& Variables() { return m_variables; }
    void SetCurrentVariableId(int id) { m_currentVariableId = id; }

protected:
    // Loads the variable definitions of the test types, in order, into the
    // collection; on failure the collection is left empty.
    bool LoadVariables(std::initializer_list<int> testTypes);
    // The column grid: set by each report's constructor.
    void SetColumns(int firstValueColumn, int valueColumnCount, int columnCount);
    // Flow-volume and volume-time overlays side by side from the print
    // position down to the layout bottom less one line.
    void PrintGraphPair(bool setFilters);

    QVXReportPrintContext m_context;
    std::vector<int> m_columnPositions;
    std::array<std::string, 3> m_stageNames;
    QVXReportSources m_sources;
    QVXVisit* m_visit = nullptr;
    QVXReportsDlg* m_chooser = nullptr;
    QVXReportRect m_layout;
    int m_lineHeight = INITIAL_LINE_HEIGHT;
    int m_columnWidth = 0;
    QVXColorRef m_textColour = BLACK;
    QVXVariablesCollection m_variables;
    int m_currentVariableId = 0;
    bool m_secondStage = false;
    bool m_thirdStage = false;
    int m_firstValueColumn = 0;
    int m_valueColumnCount = 0;
    int m_columnCount = 1;
    std::vector<PF_DATA_TYPE> m_pfDataTypes;
    // The visit's breath-by-breath exercise data; prepared by the reports
    // that print exercise values.
    QVXGXDerivedData m_derived;

private:
    int ColumnX(int column) const;

    // Computed when the first value is missing: most reports have none.
    QVXPFPredictedReasons m_predictedReasons;
    bool m_predictedReasonsComputed = false;
    std::vector<std::string> m_predictedNotes;
};
