/*
 * Offers one list for each display unit and copies the choices into the shared settings when the
 * page is applied. LISTS, UNIT_SETTING_NAMES, the two widget arrays and SettingOf all go by
 * UnitList, so a new unit needs its place in each of them, in the same order. CreateControls
 * builds the lists, LoadSettings selects the current units and hides what the hardware type does
 * not use, and OnApply writes the selections back. The back button leads to OnApply too, so
 * leaving the page stores its changes.
 */
#include "QVXUnitsDlg.h"

#include "QVXResComboBox.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoStrings.h"
#include "QVXVariable.h"

#include <QLabel>
#include <QPushButton>

#include <utility>
#include <vector>

namespace
{
// Hardware types that show the sGaw / sRaw list and the speed list.
constexpr int HARDWARE_WITH_SPECIFIC_CONDUCTANCE = 20;
constexpr int HARDWARE_WITH_SPEED = 49;

// Where each list's unit is kept among the common settings.
const char* const UNIT_SETTING_NAMES[QVXUnitsDlg::UnitListCount] = {
    "Height Unit", "Weight Unit", "SI Unit", "Temperature Unit", "Pressure Unit", "Speed Unit"};

struct ListLayout
{
    int label;
    QPoint labelAt; // dialog units
    QPoint listAt;
    std::vector<std::pair<int, int>> items; // string id, unit code
};

// The second number of an item is the code kept in the settings, not its position: Celsius is 2
// although it comes first. Changing a code would make settings already stored select another unit.
const ListLayout LISTS[QVXUnitsDlg::UnitListCount] = {
    {IDS_UNITS_HEIGHT,
     {18, 17},
     {46, 29},
     {{IDS_UNIT_IN, 1}, {IDS_UNIT_FT, 2}, {IDS_UNIT_M, 3}, {IDS_UNIT_CMS, 4}}},
    {IDS_UNITS_WEIGHT,
     {18, 45},
     {46, 57},
     {{IDS_UNIT_OZ, 1}, {IDS_UNIT_LB, 2}, {IDS_UNIT_KG, 3}, {IDS_UNIT_GM, 4}}},
    {IDS_UNITS_SPECIFIC_CONDUCTANCE, {18, 74}, {46, 87}, {{IDS_UNIT_ENGLISH, 0}, {IDS_UNIT_SI, 1}}},
    {IDS_UNITS_TEMPERATURE, {133, 17}, {160, 29}, {{IDS_UNIT_CELSIUS, 2}, {IDS_UNIT_FAHRENHEIT, 3}}},
    {IDS_UNITS_BAROMETRIC_PRESSURE,
     {133, 45},
     {160, 57},
     {{IDS_UNIT_MMHG, 0},
      {IDS_UNIT_CMH2O, 1},
      {IDS_UNIT_KPA, 2},
      {IDS_UNIT_HPA, 3},
      {IDS_UNIT_TORR, 4},
      {IDS_UNIT_INHG, 5},
      {IDS_UNIT_INH2O, 6}}},
    {IDS_UNITS_SPEED, {133, 74}, {160, 87}, {{IDS_UNIT_KPH, 4}, {IDS_UNIT_MPH, 5}}},
};
} // namespace

QVXUnitsDlg::QVXUnitsDlg(QVXStravoRegistry& settings, QWidget* parent)
    : QVXTouchPage(parent), m_settings(settings)
{
}

QVXUnitsDlg::~QVXUnitsDlg() = default;

// Returns a reference, so LoadSettings reads and OnApply writes through the same mapping.
// UnitListCount is no list; it is named only to complete the switch.
int& QVXUnitsDlg::SettingOf(UnitList list)
{
    switch (list)
    {
    case Height:
        return m_settings.HeightUnit;
    case Weight:
        return m_settings.WeightUnit;
    case SpecificConductance:
        return m_settings.SIUnit;
    case Temperature:
        return m_settings.TemperatureUnit;
    case BarometricPressure:
        return m_settings.PressureUnit;
    case Speed:
    case UnitListCount:
        break;
    }
    return m_settings.SpeedUnit;
}

void QVXUnitsDlg::CreateControls()
{
    const QVXControlEntry frame[] = {
        {0, QVXControlKind::GroupBox, IDS_UNITS_TITLE, nullptr, {7, 3, 242, 155}},
        {0, QVXControlKind::BackButton, IDS_UNITS_APPLY, nullptr, {2, 165, 30, 25}},
    };
    BuildControls(frame);
    m_apply = BackButton();
    for (int index = 0; index < UnitListCount; ++index)
    {
        const ListLayout& layout = LISTS[index];
        const QVXControlEntry label{0,
                                    QVXControlKind::Label,
                                    layout.label,
                                    nullptr,
                                    {layout.labelAt.x(), layout.labelAt.y(), 105, 8}};
        const QVXControlEntry list{
            0, QVXControlKind::ComboBox, 0, nullptr, {layout.listAt.x(), layout.listAt.y(), 50, 12}};
        // The casts rely on the builder returning a QLabel for a Label entry and a QVXResComboBox
        // for a ComboBox entry.
        m_labels[size_t(index)] = static_cast<QLabel*>(Builder().Build(label));
        m_labels[size_t(index)]->setAlignment(Qt::AlignCenter);
        m_lists[size_t(index)] = static_cast<QVXResComboBox*>(Builder().Build(list));
        for (const auto& [text, value] : layout.items)
            m_lists[size_t(index)]->AddItemAndData(QVXStravoLoadString(text), value);
    }
}

void QVXUnitsDlg::LoadSettings()
{
    for (int index = 0; index < UnitListCount; ++index)
    {
        QVXResComboBox* list = m_lists[size_t(index)];
        // Selected before the signal is connected, so that loading does not count as a change by
        // the user.
        list->SelectItemByData(SettingOf(UnitList(index)));
        connect(list, &QComboBox::currentIndexChanged, this, [this] { m_modified = true; });
    }
    const bool conductance = m_settings.nHardwareType == HARDWARE_WITH_SPECIFIC_CONDUCTANCE;
    const bool speed = m_settings.nHardwareType == HARDWARE_WITH_SPEED;
    // A hidden list still holds the selection made from its setting, so OnApply can go through all
    // lists without losing that unit.
    m_labels[SpecificConductance]->setVisible(conductance);
    m_lists[SpecificConductance]->setVisible(conductance);
    m_labels[Speed]->setVisible(speed);
    m_lists[Speed]->setVisible(speed);
    m_modified = false;
}

void QVXUnitsDlg::OnApply()
{
    if (m_modified)
    {
        for (int index = 0; index < UnitListCount; ++index)
        {
            int value = 0;
            // A list without a selection leaves its setting as it was. Hidden lists are written
            // back too, but they are not marked as chosen below, since the user never saw them.
            if (m_lists[size_t(index)]->GetSelItemData(value))
                SettingOf(UnitList(index)) = value;
            // What the user saw here is his choice, even where it equals
            // the program's default.
            if (m_lists[size_t(index)]->isVisibleTo(this))
                m_settings.MarkChosen("Common", UNIT_SETTING_NAMES[index]);
        }
        m_settings.Store();
        // The display units are static state of QVXVariable, which has to be told besides storing
        // the settings.
        QVXVariable::SetDisplayUnits(m_settings.SIUnit, m_settings.SpeedUnit, m_settings.TemperatureUnit);
        m_modified = false;
    }
    reject();
}
