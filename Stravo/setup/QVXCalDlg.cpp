/*
 * Shows a menu with a button for each of two calibration screens and passes both the same
 * calibration context.
 */
#include "QVXCalDlg.h"

#include "QVXCalLogDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXGlobalHelpers.h"
#include "QVXUIHooks.h"

#include <QPushButton>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXCalDlg::IDC_FLOW_CAL, QVXControlKind::Button, 0, "Flow Cal", {8, 8, 100, 24}},
    {QVXCalDlg::IDC_CAL_LOG, QVXControlKind::Button, 0, "Cal Log", {8, 38, 100, 24}},
    {QVXCalDlg::IDC_MOUTH_CAL, QVXControlKind::Button, 0, "Mouth Cal", {8, 68, 100, 24}},
    {QVXCalDlg::IDC_CLOSE, QVXControlKind::BackButton, 0, "Close", {8, 98, 30, 25}},
};
} // namespace

QVXCalDlg::QVXCalDlg(const QVXCalibrationContext& context, QWidget* parent)
    : QVXTouchPage(parent), m_context(context)
{
    SetDesignUnits({116, 130});
    setWindowTitle("Calibration");
}

QVXCalDlg::~QVXCalDlg() = default;

void QVXCalDlg::CreateControls()
{
    BuildControls(CONTROLS);
    // The template's mouth calibration has no screen.
    Button(IDC_MOUTH_CAL)->hide();
    connect(Button(IDC_FLOW_CAL), &QPushButton::clicked, this, &QVXCalDlg::OnFlowCal);
    connect(Button(IDC_CAL_LOG), &QPushButton::clicked, this, &QVXCalDlg::OnCalLog);
}

void QVXCalDlg::RunModal(QVXTouchPage& page)
{
    page.exec();
}

void QVXCalDlg::OnFlowCal()
{
    // The screen lives on the stack, so RunModal must not return before it is closed. Its
    // destructor has run by the time the menu goes on.
    QVXFlowCalDlg flowCal(m_context);
    RunModal(flowCal);
}

void QVXCalDlg::OnCalLog()
{
    QVXCalLogDlg log(m_context);
    RunModal(log);
}

void QVXCalDlg::OnBack()
{
    // Without settings, printing to PDF counts as off, and then no file name was set that would
    // need a reset.
    if (m_context.settings != nullptr && m_context.settings->General.bPrintToPDF != 0)
        ResetPDFOutputFile();
    reject();
}
