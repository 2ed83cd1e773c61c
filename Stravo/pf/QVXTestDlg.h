#pragma once

#include "QVXEffortGridPage.h"
#include "QVXTestBridge.h"

#include "QVXOleDateTime.h"
#include "QVXUIHooks.h"

#include <QList>
#include <QRect>

#include <span>
#include <string>
#include <vector>

class QPushButton;
class QTextEdit;
class QTimer;
class QVXResComboBox;
class QVXTestController;

// The base of the pulmonary-function test screens. On the effort grid beside
// the review graph it carries what they share: the bridge to the
// controller's worker thread, the status and counter boxes, the rule that
// only the newest visit takes new efforts, the protocol-stage list that only
// moves forward, and the review and live graphs' properties.
//
// A screen gives its controls, its controller, its efforts collection and
// its review graph's operations; the grid's handlers are shared.
class QVXTestDlg : public QVXEffortGridPage
{
    Q_OBJECT

public:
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

    QVXTestDlg(const QVXTestScreenContext& context, QWidget* parent = nullptr);
    ~QVXTestDlg() override;

    // The counter: two digits at least.
    static std::string NumberText(int number);
    void SetNumberText(QTextEdit* box, int number);
    void SetStatusTextById(QTextEdit* box, int textId, QVXColorRef back, bool highlighted);
    void SetStatusText(QTextEdit* box, const std::string& text, QVXColorRef back, bool highlighted);
    virtual QVXTestController* GetTestController() { return nullptr; }

    bool IsControllerReady();
    // The worker thread of a window-mode controller.
    void StartController();
    bool StopController();
    bool IsTestAllowed() const { return m_context.newestVisit; }
    bool FillStageList(QVXResComboBox* list);
    bool AdvanceStage(QVXResComboBox* list);
    void OnStageSelChange();
    void CollapsePreviousStage();

    QVXResComboBox* StageList() const { return m_stageList; }
    QTextEdit* StatusBox() const { return m_statusBox; }
    QTextEdit* CounterBox() const { return m_counterBox; }
    QVXTestBridge& Bridge() { return m_bridge; }
    QPushButton* StartButton() const;
    QPushButton* ZeroFlowButton() const;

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
    // Escape and the close box: while an effort runs, they ask first.
    void reject() override;

signals:
    // An effort was filed and shown (or refused); for whoever waits on the
    // screen.
    void EffortFinished();

protected:
    // The controller's reports, in order, while the screen is open.
    virtual void OnStatus(int /*code*/, int /*parameter*/) {}
    virtual void OnSample(const QList<double>& /*record*/) {}
    virtual void OnAcquisitionEnded(bool) { m_acquiring = false; }
    // The analyzer not connected (4) or lost (24), an effort stopped at the
    // longest time its traces store (10), rejected (8) or complete (9),
    // answered alike by the screens whose controller waits for Start
    // between efforts; false for another code.
    bool OnEffortStatus(int code, QWidget* liveGraph, int parameter = 0);
    // An effort the controller stopped at the longest time its traces
    // store (in whole seconds): its end, filed or rejected, says so.
    void TakeLongestEffort(int seconds) { m_longestEffortSeconds = seconds; }
    // The box of a rejected effort: "Invalid Effort", or after an effort
    // stopped at the longest time, that and why it is invalid.
    void ShowInvalidEffort(int reason, QVX_MB_ICON icon);
    // After an effort was filed: the box that says it was stopped at the
    // longest time, when it was.
    void ShowLongestEffortFiled();
    // Why the controller rejected an effort, by its reason code.
    virtual std::string InvalidEffortReason(int /*reason*/) const { return std::string(); }
    // Idle or running: the running flag and what the screen shows of it.
    virtual void SetRunning(bool running) { m_running = running; }
    // A finished effort: evaluate, file, list and show it.
    virtual void OnEffortComplete() {}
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
    // The visit takes the calibration and workstation of the effort.
    void TakeCalibration();
    // Back to idle after an effort: Start, Zero Flow, status, live graph.
    void ShowIdle();
    // Closing: the worker ends, the visit is stored when its efforts
    // changed, the graph properties are kept.
    void CloseScreen(int result);
    // Whether the screen may close now: asks first while an effort runs.
    bool MayLeave() const;
    // Closes the screen without a further question.
    void Leave();
    bool IsSyringe() const;
    static QVXOleDateTime Now();

    // Places the widgets made by the screen.
    void SetStageList(QVXResComboBox* list) { m_stageList = list; }
    void SetStatusBox(QTextEdit* box) { m_statusBox = box; }
    void SetCounterBox(QTextEdit* box) { m_counterBox = box; }

    QVXTestBridge m_bridge;
    int m_stageListSelection = -1;
    bool m_running = false;
    // The running effort was ended by Back; its finding then says how to go on.
    bool m_endedByBack = false;
    bool m_acquiring = false;
    bool m_closing = false;
    // Seconds of an effort stopped at the longest time its traces store,
    // until its end was shown; -1 for none.
    int m_longestEffortSeconds = -1;
    QVXGraphControl* m_liveGraphControl = nullptr;
    QTimer* m_idleTimer = nullptr;

private:
    static constexpr int IDC_ZERO_FLOW_BUTTON = 1037;

    QVXResComboBox* m_stageList = nullptr;
    QTextEdit* m_statusBox = nullptr;
    QTextEdit* m_counterBox = nullptr;
};
