/*
 * Shows a column of buttons, each of which opens one screen and waits until it closes.
 * CreateControls builds the buttons from a table and connects them; LoadSettings then hides the
 * three gas-exchange buttons when the hardware type has no such module. Each handler makes its
 * screen as a local object and hands it to RunModal, so the screen is destroyed when the handler
 * returns.
 */
#include "QVXPredSetupDlg.h"

#include "QVXGXPredDlg.h"
#include "QVXGXPredOptionsDlg.h"
#include "QVXPredDlg.h"
#include "QVXSelectGXPredAuthorDlg.h"
#include "QVXSelectPFPredAuthorDlg.h"
#include "QVXStravoRegistry.h"

#include <QPushButton>

namespace
{
// Places are fixed in design units: with the three gas-exchange buttons hidden, the room between
// the second button and Close stays empty.
const QVXControlEntry CONTROLS[] = {
    {QVXPredSetupDlg::IDC_HEADING, QVXControlKind::Label, 0, "Predicteds Setup", {8, 6, 150, 10}},
    {QVXPredSetupDlg::IDC_SELECT_AUTHORS, QVXControlKind::Button, 0, "Select Authors", {8, 22, 150, 20}},
    {QVXPredSetupDlg::IDC_PULMONARY_PREDICTEDS,
     QVXControlKind::Button,
     0,
     "Pulmonary Predicteds",
     {8, 46, 150, 20}},
    {QVXPredSetupDlg::IDC_GX_PRED_OPTIONS,
     QVXControlKind::Button,
     0,
     "GX Predicted Options",
     {8, 70, 150, 20}},
    {QVXPredSetupDlg::IDC_SELECT_GX_AUTHORS,
     QVXControlKind::Button,
     0,
     "Select GX Predicted Authors",
     {8, 94, 150, 20}},
    {QVXPredSetupDlg::IDC_GX_PREDICTEDS, QVXControlKind::Button, 0, "GX Predicteds", {8, 118, 150, 20}},
    {QVXPredSetupDlg::IDC_CLOSE, QVXControlKind::BackButton, 0, "Close", {8, 146, 30, 25}},
};

// Analyzer hardware types with a gas-exchange module.
constexpr int GAS_EXCHANGE_TYPES[] = {13, 32, 49};
} // namespace

QVXPredSetupDlg::QVXPredSetupDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QWidget* parent)
    : QVXTouchPage(parent), m_dataStore(dataStore), m_settings(settings)
{
    SetDesignUnits({166, 176});
    setWindowTitle("Predicteds Setup");
}

QVXPredSetupDlg::~QVXPredSetupDlg() = default;

bool QVXPredSetupDlg::MeasuresGasExchange(int hardwareType)
{
    for (int type : GAS_EXCHANGE_TYPES)
        if (type == hardwareType)
            return true;
    return false;
}

void QVXPredSetupDlg::CreateControls()
{
    // Has to come first, since the connections look the buttons up by id.
    BuildControls(CONTROLS);
    connect(Button(IDC_SELECT_AUTHORS), &QPushButton::clicked, this, &QVXPredSetupDlg::OnSelectAuthors);
    connect(Button(IDC_GX_PRED_OPTIONS), &QPushButton::clicked, this, &QVXPredSetupDlg::OnGXPredictedOptions);
    connect(Button(IDC_SELECT_GX_AUTHORS), &QPushButton::clicked, this, &QVXPredSetupDlg::OnSelectGXAuthors);
    connect(Button(IDC_PULMONARY_PREDICTEDS), &QPushButton::clicked, this,
            &QVXPredSetupDlg::OnPulmonaryPredicteds);
    connect(Button(IDC_GX_PREDICTEDS), &QPushButton::clicked, this, &QVXPredSetupDlg::OnGXPredicteds);
}

void QVXPredSetupDlg::LoadSettings()
{
    // The type is read here only, so a change of hardware type shows when the settings are loaded
    // again.
    const bool gasExchange = MeasuresGasExchange(m_settings.nHardwareType);
    Button(IDC_GX_PRED_OPTIONS)->setVisible(gasExchange);
    Button(IDC_SELECT_GX_AUTHORS)->setVisible(gasExchange);
    Button(IDC_GX_PREDICTEDS)->setVisible(gasExchange);
}

// Blocks until the page closes, which the handlers rely on because the page lives on their stack.
// The page's result is not passed back.
void QVXPredSetupDlg::RunModal(QVXTouchPage& page)
{
    page.exec();
}

void QVXPredSetupDlg::OnSelectAuthors()
{
    QVXSelectPFPredAuthorDlg page(m_dataStore, m_settings);
    RunModal(page);
}

void QVXPredSetupDlg::OnGXPredictedOptions()
{
    QVXGXPredOptionsDlg page(m_settings);
    RunModal(page);
}

void QVXPredSetupDlg::OnSelectGXAuthors()
{
    QVXSelectGXPredAuthorDlg page(m_dataStore, m_settings);
    RunModal(page);
}

// Both computations open as calculators: the operator types a sample
// patient and sees what the chosen equations give; nothing is stored.
void QVXPredSetupDlg::OnPulmonaryPredicteds()
{
    QVXPredDlg page(m_dataStore, m_settings, nullptr, nullptr, 0);
    RunModal(page);
}

void QVXPredSetupDlg::OnGXPredicteds()
{
    // As with the pulmonary screen, the null and the 0 mean that there is no visit and that the
    // screen is not quiet.
    QVXGXPredDlg page(m_dataStore, m_settings, nullptr, 0);
    RunModal(page);
}
