/*
 * Sets up an axis page whose radio buttons each bring their own set of controls: time, volume, and
 * a third with just a label. The constructor hands these sets to the base and then names the
 * toggled controls and the spin ranges. InitPage starts on the time axis.
 */
#include "QVXMVVPpgAxis.h"

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
} // namespace

QVXMVVPpgAxis::QVXMVVPpgAxis(QWidget* parent)
    : QVXAxisPpgBase("Axis", HelpContextId, {.startVolume = true, .expiratoryDown = true},
                     {
                         {TimeRadio,
                          "Time",
                          {Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck, Base::MaximumLabel,
                           Base::LabelsEveryLabel, Base::AutoscaleLabel}},
                         {VolumeRadio,
                          "Volume",
                          {Base::VolumeMaxEdit, Base::VolumeLabelsEdit, Base::VolumeGridCheck,
                           Base::ExpiratoryDownCheck, Base::StartVolumeEdit, Base::StartVolumeLabel,
                           Base::MaximumLabel, Base::LabelsEveryLabel, Base::AutoscaleLabel}},
                         {TotalVolumeRadio, "Total Volume", {NoPropertiesLabel}},
                     },
                     {{NoPropertiesLabel, Kind::Label, "No properties available.", {110, 40, 136, 9}}}, {},
                     parent)
{
    // This is the union of the three sets above; a control shared by two axes, such as
    // MaximumLabel, appears once. A control added to a set belongs in this list too.
    SetToggled({Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit,
                Base::VolumeLabelsEdit, Base::VolumeGridCheck, Base::ExpiratoryDownCheck,
                Base::StartVolumeEdit, Base::StartVolumeLabel, Base::MaximumLabel, Base::LabelsEveryLabel,
                Base::AutoscaleLabel, NoPropertiesLabel});
    // A maximum may go down to 0, while a label step starts at 1.
    SetSpinRange(Base::TimeMaxSpin, 0, 40);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::TimeLabelsSpin, 1, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
}

void QVXMVVPpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
