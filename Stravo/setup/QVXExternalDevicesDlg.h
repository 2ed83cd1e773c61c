#pragma once

#include "QVXTouchPage.h"

#include "QVXExternalDeviceCollection.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVXDataStore;
class QVXStravoRegistry;
class QVXUpDown;

// Which outside instruments the exercise tests use (bike, treadmill, pulse
// oximeter, heart-rate source) and the serial ports of the first three.
// They are workstation settings: Close stores them and has the devices
// attached again at once.
class QVXExternalDevicesDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_CLOSE = 1161,
        IDC_BIKE_CAPTION = 1227,
        IDC_TREADMILL_CAPTION = 1228,
        IDC_PULSE_OX_CAPTION = 1229,
        IDC_BIKE = 1230,
        IDC_TREADMILL = 1231,
        IDC_PULSE_OX = 1232,
        IDC_GROUP = 1233,
        IDC_HEART_RATE = 1234,
        IDC_HEART_RATE_CAPTION = 1235,
        IDC_BIKE_PORT = 1347,
        IDC_BIKE_PORT_ARROWS = 1348,
        IDC_TREADMILL_PORT = 1349,
        IDC_TREADMILL_PORT_ARROWS = 1350,
        IDC_PULSE_OX_PORT = 1351,
        IDC_PULSE_OX_PORT_ARROWS = 1352,
    };
    // The pulse oximeter that also gives the heart rate, and the model
    // listed whatever its baud rate.
    static constexpr int HEART_RATE_PULSE_OX_ID = 8;
    static constexpr int ALWAYS_LISTED_ID = 9;
    static constexpr int LOWEST_PORT = 1;
    static constexpr int HIGHEST_PORT = 256;

    // attachDevices re-attaches the devices the settings name.
    QVXExternalDevicesDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings,
                          std::function<void()> attachDevices, QWidget* parent = nullptr);
    ~QVXExternalDevicesDlg() override;

    void OnPulseOxChanged();
    void OnBack() override;

    bool IsModified() const { return m_modified; }
    QComboBox* Combo(int id) const;
    QLineEdit* PortEdit(int id) const;
    QVXUpDown* Arrows(int id) const;
    // The identifier of a combo's chosen model (0: none).
    int SelectedId(int comboId) const;
    // Chooses the model of the identifier as the operator would.
    void Choose(int comboId, int id);

protected:
    void CreateControls() override;
    void FillFromDomain() override;

private:
    void ApplyHeartRateRule(int pulseOxId, int heartRateId, bool operatorChange);
    // The edit's port, clamped to the range; false, with the operator told
    // and the edit focused, when it holds no number.
    bool ReadPort(int editId, int& port);

    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
    std::function<void()> m_attachDevices;
    QVXExternalDeviceCollection m_devices;
    bool m_modified = false;
    bool m_initializing = false;
};
