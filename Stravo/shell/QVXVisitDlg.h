#pragma once

#include "QVXTouchPage.h"
#include "QVXVisitHubContext.h"

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QTimer;
class QVXVisitInfoAPnl;
class QVXVisitInfoBPnl;

// The screen on which the operator works with one visit of one patient: the
// patient and conditions pages with the on-screen keyboard below them, and
// one large button per test. Patient and visit are checked and stored here
// before any test or report starts; a test screen writes them back through
// StorePatientAndVisit on its owner, this screen.
class QVXVisitDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    // Control ids of the buttons.
    enum ButtonId
    {
        IDC_BACK = 1161,
        IDC_ZERO_FLOW = 1165,
        IDC_STRAP = 1007,
        IDC_FVC = 1004,
        IDC_SVC = 1005,
        IDC_MVV = 1006,
        IDC_REPORTS = 1009,
        IDC_STRAP_TGV = 1008,
        IDC_GX_TEST = 1166,
        IDC_CANOPY = 1247,
        IDC_DIRECT_CONNECT = 1246,
        IDC_NICO = 1248,
    };

    // The screens the buttons run.
    enum Screen
    {
        StrapScreen,
        FVCScreen,
        SVCScreen,
        MVVScreen,
        StrapTGVScreen,
        GXExerciseScreen,
        GXMetabolicScreen,
        GXCanopyScreen,
        GXDirectConnectScreen,
        GXNICOScreen,
        ReportsScreen,
        PrimaryCareReport,
        ScreenCount
    };
    // Runs a screen modally with this screen as its owner.
    using ScreenRunner = std::function<void(QVXVisitDlg& owner)>;

    enum Page
    {
        PatientPage = 0,
        ConditionsPage = 1
    };

    // On the application's current patient and visit, as the visit list
    // opens it.
    explicit QVXVisitDlg(QWidget* parent = nullptr);
    explicit QVXVisitDlg(const QVXVisitHubContext& context, QWidget* parent = nullptr);
    // What the screen takes from the application object; empty when there
    // is none.
    static QVXVisitHubContext ApplicationContext();
    ~QVXVisitDlg() override;

    // OnInitDialog builds the screen and its pages from the current patient
    // and visit, and takes the stored patient's lock. When another
    // workstation holds it, says so and the screen opens nothing (exec
    // rejects at once).
    // Accepted after Back (or Enter), rejected after Escape.
    int exec() override;

    // The patient's lock is this screen's; renewed while it is open and
    // released when it closes.
    bool HoldsPatientLock() const { return m_holdsLock; }
    // Another workstation holds the patient: nothing here may be stored.
    bool IsLockRefused() const { return m_lockRefused; }
    // One renewal of the patient's lock, as its timer runs it.
    void OnRenewLock();
    QTimer* LockRenewalTimer() const { return m_lockTimer; }
    // The operator typed something that is not stored yet.
    bool HasUnstoredEntries() const { return m_unstoredEntries; }

    // Installs the screen that a button runs; a screen not installed is
    // reported as not available.
    void SetScreen(Screen screen, ScreenRunner runner);

    // Checks the pages, refreshes the derived visit values, computes the
    // predicted values when the demographics changed and stores patient and
    // visit. True when everything is stored.
    bool SaveVisit();
    // Writes patient and visit when they are marked modified.
    bool StorePatientAndVisit();
    // The same with another visit object in the visit's place: a copy of
    // it that a screen took while its worker goes on appending.
    bool StorePatientAndVisit(QVXVisit* visit);
    // Set by a test screen whose new efforts need the predicted values
    // computed again; the next SaveVisit does it and clears it.
    bool recalculatePredicteds = false;

    // Turns to the other page.
    void NextPage();
    int CurrentPage() const { return m_currentPage; }

    void OnBack() override;
    void OnZeroFlow();
    void OnStrap();
    void OnFVC();
    void OnSVC();
    void OnMVV();
    void OnReports();
    void OnStrapTGV();
    void OnGXTest();
    void OnCanopy();
    void OnDirectConnect();
    void OnNICO();
    // Escape: the edits in memory are discarded and the screen closes;
    // entries not yet stored are discarded only after the operator agrees.
    void OnEscape();

    QPushButton* Button(ButtonId id) const;
    QVXVisitInfoAPnl* PatientPanel() const { return m_patientPage; }
    QVXVisitInfoBPnl* ConditionsPanel() const { return m_conditionsPage; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // False when the operator keeps the entries that are not stored.
    bool MayDiscardUnstoredEntries();
    void TrackEntries(QWidget* page);
    // Takes the stored patient's lock; false when another workstation holds
    // it (after saying so).
    bool TakePatientLock();
    void ReleasePatientLock();
    void LayOutTestButtons();
    // Saves, then runs the screen; false when nothing ran.
    bool RunScreen(Screen screen);
    void RunPFTest(Screen screen);
    void RunGXTest(Screen screen);

    QVXVisitHubContext m_context;
    std::array<ScreenRunner, ScreenCount> m_screens;
    QGroupBox* m_pageArea = nullptr;
    QVXVisitInfoAPnl* m_patientPage = nullptr;
    QVXVisitInfoBPnl* m_conditionsPage = nullptr;
    int m_currentPage = PatientPage;
    bool m_unstoredEntries = false;
    bool m_holdsLock = false;
    bool m_lockRefused = false;
    QTimer* m_lockTimer = nullptr;
};
