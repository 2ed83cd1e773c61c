/*
 * Runs the screen for one visit: it picks the test buttons that suit the hardware, keeps the
 * entries of two pages and holds a lock on the stored patient. A test or report button goes
 * through RunScreen, which first calls SaveVisit and starts the installed runner after a
 * successful save. SaveVisit reads the pages, refreshes derived and predicted values and ends in
 * StorePatientAndVisit. The lock state is shared by the setup, the renewal timer, the stores and
 * the closing code; once m_lockRefused is set, it stays set and stores are refused. CreateControls
 * has to run before FillFromDomain, which fills the pages built there.
 */
#include "QVXVisitDlg.h"

#include "CStravoApp.h"
#include "QVXAssert.h"
#include "QVXDataStore.h"
#include "QVXDataStoreRegistry.h"
#include "QVXGXPredDlg.h"
#include "QVXGXScreens.h"
#include "QVXPFScreens.h"
#include "QVXPatient.h"
#include "QVXPredDlg.h"
#include "QVXStatusDlg.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoStrings.h"
#include "QVXUIHooks.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVisit.h"
#include "QVXVisitInfoAPnl.h"
#include "QVXVisitInfoBPnl.h"
#include "QVXWaitCursor.h"

#include "QVXDKTRIOMan.h"
#include "QVXKTRIOMan.h"
#include "QVXKTRVKTRTables.h"
#include "QVXVKTRDefs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace
{
// Operating mode 0 is the primary-care mode: spirometry and its report only.
constexpr int PRIMARY_CARE_MODE = 0;
// Outside primary-care mode these values of nHardwareType have a fixed set of buttons in
// LayOutTestButtons; other values go to TestsOfOtherCart.
constexpr int HARDWARE_STRAP = 20;
constexpr int HARDWARE_SPIROMETER = 30;
constexpr int HARDWARE_METABOLIC = 32;
constexpr int HARDWARE_EXERCISE = 49;

// The test buttons, then Back; where the template puts them. The layout
// for the hardware moves the ones it shows into Back's row: the second row
// lies under the keyboard.
const QVXControlEntry BUTTONS[] = {
    {QVXVisitDlg::IDC_BACK, QVXControlKind::BackButton, IDS_BACK, nullptr, {5, 165, 30, 25}},
    {QVXVisitDlg::IDC_ZERO_FLOW, QVXControlKind::Button, IDS_HUB_ZERO_FLOW, nullptr, {41, 165, 30, 25}},
    {QVXVisitDlg::IDC_STRAP, QVXControlKind::Button, IDS_HUB_STRAP, nullptr, {77, 165, 30, 25}},
    {QVXVisitDlg::IDC_FVC, QVXControlKind::Button, IDS_HUB_FVC, nullptr, {113, 165, 30, 25}},
    {QVXVisitDlg::IDC_SVC, QVXControlKind::Button, IDS_HUB_SVC, nullptr, {149, 165, 30, 25}},
    {QVXVisitDlg::IDC_MVV, QVXControlKind::Button, IDS_HUB_MVV, nullptr, {185, 165, 30, 25}},
    {QVXVisitDlg::IDC_REPORTS, QVXControlKind::Button, IDS_HUB_REPORTS, nullptr, {221, 165, 30, 25}},
    {QVXVisitDlg::IDC_STRAP_TGV, QVXControlKind::Button, IDS_HUB_STRAP_TGV, nullptr, {41, 135, 30, 25}},
    {QVXVisitDlg::IDC_GX_TEST, QVXControlKind::Button, IDS_HUB_GX_TEST, nullptr, {77, 135, 30, 25}},
    {QVXVisitDlg::IDC_CANOPY, QVXControlKind::Button, IDS_HUB_CANOPY, nullptr, {113, 135, 30, 25}},
    {QVXVisitDlg::IDC_DIRECT_CONNECT,
     QVXControlKind::Button,
     IDS_HUB_DIRECT_CONNECT,
     nullptr,
     {149, 135, 30, 25}},
    {QVXVisitDlg::IDC_NICO, QVXControlKind::Button, IDS_HUB_NICO, nullptr, {185, 135, 30, 25}},
};
// The keyboard spans y 91 to 163 (91 + 72): below the page area, which ends at 89, and above
// Back's row at 165. A change to one of these has to keep the three apart.
constexpr QRect KEYBOARD_UNITS(0, 91, 254, 72);
constexpr QRect PAGE_AREA_UNITS(1, 1, 253, 88);

// Renewals per timeout: one renewal may fail or come late without losing
// the lock.
constexpr int LOCK_RENEWALS_PER_TIMEOUT = 3;

// Whether the analyzer of a hardware type reads a channel from an input of
// its own; a type that is no analyzer reads none.
bool AnalyzerReads(int hardwareType, int channelId)
{
    // The board and USB families have separate lookups, so the family is settled first. Index 0
    // counts as an input, hence the test for >= 0.
    if (QVXKTRTables::BoardAnalyzerTypes.Contains(hardwareType))
        return QVXKTRIOMan::InputIndexFor(hardwareType, channelId) >= 0;
    // Type 5 uses the USB lookup whether or not the table lists it.
    if (QVXKTRTables::USBAnalyzerTypes.Contains(hardwareType) || hardwareType == 5)
        return QVXDKTRIOMan::InputIndexFor(hardwareType, channelId) >= 0;
    return false;
}

// A cart the layout table does not name offers the tests its analyzer can
// run: the flow tests where it reads a flow, the exercise test where it
// also reads O2 and CO2, as the exercise cart does.
std::vector<QVXVisitDlg::ButtonId> TestsOfOtherCart(int hardwareType)
{
    using Hub = QVXVisitDlg;
    // Either of the two flow channels is enough. Without one the result is empty, and
    // LayOutTestButtons then shows no test button.
    const bool flow = AnalyzerReads(hardwareType, CHAN_LoFlowV) || AnalyzerReads(hardwareType, CHAN_FlowV);
    if (!flow)
        return {};
    if (AnalyzerReads(hardwareType, CHAN_O2V) && AnalyzerReads(hardwareType, CHAN_CO2V))
        return {Hub::IDC_ZERO_FLOW, Hub::IDC_GX_TEST, Hub::IDC_FVC, Hub::IDC_SVC, Hub::IDC_MVV};
    return {Hub::IDC_ZERO_FLOW, Hub::IDC_FVC, Hub::IDC_SVC, Hub::IDC_MVV};
}

// An effective timeout of 600 s gives 600 * 1000 / 3 = 200000 ms, a renewal every 200 s.
// Multiplying before dividing keeps the fraction of a second: 100 s gives 33333 ms, not 33000.
int LockRenewalMilliseconds(int timeoutSeconds)
{
    return QVXDataStore::EffectiveLockTimeoutSeconds(timeoutSeconds) * 1000 / LOCK_RENEWALS_PER_TIMEOUT;
}

// What the operator is told about a screen that this version lacks.
const int UNAVAILABLE[QVXVisitDlg::ScreenCount] = {
    IDS_HUB_STRAP_UNAVAILABLE,        IDS_HUB_FVC_UNAVAILABLE,       IDS_HUB_SVC_UNAVAILABLE,
    IDS_HUB_MVV_UNAVAILABLE,          IDS_HUB_STRAP_TGV_UNAVAILABLE, IDS_HUB_GX_EXERCISE_UNAVAILABLE,
    IDS_HUB_GX_METABOLIC_UNAVAILABLE, IDS_HUB_GX_CANOPY_UNAVAILABLE, IDS_HUB_GX_DIRECT_CONNECT_UNAVAILABLE,
    IDS_HUB_NICO_UNAVAILABLE,         IDS_HUB_REPORTS_UNAVAILABLE,   IDS_HUB_PRIMARY_CARE_REPORT_UNAVAILABLE,
};
} // namespace

QVXVisitHubContext QVXVisitDlg::ApplicationContext()
{
    QVXVisitHubContext context;
    CStravoApp* application = CStravoApp::GetApp();
    if (application == nullptr)
    {
        QVX_REPORT("Application object does not exist.");
        // The default context has no patient, visit, data store or services. The screen can still
        // be built from it, but StorePatientAndVisit returns false without a data store.
        return context;
    }
    context.patient = application->GetPatient();
    context.visit = application->GetCurrentVisit();
    context.dataStore = &application->GetDataStore();
    context.settings = &application->GetSettings();
    // The callbacks keep the bare application pointer and ask it for its parts when they are
    // called, so the application must outlive this context and its copies.
    context.zeroFlow = [application](QWidget* parent) { application->ZeroFlow(parent); };
    context.setEnvironment = [application](double temperature, double pressure, double humidity)
    { application->GetHardware().SetEnvironment(temperature, pressure, humidity); };
    // The arguments change places here: the context passes message then cause, ReportException
    // takes cause then message. Both are strings, so the compiler would not notice a mix-up.
    context.reportException = [application](const std::string& message, const std::string& cause)
    { application->ReportException(cause, message); };
    // Without a stored workstation there is no holder to name.
    context.usePatientLocks = application->GetWorkstation().Exists();
    context.lockCaller = application->GetWorkstation().GetName();
    QVXDataStoreRegistry dataStoreSettings;
    dataStoreSettings.Load();
    context.lockTimeoutSeconds = dataStoreSettings.nPatientLockTimeout;
    // Quiet runs compute and write into the visit without a window of their
    // own: the status box stands for them, and the screen that opens next
    // is the one the operator asked for.
    context.calculatePredicteds = [application](QVXPatient& patient, QVXVisit& visit)
    {
        // Both computations run without exec, so OnInitDialog is called by hand and has to come
        // before OnCompute. The pulmonary one works on the patient and visit passed in, the
        // exercise one on the application's patient file.
        QVXPredDlg pulmonary(application->GetDataStore(), application->GetSettings(), &patient, &visit, 1);
        pulmonary.OnInitDialog();
        pulmonary.OnCompute();
        QVXGXPredDlg exercise(application->GetDataStore(), application->GetSettings(),
                              &application->GetPatientFile(), 1);
        exercise.OnInitDialog();
        exercise.OnCompute();
    };
    return context;
}

// The runners are installed in this constructor alone. A screen built from a context of the
// caller's own starts with no runners and needs SetScreen for each screen it is to open.
QVXVisitDlg::QVXVisitDlg(QWidget* parent) : QVXVisitDlg(ApplicationContext(), parent)
{
    QVXInstallPFScreens(*this);
    QVXInstallGXScreens(*this);
}

QVXVisitDlg::QVXVisitDlg(const QVXVisitHubContext& context, QWidget* parent)
    : QVXTouchPage(parent), m_context(context)
{
}

// Covers a screen that is destroyed without passing through done. The timer is a child object and
// still exists at this point; a lock already given back is not released twice, because m_holdsLock
// is then false.
QVXVisitDlg::~QVXVisitDlg()
{
    ReleasePatientLock();
}

void QVXVisitDlg::SetScreen(Screen screen, ScreenRunner runner)
{
    // The enum value is the array index, so it must lie below ScreenCount. A second call for the
    // same screen replaces its runner, and an empty runner makes the screen unavailable again.
    m_screens[size_t(screen)] = std::move(runner);
}

QPushButton* QVXVisitDlg::Button(ButtonId id) const
{
    return ControlAs<QPushButton>(id);
}

void QVXVisitDlg::CreateControls()
{
    // Has to come first: Button finds the controls by id, and the loop below uses its result
    // without a null check.
    BuildControls(BUTTONS);
    const std::pair<ButtonId, void (QVXVisitDlg::*)()> handlers[] = {
        {IDC_ZERO_FLOW, &QVXVisitDlg::OnZeroFlow},
        {IDC_STRAP, &QVXVisitDlg::OnStrap},
        {IDC_FVC, &QVXVisitDlg::OnFVC},
        {IDC_SVC, &QVXVisitDlg::OnSVC},
        {IDC_MVV, &QVXVisitDlg::OnMVV},
        {IDC_REPORTS, &QVXVisitDlg::OnReports},
        {IDC_STRAP_TGV, &QVXVisitDlg::OnStrapTGV},
        {IDC_GX_TEST, &QVXVisitDlg::OnGXTest},
        {IDC_CANOPY, &QVXVisitDlg::OnCanopy},
        {IDC_DIRECT_CONNECT, &QVXVisitDlg::OnDirectConnect},
        {IDC_NICO, &QVXVisitDlg::OnNICO}};
    for (const auto& [id, handler] : handlers)
    {
        QPushButton* button = Button(id);
        // The long captions break over two lines on the small buttons.
        button->setToolTip(button->text());
        button->setText(button->text().replace(' ', '\n'));
        connect(button, &QPushButton::clicked, this, handler);
    }
    Button(IDC_BACK)->setDefault(true);

    AttachKeyboard(KEYBOARD_UNITS);
    m_pageArea = new QGroupBox(this);
    m_pageArea->setGeometry(Builder().Pixels(PAGE_AREA_UNITS));
    m_patientPage = new QVXVisitInfoAPnl(this);
    m_conditionsPage = new QVXVisitInfoBPnl(this);
    // Both pages get the same rectangle and lie on top of each other; NextPage decides which one
    // is visible. The casts give the list one common element type.
    for (QWidget* page : {static_cast<QWidget*>(m_patientPage), static_cast<QWidget*>(m_conditionsPage)})
    {
        page->setGeometry(m_pageArea->geometry());
        AddKeyboardPage(page);
    }
    connect(m_patientPage, &QVXVisitInfoAPnl::NextPageRequested, this, &QVXVisitDlg::NextPage);
    connect(m_conditionsPage, &QVXVisitInfoBPnl::NextPageRequested, this, &QVXVisitDlg::NextPage);
}

// The order of the steps matters: the pages are created before their fields are handed to the
// keyboard and tracked, and the lock timer exists before TakePatientLock, which starts it on
// success.
void QVXVisitDlg::FillFromDomain()
{
    LayOutTestButtons();
    QVXVisit* visit = m_context.visit;
    if (visit != nullptr && m_context.setEnvironment)
        m_context.setEnvironment(visit->GetTemperature(), visit->GetBarPress(), visit->GetHumidity());

    m_patientPage->Create(m_context, Keyboard());
    m_conditionsPage->Create(m_context, Keyboard());
    for (const auto& [field, inputType] : m_patientPage->KeyboardFields())
        AddKeyboardField(field, inputType);
    for (const auto& [field, inputType] : m_conditionsPage->KeyboardFields())
        AddKeyboardField(field, inputType);
    m_patientPage->show();
    m_conditionsPage->hide();
    m_currentPage = PatientPage;
    // After loading, so that only what the operator changes counts.
    TrackEntries(m_patientPage);
    TrackEntries(m_conditionsPage);

    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(LockRenewalMilliseconds(m_context.lockTimeoutSeconds));
    connect(m_lockTimer, &QTimer::timeout, this, &QVXVisitDlg::OnRenewLock);
    // With the lock refused, Back is the one button left enabled and both pages are read-only in
    // effect. exec sees m_lockRefused and returns without opening the window.
    if (!TakePatientLock())
    {
        m_lockRefused = true;
        for (QWidget* page : {static_cast<QWidget*>(m_patientPage), static_cast<QWidget*>(m_conditionsPage)})
            page->setEnabled(false);
        for (const QVXControlEntry& entry : BUTTONS)
            Button(ButtonId(entry.id))->setEnabled(entry.id == IDC_BACK);
    }
}

// The setup runs before the modal loop, so a refused lock ends the call with Rejected before the
// base class takes over. No lock is held in that case, so none has to be given back.
int QVXVisitDlg::exec()
{
    OnInitDialog();
    if (m_lockRefused)
        return QDialog::Rejected;
    return QVXTouchPage::exec();
}

// Connects the fields that exist at the time of the call; fields added to a page later are not
// tracked. Qt sends these signals for changes made by code too, so a later setText on an editable
// field also counts as an entry. Typing a value and restoring it still leaves the flag set until
// the next successful store.
void QVXVisitDlg::TrackEntries(QWidget* page)
{
    const auto entered = [this] { m_unstoredEntries = true; };
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        if (!edit->isReadOnly())
            connect(edit, &QLineEdit::textChanged, this, entered);
    for (QComboBox* list : page->findChildren<QComboBox*>())
        connect(list, &QComboBox::currentIndexChanged, this, entered);
}

// Answers at once when nothing is pending. Otherwise just a clear yes permits discarding, and any
// other result keeps the entries.
bool QVXVisitDlg::MayDiscardUnstoredEntries()
{
    if (!m_unstoredEntries)
        return true;
    return QVXMessageBox(QVXStravoLoadString(IDS_HUB_UNSTORED_ENTRIES), QVX_MB_YESNO, QVX_MB_ICONQUESTION,
                         QVX_IDNO) == QVX_IDYES;
}

// True means that nothing stands in the way, not that a lock is held: it is also the answer when
// locks are not used, when there is no patient or data store, or when the patient is not stored
// yet. HoldsPatientLock tells the difference. Calling it again while the lock is held does
// nothing, so it can follow every store.
bool QVXVisitDlg::TakePatientLock()
{
    QVXPatient* patient = m_context.patient;
    QVXDataStore* dataStore = m_context.dataStore;
    // A patient not stored yet has no key for others to open; the first
    // store takes the lock.
    if (!m_context.usePatientLocks || m_holdsLock || patient == nullptr || dataStore == nullptr ||
        !patient->Exists())
        return true;
    // Any result but DS_LOCK_SUCCESS counts as a refusal, not just a lock held elsewhere.
    if (dataStore->Lock(patient, m_context.lockCaller) == DS_LOCK_SUCCESS)
    {
        m_holdsLock = true;
        m_lockTimer->start();
        return true;
    }
    // Stays empty when the data store names nobody; the message then uses the text for an unknown
    // holder.
    std::string holder;
    dataStore->IsPatientLocked(patient->GetKey().GetKey(), holder);
    QVXMessageBox(
        QVXStravoFormatString(IDS_HUB_PATIENT_LOCKED,
                              {holder.empty() ? QVXStravoLoadString(IDS_HUB_UNKNOWN_HOLDER) : holder}),
        QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    return false;
}

void QVXVisitDlg::OnRenewLock()
{
    // m_holdsLock is set in TakePatientLock alone, after patient and data store were found
    // non-null, so testing it first makes the pointer use here valid.
    if (!m_holdsLock || m_context.dataStore->RenewLock(m_context.patient))
        return;
    // Another workstation took the patient over (or the database did not
    // answer): it is taken again when it is free, otherwise nothing more
    // is stored from here.
    m_holdsLock = false;
    // The flag is already cleared, since TakePatientLock would otherwise return true without
    // asking the data store. The timer rests while the operator reads a refusal message, and a
    // successful retake starts it again.
    m_lockTimer->stop();
    if (TakePatientLock())
        return;
    // From here on StorePatientAndVisit refuses to write, and OnBack and OnEscape close without
    // asking about unstored entries.
    m_lockRefused = true;
}

void QVXVisitDlg::ReleasePatientLock()
{
    // The timer is still null when the screen closes before FillFromDomain created it.
    if (m_lockTimer != nullptr)
        m_lockTimer->stop();
    if (!m_holdsLock)
        return;
    // Cleared before the unlock, so that the destructor's call after done finds nothing left to
    // release.
    m_holdsLock = false;
    m_context.dataStore->Unlock(m_context.patient);
}

// QDialog sends both accept and reject through done, so this one override serves every button or
// key that closes the screen that way. The release comes before the base call, which ends the
// modal loop.
void QVXVisitDlg::done(int result)
{
    ReleasePatientLock();
    QDialog::done(result);
}

void QVXVisitDlg::LayOutTestButtons()
{
    // Without settings, mode 1 and type 0 lead past the fixed sets to TestsOfOtherCart.
    // Primary-care mode is tested first and wins over any hardware type.
    const int operatingMode = m_context.settings != nullptr ? m_context.settings->General.nOperatingMode : 1;
    const int hardwareType = m_context.settings != nullptr ? m_context.settings->nHardwareType : 0;

    std::vector<ButtonId> shown;
    if (operatingMode == PRIMARY_CARE_MODE)
        shown = {IDC_ZERO_FLOW, IDC_FVC};
    else if (hardwareType == HARDWARE_STRAP)
        shown = {IDC_STRAP_TGV, IDC_STRAP, IDC_FVC, IDC_SVC, IDC_MVV};
    else if (hardwareType == HARDWARE_SPIROMETER)
        shown = {IDC_ZERO_FLOW, IDC_FVC, IDC_SVC, IDC_MVV};
    else if (hardwareType == HARDWARE_METABOLIC)
        shown = {IDC_ZERO_FLOW, IDC_GX_TEST, IDC_CANOPY, IDC_DIRECT_CONNECT, IDC_NICO};
    else if (hardwareType == HARDWARE_EXERCISE)
        shown = {IDC_ZERO_FLOW, IDC_GX_TEST, IDC_FVC, IDC_SVC, IDC_MVV};
    else
        shown = TestsOfOtherCart(hardwareType);

    // Hides all the test buttons, so that just those chosen above come back. Back and Reports are
    // left visible in their places.
    for (const QVXControlEntry& button : BUTTONS)
        if (button.id != IDC_BACK && button.id != IDC_REPORTS)
            Button(ButtonId(button.id))->hide();

    const int screenWidth = width();
    const QRect back = Button(IDC_BACK)->geometry();
    const int left = back.x();
    const int buttonWidth = back.width();
    const int right = left + buttonWidth;
    if (operatingMode == PRIMARY_CARE_MODE)
    {
        // Spreads two buttons between the ends of the row. With a width of 1024, Back at 20 and
        // buttons 120 wide, the step is (1024 - 40 - 120) / 3 = 288, which puts zero flow at 288
        // and FVC at 576.
        const int step = (screenWidth - 2 * left - buttonWidth) / 3;
        QPushButton* zeroFlow = Button(IDC_ZERO_FLOW);
        zeroFlow->move(step, back.y());
        QPushButton* fvc = Button(IDC_FVC);
        fvc->move(2 * step, fvc->y());
        zeroFlow->show();
        fvc->show();
        return;
    }
    // An empty set would make the slot computation below divide by zero.
    if (shown.empty())
        return;
    // Divides the space between Back and an equally wide stretch at the right end into equal
    // slots. With a width of 1024, Back at 20, width 120 and five tests, a slot is (1024 - 280) /
    // 5 = 148.
    const int slot = (screenWidth - 2 * (left + buttonWidth)) / int(shown.size());
    // Centres each button in its slot. In the same example the first starts at 140 + 74 - 60 = 154
    // and the fifth at 154 + 4 * 148 = 746, ending at 866, before the free stretch that begins at
    // 884.
    int buttonLeft = right + slot / 2 - buttonWidth / 2;
    for (ButtonId id : shown)
    {
        QPushButton* button = Button(id);
        button->setGeometry(buttonLeft, back.y(), buttonWidth, back.height());
        button->show();
        buttonLeft += slot;
    }
}

void QVXVisitDlg::NextPage()
{
    // Swaps 0 and 1: (0 + 1) % 2 = 1 and (1 + 1) % 2 = 0. Exactly one of the two setVisible calls
    // below therefore shows its page.
    m_currentPage = (m_currentPage + 1) % 2;
    m_patientPage->setVisible(m_currentPage == PatientPage);
    // The keys follow to the first field of the page now shown.
    m_conditionsPage->setVisible(m_currentPage == ConditionsPage);
}

bool QVXVisitDlg::SaveVisit()
{
    QVXWaitCursor waiting;
    // A page that rejects its fields ends the save before anything is computed or stored; the
    // second page is not read when the first one fails.
    if (!m_patientPage->SaveFields())
        return false;
    if (!m_conditionsPage->SaveFields())
        return false;
    QVXPatient* patient = m_context.patient;
    QVXVisit* visit = m_context.visit;
    if (visit != nullptr)
    {
        // Derived values come after the fields they depend on and before the predicted values and
        // the store, so both work with the new figures.
        visit->SetAgeAtVisit(float(visit->GetAge()));
        visit->CalculateBMIAndBSA();
    }
    if (m_patientPage->demographicsChanged || recalculatePredicteds)
    {
        if (m_context.calculatePredicteds && patient != nullptr && visit != nullptr)
        {
            // Lives in this block so that the status box is there just for the computation.
            QVXStatusDlg status(this);
            status.SetText(IDS_HUB_CALCULATING_PREDICTEDS, QVXStatusDlg::AlignCenter);
            m_context.calculatePredicteds(*patient, *visit);
        }
        // Both requests are cleared before the store, so another try after a failed store does not
        // repeat the computation.
        m_patientPage->demographicsChanged = false;
        recalculatePredicteds = false;
    }
    return StorePatientAndVisit();
}

bool QVXVisitDlg::StorePatientAndVisit()
{
    return StorePatientAndVisit(m_context.visit);
}

// The patient comes from the context, while the visit may be a copy. The patient is written first,
// and when that fails the visit is not attempted. When just the visit fails, the patient is
// already stored, but m_unstoredEntries stays set and the operator is still asked before leaving.
bool QVXVisitDlg::StorePatientAndVisit(QVXVisit* visit)
{
    QVXWaitCursor waiting;
    QVXPatient* patient = m_context.patient;
    if (m_context.dataStore == nullptr)
        return false;
    if (m_lockRefused)
    {
        QVXMessageBox(QVXStravoLoadString(IDS_HUB_LOCKED_NO_STORE), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    // A failed store leaves patient and visit as they were, so the
    // operator's data waits in memory for the next try.
    if (patient != nullptr && patient->IsModified() &&
        m_context.dataStore->Store(patient) != DS_STORE_SUCCESS)
    {
        QVXMessageBox(QVXStravoLoadString(IDS_HUB_CANT_SAVE_PATIENT), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    if (visit != nullptr && visit->IsModified())
    {
        // Ties the visit, which may be a copy, to the patient just stored, before it is written.
        visit->SetPatient(patient);
        if (m_context.dataStore->Store(visit) != DS_STORE_SUCCESS)
        {
            QVXMessageBox(QVXStravoLoadString(IDS_HUB_CANT_SAVE_VISIT), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return false;
        }
    }
    // Also reached when neither object was marked modified, since there is then nothing left to
    // write.
    m_unstoredEntries = false;
    // A new patient is stored now: from here on it is this workstation's.
    if (!TakePatientLock())
        m_lockRefused = true;
    // True even when the lock was refused just above: the data of this call is stored, and the
    // refusal takes effect with the next store.
    return true;
}

bool QVXVisitDlg::RunScreen(Screen screen)
{
    // The save comes before the check for a runner, so the entries are stored even when the screen
    // turns out to be unavailable.
    if (!SaveVisit())
        return false;
    // UNAVAILABLE is indexed by the same enum value, so its texts must stay in the order of
    // Screen; a new screen needs an entry at the matching position.
    if (!m_screens[size_t(screen)])
    {
        QVXMessageBox(QVXStravoLoadString(UNAVAILABLE[screen]), QVX_MB_OK, QVX_MB_ICONINFORMATION);
        return false;
    }
    m_screens[size_t(screen)](*this);
    return true;
}

// Does not save after the screen returns: what the screen did not store itself, and a
// recalculatePredicteds it set, wait for the next SaveVisit.
void QVXVisitDlg::RunPFTest(Screen screen)
{
    if (RunScreen(screen))
        m_conditionsPage->UpdateProtocolEnable();
}

void QVXVisitDlg::RunGXTest(Screen screen)
{
    // What the test screen changed is stored even when it did not store it.
    if (RunScreen(screen))
        SaveVisit();
}

void QVXVisitDlg::OnBack()
{
    // Back does not store anything; unstored entries are given up if the operator agrees. After a
    // refused lock the question is left out, as nothing could be stored anyway. Unlike OnEscape,
    // this leaves patient and visit filled for the caller.
    if (!m_lockRefused && !MayDiscardUnstoredEntries())
        return;
    accept();
}

void QVXVisitDlg::OnZeroFlow()
{
    // Runs without SaveVisit, so the flowmeter can be zeroed while the pages are incomplete.
    if (!m_context.zeroFlow)
    {
        QVXMessageBox(QVXStravoLoadString(IDS_HUB_ZERO_FLOW_UNAVAILABLE), QVX_MB_OK, QVX_MB_ICONINFORMATION);
        return;
    }
    m_context.zeroFlow(this);
}

void QVXVisitDlg::OnStrap()
{
    RunPFTest(StrapScreen);
}

void QVXVisitDlg::OnFVC()
{
    RunPFTest(FVCScreen);
}

void QVXVisitDlg::OnSVC()
{
    RunPFTest(SVCScreen);
}

void QVXVisitDlg::OnMVV()
{
    RunPFTest(MVVScreen);
}

void QVXVisitDlg::OnStrapTGV()
{
    RunPFTest(StrapTGVScreen);
}

void QVXVisitDlg::OnGXTest()
{
    // One button serves two screens; without settings the exercise screen is chosen.
    const bool metabolic =
        m_context.settings != nullptr && m_context.settings->nHardwareType == HARDWARE_METABOLIC;
    RunGXTest(metabolic ? GXMetabolicScreen : GXExerciseScreen);
}

void QVXVisitDlg::OnCanopy()
{
    RunGXTest(GXCanopyScreen);
}

void QVXVisitDlg::OnDirectConnect()
{
    RunGXTest(GXDirectConnectScreen);
}

void QVXVisitDlg::OnNICO()
{
    RunGXTest(GXNICOScreen);
}

void QVXVisitDlg::OnReports()
{
    // Missing settings count as not primary care, matching the fallback mode in LayOutTestButtons.
    const bool primaryCare =
        m_context.settings != nullptr && m_context.settings->General.nOperatingMode == PRIMARY_CARE_MODE;
    if (primaryCare)
    {
        // The report is printed without showing the chooser.
        RunScreen(PrimaryCareReport);
        return;
    }
    // The chooser may change the visit (comments, review).
    if (RunScreen(ReportsScreen) && m_context.visit != nullptr && m_context.visit->IsModified())
        SaveVisit();
}

void QVXVisitDlg::OnEscape()
{
    if (!m_lockRefused && !MayDiscardUnstoredEntries())
        return;
    // Empties the caller's own objects, since the context just points at them, so the question
    // above has to come before this step.
    if (m_context.patient != nullptr)
        m_context.patient->Clear();
    if (m_context.visit != nullptr)
        m_context.visit->Clear();
    reject();
}

void QVXVisitDlg::keyPressEvent(QKeyEvent* event)
{
    // Caught here because QDialog's own handling of Escape would reject at once, without the
    // question and without clearing patient and visit.
    if (event->key() == Qt::Key_Escape)
    {
        OnEscape();
        return;
    }
    QDialog::keyPressEvent(event);
}
