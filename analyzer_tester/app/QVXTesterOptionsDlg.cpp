/*
 * Lets the user pick the instrument, the view and the sample frequency, holding the edits in
 * widgets until OK. OnInitDialog loads the settings into those widgets, then Refresh connects the
 * instrument and fits both channel panels and the frequency range to it. A new hardware choice
 * goes through Refresh again, and accept copies the widgets back. The caller sets settings, boss
 * and connect before exec, since the constructor builds the widgets without them.
 */
#include "QVXTesterOptionsDlg.h"

#include "CKTRTesterApp.h"
#include "KTRTesterRegistry.h"
#include "QVXBxBChannelPanel.h"
#include "QVXGraphChannelPanel.h"
#include "QVXVKTRBoss.h"
#include "QVXVTKComboBox.h"
#include "QVXVTKHWSelDlg.h"
#include "QVXVTKHardwarePnl.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
constexpr int RawHardwareType = 46;
constexpr int TesterHardwarePanel = 0x8000;
constexpr int SpinStepHz = 10;
} // namespace

QVXTesterOptionsDlg::QVXTesterOptionsDlg(int mode, QWidget* parent) : QDialog(parent), m_mode(mode)
{
    setWindowTitle("Opzioni");
    setObjectName("QVXTesterOptionsDlg");
    auto* layout = new QVBoxLayout(this);
    auto* hardware = new QGroupBox("Hardware", this);
    auto* select = new QPushButton("Seleziona Hardware...", hardware);
    select->setObjectName("1163");
    (new QHBoxLayout(hardware))->addWidget(select);
    layout->addWidget(hardware);
    auto* view = new QGroupBox("Videata", this);
    auto* viewLayout = new QHBoxLayout(view);
    m_chartRadio = new QRadioButton("Grafico", view);
    m_chartRadio->setObjectName("1046");
    m_gridRadio = new QRadioButton("Griglia BxB", view);
    m_gridRadio->setObjectName("1047");
    viewLayout->addWidget(m_chartRadio);
    viewLayout->addWidget(m_gridRadio);
    viewLayout->addWidget(new QLabel("Frequenza Campione", view));
    m_sampleRate = new QSpinBox(view);
    m_sampleRate->setObjectName("1048");
    m_sampleRate->setSingleStep(SpinStepHz);
    // The upper limit of 400 holds until Refresh connects and replaces it with the main device's
    // rate.
    m_sampleRate->setRange(MinimumSampleRate, 400);
    viewLayout->addWidget(m_sampleRate);
    viewLayout->addWidget(new QLabel("HZ", view));
    layout->addWidget(view);
    auto* channels = new QGroupBox("Canali Input", this);
    auto* channelLayout = new QVBoxLayout(channels);
    m_graphPanel = new QVXGraphChannelPanel(channels);
    m_bxbPanel = new QVXBxBChannelPanel(channels);
    channelLayout->addWidget(m_graphPanel);
    channelLayout->addWidget(m_bxbPanel);
    layout->addWidget(channels);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    layout->addWidget(ok, 0, Qt::AlignRight);
    QObject::connect(ok, &QPushButton::clicked, this, &QVXTesterOptionsDlg::accept);
    QObject::connect(select, &QPushButton::clicked, this, [this] { OnSelectHardware(); });
    QObject::connect(m_chartRadio, &QRadioButton::clicked, this, [this] { ShowView(false); });
    QObject::connect(m_gridRadio, &QRadioButton::clicked, this, [this] { ShowView(true); });
}

QVXTesterOptionsDlg::~QVXTesterOptionsDlg() = default;

// Both panels stay filled and one is visible. The radios are wired to clicked, which setChecked
// does not emit, so the call here does not re-enter ShowView.
void QVXTesterOptionsDlg::ShowView(bool grid)
{
    m_showBxB = grid;
    m_bxbPanel->setVisible(grid);
    m_graphPanel->setVisible(!grid);
    (grid ? m_gridRadio : m_chartRadio)->setChecked(true);
}

// Runs once. Without settings it returns with m_initialized still false, so a later call can do
// the work.
void QVXTesterOptionsDlg::OnInitDialog()
{
    if (m_initialized || settings == nullptr)
        return;
    // Must precede Refresh, which takes the box's value as the wanted rate and limits it to the
    // device.
    m_sampleRate->setValue(settings->nSampleRate);
    Refresh(false);
    ShowView(settings->nDisplayType != 0);
    m_initialized = true;
}

int QVXTesterOptionsDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Answers true when the instrument connected. On failure the panels, the type and the frequency
// range stay as they were.
bool QVXTesterOptionsDlg::Refresh(bool fromCombos)
{
    if (settings == nullptr || boss == nullptr)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool connected = connect && connect(*settings, *boss);
    if (connected)
    {
        settings->nHardwareType = boss->GetDeviceHwType(0);
        const bool raw = m_mode == 3 || settings->nHardwareType == RawHardwareType;
        m_gridRadio->setEnabled(!raw);
        m_graphPanel->Fill(*settings, fromCombos, raw, *boss);
        m_bxbPanel->Fill(*settings, fromCombos, *boss);
        // The wanted rate is read before setRange can clamp it. With 200 in the box and a main
        // rate of 100, the range becomes 20 to 100 and the box shows 100; a main rate of 10 is
        // raised to 20, which keeps the limits in order.
        const int mainRate = std::max(MinimumSampleRate, boss->GetMainDeviceSampleRate());
        const int wanted = m_sampleRate->value();
        m_sampleRate->setRange(MinimumSampleRate, mainRate);
        m_sampleRate->setValue(std::min(wanted, mainRate));
    }
    QApplication::restoreOverrideCursor();
    return connected;
}

void QVXTesterOptionsDlg::OnSelectHardware()
{
    if (settings == nullptr)
        return;
    QVXVTKHWSelDlg select(this);
    select.SetPnlConfig(TesterHardwarePanel);
    select.SetHwType(HARDWARE_TYPE(settings->nHardwareType));
    select.SetComPort(HARDWARE_COM_PORT(settings->nHardwareComPort));
    select.OnInitDialog();
    if (simulatedType > 0)
    {
        // The list holds families as the panel folds them.
        const int family = int(NormalizeHwType(HARDWARE_TYPE(simulatedType), true));
        QVXVTKComboBox& types = *select.Panel()->TypeList();
        if (types.findData(family) < 0)
            types.AddItemAndData(GetHwTypeName(HARDWARE_TYPE(simulatedType), true), family);
        // Selected when the stored type folds to the same family; otherwise the entry is merely
        // offered.
        if (int(NormalizeHwType(HARDWARE_TYPE(settings->nHardwareType), true)) == family)
            types.SelectItemByData(family);
    }
    select.exec();
    // Stored ahead of OK because Refresh connects from the settings.
    settings->nHardwareType = select.GetHwType();
    settings->nHardwareComPort = select.GetComPort();
    // Retry connects again with the same choice; Cancel ends the loop and leaves that choice
    // stored.
    while (!Refresh(true))
    {
        const QString text = QString::fromStdString(CKTRTesterApp::HardwareErrorText(boss, 1));
        if (QMessageBox::critical(this, windowTitle(), text, QMessageBox::Retry | QMessageBox::Cancel) !=
            QMessageBox::Retry)
            break;
    }
}

void QVXTesterOptionsDlg::accept()
{
    // Hides the dialog and sets its result, but exec returns only after this method has finished,
    // so its caller sees the settings written below.
    QDialog::accept();
    if (settings == nullptr)
        return;
    settings->nDisplayType = m_showBxB ? 1 : 0;
    settings->nSampleRate = m_sampleRate->value();
    // Kept as chosen here, even where they equal the program's defaults.
    settings->MarkChosen({"nDisplayType", "nSampleRate"});
    m_graphPanel->Read(*settings);
    m_bxbPanel->Read(*settings);
}
