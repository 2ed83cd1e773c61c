#include "QVXUnitsDlg.h"

#include "QVXResComboBox.h"
#include "QVXShellLayout.h"
#include "QVXStravoRegistry.h"
#include "QVXVariable.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <utility>
#include <vector>

namespace
{
// Hardware types that show the sGaw / sRaw list and the speed list.
constexpr int HARDWARE_WITH_SPECIFIC_CONDUCTANCE = 20;
constexpr int HARDWARE_WITH_SPEED = 49;

struct ListLayout
{
    const char* label;
    QPoint labelAt; // dialog units
    QPoint listAt;
    std::vector<std::pair<const char*, int>> items;
};

const ListLayout LISTS[QVXUnitsDlg::UnitListCount] = {
    {"Height:", {18, 17}, {46, 29}, {{"in", 1}, {"ft", 2}, {"m", 3}, {"cms", 4}}},
    {"Weight:", {18, 45}, {46, 57}, {{"oz", 1}, {"lb", 2}, {"kg", 3}, {"gm", 4}}},
    {"sGaw / sRaw:", {18, 74}, {46, 87}, {{"English", 0}, {"SI", 1}}},
    {"Temperature:", {133, 17}, {160, 29}, {{"C", 2}, {"F", 3}}},
    {"Barometric Pressure:",
     {133, 45},
     {160, 57},
     {{"mmHg", 0}, {"cmH2O", 1}, {"kPa", 2}, {"hPa", 3}, {"torr", 4}, {"inHg", 5}, {"inH2O", 6}}},
    {"Speed:", {133, 74}, {160, 87}, {{"KPH", 4}, {"MPH", 5}}},
};
} // namespace

QVXUnitsDlg::QVXUnitsDlg(QVXStravoRegistry& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

QVXUnitsDlg::~QVXUnitsDlg() = default;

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

void QVXUnitsDlg::OnInitDialog()
{
    if (m_initialized)
        return;
    m_initialized = true;
    setFixedSize(QVXDialogUnitsToPixels(0, 0, 256, 192).size());
    auto* group = new QGroupBox("Units", this);
    group->setGeometry(QVXDialogUnitsToPixels(7, 3, 242, 155));

    for (int index = 0; index < UnitListCount; ++index)
    {
        const ListLayout& layout = LISTS[index];
        auto* label = new QLabel(layout.label, this);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(QVXDialogUnitsToPixels(layout.labelAt.x(), layout.labelAt.y(), 105, 8));
        auto* list = new QVXResComboBox(this);
        list->setGeometry(QVXDialogUnitsToPixels(layout.listAt.x(), layout.listAt.y(), 50, 12));
        for (const auto& [text, value] : layout.items)
            list->AddItemAndData(text, value);
        list->SelectItemByData(SettingOf(UnitList(index)));
        connect(list, &QComboBox::currentIndexChanged, this, [this] { m_modified = true; });
        m_labels[size_t(index)] = label;
        m_lists[size_t(index)] = list;
    }
    const bool conductance = m_settings.nHardwareType == HARDWARE_WITH_SPECIFIC_CONDUCTANCE;
    const bool speed = m_settings.nHardwareType == HARDWARE_WITH_SPEED;
    m_labels[SpecificConductance]->setVisible(conductance);
    m_lists[SpecificConductance]->setVisible(conductance);
    m_labels[Speed]->setVisible(speed);
    m_lists[Speed]->setVisible(speed);

    m_apply = new QPushButton(this);
    m_apply->setGeometry(QVXDialogUnitsToPixels(2, 165, 30, 25));
    m_apply->setIcon(QVXBackButtonIcon());
    m_apply->setIconSize(m_apply->size() * 3 / 4);
    m_apply->setToolTip("Apply");
    connect(m_apply, &QPushButton::clicked, this, &QVXUnitsDlg::OnApply);
    m_modified = false;
    move(0, 0);
    raise();
}

int QVXUnitsDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void QVXUnitsDlg::OnApply()
{
    if (m_modified)
    {
        for (int index = 0; index < UnitListCount; ++index)
        {
            int value = 0;
            if (m_lists[size_t(index)]->GetSelItemData(value))
                SettingOf(UnitList(index)) = value;
        }
        m_settings.Store();
        QVXVariable::SetDisplayUnits(m_settings.SIUnit, m_settings.SpeedUnit, m_settings.TemperatureUnit);
        m_modified = false;
    }
    reject();
}
