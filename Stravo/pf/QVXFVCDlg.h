#pragma once

#include "QVXTestDlgOf.h"

#include "QVXEffortTypesCollection.h"

#include <memory>
#include <string>

class QTimer;
class QVXFVCCtrl;
class QVXFVCEffort;
class QVXFVCEffortsCollection;
class QVXFVCTestController;
class QVXPFProtocolStage;

extern template class QVXTestDlgOf<QVXFVCCtrl, QVXFVCEffort>;

// The forced-vital-capacity test screen: efforts one after another, each
// drawn live while the patient blows, then filed with the visit, graded
// and listed in the effort grid beside the review graph. The controller
// acquires on its worker thread; its reports reach this screen through the
// bridge, in order, while the screen stays responsive.
class QVXFVCDlg : public QVXTestDlgOf<QVXFVCCtrl, QVXFVCEffort>
{
    Q_OBJECT

public:
    static constexpr int IDC_ZERO_FLOW = 1037;
    static constexpr int IDC_MESSAGE = 1170;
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
    void OnGraphClick();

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

    QTextEdit* EffortMessageBox() const { return m_messageBox; }
    int LastVariableColumn() const override { return m_lastVariableColumn; }
    int TimeColumn() const { return m_timeColumn; }
    int ATSColumn() const { return m_atsColumn; }
    static int GetBreathCounter();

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
    void BeforePlot(int row) override;
    void RefreshEffortCell(int row, int column) override;
    void OnGridButtonClicked(int column, int row, int state) override;
    void OnGridComboChanged(int column, int row) override;
    QVXStravoRegistry::TestDlgSettings* ScreenSettings() const override;
    void DeleteController() override;
    void OnStartClicked() override { OnStart(); }
    void OnStatus(int code, int parameter) override;
    void OnSample(const QList<double>& record) override;
    void OnAcquisitionEnded(bool result) override;
    void ShowReviewAxisTitles() override;
    bool GraphDrawsPredicted() const override { return true; }
    std::string InvalidEffortReason(int reason) const override;

    // The effort the controller fills; the screen files a copy of it.
    std::unique_ptr<QVXFVCEffort> m_pending;

private:
    void OnEffortComplete() override;
    void SetLiveMarks();
    void CreateController();
    QVXFVCEffortsCollection* FVCEfforts();

    std::unique_ptr<QVXFVCTestController> m_controller;
    QVXEffortTypesCollection m_effortTypes;
    std::vector<std::string> m_effortTypeNames;
    int m_lastVariableColumn = 5;
    int m_timeColumn = 6;
    int m_atsColumn = 7;
    int m_effortIndexColumn = 8;
    bool m_repeatabilityEvaluation = false;
    QTextEdit* m_messageBox = nullptr;
    QTimer* m_messageTimer = nullptr;
};
