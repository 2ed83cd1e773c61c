#pragma once

#include "QVXTestBridge.h"
#include "QVXTouchPage.h"

#include "QVXColorRef.h"
#include "QVXPFTestType.h"
#include "QVXVariablesCollection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTextEdit;
class QVXCalibrationRecord;
class QVXDataStore;
class QVXEffortGrid;
class QVXPFEffort;
class QVXPFEffortsCollection;
class QVXPatient;
class QVXResComboBox;
class QVXStravoRegistry;
class QVXTestController;
class QVXVKTRBoss;
class QVXVisit;
class QVXWorkstation;

// What a test screen takes from the program: the patient and visit it works
// on, the shared records and the visit hub's services.
struct QVXTestScreenContext
{
    QVXPatient* patient = nullptr;
    QVXVisit* visit = nullptr;
    // The visit is the newest of the patient file: new efforts allowed.
    bool newestVisit = true;
    QVXDataStore* dataStore = nullptr;
    QVXStravoRegistry* settings = nullptr;
    QVXVKTRBoss* hardware = nullptr;
    const QVXWorkstation* workstation = nullptr;
    QVXCalibrationRecord* calibration = nullptr;
    // The visit hub's store of patient and visit.
    std::function<bool()> storePatientAndVisit;
    // Tells the visit hub to compute the predicted values before its next save.
    std::function<void()> recalculatePredicteds;
    std::function<void(QWidget*)> zeroFlow;
};

// The base of the pulmonary-function test screens. It carries what they
// share: the bridge to the controller's worker thread, the status and
// counter boxes, the rule that only the newest visit takes new efforts, the
// protocol-stage list that only moves forward, and the effort grid beside
// the review graph with its stage groups and display modes.
//
// A screen gives its controls, its controller, its efforts collection and
// its review graph's operations; the grid's handlers are shared.
class QVXTestDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    struct HIDDEN_STAGE
    {
        std::string name;
        bool hidden = false;
    };

    // Display modes of the grid's values.
    static constexpr int MODE_ABSOLUTE = 0;
    static constexpr int MODE_PERCENT_PREDICTED = 1;
    static constexpr int MODE_PERCENT_CHANGE = 2;
    static constexpr int MODE_PREDICTED_THEN_CHANGE = 3;

    static constexpr QVXColorRef YELLOW = QVXRGB(255, 255, 0);
    static constexpr QVXColorRef GREEN = QVXRGB(0, 255, 0);
    static constexpr QVXColorRef RED = QVXRGB(255, 0, 0);
    static constexpr QVXColorRef LIGHT_GREY = QVXRGB(220, 220, 220);
    static constexpr QVXColorRef CYAN = QVXRGB(0, 255, 255);
    static constexpr QVXColorRef WHITE = QVXRGB(255, 255, 255);
    static constexpr QVXColorRef BLACK = 0;

    // Grid rows: the header row and the predicted row come first.
    static constexpr int HEADER_ROW = 1;
    static constexpr int PREDICTED_ROW = 2;
    static constexpr int FIRST_EFFORT_ROW = 3;
    static constexpr int LABEL_COLUMN = 1;
    static constexpr int FIRST_VARIABLE_COLUMN = 2;
    static constexpr int FIRST_COLUMN_TWIPS = 700;

    QVXTestDlg(const QVXTestScreenContext& context, QWidget* parent = nullptr);
    ~QVXTestDlg() override;

    // The counter: two digits at least.
    static std::string NumberText(int number);
    void SetNumberText(QTextEdit* box, int number);
    void SetStatusTextById(QTextEdit* box, int textId, QVXColorRef back, bool highlighted);
    void SetStatusText(QTextEdit* box, const std::string& text, QVXColorRef back, bool highlighted);
    // One value cell of the grid.
    void FillEffortGrid(QVXEffortGrid* grid, int column, int row, QVXPFEffort* effort,
                        QVXPFEffortsCollection* efforts, PF_TEST_TYPE testType);
    virtual QVXTestController* GetTestController() { return nullptr; }

    bool IsControllerReady();
    bool IsTestAllowed() const { return m_context.newestVisit; }
    void ScrollGridToEnd(QVXEffortGrid* grid);
    bool FillStageList(QVXResComboBox* list);
    bool AdvanceStage(QVXResComboBox* list);
    void LayoutGridAndGraph(QVXEffortGrid* grid, QWidget* graph, int firstColumnTwips, int firstColumn,
                            int lastColumn);

    // The effort grid (shared by every screen).
    void SetupEffortGrid();
    void LoadEfforts();
    void RefreshAllEfforts();
    void RefillEffortGrid();
    void ReplotEfforts();
    virtual void RefreshEffortCell(int row, int column);
    void RefreshEffortRow(int row);
    void RefreshEffortColumn(int column);
    int GetRowEffortIndex(int row) const;
    int GetEffortRow(int effortIndex) const;
    void InsertStageRows();
    void InsertStageRow(const std::string& text, int row);
    void TogglePlot(int column, int row);
    virtual void OnGridButtonClicked(int column, int row, int state);
    virtual void OnGridComboChanged(int column, int row);
    void OnGridClick(int column, int row);
    void CycleDisplayMode(bool refresh);
    void RefreshModeColumns();
    void OnStageSelChange();
    void CollapsePreviousStage();
    // Rows for an effort just filed and its stage's best-of effort; the row
    // of the new effort.
    int AddNewEffortRows();

    int GetDisplayMode() const { return m_displayMode; }
    const std::vector<HIDDEN_STAGE>& GetHiddenStages() const { return m_hiddenStages; }
    QVXEffortGrid* Grid() const { return m_grid; }
    QVXResComboBox* StageList() const { return m_stageList; }
    QTextEdit* StatusBox() const { return m_statusBox; }
    QTextEdit* CounterBox() const { return m_counterBox; }
    QVXTestBridge& Bridge() { return m_bridge; }
    const QVXVariablesCollection& Variables() const { return m_variables; }

protected:
    // What each screen gives the shared grid.
    virtual QVXPFEffortsCollection* Efforts() = 0;
    virtual PF_TEST_TYPE TestType() const = 0;
    // The visit log's name of the test's efforts.
    virtual const char* LogName() const = 0;
    virtual int LastVariableColumn() const = 0;
    virtual int EffortIndexColumn() const = 0;
    // The settings of the column variables; the defaults when a screen has
    // no settings.
    virtual int ColumnVariableId(int column) const = 0;
    virtual void StoreColumnVariableId(int column, int variableId) = 0;
    // A click on an effort's value cell.
    virtual void OnEffortCellClick(int column, int row) { TogglePlot(column, row); }
    // The review graph.
    virtual QWidget* ReviewGraph() const = 0;
    virtual int GraphAddEffort(QVXPFEffort* effort) = 0;
    virtual void GraphRemoveEffort(int colorIndex) = 0;
    virtual void GraphDraw() = 0;
    virtual void GraphClearEfforts() = 0;
    // Before an effort is plotted from the grid.
    virtual void BeforePlot(int /*row*/) {}

    // The variables of a test type from the data store.
    virtual void LoadVariables(PF_TEST_TYPE testType);
    // Places the grid's and graph's widgets made by the screen.
    void SetGrid(QVXEffortGrid* grid);
    void SetStageList(QVXResComboBox* list) { m_stageList = list; }
    void SetStatusBox(QTextEdit* box) { m_statusBox = box; }
    void SetCounterBox(QTextEdit* box) { m_counterBox = box; }
    void ResetGridColors(int row, int firstColumn, int lastColumn);
    void ColorPlottedRow(int row, QVXPFEffort* effort);
    QVXPFEffort* RowEffort(int row);
    int OperatingMode() const;

    QVXTestScreenContext m_context;
    QVXTestBridge m_bridge;
    std::vector<HIDDEN_STAGE> m_hiddenStages;
    QVXVariablesCollection m_variables;
    int m_variableCount = 0;
    int m_displayMode = MODE_ABSOLUTE;
    int m_stageListSelection = -1;
    // Set while the screen itself writes check boxes or new rows.
    bool m_gridWriting = false;
    int m_effortRowCount = 0;

private:
    QVXEffortGrid* m_grid = nullptr;
    QVXResComboBox* m_stageList = nullptr;
    QTextEdit* m_statusBox = nullptr;
    QTextEdit* m_counterBox = nullptr;
};
