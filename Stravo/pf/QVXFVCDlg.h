#pragma once

#include "QVXTestDlg.h"

#include "QVXEffortTypesCollection.h"

#include <memory>
#include <string>

class QPushButton;
class QTimer;
class QVXFVCCtrl;
class QVXFVCEffort;
class QVXFVCEffortsCollection;
class QVXFVCTestController;
class QVXPFProtocolStage;

// The forced-vital-capacity test screen: efforts one after another, each
// drawn live while the patient blows, then filed with the visit, graded
// and listed in the effort grid beside the review graph. The controller
// acquires on its worker thread; its reports reach this screen through the
// bridge, in order, while the screen stays responsive.
class QVXFVCDlg : public QVXTestDlg
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_BACK = 1161,
        IDC_START = 1035,
        IDC_ZERO_FLOW = 1037,
        IDC_STAGES = 1034,
        IDC_COUNTER = 1168,
        IDC_STATUS = 1169,
        IDC_MESSAGE = 1170,
        IDC_REVIEW_GRAPH = 1032,
        IDC_GRID = 1033,
        IDC_LIVE_GRAPH = 1036,
    };
    // Variables the screen reads itself.
    static constexpr int VAR_FVC = 2;
    static constexpr int VAR_FEV1 = 4;
    static constexpr int VAR_FEV6 = 7;
    static constexpr int VAR_FEFMAX = 23;
    static constexpr int VAR_FEV1_FEV6 = 69;

    explicit QVXFVCDlg(const QVXTestScreenContext& context, QWidget* parent = nullptr);
    ~QVXFVCDlg() override;

    QVXTestController* GetTestController() override;

    void OnStart();
    void OnBack() override;
    void OnZeroFlow();
    void OnGraphClick();
    // The idle timer's work: a flow zeroing when one is due.
    void OnIdleTimer();

    // The grade of a stage from its selected, repeatable efforts; stored
    // in the stage's best-of effort. "" when the stage has none.
    static std::string GradeStage(QVXFVCEffortsCollection& efforts, const QVXPFProtocolStage& stage);
    // The messages of an effort's repeatability codes, last code first.
    static std::string ATSMessage(const std::string& codes, int operatingMode);

    // Grades the stage of the last effort and every stage with a best-of.
    void UpdateQualityGrades(const QVXPFProtocolStage* stageOfLastEffort);
    // Operating mode 0's coaching after an effort: peak flows and FEV6 of
    // the stage's acceptable efforts must match.
    void CheckPeakFlowAndFEV6();

    // The peak-flow report of operating mode 0 (FVC.txt under the data
    // home); off unless switched on.
    static void SetPeakFlowReport(bool on);

    bool IsRunning() const { return m_running; }
    // The controller's worker still runs an acquisition (it winds down
    // shortly after Stop); a Start meanwhile is ignored.
    bool IsAcquiring() const { return m_acquiring; }
    QPushButton* StartButton() const;
    QPushButton* ZeroFlowButton() const;
    QVXFVCCtrl* ReviewGraphControl() const { return m_reviewGraph; }
    QVXFVCCtrl* LiveGraph() const { return m_liveGraph; }
    QTextEdit* EffortMessageBox() const { return m_messageBox; }
    int LastVariableColumn() const override { return m_lastVariableColumn; }
    int TimeColumn() const { return m_timeColumn; }
    int ATSColumn() const { return m_atsColumn; }
    static int GetBreathCounter();

signals:
    // An effort was filed and shown (or refused); for whoever waits on the
    // screen.
    void EffortFinished();

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;

    QVXPFEffortsCollection* Efforts() override;
    PF_TEST_TYPE TestType() const override { return PF_TEST_TYPE_FVC; }
    const char* LogName() const override { return "IDS_FVC"; }
    int EffortIndexColumn() const override { return m_effortIndexColumn; }
    int ColumnVariableId(int column) const override;
    void StoreColumnVariableId(int column, int variableId) override;
    QWidget* ReviewGraph() const override;
    int GraphAddEffort(QVXPFEffort* effort) override;
    void GraphRemoveEffort(int colorIndex) override;
    void GraphDraw() override;
    void GraphClearEfforts() override;
    void BeforePlot(int row) override;
    void RefreshEffortCell(int row, int column) override;
    void OnGridButtonClicked(int column, int row, int state) override;
    void OnGridComboChanged(int column, int row) override;

    // The effort the controller fills; the screen files a copy of it.
    std::unique_ptr<QVXFVCEffort> m_pending;

private:
    void OnStatus(int code, int parameter);
    void OnSample(const QList<double>& record);
    void OnAcquisitionEnded(bool result);
    void OnEffortComplete();
    void SetLiveMarks();
    void CreateController();
    void SaveGraphProperties();
    QVXFVCEffortsCollection* FVCEfforts();
    bool IsSyringe() const;

    std::unique_ptr<QVXFVCTestController> m_controller;
    QVXEffortTypesCollection m_effortTypes;
    std::vector<std::string> m_effortTypeNames;
    int m_lastVariableColumn = 5;
    int m_timeColumn = 6;
    int m_atsColumn = 7;
    int m_effortIndexColumn = 8;
    bool m_running = false;
    bool m_acquiring = false;
    bool m_repeatabilityEvaluation = false;
    bool m_closing = false;
    QVXFVCCtrl* m_reviewGraph = nullptr;
    QVXFVCCtrl* m_liveGraph = nullptr;
    QTextEdit* m_messageBox = nullptr;
    QTimer* m_messageTimer = nullptr;
    QTimer* m_idleTimer = nullptr;
};
