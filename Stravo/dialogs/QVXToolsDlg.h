#pragma once

#include "QVXTouchPage.h"

#include <string>

class CStravoApp;
class QLabel;
class QPushButton;
class QVXResComboBox;
class QVXStravoRegistry;

// The workstation's set-up menu, opened from the visit list: the set-up
// screens, the database tools program, the way back to the desktop, the
// operating mode, the method of the limits of normal and the version.
class QVXToolsDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum Button
    {
        Calibration,
        ProtocolEditor,
        GXProtocol,
        Units,
        Site,
        SetupPredicteds,
        ExternalDevices,
        DatabaseTools,
        Desktop,
        Close,
        ButtonCount
    };

    // Operating modes and limits-of-normal methods the lists offer.
    static constexpr int PrimaryCareMode = 0;
    static constexpr int CompleteMode = 1;
    static constexpr int LimitsFromSD = 2;
    static constexpr int LimitsAsPercentPredicted = 1;

    QVXToolsDlg(CStravoApp& app, QWidget* parent = nullptr);
    ~QVXToolsDlg() override;

    // Control ids of the lists and the version line; a button's id is
    // IDC_FIRST_BUTTON plus its Button.
    enum ControlId
    {
        IDC_FIRST_BUTTON = 1000,
        IDC_OPERATING_MODE_LABEL = 1100,
        IDC_OPERATING_MODE,
        IDC_LIMIT_CALCULATIONS_LABEL,
        IDC_LIMIT_CALCULATIONS,
        IDC_VERSION,
    };

    void ShowVersion();
    void OnOperatingModeChanged();
    void OnLimitCalculationsChanged();
    void OnClose();
    void OnDesktop();
    void OnDatabaseTools();
    void OnUnits();
    void OnSite();
    void OnCalibration();
    void OnProtocolEditor();
    void OnGXProtocol();
    void OnSetupPredicteds();
    void OnExternalDevices();

    // The version text: product name, version and comments.
    static std::string VersionText();

    QPushButton* ButtonAt(Button button) const { return m_buttons[button]; }
    QVXResComboBox* OperatingModeList() const { return m_operatingMode; }
    QVXResComboBox* LimitCalculationsList() const { return m_limitCalculations; }
    QLabel* OperatingModeLabel() const { return m_operatingModeLabel; }
    QLabel* LimitCalculationsLabel() const { return m_limitCalculationsLabel; }
    QLabel* VersionLabel() const { return m_version; }
    bool AreSettingsChanged() const { return m_settingsChanged; }

protected:
    void CreateControls() override;
    void LoadSettings() override;
    void OnBack() override { OnClose(); }

private:
    void StoreChangedSettings();
    void EnableForMode(bool complete, bool protocolEditor);

    CStravoApp& m_app;
    QVXStravoRegistry& m_settings;
    QPushButton* m_buttons[ButtonCount] = {};
    QVXResComboBox* m_operatingMode = nullptr;
    QVXResComboBox* m_limitCalculations = nullptr;
    QLabel* m_operatingModeLabel = nullptr;
    QLabel* m_limitCalculationsLabel = nullptr;
    QLabel* m_version = nullptr;
    bool m_settingsChanged = false;
};
