/*
 * Sets up a time axis and a volume axis on the shared axis page. The constructor hands the base
 * the controls that belong to each radio button and then sets the spin limits. InitPage starts on
 * the time axis and prepares the start volume, which belongs to the volume axis.
 */
#include "QVXSVCPpgAxis.h"

namespace
{
using Base = QVXAxisPpgBase;
} // namespace

QVXSVCPpgAxis::QVXSVCPpgAxis(QWidget* parent)
    : QVXAxisPpgBase("Axis", HelpContextId, {.startVolume = true, .expiratoryDown = true},
                     {
                         {TimeRadio, "Time", {Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck}},
                         {VolumeRadio,
                          "Volume",
                          {Base::VolumeMaxEdit, Base::VolumeLabelsEdit, Base::VolumeGridCheck,
                           Base::ExpiratoryDownCheck, Base::StartVolumeEdit, Base::StartVolumeLabel}},
                     },
                     {}, {}, parent)
{
    SetToggled({Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit,
                Base::VolumeLabelsEdit, Base::VolumeGridCheck, Base::ExpiratoryDownCheck,
                Base::StartVolumeEdit, Base::StartVolumeLabel});
    // The two maximum spins may go down to 0, but the label spins below stop at 1.
    SetSpinRange(Base::TimeMaxSpin, 0, 180);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
}

void QVXSVCPpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
