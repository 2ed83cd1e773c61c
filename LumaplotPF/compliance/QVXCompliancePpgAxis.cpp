/*
 * Describes the shared axes as a table, appends the graph's own axes behind them and hands the
 * result to the base constructor. The spin ranges and steps follow in the constructor body, once
 * the base is built. Initialising the page then chooses the time axis and sets up the start
 * volume.
 */
#include "QVXCompliancePpgAxis.h"

#include <utility>

namespace
{
constexpr int PRESSURE_STEP = 5;

QVXAxisPpgBase::Axes ComplianceAxes(QVXAxisPpgBase::Axes own)
{
    using Axis = QVXCompliancePpgAxis;
    QVXAxisPpgBase::Axes axes = QVXAxisPpgBase::LiveVolumeAxes(
        Axis::TimeRadio, Axis::VolumeRadio, Axis::StartVolumeAutoLabel,
        {
            {Axis::PressureRadio, "Pressure", Axis::PressureMaxEdit, Axis::PressureMaxSpin, "PressureMax",
             Axis::PressureLabelsEdit, Axis::PressureLabelsSpin, "PressureLabelsEvery",
             Axis::PressureGridCheck, "PressureGrid"},
            {Axis::FlowRadio, "Flow", Axis::FlowMaxEdit, Axis::FlowMaxSpin, "FlowMax", Axis::FlowLabelsEdit,
             Axis::FlowLabelsSpin, "FlowLabelsEvery", Axis::FlowGridCheck, "FlowGrid"},
        });
    axes.Append(std::move(own));
    return axes;
}
} // namespace

QVXCompliancePpgAxis::QVXCompliancePpgAxis(int helpContext, Axes own, QWidget* parent)
    : QVXAxisPpgBase("Axis", helpContext,
                     {.startVolume = true, .expiratoryDown = true, .volumeInvertedCaption = "Inverted:"},
                     ComplianceAxes(std::move(own)), parent)
{
    SetTimeAndVolumeRanges(60);
    // A maximum of 0 means automatic, so both maximum spins start at 0, while the label spacings
    // start above it.
    SetSpinRange(PressureMaxSpin, 0, 50);
    SetSpinRange(PressureLabelsSpin, 5, 25);
    SetSpinRange(FlowMaxSpin, 0, 20);
    SetSpinRange(FlowLabelsSpin, 1, 10);
    SetSpinStep(PressureMaxSpin, PRESSURE_STEP);
    SetSpinStep(PressureLabelsSpin, PRESSURE_STEP);
}

void QVXCompliancePpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
    InitStartVolume();
}
