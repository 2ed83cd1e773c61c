#pragma once

#include "QVXTestBridge.h"
#include "QVXTouchPage.h"

#include "QVXColorRef.h"
#include "QVXOleDateTime.h"
#include "QVXPFTestType.h"
#include "QVXStravoRegistry.h"
#include "QVXVariablesCollection.h"

#include <QList>
#include <QRect>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QPushButton;
class QTextEdit;
class QTimer;
class QVXCalibrationRecord;
class QVXDataStore;
class QVXEffortGrid;
class QVXGraphControl;
class QVXPFEffort;
class QVXPFEffortsCollection;
class QVXPatient;
class QVXResComboBox;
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

    // Controls every test screen has.
    static constexpr int IDC_BACK = 1161;
    static constexpr int IDC_START = 1035;
    static constexpr int IDC_STAGES = 1034;
    static constexpr int IDC_COUNTER = 1168;
    static constexpr int IDC_STATUS = 1169;
    static constexpr int IDC_REVIEW_GRAPH = 1032;
    static constexpr int IDC_GRID = 1033;
    static constexpr int IDC_LIVE_GRAPH = 1036;
    // Bytes of a graph's stored properties.
    static constexpr int GRAPH_PROPERTY_BYTES = 500;
    static constexpr int IDLE_MS = 1000;
    // What AddEffort2 answers for an effort without usable data.
    static constexpr int QVX_ADD_UNUSABLE_DATA = -2;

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
    // The worker thread of a window-mode controller.
    void StartController();
    bool StopController();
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
    // Widens the label column to the text of the row's label.
    void FitLabelColumn(int row);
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
    QPushButton* StartButton() const;
    QPushButton* ZeroFlowButton() const;
    // The grid's last column of values.
    virtual int LastVariableColumn() const = 0;

    // An effort runs (Start shows Stop).
    bool IsRunning() const { return m_running; }
    // The controller's worker still runs an acquisition (it winds down
    // shortly after Stop); a Start meanwhile is ignored.
    bool IsAcquiring() const { return m_acquiring; }

    void OnZeroFlow();
    // The idle timer's work: a flow zeroing when one is due.
    void OnIdleTimer();
    // Idle: closes the screen. While an effort runs: ends the acquisition
    // and leaves the screen open.
    void OnBack() override;

signals:
    // An effort was filed and shown (or refused); for whoever waits on the
    // screen.
    void EffortFinished();

protected:
    // The controller's reports, in order, while the screen is open.
    virtual void OnStatus(int /*code*/, int /*parameter*/) {}
    virtual void OnSample(const QList<double>& /*record*/) {}
    virtual void OnAcquisitionEnded(bool) { m_acquiring = false; }
    // The analyzer not connected (4) or lost (24), an effort rejected (8)
    // or complete (9), answered alike by the screens whose controller
    // waits for Start between efforts; false for another code.
    bool OnEffortStatus(int code, QWidget* liveGraph);
    // Idle or running: the running flag and what the screen shows of it.
    virtual void SetRunning(bool running) { m_running = running; }
    // A finished effort: evaluate, file, list and show it.
    virtual void OnEffortComplete() {}
    // The screen's settings section: column variables and graph properties.
    virtual QVXStravoRegistry::TestDlgSettings* ScreenSettings() const = 0;
    // Where the review and live graphs' properties are kept; the screen's
    // section unless a screen keeps them elsewhere.
    struct GraphPropertyImages
    {
        std::vector<uint8_t>* review = nullptr;
        std::vector<uint8_t>* live = nullptr;
    };
    virtual GraphPropertyImages GraphPropertyStore() const;
    // The id of the Zero Flow button.
    virtual int ZeroFlowId() const { return IDC_ZERO_FLOW_BUTTON; }
    // Ends the controller's worker before the screen goes.
    virtual void DeleteController() = 0;
    // The Start button: starts an effort, or stops the one running.
    virtual void OnStartClicked() = 0;

    // Builds the controls of the table, then the review graph and the grid
    // at their places and the live graph over both, hidden; wires Start,
    // Zero Flow, the stage list and the status and counter boxes.
    void BuildTestControls(std::span<const QVXControlEntry> controls, QVXGraphControl* reviewGraph,
                           const QRect& reviewUnits, const QRect& gridUnits, QVXGraphControl* liveGraph);
    // Graph properties from the screen's settings (defaults for a stored
    // image of another size), and back.
    void LoadGraphProperties();
    void SaveGraphProperties();
    // The review graph's axes carry their names, as on paper.
    virtual void ShowReviewAxisTitles();
    // The review graph's cells take the proportions that fill its pane.
    void FitMontageToPane();
    // The visit takes the calibration and workstation of the effort.
    void TakeCalibration();
    // Back to idle after an effort: Start, Zero Flow, status, live graph.
    void ShowIdle();
    // Closing: the worker ends, the visit is stored when its efforts
    // changed, the graph properties are kept.
    void CloseScreen(int result);
    bool IsSyringe() const;
    static QVXOleDateTime Now();

    // What each screen gives the shared grid.
    virtual QVXPFEffortsCollection* Efforts() = 0;
    virtual PF_TEST_TYPE TestType() const = 0;
    // The visit log's name of the test's efforts.
    virtual const char* LogName() const = 0;
    virtual int EffortIndexColumn() const = 0;
    // The settings of the column variables; the defaults when a screen has
    // no settings.
    virtual int ColumnVariableId(int column) const;
    virtual void StoreColumnVariableId(int column, int variableId);
    // A click on an effort's value cell.
    virtual void OnEffortCellClick(int column, int row)
    {
        if (row != PREDICTED_ROW || GraphDrawsPredicted())
            TogglePlot(column, row);
    }
    // The review graph draws a predicted effort (it has no trace of its own
    // but for the flow-volume graph's points).
    virtual bool GraphDrawsPredicted() const { return false; }
    // The review graph.
    virtual QWidget* ReviewGraph() const;
    virtual int GraphAddEffort(QVXPFEffort* effort) = 0;
    // AddEffort2 of a graph that takes efforts of one class; an effort of
    // another class is refused as unusable.
    template <class Effort, class Graph> static int AddEffortOf(Graph* graph, QVXPFEffort* effort)
    {
        auto* typed = dynamic_cast<Effort*>(effort);
        return typed != nullptr ? graph->AddEffort2(typed) : QVX_ADD_UNUSABLE_DATA;
    }
    virtual void GraphRemoveEffort(int colorIndex) = 0;
    // Draws the review graph with its montage fitted to the pane.
    virtual void GraphDraw();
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
    bool m_running = false;
    bool m_acquiring = false;
    bool m_closing = false;
    QVXGraphControl* m_reviewGraphControl = nullptr;
    QVXGraphControl* m_liveGraphControl = nullptr;
    QTimer* m_idleTimer = nullptr;

private:
    static constexpr int IDC_ZERO_FLOW_BUTTON = 1037;

    QVXEffortGrid* m_grid = nullptr;
    QVXResComboBox* m_stageList = nullptr;
    QTextEdit* m_statusBox = nullptr;
    QTextEdit* m_counterBox = nullptr;
};
