/*
 * Assembles an axis settings page from tables: the constructor collects rows for the recurring
 * widgets a page asks for, adds the page's own rows and bindings, and builds and binds them in one
 * go. Settings of different axes lie on top of each other, so a page is readable only after
 * ChooseAxis has shown one axis's set and hidden the rest. AxesOf and LiveVolumeAxes prepare the
 * choices, controls and bindings that the second constructor takes, and that constructor also
 * works out which widgets to toggle. Ranges and the start volume are set afterwards, on the built
 * widgets.
 */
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

// Leaves the list of toggled widgets empty: a page using this constructor has to call SetToggled
// itself, or ChooseAxis will check the radio without showing or hiding anything.
QVXAxisPpgBase::QVXAxisPpgBase(const QString& caption, int helpContext, const Recurring& recurring,
                               std::vector<AxisChoice> choices, std::vector<QVXPageControl> ownControls,
                               std::vector<QVXPageBinding> ownBindings, QWidget* parent)
    : QVXPropertyPage(caption, helpContext, parent), m_choices(std::move(choices))
{
    std::vector<QVXPageControl> controls;
    const int radioHeight = 11;
    // The box grows with the radios: three give a height of 14 + 33 = 47, so it ends at 51, just
    // below the last radio, which starts at 15 + 22 = 37 and is 10 high.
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
    // Only the edits and the grid box go; the Maximum, autoscale and Labels Every texts stay
    // because the other axes use them too. The spin ids need no test of their own, being part of
    // the edits' rows.
    if (!recurring.volume)
        std::erase_if(controls,
                      [](const QVXPageControl& control) {
                          return control.id == VolumeMaxEdit || control.id == VolumeLabelsEdit ||
                                 control.id == VolumeGridCheck;
                      });
    if (recurring.timeMax == nullptr)
        std::erase_if(controls,
                      [](const QVXPageControl& control) {
                          return control.id == TimeMaxEdit || control.id == TimeLabelsEdit ||
                                 control.id == TimeGridCheck;
                      });
    std::vector<QVXPageBinding> bindings;
    // This assignment replaces the whole list, so it has to stay ahead of the insertions below. A
    // check of 0 in Recurring is handed to the binding as -1.
    if (recurring.timeMax != nullptr)
        bindings = {
            {recurring.timeMaxAsText ? QVXExchange::Text : QVXExchange::SpinValue,
             recurring.timeMax,
             {TimeMaxEdit},
             0,
             recurring.timeMaxCheck > 0 ? recurring.timeMaxCheck : -1},
            {QVXExchange::SpinValue, recurring.timeLabelsEvery, {TimeLabelsEdit}},
            {QVXExchange::Check, recurring.timeGrid, {TimeGridCheck}},
        };
    if (recurring.volume)
        bindings.insert(bindings.end(), {
                                            {QVXExchange::SpinValue,
                                             "VolumeMax",
                                             {VolumeMaxEdit},
                                             0,
                                             recurring.volumeMaxCheck > 0 ? recurring.volumeMaxCheck : -1},
                                            {QVXExchange::SpinValue, "VolumeLabelsEvery", {VolumeLabelsEdit}},
                                            {QVXExchange::Check, "VolumeGrid", {VolumeGridCheck}},
                                        });
    // The flow edit and grid box take the same places as those of time and volume, so their ids
    // belong in the toggled list of a page that has them.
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
    // This box lies exactly where Expiratory Only does; a page with both must show them under
    // different radios.
    if (recurring.expiratoryDown)
    {
        controls.push_back(
            {ExpiratoryDownCheck, Kind::CheckBox, recurring.volumeInvertedCaption, {166, 46, 82, 10}});
        bindings.push_back({QVXExchange::Check, "VolumeInverted", {ExpiratoryDownCheck}});
    }
    // Only the hidden edit is bound to StartVolume. The visible spin box has no binding and
    // depends on the QVXStartVolumeSpin created below, which is given both widgets.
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
    // The widgets must be built before the lookups by id that follow.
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

// The choices are copied while controls and bindings are moved, because the body still reads
// axes.choices after the delegated constructor has run.
QVXAxisPpgBase::QVXAxisPpgBase(const QString& caption, int helpContext, const Recurring& recurring, Axes axes,
                               QWidget* parent)
    : QVXAxisPpgBase(caption, helpContext, recurring, axes.choices, std::move(axes.controls),
                     std::move(axes.bindings), parent)
{
    std::vector<int> toggled;
    for (const AxisChoice& choice : axes.choices)
        for (int id : choice.shown)
            if (std::find(toggled.begin(), toggled.end(), id) == toggled.end())
                toggled.push_back(id);
    SetToggled(std::move(toggled));
}

// Keeps the order of both lists, which matters for the choices: the constructor stacks the radios
// from top to bottom in that order.
void QVXAxisPpgBase::Axes::Append(Axes more)
{
    choices.insert(choices.end(), std::make_move_iterator(more.choices.begin()),
                   std::make_move_iterator(more.choices.end()));
    controls.insert(controls.end(), more.controls.begin(), more.controls.end());
    bindings.insert(bindings.end(), more.bindings.begin(), more.bindings.end());
}

// The volume choice may name widgets the page doesn't have, such as ExpiratoryDownCheck without
// Recurring::expiratoryDown, since ChooseAxis skips ids that have no widget.
QVXAxisPpgBase::Axes QVXAxisPpgBase::LiveVolumeAxes(int timeRadio, int volumeRadio, int startVolumeAutoLabel,
                                                    const std::vector<OwnAxis>& own)
{
    Axes axes;
    axes.choices = {
        {timeRadio,
         "Time",
         {MaximumLabel, AutoscaleLabel, LabelsEveryLabel, TimeMaxEdit, TimeLabelsEdit, TimeGridCheck}},
        {volumeRadio,
         "Volume",
         {MaximumLabel, AutoscaleLabel, LabelsEveryLabel, VolumeMaxEdit, VolumeLabelsEdit, VolumeGridCheck,
          ExpiratoryDownCheck, StartVolumeEdit, StartVolumeLabel, startVolumeAutoLabel}},
    };
    // Starts at 180, just right of the start volume spin box, which ends at 150 + 26 = 176.
    axes.controls = {{startVolumeAutoLabel, Kind::Label, "(0 = auto)", {180, 64, 50, 9}}};
    axes.Append(AxesOf(own));
    return axes;
}

// Turns each axis into one radio choice plus the rows and bindings of its widgets. An axis with no
// labels edit, no grid box and autoscale off ends up with two shown ids, MaximumLabel and its
// limit edit, and with one control and one binding.
QVXAxisPpgBase::Axes QVXAxisPpgBase::AxesOf(const std::vector<OwnAxis>& own)
{
    Axes axes;
    for (const OwnAxis& axis : own)
    {
        AxisChoice choice{axis.radio, axis.caption, {MaximumLabel}};
        if (axis.autoscale)
            choice.shown.push_back(AutoscaleLabel);
        if (axis.labelsEdit != 0)
            choice.shown.push_back(LabelsEveryLabel);
        choice.shown.push_back(axis.limitEdit);
        axes.controls.push_back({axis.limitEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, axis.limitSpin});
        axes.bindings.push_back({QVXExchange::SpinValue, axis.limitProperty, {axis.limitEdit}});
        // The edit, its spin and its property go together: a nonzero labelsEdit needs
        // labelsProperty set as well, as the binding takes it unchecked. The same holds for
        // gridCheck and gridProperty.
        if (axis.labelsEdit != 0)
        {
            choice.shown.push_back(axis.labelsEdit);
            axes.controls.push_back(
                {axis.labelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, axis.labelsSpin});
            axes.bindings.push_back({QVXExchange::SpinValue, axis.labelsProperty, {axis.labelsEdit}});
        }
        if (axis.gridCheck != 0)
        {
            choice.shown.push_back(axis.gridCheck);
            axes.controls.push_back({axis.gridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}});
            axes.bindings.push_back({QVXExchange::Check, axis.gridProperty, {axis.gridCheck}});
        }
        axes.choices.push_back(std::move(choice));
    }
    return axes;
}

// Serves both the radios' clicks and calls from a page's own code, which is why it checks the
// radio itself. A radio that is not among the choices changes nothing.
void QVXAxisPpgBase::ChooseAxis(int radio)
{
    const auto choice =
        std::find_if(m_choices.begin(), m_choices.end(),
                     [radio](const AxisChoice& candidate) { return candidate.radio == radio; });
    if (choice == m_choices.end())
        return;
    SetChecked(radio, true);
    // Goes through every toggled id, not just the shown ones, so that the previous axis's widgets
    // disappear from the places the new ones need. An id in the choice's shown list but missing
    // from m_toggled is left as it was.
    for (int id : m_toggled)
    {
        if (QWidget* control = Control(id))
            control->setVisible(std::find(choice->shown.begin(), choice->shown.end(), id) !=
                                choice->shown.end());
    }
}

// Does nothing when the page has no such spin box, so shared set-up can run on pages that left out
// an axis.
void QVXAxisPpgBase::SetSpinRange(int spinId, int minimum, int maximum)
{
    if (auto* spin = ControlAs<QVXWrappingSpinBox>(spinId))
        spin->setRange(minimum, maximum);
}

void QVXAxisPpgBase::SetSpinStep(int spinId, int step)
{
    if (auto* spin = ControlAs<QVXWrappingSpinBox>(spinId))
        spin->setSingleStep(step);
}

// The maxima start at 0 because 0 stands for autoscale, while the label intervals start at 1 and
// so can't be set to zero.
void QVXAxisPpgBase::SetTimeAndVolumeRanges(int timeMax)
{
    SetSpinRange(TimeMaxSpin, 0, timeMax);
    SetSpinRange(TimeLabelsSpin, 1, 20);
    SetSpinRange(VolumeMaxSpin, 0, 10);
    SetSpinRange(VolumeLabelsSpin, 1, 5);
}

// Has no effect on a page without a start volume, where m_startVolume stays null.
void QVXAxisPpgBase::InitStartVolume()
{
    if (m_startVolume != nullptr)
        m_startVolume->Init();
}
