#pragma once

#include "QVXTestDlgOf.h"

#include "QVXSVCEffort.h"

#include <memory>

class QVXSVCCtrl;
class QVXSVCEffortsCollection;
class QVXSpiroTestController;

extern template class QVXTestDlgOf<QVXSVCCtrl, QVXSVCEffort>;

// The slow-vital-capacity test screen: the patient breathes quietly, then
// breathes in fully and out slowly and fully. The controller samples on
// its own worker thread from the moment the screen opens and is told to
// start and end each manoeuvre; the screen draws the volume trace live,
// files each finished effort with the visit, lists it in the effort grid
// and puts it on the review graph. Between manoeuvres the controller zeroes
// the flow sensor when that is due.
class QVXSVCDlg : public QVXTestDlgOf<QVXSVCCtrl, QVXSVCEffort>
{
    Q_OBJECT

public:
    static constexpr int IDC_ZERO_FLOW = 1038;
    static constexpr int LAST_VARIABLE_COLUMN = 4;
    static constexpr int EFFORT_INDEX_COLUMN = 5;

    explicit QVXSVCDlg(const QVXTestScreenContext& context, QWidget* parent = nullptr);
    ~QVXSVCDlg() override;

    QVXTestController* GetTestController() override;

    // Start or end a manoeuvre; the controller decides which.
    void OnStart();
    void OnBack() override;
    void OnZeroFlow();
    void SetRunning(bool running) override;

    // The controller's messages: a stored point, a status.
    void OnDataReady(qulonglong pointCount, qlonglong lParam);
    void OnTestStatus(int code, int substate);

    int LastVariableColumn() const override { return LAST_VARIABLE_COLUMN; }
    // Live points drawn for the manoeuvre under way.
    int LivePointsDrawn() const { return m_livePointsDrawn; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;

    QVXPFEffortsCollection* Efforts() override;
    PF_TEST_TYPE TestType() const override { return PF_TEST_TYPE_SVC; }
    const char* LogName() const override { return "IDS_SVC"; }
    int EffortIndexColumn() const override { return EFFORT_INDEX_COLUMN; }
    QVXStravoRegistry::TestDlgSettings* ScreenSettings() const override;
    int ZeroFlowId() const override { return IDC_ZERO_FLOW; }
    void DeleteController() override;
    void OnStartClicked() override { OnStart(); }
    void OnStatus(int code, int parameter) override { OnTestStatus(code, parameter); }
    std::string InvalidEffortReason(int reason) const override;

    // The trace the controller fills; read through its snapshot only.
    QVXSVCEffort m_pending;
    std::unique_ptr<QVXSpiroTestController> m_controller;

private:
    void CreateTestController();
    void SetControllerParameters();
    void UpdateBaselineIC();
    void OnEffortComplete() override;
    QVXSVCEffortsCollection* SVCEfforts();

    int m_livePointsDrawn = 0;
};
