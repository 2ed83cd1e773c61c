/*
 * Builds the tester's hardware groups from a table and keeps their buttons, boxes and lists in
 * step with the acquisition controller. The constructor makes one hidden widget per table entry,
 * and Configure then asks the boss which entries have hardware and lays those out. Clicks go out
 * to the controller as switch requests, while the On... methods bring reported states back to the
 * widgets. Since m_widgets and the definition's controls share one index, neither may be reordered
 * or filtered alone. Configure must have received a controller before clicks have an effect.
 */
#include "QVXTesterPanel.h"

#include "QVXFormat.h"
#include "QVXKTRTesterTestController.h"
#include "QVXVKTRBoss.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace
{
constexpr int StartX = 3;
constexpr int StartY = 15;
constexpr int RawOutputs = 32;
// Marks a switch id as a raw output number, keeping it apart from the plain ids in the table:
// output 5 becomes 0x8005.
constexpr int RawFlag = 0x8000;
constexpr int PortSwitch = 10;
constexpr QRgb StatusGreen = 0x00FF00;

using Control = QVXTesterPanel::Control;

// Builds one toggle for each raw output, captioned "00" to "31". The ids do not rise evenly with
// the output number (output 8 has 1166 and output 9 has 1165), so they are looked up rather than
// computed.
std::vector<Control> RawOutputControls()
{
    // The button ids of the 32 raw outputs, as the template numbers them.
    static const int ids[RawOutputs] = {1157, 1158, 1159, 1160, 1161, 1162, 1163, 1164, 1166, 1165, 1167,
                                        1168, 1169, 1170, 1171, 1172, 1174, 1173, 1175, 1176, 1177, 1178,
                                        1179, 1180, 1182, 1181, 1183, 1184, 1185, 1186, 1187, 1188};
    // Control keeps a bare char pointer, so the strings must outlive the returned list. They are
    // also all added before the first c_str() is taken, because growth of the vector could move
    // the strings and leave earlier pointers dangling.
    static std::vector<std::string> captions;
    if (captions.empty())
        for (int output = 0; output < RawOutputs; ++output)
            captions.push_back(QVXFormat("%.2d", output));
    std::vector<Control> controls;
    for (int output = 0; output < RawOutputs; ++output)
        controls.push_back(
            {ids[output], Control::Toggle, captions[size_t(output)].c_str(), RawFlag | output});
    return controls;
}
} // namespace

// Built on the first call and kept for the rest of the program, so pointers into it stay valid.
// Control ids are unique within a panel but not across panels: 1101 appears in both the flow and
// the body box groups. A status box's last number counts digital inputs, so its 0 is unrelated to
// switch 0 of the PF gas group.
const std::vector<QVXTesterPanel::Definition>& QVXTesterPanel::Definitions()
{
    static const std::vector<Definition> definitions = {
        {137,
         "QVXPatientValvePanel",
         1093,
         "Valvola Paziente",
         {{1081, Control::Toggle, "Prossimale", 5},
          {1082, Control::Toggle, "Distale", 6},
          {1083, Control::Toggle, "DLCO", 7},
          {1084, Control::Toggle, "Pompa", 24},
          {1129, Control::StatusBox, "", 0}},
         "Pronto",
         "Basso"},
        {138,
         "QVXGXGasPanel",
         1109,
         "GX",
         {{1105, Control::Toggle, "Gas di Calibrazione", 3},
          {1106, Control::Toggle, "Gas di Riferimento", 4},
          {1112, Control::Toggle, "O2 Soak", 25},
          {1110, Control::Toggle, "Aria", 29},
          {1111, Control::Toggle, "Hi CO2 Air", 30},
          {1113, Control::Toggle, "O2 Heater", 23},
          {1107, Control::Toggle, "O2 Zero", 18},
          {1108, Control::Toggle, "Campione Lo", 26},
          {1099, Control::Toggle, "Vuo", 19},
          {1015, Control::SlowTimerBox, "", 19}}},
        {139,
         "QVXPFGasPanel",
         1094,
         "Gas PF",
         {{1096, Control::Toggle, "DLCO", 0},
          {1095, Control::Toggle, "O2", 1},
          {1097, Control::Toggle, "Lavare", 2}}},
        {140,
         "QVXFlowPanel",
         1098,
         "Flusso",
         {{1101, Control::Toggle, "Lavare", 38},
          {1099, Control::Toggle, "Zero", 20},
          {1100, Control::Toggle, "Assenza di Flusso", 21}}},
        {141,
         "QVXGCPanel",
         1104,
         "GC",
         {{1089, Control::Toggle, "Vuo", 8},
          {1092, Control::Toggle, "Vac Select", 37},
          {1090, Control::Toggle, "Esempio", 9},
          {1091, Control::PortCombo, "", PortSwitch},
          {1097, Control::Toggle, "Elio", 16},
          {1013, Control::TimerBox, "", 16, false}}},
        {142,
         "QVXBodyBoxPanel",
         1100,
         "Box Corpo",
         {{1101, Control::Toggle, "Chiudi Vent", 13},
          {1102, Control::Toggle, "Stanza Rif", 14},
          {1103, Control::Toggle, "Pompa Cal", 12}}},
        {143,
         "QVXMouthPanel",
         1107,
         "Bocca",
         {{1095, Control::Toggle, "DPeso", 15}, {1096, Control::Toggle, "Conformità", 17}}},
        {144,
         "QVXNitrogenPanel",
         1108,
         "Azoto",
         {{1098, Control::Toggle, "Vuo", 11}, {1014, Control::TimerBox, "", 11}}},
        {158,
         "QVXPowerPanel",
         1146,
         "Alimentazione",
         {{1147, Control::PowerLabel, "Alimentazione Attivata", 27}, {1148, Control::TimerBox, "", 27}},
         "",
         "",
         true},
        {161, "QVXOscResPanel", 1153, "Osc Res", {{1154, Control::Toggle, "Segnale", 32}}},
        {163, "QVXSolenoidOutputsPanel", 1156, "Uscita Solenoide", RawOutputControls()},
        {164,
         "QVXTreadmillPanel",
         1160,
         "Treadmill",
         {{1161, Control::Toggle, "Start Belt", 34}, {1162, Control::StatusBox, "", 1}},
         "Running",
         "Fermato"},
        {166,
         "QVXPressurePanel",
         1164,
         "Pressione",
         {{1165, Control::Toggle, "Zero", 35}, {1166, Control::Toggle, "Nesuna pressione", 36}}},
        {167, "QVXBloodPressurePanel", 1166, "BloodPr", {{1167, Control::Toggle, "Misura", 39}}},
    };
    return definitions;
}

// Answers null for an id that is not in the table, such as 145.
const QVXTesterPanel::Definition* QVXTesterPanel::DefinitionOf(int templateId)
{
    for (const Definition& definition : Definitions())
        if (definition.templateId == templateId)
            return &definition;
    return nullptr;
}

// Works on its own copy of the definition. Every control gets a widget, even if its hardware is
// absent, so that positions in m_widgets match those in the controls.
QVXTesterPanel::QVXTesterPanel(const Definition& definition, QWidget* parent)
    : QGroupBox(QString::fromUtf8(definition.groupCaption), parent), m_definition(definition)
{
    setObjectName(definition.className);
    for (const Control& control : m_definition.controls)
    {
        QWidget* widget = nullptr;
        switch (control.kind)
        {
        case Control::Toggle:
        {
            auto* button = new QPushButton(QString::fromUtf8(control.caption), this);
            button->setCheckable(true);
            // Copied so that the handler holds the number itself and not a reference to the loop's
            // control.
            const int switchId = control.switchId;
            // Connected to clicked, which a user's press emits but setChecked does not.
            // OnOutputChanged can therefore update the button without toggling the switch again.
            connect(button, &QPushButton::clicked, this,
                    [this, switchId]
                    {
                        if (m_controller != nullptr)
                            m_controller->ToggleSwitch(IO_SWITCH_ID(switchId));
                    });
            widget = button;
            break;
        }
        case Control::StatusBox:
        case Control::TimerBox:
        case Control::SlowTimerBox:
        {
            auto* box = new QLabel(this);
            box->setAlignment(Qt::AlignCenter);
            box->setFont(QFont("Times New Roman", 10, QFont::Bold));
            // Needed for the background set by ColourStatus to be painted; otherwise the parent's
            // would show through.
            box->setAutoFillBackground(true);
            box->setMinimumWidth(control.kind == Control::StatusBox ? 70 : 80);
            box->setFrameShape(QFrame::Box);
            widget = box;
            break;
        }
        case Control::PortCombo:
        {
            auto* combo = new QComboBox(this);
            combo->addItem("50 cc", 50);
            combo->addItem("500 cc", 500);
            // The activated signal comes from a user's choice, not from setCurrentIndex, so a
            // reported state is not sent back as a command. Choosing 500 cc turns the switch on
            // and 50 cc turns it off.
            connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                    [this, combo](int index)
                    {
                        if (m_controller != nullptr)
                            m_controller->SetSwitch(IO_SWITCH_ID(PortSwitch),
                                                    combo->itemData(index).toInt() == 500);
                    });
            widget = combo;
            break;
        }
        case Control::PowerLabel:
            widget = new QLabel(QString::fromUtf8(control.caption), this);
            break;
        }
        widget->setObjectName(QString::number(control.id));
        widget->adjustSize();
        // An explicitly hidden child stays hidden when the group is shown, so PlaceControls has to
        // show each one it places.
        widget->hide();
        m_widgets.push_back(widget);
    }
    hide();
}

QVXTesterPanel::~QVXTesterPanel() = default;

// Finds the first control with this id, whether or not it is currently placed.
QWidget* QVXTesterPanel::ControlById(int id) const
{
    for (size_t index = 0; index < m_widgets.size(); ++index)
        if (m_definition.controls[index].id == id)
            return m_widgets[index];
    return nullptr;
}

// Decides from the attached devices whether a control gets a place. Toggles, plain timer boxes,
// the port list and the power label all depend on the switch being there.
bool QVXTesterPanel::Exists(QVXVKTRBoss& boss, const Control& control) const
{
    switch (control.kind)
    {
    case Control::StatusBox:
        return QVXKTRTesterTestController::HasDigitalInput(boss, control.switchId);
    case Control::SlowTimerBox:
    {
        // Both start at zero, so a minimum runtime that is not filled in leaves the box out. A
        // minimum of 59 seconds is also too short, while 60 places it.
        int secondsOn = 0, minimumRuntime = 0;
        boss.IsSwitchReady(control.switchId, secondsOn, minimumRuntime);
        return minimumRuntime > 59;
    }
    default:
        return boss.HasSwitch(control.switchId);
    }
}

// May be called again when the devices or the controller change, as it starts by hiding the group
// and judges every control afresh. The controller is kept as a plain pointer and is not owned, so
// it has to stay alive until another call replaces it. Answers whether the group is now shown.
bool QVXTesterPanel::Configure(QVXVKTRBoss& boss, QVXKTRTesterTestController* controller)
{
    hide();
    // Stored before the null check, so passing null also detaches the handlers from the previous
    // controller.
    m_controller = controller;
    if (controller == nullptr)
        return false;
    std::vector<QWidget*> shown;
    std::vector<bool> counts;
    for (size_t index = 0; index < m_widgets.size(); ++index)
    {
        const Control& control = m_definition.controls[index];
        if (!Exists(boss, control))
        {
            m_widgets[index]->hide();
            continue;
        }
        // The two lists grow together, giving each placed widget its flag at the same position.
        shown.push_back(m_widgets[index]);
        counts.push_back(control.countsForShowing);
    }
    return PlaceControls(shown, counts);
}

// Here x is the right edge of the row so far and y its top. Three widgets 200 wide and 25 high end
// at 203, 403 and 603; the last passes 500, so it moves to x 3 on a row at y 40. The group then
// measures 407 by 69.
bool QVXTesterPanel::PlaceControls(const std::vector<QWidget*>& shown, const std::vector<bool>& counts)
{
    int x = StartX, y = StartY, rowHeight = 0, widest = 0;
    for (QWidget* widget : shown)
    {
        widget->show();
        // Status and timer boxes start without text, so their minimum width is what reserves room
        // for the later readout.
        const QSize size = widget->sizeHint().expandedTo(widget->minimumSize());
        rowHeight = std::max(rowHeight, size.height());
        int left = x;
        x += size.width();
        // By now rowHeight includes the widget that is being moved, so a tall one also pushes its
        // new row further down.
        if (x > LineWidth && rowHeight > 0)
        {
            left = StartX;
            x = StartX + size.width();
            y += rowHeight;
            rowHeight = size.height();
        }
        widget->setGeometry(left, y, size.width(), size.height());
        widest = std::max(widest, x);
    }
    // With no widgets, or none that counts, the group is not shown. It is not hidden here either:
    // Configure has done that beforehand.
    const bool any = std::find(counts.begin(), counts.end(), true) != counts.end();
    if (!any)
    {
        for (QWidget* widget : shown)
            widget->hide();
        return false;
    }
    resize(widest + 4, rowHeight + y + 4);
    show();
    return true;
}

// True gives black on green, false gives red on white. The text is left to the callers.
void QVXTesterPanel::ColourStatus(QLabel* box, bool state)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, state ? QColor(StatusGreen) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, state ? QColor(Qt::black) : QColor(Qt::red));
    box->setPalette(palette);
}

// Brings buttons and the port list to the state the controller reports, which also corrects a
// button that flipped on a click. The kind tells which widget class the constructor made, and the
// casts rely on that.
void QVXTesterPanel::OnOutputChanged(int switchId, bool on)
{
    for (size_t index = 0; index < m_widgets.size(); ++index)
    {
        const Control& control = m_definition.controls[index];
        // The scan goes on after a match, since controls may share a switch: in the GX group, 19
        // belongs to a toggle and a timer box.
        if (control.switchId != switchId)
            continue;
        if (control.kind == Control::Toggle)
            static_cast<QPushButton*>(m_widgets[index])->setChecked(on);
        else if (control.kind == Control::PortCombo)
        {
            auto* combo = static_cast<QComboBox*>(m_widgets[index]);
            // The lookup goes by item data, so the order of the entries does not matter.
            combo->setCurrentIndex(combo->findData(on ? 500 : 50));
        }
    }
}

// Index is a digital input number. The kind is tested as well, because a toggle may carry the same
// number as a switch id.
void QVXTesterPanel::OnDeviceStatus(int index, bool state)
{
    for (size_t position = 0; position < m_widgets.size(); ++position)
    {
        const Control& control = m_definition.controls[position];
        if (control.kind != Control::StatusBox || control.switchId != index)
            continue;
        auto* box = static_cast<QLabel*>(m_widgets[position]);
        box->setText(QString::fromUtf8(state ? m_definition.statusOn : m_definition.statusOff));
        ColourStatus(box, state);
    }
}

// Changes just the colours of the timer boxes; their text comes from OnSwitchRunTime, and the two
// may arrive in either order.
void QVXTesterPanel::OnSwitchReady(int switchId, bool ready)
{
    for (size_t index = 0; index < m_widgets.size(); ++index)
    {
        const Control& control = m_definition.controls[index];
        if ((control.kind == Control::TimerBox || control.kind == Control::SlowTimerBox) &&
            control.switchId == switchId)
            ColourStatus(static_cast<QLabel*>(m_widgets[index]), ready);
    }
}

// For 3725 seconds the long form gives "01:02:05" and the short form "01:02", dropping the odd
// seconds. Hours are not wrapped at a day or cut to two digits, so 360000 seconds gives
// "100:00:00".
std::string QVXTesterPanel::FormatRunTime(int seconds, bool hoursAndMinutes)
{
    if (hoursAndMinutes)
    {
        const int minutes = seconds / 60;
        return QVXFormat("%.2d:%.2d", minutes / 60, minutes % 60);
    }
    return QVXFormat("%.2d:%.2d:%.2d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

// Writes the on-time into both kinds of timer box. The form is fixed per group, and the power
// group is the one that uses hours and minutes.
void QVXTesterPanel::OnSwitchRunTime(int switchId, int seconds)
{
    for (size_t index = 0; index < m_widgets.size(); ++index)
    {
        const Control& control = m_definition.controls[index];
        if ((control.kind == Control::TimerBox || control.kind == Control::SlowTimerBox) &&
            control.switchId == switchId)
            static_cast<QLabel*>(m_widgets[index])
                ->setText(QString::fromStdString(FormatRunTime(seconds, m_definition.hoursAndMinutes)));
    }
}
