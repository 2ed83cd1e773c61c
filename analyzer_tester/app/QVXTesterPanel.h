#pragma once

#include <QGroupBox>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QAbstractButton;
class QVXKTRTesterTestController;
class QVXVKTRBoss;

// One group of hardware functions on the bench tester's main dialog. It
// shows only the controls whose hardware the attached devices have, asks
// the acquisition controller to switch outputs, and shows the states the
// controller reports back. Without a controller it is hidden.
class QVXTesterPanel : public QGroupBox
{
    Q_OBJECT
public:
    // What a control of a panel is and when it is placed.
    struct Control
    {
        enum Kind
        {
            Toggle,       // a push-like check button that toggles its switch
            StatusBox,    // shows a digital input; placed when it exists
            TimerBox,     // shows a switch's on-time; placed when the switch exists
            SlowTimerBox, // the same, placed when the switch's minimum runtime is a minute or more
            PortCombo,    // the chromatograph's port volume, switch 10
            PowerLabel,   // a caption placed with its timer box
        };
        int id;
        Kind kind;
        const char* caption;
        int switchId; // or the digital input's index
        // Whether placing this control shows the panel.
        bool countsForShowing = true;
    };
    struct Definition
    {
        int templateId;
        const char* className;
        int groupId;
        const char* groupCaption;
        std::vector<Control> controls;
        // The texts of a status box for true and false.
        const char* statusOn = "";
        const char* statusOff = "";
        // The timer shows hours and minutes instead of hours, minutes, seconds.
        bool hoursAndMinutes = false;
    };
    static constexpr int LineWidth = 500;

    // The definitions of the switch panels, in the order of their templates.
    static const std::vector<Definition>& Definitions();
    static const Definition* DefinitionOf(int templateId);

    QVXTesterPanel(const Definition& definition, QWidget* parent);
    ~QVXTesterPanel() override;

    int TemplateId() const { return m_definition.templateId; }
    QVXKTRTesterTestController* Controller() const { return m_controller; }

    virtual bool Configure(QVXVKTRBoss& boss, QVXKTRTesterTestController* controller);
    virtual void OnOutputChanged(int switchId, bool on);
    virtual void OnDeviceStatus(int index, bool state);
    virtual void OnSwitchReady(int switchId, bool ready);
    virtual void OnSwitchRunTime(int switchId, int seconds);

    // The control of an id (tests); null when the panel has none.
    QWidget* ControlById(int id) const;
    static std::string FormatRunTime(int seconds, bool hoursAndMinutes);

protected:
    // Places the shown controls left to right, wrapping past the line
    // width, and sizes the group to them. Answers whether any was placed.
    bool PlaceControls(const std::vector<QWidget*>& shown, const std::vector<bool>& counts);
    static void ColourStatus(QLabel* box, bool state);

    QVXKTRTesterTestController* m_controller = nullptr;

private:
    bool Exists(QVXVKTRBoss& boss, const Control& control) const;

    Definition m_definition;
    std::vector<QWidget*> m_widgets;
};
