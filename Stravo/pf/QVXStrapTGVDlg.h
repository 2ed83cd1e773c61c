#pragma once

#include "QVXStrapTestDlg.h"

#include "QVXSVCEffort.h"
#include "QVXStrapTGVEffort.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QVXStrapTGVTestController;

// The strap thoracic-gas-volume screen: the patient breathes quietly with
// three straps round chest, abdomen and trunk; at the operator's Start the
// shutter closes at the end of an expiration and the patient breathes in
// against it. The controller runs on its worker thread from the moment the
// screen opens. The screen draws volume and mouth pressure live, shows the
// breathing rate and the weakest strap's signal with a lamp per strap, and
// files each finished effort unless the model fits found errors. A double
// click on an effort opens the strap window on it.
class QVXStrapTGVDlg : public QVXStrapTestDlg
{
    Q_OBJECT

public:
    static constexpr int IDC_STRAP_SIGNAL = 1239;
    static constexpr int IDC_AB_LAMP = 1241;
    static constexpr int IDC_CHEST_LAMP = 1240;
    static constexpr int IDC_VERT_LAMP = 1242;
    // A strap's measure below this shows its lamp dark.
    static constexpr double STRAP_SIGNAL_THRESHOLD = 0.01;

    // What the strap-signal box and the lamps show for the three measures
    // (abdominal, chest, vertical).
    struct SignalDisplay
    {
        std::array<bool, 3> lampsLit{};
        std::string text;
        QVXColorRef back = 0;
    };
    static SignalDisplay StrapSignalDisplay(const std::array<double, 3>& measures);

    using QVXStrapTestDlg::QVXStrapTestDlg;
    ~QVXStrapTGVDlg() override;

    // While an effort runs it is cancelled, once the question is answered
    // Yes, and the screen stays; idle, the screen closes.
    void OnBack() override;
    // Newest error first, ", " between them.
    std::string FormatEffortErrors(const std::string& codes) const override;
    // Plots or unplots the effort and opens the strap window on it.
    void OnGridDblClick(int column, int row);

    QTextEdit* SignalBox() const { return m_signalBox; }
    QLabel* Lamp(int id) const;
    // Whether a lamp shows its strap's signal (else its no-signal picture).
    bool LampLit(int id) const;

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    QVXPFEffortsCollection* Efforts() override;
    PF_TEST_TYPE TestType() const override { return PF_TEST_TYPE_StrapTGV; }
    const char* LogName() const override { return "IDS_STRAP_TGV"; }
    StrapSection Section() const override;
    bool OnOwnStatus(int code, int substate) override;
    void OnEffortComplete() override;
    void ShowBoxes(bool shown) override;
    std::string ListedName(const std::string& userName) const override;
    void OnStatusValue(qulonglong kind, qlonglong value) override;
    // A single click on an effort plots nothing on this screen.
    void OnEffortCellClick(int, int) override {}
    // A model's volume cell says when the model had no candidates.
    void RefreshEffortCell(int row, int column) override;
    // Runs the strap window dialog on the effort.
    virtual void ShowStrapWindow(QVXStrapTGVEffort& effort);

    QVXStrapTGVEffort m_pending;
    QVXSVCEffort m_pendingSVC;

private:
    void CreateTestController();
    void SetControllerParameters();
    void ShowStrapSignal();
    void SetLamp(int id, bool lit);
    const QVXStravoRegistry::StrapTGVDlgSettings* Settings() const;
    // Whether the ranking of the effort's closed-shutter panting found no
    // candidate for the model.
    bool ModelHasNoCandidates(const QVXStrapTGVEffort& effort, int model) const;

    // The candidate counts of a stored effort's models, from one calculated
    // copy for all three cells of its row.
    struct StoredRanking
    {
        const QVXStrapTGVEffort* effort = nullptr;
        QVXOleDateTime time;
        std::array<int32_t, 3> counts{};
    };
    mutable std::vector<StoredRanking> m_storedRankings;

    QTextEdit* m_signalBox = nullptr;
};
