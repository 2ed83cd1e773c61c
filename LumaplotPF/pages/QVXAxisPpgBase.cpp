#include "QVXAxisPpgBase.h"

#include "QVXStartVolumeSpin.h"
#include "QVXWrappingSpinBox.h"

#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace
{
using Kind = QVXPageControlKind;
// Radios of the axis choice form group 1; a page's own radios use others.
constexpr int AxisRadioGroup = 1;
} // namespace

QVXAxisPpgBase::QVXAxisPpgBase(const QString& caption, int helpContext, const Recurring& recurring,
                               std::vector<AxisChoice> choices, std::vector<QVXPageControl> ownControls,
                               std::vector<QVXPageBinding> ownBindings, QWidget* parent)
    : QVXPropertyPage(caption, helpContext, parent), m_choices(std::move(choices))
{
    std::vector<QVXPageControl> controls;
    const int radioHeight = 11;
    controls.push_back(
        {0, Kind::GroupBox, "Axis", {6, 4, 100, 14 + radioHeight * static_cast<int>(m_choices.size())}});
    for (std::size_t index = 0; index < m_choices.size(); ++index)
    {
        const int top = 15 + radioHeight * static_cast<int>(index);
        controls.push_back({m_choices[index].radio,
                            Kind::RadioButton,
                            m_choices[index].caption,
                            {12, top, 94, 10},
                            AxisRadioGroup});
    }
    // Time, volume and flow settings share their places; the radios show one set.
    controls.insert(controls.end(),
                    {
                        {MaximumLabel, Kind::Label, "Maximum:", {110, 12, 40, 9}},
                        {TimeMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, TimeMaxSpin},
                        {VolumeMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, VolumeMaxSpin},
                        {AutoscaleLabel, Kind::Label, "(0 = autoscale)", {188, 12, 60, 9}},
                        {LabelsEveryLabel, Kind::Label, "Labels\nEvery:", {110, 26, 40, 17}},
                        {TimeLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, TimeLabelsSpin},
                        {VolumeLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, VolumeLabelsSpin},
                        {TimeGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
                        {VolumeGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
                    });
    if (recurring.timeMax == nullptr)
        std::erase_if(controls,
                      [](const QVXPageControl& control) {
                          return control.id == TimeMaxEdit || control.id == TimeLabelsEdit ||
                                 control.id == TimeGridCheck;
                      });
    std::vector<QVXPageBinding> bindings;
    if (recurring.timeMax != nullptr)
        bindings = {
            {recurring.timeMaxAsText ? QVXExchange::Text : QVXExchange::SpinValue,
             recurring.timeMax,
             {TimeMaxEdit}},
            {QVXExchange::SpinValue, recurring.timeLabelsEvery, {TimeLabelsEdit}},
            {QVXExchange::Check, recurring.timeGrid, {TimeGridCheck}},
        };
    bindings.insert(bindings.end(), {
                                        {QVXExchange::SpinValue,
                                         "VolumeMax",
                                         {VolumeMaxEdit},
                                         0,
                                         recurring.volumeMaxCheck > 0 ? recurring.volumeMaxCheck : -1},
                                        {QVXExchange::SpinValue, "VolumeLabelsEvery", {VolumeLabelsEdit}},
                                        {QVXExchange::Check, "VolumeGrid", {VolumeGridCheck}},
                                    });
    if (recurring.flow)
    {
        controls.insert(controls.end(),
                        {
                            {FlowLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, FlowLabelsSpin},
                            {FlowGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
                            {ExpiratoryOnlyCheck, Kind::CheckBox, "Expiratory Only:", {166, 46, 82, 10}},
                        });
        bindings.insert(bindings.end(), {
                                            {QVXExchange::SpinValue, "FlowLabelsEvery", {FlowLabelsEdit}},
                                            {QVXExchange::Check, "FlowGrid", {FlowGridCheck}},
                                            {QVXExchange::Check, "ExpiratoryOnly", {ExpiratoryOnlyCheck}},
                                        });
    }
    if (recurring.expiratoryDown)
    {
        controls.push_back(
            {ExpiratoryDownCheck, Kind::CheckBox, recurring.volumeInvertedCaption, {166, 46, 82, 10}});
        bindings.push_back({QVXExchange::Check, "VolumeInverted", {ExpiratoryDownCheck}});
    }
    if (recurring.startVolume)
    {
        controls.insert(controls.end(),
                        {
                            {StartVolumeLabel, Kind::Label, "Start\nVolume:", {110, 60, 40, 17}},
                            {StartVolumeEdit, Kind::SpinEdit, nullptr, {150, 62, 26, 12}, StartVolumeSpin},
                            {StartVolumeMilliliters, Kind::HiddenEdit, nullptr, {}},
                        });
        bindings.push_back({QVXExchange::Text, "StartVolume", {StartVolumeMilliliters}});
    }
    controls.insert(controls.end(), ownControls.begin(), ownControls.end());
    bindings.insert(bindings.end(), ownBindings.begin(), ownBindings.end());
    Build(controls);
    Bind(std::move(bindings));

    if (recurring.startVolume)
        m_startVolume = new QVXStartVolumeSpin(ControlAs<QVXWrappingSpinBox>(StartVolumeEdit),
                                               ControlAs<QLineEdit>(StartVolumeMilliliters), this);
    for (const AxisChoice& choice : m_choices)
    {
        const int radio = choice.radio;
        connect(ControlAs<QRadioButton>(radio), &QRadioButton::clicked, this,
                [this, radio] { ChooseAxis(radio); });
    }
}

void QVXAxisPpgBase::ChooseAxis(int radio)
{
    const auto choice =
        std::find_if(m_choices.begin(), m_choices.end(),
                     [radio](const AxisChoice& candidate) { return candidate.radio == radio; });
    if (choice == m_choices.end())
        return;
    SetChecked(radio, true);
    for (int id : m_toggled)
    {
        if (QWidget* control = Control(id))
            control->setVisible(std::find(choice->shown.begin(), choice->shown.end(), id) !=
                                choice->shown.end());
    }
}

void QVXAxisPpgBase::SetSpinRange(int spinId, int minimum, int maximum)
{
    if (auto* spin = ControlAs<QVXWrappingSpinBox>(spinId))
        spin->setRange(minimum, maximum);
}

void QVXAxisPpgBase::InitStartVolume()
{
    if (m_startVolume != nullptr)
        m_startVolume->Init();
}
