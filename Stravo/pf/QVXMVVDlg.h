#pragma once

#include "QVXTestDlgOf.h"

#include <memory>
#include <string>

class QVXMVVCtrl;
class QVXMVVEffort;
class QVXMVVEffortsCollection;
class QVXMVVTestController;

extern template class QVXTestDlgOf<QVXMVVCtrl, QVXMVVEffort>;

// The maximal-voluntary-ventilation test screen: after a short count-down
// the patient breathes as deeply and as fast as he can for a set time; the
// volume trace is drawn live, then filed with the visit, listed in the
// effort grid and drawn on the review graph. The best effort of a stage is
// ticked by itself. The controller acquires on its worker thread and
// reports through the bridge, in order, while the screen stays responsive.
class QVXMVVDlg : public QVXTestDlgOf<QVXMVVCtrl, QVXMVVEffort>
{
    Q_OBJECT

public:
    static constexpr int IDC_ZERO_FLOW = 1037;
    // The MVV value that picks a stage's best effort.
    static constexpr int VAR_MVV = 48;
    static constexpr int LAST_VARIABLE_COLUMN = 4;
    static constexpr int EFFORT_INDEX_COLUMN = 5;
    // Seconds of deep breathing when the review graph names no time.
    static constexpr int DEFAULT_DURATION_SECONDS = 12;
    // Breaths counted down before the timed part.
    static constexpr int COUNT_DOWN_BREATHS = 3;

    explicit QVXMVVDlg(const QVXTestScreenContext& context, QWidget* parent = nullptr);
    ~QVXMVVDlg() override;

    QVXTestController* GetTestController() override;

    void OnStart();

    // The status text of an effort's quality codes: last code first, one
    // a line, after a blank.
    static std::string CodeMessage(const std::string& codes);

    // The breathing time handed to the controller for the last effort.
    double GetEffortDuration() const { return m_duration; }
    int LastVariableColumn() const override { return LAST_VARIABLE_COLUMN; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;

    QVXPFEffortsCollection* Efforts() override;
    PF_TEST_TYPE TestType() const override { return PF_TEST_TYPE_MVV; }
    const char* LogName() const override { return "IDS_MVV"; }
    int EffortIndexColumn() const override { return EFFORT_INDEX_COLUMN; }
    void OnGridButtonClicked(int column, int row, int state) override;
    QVXStravoRegistry::TestDlgSettings* ScreenSettings() const override;
    void DeleteController() override;
    void OnStartClicked() override { OnStart(); }
    void OnStatus(int code, int parameter) override;
    void OnSample(const QList<double>& record) override;
    std::string InvalidEffortReason(int reason) const override;

    // The effort the controller fills; the screen files a copy of it.
    std::unique_ptr<QVXMVVEffort> m_pending;

private:
    void OnEffortComplete() override;
    void CreateController();
    // Plots the effort again so that its curve and row take its new colour.
    void ReplotEffort(int effortIndex);
    QVXMVVEffortsCollection* MVVEfforts();

    std::unique_ptr<QVXMVVTestController> m_controller;
    int m_countDown = 0;
    double m_duration = 0.0;
};
