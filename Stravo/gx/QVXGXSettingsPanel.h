#pragma once

#include "QVXExProtocolsCollection.h"
#include "QVXGXScriptsCollection.h"
#include "QVXVisit.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QVXGXDlg;
class QVXGXTest;
class QVXResComboBox;
class QVXVTKEdit;
class QLineEdit;

// Page 1 of the exercise screen's settings: the external and mechanical
// dead space of the test, written into the test when it starts and, with
// "Settings Persist" ticked, kept as the defaults of the instrument type.
class QVXGXSettingsDeadSpacePnl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RESET_EXTERNAL_ML = 20;
    static constexpr int RESET_MECHANICAL_ML = 85;

    QVXGXSettingsDeadSpacePnl(QVXGXDlg& screen, QWidget* parent);

    void LoadFromTest();
    void OnReset();
    // Writes changed dead spaces; the changed flag, which stays set. A
    // stored test keeps those it ran with.
    bool Apply();
    // The dead spaces take input only while the test may take them.
    void RefreshEnabling();

    QVXVTKEdit* External() const { return m_external; }
    QVXVTKEdit* Mechanical() const { return m_mechanical; }
    QPushButton* ResetButton() const { return m_reset; }
    QCheckBox* Persist() const { return m_persist; }
    QPushButton* NextPageButton() const { return m_next; }
    bool IsChanged() const { return m_changed; }

signals:
    void NextPage();

private:
    bool MayChangeDeadSpaces() const;

    QVXGXDlg& m_screen;
    QVXVTKEdit* m_external = nullptr;
    QVXVTKEdit* m_mechanical = nullptr;
    QPushButton* m_reset = nullptr;
    QCheckBox* m_persist = nullptr;
    QPushButton* m_next = nullptr;
    bool m_loading = false;
    bool m_changed = false;
};

// Page 0 of the exercise screen's settings: the script and the exercise
// protocol of the test, the ramp of the protocol, the predicted maximal work
// rate, blood pressures and body fat. Every change is written at once into
// the visit, its test and the settings; nothing waits for an apply.
class QVXGXSettingsKinoraPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HARDWARE_EXERCISE_CART = 49;
    static constexpr int HARDWARE_METABOLIC_CART = 32;

    QVXGXSettingsKinoraPanel(QVXGXDlg& screen, QWidget* parent);

    // Fills the lists and fields once from the database, the visit and its
    // test, writing the test's defaults on the way.
    void Fill();
    void FillScripts();
    void FillProtocols();
    void FillFromVisit();
    // The current settings into a test still to be run: breath limits, dead
    // spaces by cart, and the selected script's settings and detection.
    void ApplySettingsToNewTest();
    void EnableForReview();
    void ShowForScriptType(int scriptType);
    void OnScriptChanged();
    void OnBikeProtocolChanged();
    void OnTreadmillProtocolChanged();
    void OnRampValueChanged(QVXVTKEdit* field);
    bool UpdateTest();
    void CopyScriptSettings();

    QVXExProtocol* GetSelectedProtocol() const { return m_selectedProtocol; }
    QVXGXScript* GetSelectedScript() const { return m_selectedScript; }
    // What the site has not set up for a new test here, and where it is set
    // up: no script this cart lists, or no protocol for the device of the
    // chosen script; empty when nothing is missing.
    std::string MissingSetUp() const;
    QVXResComboBox* Scripts() const { return m_scripts; }
    QVXResComboBox* BikeProtocols() const { return m_bikeProtocols; }
    QVXResComboBox* TreadmillProtocols() const { return m_treadmillProtocols; }
    QVXVTKEdit* Freewheel() const { return m_freewheel; }
    QVXVTKEdit* WorkRate() const { return m_workRate; }
    QVXVTKEdit* TargetMETs() const { return m_targetMETs; }
    QVXVTKEdit* MaxSpeed() const { return m_maxSpeed; }
    QVXVTKEdit* RampMinutes() const { return m_rampMinutes; }
    QVXVTKEdit* PredictedWork() const { return m_predictedWork; }
    QVXVTKEdit* BodyFat() const { return m_bodyFat; }
    QLineEdit* SupineSystolic() const { return m_supine[0]; }
    QLineEdit* SupineDiastolic() const { return m_supine[1]; }
    QLineEdit* StandingSystolic() const { return m_standing[0]; }
    QLineEdit* StandingDiastolic() const { return m_standing[1]; }

signals:
    void NextPage();

private:
    QVXGXTest* Test() const;
    // The visit's guard over its exercise test (no visit: nothing to keep).
    bool MayChange(QVXVisit::GXTestSetting setting) const;
    // Input is taken where the visit allows new tests and the test the
    // setting.
    bool Editable(QVXVisit::GXTestSetting setting) const;
    // The ramp fields show the test's own ramp.
    void ShowTestRamp();
    // A list shows the test's own script or protocol again (else the page's
    // selection, which stays).
    void ShowTestScript();
    void ShowTestProtocol(QVXResComboBox* list);
    void ShowTestChoice(QVXResComboBox* list, const std::string& testName, const std::string& selectedName);
    void SetField(QVXVTKEdit* field, double value, int decimals);
    // The upper limit of a ramp field; 0 for the other fields.
    double FieldLimit(const QVXVTKEdit* field) const;
    void SetRowLabel(QLabel* label, const char* text);
    const class QVXVariable* SpeedVariable() const;

    QVXGXDlg& m_screen;
    QVXGXScriptsCollection m_scriptList;
    QVXExProtocolsCollection m_protocolList;
    QVXGXScript* m_selectedScript = nullptr;
    QVXExProtocol* m_selectedProtocol = nullptr;
    QVXResComboBox* m_scripts = nullptr;
    QVXResComboBox* m_bikeProtocols = nullptr;
    QVXResComboBox* m_treadmillProtocols = nullptr;
    QVXVTKEdit* m_freewheel = nullptr;
    QVXVTKEdit* m_workRate = nullptr;
    QVXVTKEdit* m_targetMETs = nullptr;
    QVXVTKEdit* m_maxSpeed = nullptr;
    QVXVTKEdit* m_rampMinutes = nullptr;
    QVXVTKEdit* m_predictedWork = nullptr;
    QVXVTKEdit* m_bodyFat = nullptr;
    QLineEdit* m_supine[2] = {nullptr, nullptr};
    QLineEdit* m_standing[2] = {nullptr, nullptr};
    QLabel* m_usePredicted = nullptr;
    QLabel* m_row1 = nullptr;
    QLabel* m_row2 = nullptr;
    QLabel* m_row3 = nullptr;
    QPushButton* m_next = nullptr;
    bool m_initialising = false;
    bool m_writingFields = false;
};

// The settings view of the exercise screen: the two pages in one place, the
// ">>" of each turning to the other. The screen creates it, has the dead
// space written and takes the chosen protocol at Start, and disables it
// while a test runs.
class QVXGXSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    QVXGXSettingsPanel(QVXGXDlg& screen, QWidget* parent);

    void Fill();
    // A stored test replaced by a new one: the new test takes the settings
    // and the pages take input again.
    void PrepareNewTest();
    // The stored test is back from a new run that never breathed: the
    // pages show it again and take input as on any stored test.
    void ShowStoredTestAgain();
    void ShowPage(int page);
    void OnNextPage();
    int GetPage() const { return m_page; }
    bool ApplyDeadSpace() { return m_deadSpace->Apply(); }
    QVXExProtocol* GetSelectedProtocol() const { return m_kinora->GetSelectedProtocol(); }
    void RefreshEnabling();
    QVXGXSettingsKinoraPanel* Kinora() const { return m_kinora; }
    QVXGXSettingsDeadSpacePnl* DeadSpace() const { return m_deadSpace; }

private:
    QVXGXDlg& m_screen;
    QVXGXSettingsKinoraPanel* m_kinora = nullptr;
    QVXGXSettingsDeadSpacePnl* m_deadSpace = nullptr;
    int m_page = 0;
};
