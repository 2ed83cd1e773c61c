/*
 * Sets up an axis page with volume and time choices, using only controls the base class provides.
 * The empty lists in the constructor mean no extra controls and no extra bindings, and InitPage
 * just selects the volume axis.
 */
#include "QVXFlowCalPpgAxis.h"

namespace
{
using Base = QVXAxisPpgBase;
} // namespace

QVXFlowCalPpgAxis::QVXFlowCalPpgAxis(QWidget* parent)
    : QVXAxisPpgBase("Axis", HelpContextId, {.timeMaxAsText = true},
                     {
                         {VolumeRadio,
                          "Volume",
                          {Base::MaximumLabel, Base::VolumeMaxEdit, Base::VolumeLabelsEdit,
                           Base::VolumeGridCheck, Base::AutoscaleLabel}},
                         {TimeRadio,
                          "Time",
                          {Base::MaximumLabel, Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck,
                           Base::AutoscaleLabel}},
                     },
                     {}, {}, parent)
{
    // Covers both axis lists above. Base::LabelsEveryLabel is in none of them, as both axes have a
    // label spacing and the caption need not change with the axis.
    SetToggled({Base::MaximumLabel, Base::AutoscaleLabel, Base::TimeMaxEdit, Base::TimeLabelsEdit,
                Base::TimeGridCheck, Base::VolumeMaxEdit, Base::VolumeLabelsEdit, Base::VolumeGridCheck});
    SetSpinRange(Base::TimeMaxSpin, 0, 60);
    SetSpinRange(Base::VolumeMaxSpin, 0, 10);
    SetSpinRange(Base::TimeLabelsSpin, 1, 20);
    SetSpinRange(Base::VolumeLabelsSpin, 1, 5);
}

void QVXFlowCalPpgAxis::InitPage()
{
    ChooseAxis(VolumeRadio);
}
