#include "QVXPredSetupDlg.h"

#include "QVXGXPredOptionsDlg.h"
#include "QVXSelectGXPredAuthorDlg.h"
#include "QVXSelectPFPredAuthorDlg.h"
#include "QVXStravoRegistry.h"

#include <QPushButton>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXPredSetupDlg::IDC_HEADING, QVXControlKind::Label, 0, "Predicteds Setup", {8, 6, 150, 10}},
    {QVXPredSetupDlg::IDC_SELECT_AUTHORS, QVXControlKind::Button, 0, "Select Authors", {8, 22, 150, 24}},
    {QVXPredSetupDlg::IDC_GX_PRED_OPTIONS,
     QVXControlKind::Button,
     0,
     "GX Predicted Options",
     {8, 50, 150, 24}},
    {QVXPredSetupDlg::IDC_SELECT_GX_AUTHORS,
     QVXControlKind::Button,
     0,
     "Select GX Predicted Authors",
     {8, 78, 150, 24}},
    {QVXPredSetupDlg::IDC_CLOSE, QVXControlKind::BackButton, 0, "Close", {8, 110, 30, 25}},
};

// Analyzer hardware types with a gas-exchange module.
constexpr int GAS_EXCHANGE_TYPES[] = {13, 32, 49};
} // namespace

QVXPredSetupDlg::QVXPredSetupDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QWidget* parent)
    : QVXTouchPage(parent), m_dataStore(dataStore), m_settings(settings)
{
    SetDesignUnits({166, 140});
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
    BuildControls(CONTROLS);
    connect(Button(IDC_SELECT_AUTHORS), &QPushButton::clicked, this, &QVXPredSetupDlg::OnSelectAuthors);
    connect(Button(IDC_GX_PRED_OPTIONS), &QPushButton::clicked, this, &QVXPredSetupDlg::OnGXPredictedOptions);
    connect(Button(IDC_SELECT_GX_AUTHORS), &QPushButton::clicked, this, &QVXPredSetupDlg::OnSelectGXAuthors);
}

void QVXPredSetupDlg::LoadSettings()
{
    const bool gasExchange = MeasuresGasExchange(m_settings.nHardwareType);
    Button(IDC_GX_PRED_OPTIONS)->setVisible(gasExchange);
    Button(IDC_SELECT_GX_AUTHORS)->setVisible(gasExchange);
}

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
