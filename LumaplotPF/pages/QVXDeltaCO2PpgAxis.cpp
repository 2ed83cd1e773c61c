/*
 * Sets up an axis page with time, volume, total exhaled volume and CO2 choices. The base class
 * supplies the time and volume controls; this class adds only two grid boxes with their bindings.
 * After construction has set the toggled controls and spin limits, InitPage selects the time axis
 * and prepares the start volume.
 */
#include "QVXDeltaCO2PpgAxis.h"

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
} // namespace

// The exhaled volume and CO2 axes offer nothing but a grid box. Both boxes share the rectangle
// {110, 46, 50, 10}, so they must stay on separate axes or one would cover the other.
QVXDeltaCO2PpgAxis::QVXDeltaCO2PpgAxis(QWidget* parent)
    : QVXAxisPpgBase("Axis", HelpContextId, {.startVolume = true, .expiratoryDown = true},
                     {
                         {TimeRadio,
                          "Time",
                          {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel,
                           Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck}},
                         {VolumeRadio,
                          "Volume",
                          {Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel,
                           Base::VolumeMaxEdit, Base::VolumeLabelsEdit, Base::VolumeGridCheck,
                           Base::ExpiratoryDownCheck, Base::StartVolumeEdit, Base::StartVolumeLabel}},
                         {ExhaledVolumeRadio, "Total Exhaled Volume", {ExhaledVolumeGridCheck}},
                         {CO2Radio, "CO2", {CO2GridCheck}},
                     },
                     {
                         {CO2GridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
                         {ExhaledVolumeGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
                     },
                     {
                         {QVXExchange::Check, "CO2Grid", {CO2GridCheck}},
                         {QVXExchange::Check, "TotalExhaledVolumeGrid", {ExhaledVolumeGridCheck}},
                     },
                     parent)
{
    // Holds every control named in the four axis lists; keep it in step with them.
    SetToggled({Base::MaximumLabel, Base::AutoscaleLabel, Base::LabelsEveryLabel, Base::TimeMaxEdit,
                Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit, Base::VolumeLabelsEdit,
                Base::VolumeGridCheck, Base::ExpiratoryDownCheck, Base::StartVolumeEdit,
                Base::StartVolumeLabel, CO2GridCheck, ExhaledVolumeGridCheck});
    // These limits apply to the base class's spinners, as the two added controls are check boxes
    // and need none.
    SetSpinRange(Base::TimeMaxSpin, 0, 180);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
}

void QVXDeltaCO2PpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
