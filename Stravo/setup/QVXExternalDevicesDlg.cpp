/*
 * Lets the operator pick the bike, treadmill, pulse oximeter and heart-rate source and set the COM
 * ports of the first three. FillFromDomain loads the device models, sorts them into the lists by
 * type and then shows the stored settings. The change handlers set m_modified unless
 * m_initializing is up, so filling the page does not count as an edit. OnBack reads that flag: an
 * untouched page just closes, while an edited one has its ports checked, is written to the
 * settings and has the devices attached again. ApplyHeartRateRule keeps the heart-rate list in
 * step with the pulse oximeter, both while filling and after an operator's change.
 */
#include "QVXExternalDevicesDlg.h"

#include "QVXProtocolEditing.h"
#include "QVXStravoRegistry.h"
#include "QVXUpDown.h"

#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXUIHooks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace
{
// The port arrows are not in this table; CreateControls builds them from PORTS.
const QVXControlEntry CONTROLS[] = {
    {QVXExternalDevicesDlg::IDC_GROUP, QVXControlKind::GroupBox, 0, "External Devices", {4, 4, 210, 86}},
    {0, QVXControlKind::Label, 0, "COM", {166, 12, 30, 10}},
    {QVXExternalDevicesDlg::IDC_BIKE_CAPTION, QVXControlKind::Label, 0, "Bike:", {10, 26, 64, 10}},
    {QVXExternalDevicesDlg::IDC_BIKE, QVXControlKind::ComboBox, 0, nullptr, {76, 24, 84, 13}},
    {QVXExternalDevicesDlg::IDC_BIKE_PORT, QVXControlKind::Edit, 0, nullptr, {166, 24, 24, 13}},
    {QVXExternalDevicesDlg::IDC_TREADMILL_CAPTION, QVXControlKind::Label, 0, "Treadmill:", {10, 42, 64, 10}},
    {QVXExternalDevicesDlg::IDC_TREADMILL, QVXControlKind::ComboBox, 0, nullptr, {76, 40, 84, 13}},
    {QVXExternalDevicesDlg::IDC_TREADMILL_PORT, QVXControlKind::Edit, 0, nullptr, {166, 40, 24, 13}},
    {QVXExternalDevicesDlg::IDC_PULSE_OX_CAPTION,
     QVXControlKind::Label,
     0,
     "Pulse Oximeter:",
     {10, 58, 64, 10}},
    {QVXExternalDevicesDlg::IDC_PULSE_OX, QVXControlKind::ComboBox, 0, nullptr, {76, 56, 84, 13}},
    {QVXExternalDevicesDlg::IDC_PULSE_OX_PORT, QVXControlKind::Edit, 0, nullptr, {166, 56, 24, 13}},
    {QVXExternalDevicesDlg::IDC_HEART_RATE_CAPTION,
     QVXControlKind::Label,
     0,
     "Heart Rate Monitor:",
     {10, 74, 64, 10}},
    {QVXExternalDevicesDlg::IDC_HEART_RATE, QVXControlKind::ComboBox, 0, nullptr, {76, 72, 84, 13}},
    {QVXExternalDevicesDlg::IDC_CLOSE, QVXControlKind::BackButton, 0, "Close", {222, 4, 30, 25}},
};
// Ties a port edit to its arrows. The arrows stand one unit right of the edit: 166 + 24 + 1 = 191.
struct PortPlace
{
    int edit;
    int arrows;
    QRect units;
    // Names the device in ReadPort's message.
    const char* device;
};
const PortPlace PORTS[] = {
    {QVXExternalDevicesDlg::IDC_BIKE_PORT,
     QVXExternalDevicesDlg::IDC_BIKE_PORT_ARROWS,
     {191, 24, 9, 13},
     "Bike"},
    {QVXExternalDevicesDlg::IDC_TREADMILL_PORT,
     QVXExternalDevicesDlg::IDC_TREADMILL_PORT_ARROWS,
     {191, 40, 9, 13},
     "Treadmill"},
    {QVXExternalDevicesDlg::IDC_PULSE_OX_PORT,
     QVXExternalDevicesDlg::IDC_PULSE_OX_PORT_ARROWS,
     {191, 56, 9, 13},
     "Pulse Oximeter"},
};
const char* const TEXT_NONE = "<None>";
const char* const TEXT_PORT_CONFLICT = "Communications port conflict!";
const char* const TEXT_CANT_LOAD = "Unable to load the external device list!";
const char* const TEXT_PORT_NOT_A_NUMBER = "%s: the COM port must be a number from %d to %d.";

// Device types of the models, and the list each goes to.
struct TypeList
{
    int deviceType;
    int combo;
};
// A model whose type is not here, such as type 4, is put in no list.
const TypeList LISTS[] = {
    {1, QVXExternalDevicesDlg::IDC_BIKE},
    {2, QVXExternalDevicesDlg::IDC_TREADMILL},
    {3, QVXExternalDevicesDlg::IDC_HEART_RATE},
    {5, QVXExternalDevicesDlg::IDC_PULSE_OX},
};

// An identifier that is not in the list falls back to index 0, the "<None>" entry that
// FillFromDomain adds first. A stored model that is no longer listed therefore shows as "<None>",
// and the next Close with edits stores 0 for it.
void SelectData(QComboBox* combo, int id)
{
    const int index = combo->findData(id);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}
} // namespace

QVXExternalDevicesDlg::QVXExternalDevicesDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings,
                                             std::function<void()> attachDevices, QWidget* parent)
    : QVXTouchPage(parent), m_dataStore(dataStore), m_settings(settings),
      m_attachDevices(std::move(attachDevices))
{
    setWindowTitle("External Devices");
    SetDesignUnits({256, 96});
}

QVXExternalDevicesDlg::~QVXExternalDevicesDlg() = default;

QComboBox* QVXExternalDevicesDlg::Combo(int id) const
{
    return ControlAs<QComboBox>(id);
}

QLineEdit* QVXExternalDevicesDlg::PortEdit(int id) const
{
    return ControlAs<QLineEdit>(id);
}

// Finds the arrows by the object name CreateControls gives them, so the two must build the name
// from the number in the same way.
QVXUpDown* QVXExternalDevicesDlg::Arrows(int id) const
{
    return findChild<QVXUpDown*>(QString::number(id));
}

int QVXExternalDevicesDlg::SelectedId(int comboId) const
{
    const QVariant data = Combo(comboId)->currentData();
    return data.isValid() ? data.toInt() : 0;
}

// Goes through the combo box's own change signal, so the page becomes modified just as by hand.
// Choosing the model already shown changes nothing.
void QVXExternalDevicesDlg::Choose(int comboId, int id)
{
    SelectData(Combo(comboId), id);
}

void QVXExternalDevicesDlg::CreateControls()
{
    BuildControls(CONTROLS);
    for (const PortPlace& place : PORTS)
    {
        auto* arrows = new QVXUpDown(this);
        // Arrows() looks the control up by this name.
        arrows->setObjectName(QString::number(place.arrows));
        arrows->setGeometry(Builder().Pixels(place.units));
        arrows->SetRange(LOWEST_PORT, HIGHEST_PORT);
        QLineEdit* edit = PortEdit(place.edit);
        connect(arrows, &QVXUpDown::PositionChanged, this,
                [edit](int position) { edit->setText(QString::number(position)); });
        // The arrows work by writing the edit's text, so this one connection catches both typing
        // and arrow clicks.
        connect(edit, &QLineEdit::textChanged, this,
                [this]
                {
                    if (!m_initializing)
                        m_modified = true;
                });
    }
    for (int id : {IDC_BIKE, IDC_TREADMILL, IDC_HEART_RATE})
        connect(Combo(id), &QComboBox::currentIndexChanged, this,
                [this]
                {
                    if (!m_initializing)
                        m_modified = true;
                });
    // The pulse oximeter has its own handler because a change there can also add or remove an
    // entry in the heart-rate list.
    connect(Combo(IDC_PULSE_OX), &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_initializing)
                    OnPulseOxChanged();
            });
}

// Needs the controls to exist already. The lists are filled before the stored identifiers are
// selected, and the heart-rate rule comes last because it uses the pulse oximeter's selection.
void QVXExternalDevicesDlg::FillFromDomain()
{
    m_initializing = true;
    const std::string before = m_dataStore.GetLastError();
    // A failed load is reported only when it leaves a new, non-empty error text. Otherwise the
    // page opens without a message.
    if (m_dataStore.Load(&m_devices) != DS_LOAD_SUCCESS && m_dataStore.GetLastError() != before &&
        !m_dataStore.GetLastError().empty())
    {
        QVXReportDataStoreFailure(m_dataStore, TEXT_CANT_LOAD);
        m_devices.Clear();
    }
    // "<None>" has to be the first item, with identifier 0: SelectData falls back to index 0, and
    // the settings use 0 for no device.
    for (const TypeList& list : LISTS)
        Combo(list.combo)->addItem(TEXT_NONE, 0);
    for (int index = 0; index < m_devices.GetCount(); ++index)
    {
        const QVXExternalDevice& device = *m_devices.GetItemAs(index);
        // Models without a positive baud rate are left out, except the one that is listed
        // regardless.
        if (device.GetBaudRate() <= 0 && device.GetID() != ALWAYS_LISTED_ID)
            continue;
        for (const TypeList& list : LISTS)
            if (list.deviceType == device.GetType())
                Combo(list.combo)->addItem(QString::fromStdString(device.GetName()), device.GetID());
    }
    const QVXStravoRegistry::GeneralSettings& general = m_settings.General;
    SelectData(Combo(IDC_BIKE), general.nBikeID);
    SelectData(Combo(IDC_TREADMILL), general.nTreadmillID);
    SelectData(Combo(IDC_PULSE_OX), general.nPulseOxID);
    SelectData(Combo(IDC_HEART_RATE), general.nHRMonID);
    const std::pair<int, int> ports[] = {{IDC_BIKE_PORT_ARROWS, general.nBikePort},
                                         {IDC_TREADMILL_PORT_ARROWS, general.nTreadmillPort},
                                         {IDC_PULSE_OX_PORT_ARROWS, general.nPulseOxPort}};
    // Rows are matched by the arrows' identifier, so the two tables need not be in the same order.
    for (const PortPlace& place : PORTS)
        for (const auto& [arrows, port] : ports)
            if (arrows == place.arrows)
            {
                Arrows(arrows)->SetPos(port);
                // Writes the stored number itself, even one outside the arrows' range. A stored 0
                // shows as 0 and is refused by ReadPort once the operator closes with edits.
                PortEdit(place.edit)->setText(QString::number(port));
            }
    // Takes the stored heart-rate identifier, not the one selected above: if it is 8 and the list
    // has no such entry yet, the selection has fallen to "<None>", and the rule adds the entry and
    // selects it.
    ApplyHeartRateRule(general.nPulseOxID, general.nHRMonID, false);
    m_initializing = false;
    m_modified = false;
}

// Offers the pulse oximeter that measures heart rate as a heart-rate source only while it is the
// chosen oximeter. With operatorChange false it restores stored settings and makes no choice of
// its own.
void QVXExternalDevicesDlg::ApplyHeartRateRule(int pulseOxId, int heartRateId, bool operatorChange)
{
    QComboBox* heartRate = Combo(IDC_HEART_RATE);
    // The earlier value is put back at the end because FillFromDomain calls this with the flag
    // already up and needs it to stay up.
    const bool initializing = m_initializing;
    m_initializing = true;
    if (pulseOxId == HEART_RATE_PULSE_OX_ID)
    {
        // The entry borrows the name shown in the pulse oximeter list, so that list must have its
        // selection first.
        if (heartRate->findData(HEART_RATE_PULSE_OX_ID) < 0)
            heartRate->addItem(Combo(IDC_PULSE_OX)->currentText(), HEART_RATE_PULSE_OX_ID);
        // The operator's change selects the oximeter only where no source was set. If another
        // monitor, say 4, is chosen, it stays.
        if (heartRateId == HEART_RATE_PULSE_OX_ID || (operatorChange && heartRateId == 0))
            SelectData(heartRate, HEART_RATE_PULSE_OX_ID);
    }
    else
    {
        const int item = heartRate->findData(HEART_RATE_PULSE_OX_ID);
        // Moves to "<None>" before the entry goes, since a combo box that loses its current item
        // moves to a neighbouring one, which would quietly pick another monitor.
        if (operatorChange && heartRate->currentIndex() == item && item >= 0)
            SelectData(heartRate, 0);
        if (item >= 0)
            heartRate->removeItem(item);
    }
    m_initializing = initializing;
}

void QVXExternalDevicesDlg::OnPulseOxChanged()
{
    m_modified = true;
    ApplyHeartRateRule(SelectedId(IDC_PULSE_OX), SelectedId(IDC_HEART_RATE), true);
}

// Sets port only on success. On a refusal the operator is told and the edit is focused with its
// text selected, ready for retyping.
bool QVXExternalDevicesDlg::ReadPort(int editId, int& port)
{
    QLineEdit* edit = PortEdit(editId);
    bool number = false;
    // Parsed as 64 bits so that a huge number is not cut down into the range: 4294967297 stays
    // above 256 and is refused, where 32 bits could turn it into 1.
    const long long typed = edit->text().trimmed().toLongLong(&number);
    // Out of range is refused like letters: a port taken at the range's end
    // would be another device's port without a word.
    if (!number || typed < LOWEST_PORT || typed > HIGHEST_PORT)
    {
        const char* device = "";
        for (const PortPlace& place : PORTS)
            if (place.edit == editId)
                device = place.device;
        QVXMessageBox(QVXFormat(TEXT_PORT_NOT_A_NUMBER, device, LOWEST_PORT, HIGHEST_PORT), QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    port = int(typed);
    // Shows the number as it was read, so "007" becomes "7".
    edit->setText(QString::number(port));
    return true;
}

void QVXExternalDevicesDlg::OnBack()
{
    if (!m_modified)
    {
        reject();
        return;
    }
    int bikePort = 0, treadmillPort = 0, pulseOxPort = 0;
    // Stops at the first bad port, so the operator gets one message and the focus stays on that
    // edit. Nothing has been stored by then.
    if (!ReadPort(IDC_BIKE_PORT, bikePort) || !ReadPort(IDC_TREADMILL_PORT, treadmillPort) ||
        !ReadPort(IDC_PULSE_OX_PORT, pulseOxPort))
        return;
    // Compared whatever is chosen: a port kept for "<None>" is still taken.
    if (bikePort == treadmillPort || bikePort == pulseOxPort || treadmillPort == pulseOxPort)
    {
        QVXMessageBox(TEXT_PORT_CONFLICT, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    // Settings are touched only after all the checks have passed, so a refused Close leaves them
    // as they were.
    QVXStravoRegistry::GeneralSettings& general = m_settings.General;
    general.nBikeID = SelectedId(IDC_BIKE);
    general.nBikePort = bikePort;
    general.nTreadmillID = SelectedId(IDC_TREADMILL);
    general.nTreadmillPort = treadmillPort;
    general.nPulseOxID = SelectedId(IDC_PULSE_OX);
    general.nPulseOxPort = pulseOxPort;
    general.nHRMonID = SelectedId(IDC_HEART_RATE);
    m_settings.StoreGeneralSettings();
    // Comes after the store because the callback attaches the devices the settings name. The test
    // is needed since calling an empty std::function throws.
    if (m_attachDevices)
        m_attachDevices();
    accept();
}
