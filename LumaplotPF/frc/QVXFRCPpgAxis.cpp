/*
 * Sets up the axis property page for the washout graph, pairing each axis radio button with the
 * maximum, label and grid controls it governs, and opens it on the time axis.
 */
#include "QVXFRCPpgAxis.h"

namespace
{
using Base = QVXAxisPpgBase;
} // namespace

// The page checks wider ranges than its arrows reach; the control keeps 0..10.
QVXFRCPpgAxis::QVXFRCPpgAxis(QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", HelpContextId, {.volumeMaxCheck = 20, .timeMaxCheck = 180},
          {
              {TimeRadio, "Time", {Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck}},
              {VolumeRadio, "Volume", {Base::VolumeMaxEdit, Base::VolumeLabelsEdit, Base::VolumeGridCheck}},
          },
          {}, {}, parent)
{
    SetToggled({Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck, Base::VolumeMaxEdit,
                Base::VolumeLabelsEdit, Base::VolumeGridCheck});
    // A maximum of 0 stands for an automatic axis, so these spins start at 0, while label spacing
    // starts at 1.
    SetSpinRange(Base::TimeMaxSpin, 0, 10);
    SetSpinRange(Base::TimeLabelsSpin, 1, 5);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
}

void QVXFRCPpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
}
