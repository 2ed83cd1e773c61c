/*
 * Runs the set-up menu: it opens the set-up screens one at a time and offers the operating mode
 * and the limits-of-normal method in two lists. CreateControls builds the page, and LoadSettings
 * selects the current values before it connects the lists, so only later selections mark the
 * settings as changed. Those selections stay in the lists until StoreChangedSettings copies them
 * to the shared settings, which OnClose and OnDesktop do before they close the page.
 * OnDatabaseTools closes the database while an external program runs, then opens it again and
 * reloads the data taken from it.
 */
#include "QVXToolsDlg.h"

#include "CStravoApp.h"
#include "QVXCalDlg.h"
#include "QVXExternalDevicesDlg.h"
#include "QVXProtocolsDlg.h"
#include "QVXPredSetupDlg.h"
#include "QVXSiteDlg.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoStrings.h"
#include "QVXUnitsDlg.h"

#include "QVXFormat.h"
#include "QVXResComboBox.h"
#include "QVXUIHooks.h"
#include "QVXVKTRDefs.h"
#include "QVXVisit.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QProcess>
#include <QPushButton>

namespace
{
// The hardware type on which the operating mode can be chosen, and the one
// with a pulmonary-function protocol editor.
constexpr int PrimaryCareHardwareType = 30;
constexpr int ProtocolEditorHardwareType = 49;

// Joined directly to ExecutablePath, which therefore has to end with a path separator.
const char* const DatabaseToolsProgram = "StravoTools";

// SetupPredicteds is 5 and gets id 1005; the last button, Close, is 9 and gets 1009, well below
// 1100 where the ids of the lists and labels begin. The table and CreateControls both use this
// function, so the enum's order may change without touching either.
constexpr int ButtonId(QVXToolsDlg::Button button)
{
    return int(QVXToolsDlg::IDC_FIRST_BUTTON) + int(button);
}

// Four rows of touch buttons; Close sits where every page has its back
// button.
const QVXControlEntry CONTROLS[] = {
    {ButtonId(QVXToolsDlg::Calibration),
     QVXControlKind::Button,
     IDS_TOOLS_CALIBRATION,
     nullptr,
     {8, 8, 56, 34}},
    {ButtonId(QVXToolsDlg::ProtocolEditor),
     QVXControlKind::Button,
     IDS_TOOLS_PROTOCOL_EDITOR,
     nullptr,
     {70, 8, 56, 34}},
    {ButtonId(QVXToolsDlg::GXProtocol),
     QVXControlKind::Button,
     IDS_TOOLS_GX_PROTOCOL,
     nullptr,
     {132, 8, 56, 34}},
    {ButtonId(QVXToolsDlg::Units), QVXControlKind::Button, IDS_TOOLS_UNITS, nullptr, {194, 8, 56, 34}},
    {ButtonId(QVXToolsDlg::Site), QVXControlKind::Button, IDS_TOOLS_SITE, nullptr, {8, 48, 56, 34}},
    {ButtonId(QVXToolsDlg::SetupPredicteds),
     QVXControlKind::Button,
     IDS_TOOLS_SETUP_PREDICTEDS,
     nullptr,
     {70, 48, 56, 34}},
    {ButtonId(QVXToolsDlg::ExternalDevices),
     QVXControlKind::Button,
     IDS_TOOLS_EXTERNAL_DEVICES,
     nullptr,
     {132, 48, 56, 34}},
    {ButtonId(QVXToolsDlg::DatabaseTools),
     QVXControlKind::Button,
     IDS_TOOLS_DATABASE_TOOLS,
     nullptr,
     {194, 48, 56, 34}},
    {ButtonId(QVXToolsDlg::Desktop), QVXControlKind::Button, IDS_TOOLS_DESKTOP, nullptr, {194, 130, 56, 30}},
    {ButtonId(QVXToolsDlg::Close), QVXControlKind::BackButton, IDS_TOOLS_CLOSE, nullptr, {5, 165, 30, 25}},
    {QVXToolsDlg::IDC_OPERATING_MODE_LABEL,
     QVXControlKind::Label,
     IDS_TOOLS_OPERATING_MODE,
     nullptr,
     {8, 92, 80, 10}},
    {QVXToolsDlg::IDC_OPERATING_MODE, QVXControlKind::ComboBox, 0, nullptr, {8, 103, 110, 14}},
    {QVXToolsDlg::IDC_LIMIT_CALCULATIONS_LABEL,
     QVXControlKind::Label,
     IDS_TOOLS_LIMIT_CALCULATIONS,
     nullptr,
     {132, 92, 80, 10}},
    {QVXToolsDlg::IDC_LIMIT_CALCULATIONS, QVXControlKind::ComboBox, 0, nullptr, {132, 103, 80, 14}},
    {QVXToolsDlg::IDC_VERSION, QVXControlKind::Label, 0, "Version", {40, 172, 150, 10}},
};

#ifndef QVX_PRODUCT_NAME
#define QVX_PRODUCT_NAME "?"
#endif
#ifndef QVX_PRODUCT_VERSION
#define QVX_PRODUCT_VERSION "?"
#endif
#ifndef QVX_PRODUCT_COMMENTS
#define QVX_PRODUCT_COMMENTS "?"
#endif
} // namespace

QVXToolsDlg::QVXToolsDlg(CStravoApp& app, QWidget* parent)
    : QVXTouchPage(parent), m_app(app), m_settings(app.GetSettings())
{
}

QVXToolsDlg::~QVXToolsDlg() = default;

std::string QVXToolsDlg::VersionText()
{
    return QVXFormat("%s %s %s", QVX_PRODUCT_NAME, QVX_PRODUCT_VERSION, QVX_PRODUCT_COMMENTS);
}

void QVXToolsDlg::CreateControls()
{
    BuildControls(CONTROLS);
    // Needs a table entry for each enumerator from 0 up to ButtonCount, so a new button has to be
    // added to CONTROLS as well.
    for (int index = 0; index < ButtonCount; ++index)
        m_buttons[index] = ControlAs<QPushButton>(ButtonId(Button(index)));
    // Close is missing from these connections because the back button's OnBack override leads to
    // OnClose.
    connect(m_buttons[Calibration], &QPushButton::clicked, this, &QVXToolsDlg::OnCalibration);
    connect(m_buttons[ProtocolEditor], &QPushButton::clicked, this, &QVXToolsDlg::OnProtocolEditor);
    connect(m_buttons[GXProtocol], &QPushButton::clicked, this, &QVXToolsDlg::OnGXProtocol);
    connect(m_buttons[Units], &QPushButton::clicked, this, &QVXToolsDlg::OnUnits);
    connect(m_buttons[Site], &QPushButton::clicked, this, &QVXToolsDlg::OnSite);
    connect(m_buttons[SetupPredicteds], &QPushButton::clicked, this, &QVXToolsDlg::OnSetupPredicteds);
    connect(m_buttons[ExternalDevices], &QPushButton::clicked, this, &QVXToolsDlg::OnExternalDevices);
    connect(m_buttons[DatabaseTools], &QPushButton::clicked, this, &QVXToolsDlg::OnDatabaseTools);
    connect(m_buttons[Desktop], &QPushButton::clicked, this, &QVXToolsDlg::OnDesktop);

    m_operatingModeLabel = ControlAs<QLabel>(IDC_OPERATING_MODE_LABEL);
    m_operatingMode = ControlAs<QVXResComboBox>(IDC_OPERATING_MODE);
    m_limitCalculationsLabel = ControlAs<QLabel>(IDC_LIMIT_CALCULATIONS_LABEL);
    m_limitCalculations = ControlAs<QVXResComboBox>(IDC_LIMIT_CALCULATIONS);
    m_version = ControlAs<QLabel>(IDC_VERSION);

    // Each item carries its setting value as data, and the page selects and reads by that value,
    // not by position: LimitsFromSD is 2 but comes first in its list.
    m_operatingMode->AddItemAndData(QVXStravoLoadString(IDS_TOOLS_PRIMARY_CARE_MODE), PrimaryCareMode);
    m_operatingMode->AddItemAndData(QVXStravoLoadString(IDS_TOOLS_COMPLETE_MODE), CompleteMode);
    m_limitCalculations->AddItemAndData(QVXStravoLoadString(IDS_TOOLS_LIMITS_SD), LimitsFromSD);
    m_limitCalculations->AddItemAndData(QVXStravoLoadString(IDS_TOOLS_LIMITS_PERCENT_PREDICTED),
                                        LimitsAsPercentPredicted);
}

void QVXToolsDlg::LoadSettings()
{
    // On any hardware type but 30 the mode is set to Complete in the shared settings themselves.
    // This alone does not mark the page as changed, so closing it does not store the settings on
    // that account.
    if (m_settings.nHardwareType != PrimaryCareHardwareType)
        m_settings.General.nOperatingMode = CompleteMode;
    // The list shows the mode in effect, forced or not.
    m_operatingMode->SelectItemByData(m_settings.General.nOperatingMode);
    m_limitCalculations->SelectItemByData(m_settings.nLimitCalculations);

    if (m_settings.General.nOperatingMode == CompleteMode)
    {
        const bool modeChoosable = m_settings.nHardwareType == PrimaryCareHardwareType;
        m_operatingMode->setEnabled(modeChoosable);
        m_operatingModeLabel->setEnabled(modeChoosable);
        EnableForMode(true, m_settings.nHardwareType == ProtocolEditorHardwareType);
    }
    else
    {
        // Reached only on hardware type 30, since the other types were set to Complete above. The
        // mode list is left as built, so the operator can choose Complete again.
        EnableForMode(false, false);
    }
    // Selection changes from here on are the operator's.
    connect(m_operatingMode, &QComboBox::currentIndexChanged, this, &QVXToolsDlg::OnOperatingModeChanged);
    connect(m_limitCalculations, &QComboBox::currentIndexChanged, this,
            &QVXToolsDlg::OnLimitCalculationsChanged);
    ShowVersion();
}

void QVXToolsDlg::ShowVersion()
{
    m_version->setText(QString::fromStdString(VersionText()));
}

// The protocol editor has a flag of its own because at loading it depends on the hardware type and
// not on the mode alone.
void QVXToolsDlg::EnableForMode(bool complete, bool protocolEditor)
{
    m_limitCalculations->setEnabled(complete);
    m_limitCalculationsLabel->setEnabled(complete);
    m_buttons[SetupPredicteds]->setEnabled(complete);
    m_buttons[ProtocolEditor]->setEnabled(protocolEditor);
}

void QVXToolsDlg::OnOperatingModeChanged()
{
    m_settingsChanged = true;
    int mode = CompleteMode;
    m_operatingMode->GetSelItemData(mode);
    // Primary care mode also puts the limits list on LimitsFromSD before that list is disabled, so
    // StoreChangedSettings stores this method along with the mode.
    if (mode == PrimaryCareMode)
        m_limitCalculations->SelectItemByData(LimitsFromSD);
    // A change back to Complete enables the protocol editor on every type.
    EnableForMode(mode == CompleteMode, mode == CompleteMode);
}

void QVXToolsDlg::OnLimitCalculationsChanged()
{
    m_settingsChanged = true;
}

// Copies both lists into the settings and marks both as chosen, even when only one of them was
// changed. The flag is cleared at the end, so a second call without a new selection does nothing.
void QVXToolsDlg::StoreChangedSettings()
{
    if (!m_settingsChanged)
        return;
    m_operatingMode->GetSelItemData(m_settings.General.nOperatingMode);
    m_limitCalculations->GetSelItemData(m_settings.nLimitCalculations);
    m_settings.MarkChosen("Stravo\\General", "nOperatingMode");
    m_settings.MarkChosen("Common", "nLimitCalculations");
    // The calculation method is also held by QVXVisit as static state, which has to be set besides
    // the stored setting for the change to take effect in the running program.
    QVXVisit::SetLLULNCalcAlgorithm(m_settings.nLimitCalculations);
    m_settings.Store();
    m_settingsChanged = false;
}

void QVXToolsDlg::OnClose()
{
    StoreChangedSettings();
    reject();
}

void QVXToolsDlg::OnDesktop()
{
    StoreChangedSettings();
    // The conditions run from left to right: the switch state is read only on hardware that has
    // the vacuum switch, and the question appears only while the switch is on. Answering No leaves
    // the pump running and the page closes all the same.
    QVXVKTRBoss& hardware = m_app.GetHardware();
    if (hardware.HasSwitch(IOSW_GXVacuum) && hardware.GetSwitchState(IOSW_GXVacuum) &&
        QVXMessageBox(QVXStravoLoadString(IDS_TOOLS_PUMP_OFF), QVX_MB_YESNO, QVX_MB_ICONQUESTION,
                      QVX_IDYES) == QVX_IDYES)
        hardware.SetSwitch(IOSW_GXVacuum, false);
    // The visit list ends the program once this dialog has closed.
    if (auto* owner = qobject_cast<QDialog*>(parentWidget()))
        QMetaObject::invokeMethod(owner, &QDialog::reject, Qt::QueuedConnection);
    // The owner's reject was only queued, so this page closes before it. With a parent that is no
    // dialog, nothing was queued and only this page closes.
    reject();
}

void QVXToolsDlg::OnDatabaseTools()
{
    const std::string path = m_settings.ExecutablePath + DatabaseToolsProgram;
    if (!QFileInfo(QString::fromStdString(path)).isFile())
    {
        QVXMessageBox(QVXFormat("%s does not exist.", path.c_str()), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    QVXDataStore& dataStore = m_app.GetDataStore();
    // Closed before the tools start, so that the two programs do not work on the database at the
    // same time. The missing-file check comes earlier, so that case leaves the database open.
    dataStore.Close();

    QProcess tools;
    tools.setProgram(QString::fromStdString(path));
    tools.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop waitForEnd;
    // Both signals are connected before start(), because a failed start can be reported while
    // start() is still running.
    connect(&tools, &QProcess::finished, &waitForEnd, &QEventLoop::quit);
    connect(&tools, &QProcess::errorOccurred, &waitForEnd,
            [&waitForEnd](QProcess::ProcessError error)
            {
                // QProcess does not emit finished for a program that failed to start, so the wait
                // has to end here. A crash after the start emits finished as well and needs no
                // case of its own.
                if (error == QProcess::FailedToStart)
                    waitForEnd.quit();
            });
    tools.start();
    // The screen keeps painting while the tools run, but takes no input.
    setEnabled(false);
    // After a start that failed at once, quit() has already been called on a loop that was not
    // running, which has no effect; entering the loop then would wait without end.
    if (tools.state() != QProcess::NotRunning)
        waitForEnd.exec();
    setEnabled(true);
    // error() is UnknownError as long as nothing went wrong, so a normal run shows no message.
    if (tools.error() == QProcess::FailedToStart)
        QVXMessageBox(QVXFormat("%s could not be started.", path.c_str()), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);

    // Reopened also when the tools did not start: the program must not go
    // on without its database.
    if (!m_app.OpenPatientDatabase())
        return;
    // The tools may have changed the records, so the program's copies are read again. The hardware
    // comes last because it is to receive the calibration records just loaded.
    m_app.LoadDefaultPFProtocol();
    m_app.LoadWorkstation();
    m_app.LoadSites();
    m_app.LoadCalibrationRecords();
    m_app.ApplyCalibrationToHardware();
}

void QVXToolsDlg::OnUnits()
{
    // The units page works on the same settings object as this page, so a store from either one
    // writes the values both have put there.
    QVXUnitsDlg units(m_settings);
    units.exec();
}

void QVXToolsDlg::OnSite()
{
    // The page gets the application's own site and workstation objects, so an accepted edit is in
    // effect as soon as the page closes.
    QVXSiteDlg site(m_app.GetDataStore(), m_app.GetSite(), &m_app.GetWorkstation());
    site.exec();
}

void QVXToolsDlg::OnCalibration()
{
    QVXCalDlg hub(QVXCalibrationContext::Application(m_app));
    hub.exec();
}

void QVXToolsDlg::OnProtocolEditor()
{
    // The first argument tells the two uses of the dialog apart: 0 here, 1 in OnGXProtocol.
    QVXProtocolsDlg protocols(0, m_app.GetDataStore(), m_app.GetSettings());
    protocols.exec();
}

void QVXToolsDlg::OnGXProtocol()
{
    QVXProtocolsDlg protocols(1, m_app.GetDataStore(), m_app.GetSettings());
    protocols.exec();
}

void QVXToolsDlg::OnSetupPredicteds()
{
    QVXPredSetupDlg setup(m_app.GetDataStore(), m_app.GetSettings());
    setup.exec();
}

void QVXToolsDlg::OnExternalDevices()
{
    // The callback gives the page a way to attach the devices without knowing the application
    // class. It captures this, which stays valid because exec() returns before the page goes out
    // of scope.
    QVXExternalDevicesDlg devices(m_app.GetDataStore(), m_app.GetSettings(),
                                  [this] { m_app.AttachExternalDevices(); });
    devices.exec();
}
