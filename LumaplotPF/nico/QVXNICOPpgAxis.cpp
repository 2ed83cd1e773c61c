/*
 * Describes the axis page as tables handed to the base page: which controls belong to each axis
 * choice, where the CO2 controls sit, and which property each one exchanges. The time controls
 * come from the base, so only their spin ranges are set here. The page opens on the time axis.
 */
#include "QVXNICOPpgAxis.h"

#include "QVXNICOPpgGeneral.h"

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
} // namespace

// Nothing is checked here: the control's setters take out-of-range values.
QVXNICOPpgAxis::QVXNICOPpgAxis(QWidget* parent)
    : QVXAxisPpgBase(
          "Axis", HelpContextId, {.volume = false},
          {
              {TimeRadio,
               "Time",
               {Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck, Base::AutoscaleLabel}},
              {CO2Radio, "Percent CO2", {CO2MaxEdit, CO2LabelsEdit, CO2GridCheck}},
          },
          {
              {CO2MaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, CO2MaxSpin},
              {CO2LabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, CO2LabelsSpin},
              {CO2GridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
          },
          {
              {QVXExchange::SpinValue, "CO2Max", {CO2MaxEdit}},
              {QVXExchange::SpinValue, "CO2LabelsEvery", {CO2LabelsEdit}},
              {QVXExchange::Check, "CO2Grid", {CO2GridCheck}},
          },
          parent)
{
    SetToggled({Base::TimeMaxEdit, Base::TimeLabelsEdit, Base::TimeGridCheck, Base::AutoscaleLabel,
                CO2MaxEdit, CO2LabelsEdit, CO2GridCheck});
    // 0 is allowed because it means an automatic axis. These ranges match the Sanitize functions
    // of QVXNICOProperties and should change together with them, or the page offers values that
    // are replaced by defaults.
    SetSpinRange(Base::TimeMaxSpin, 0, 180);
    SetSpinRange(Base::TimeLabelsSpin, 1, 15);
    SetSpinRange(CO2MaxSpin, 10, 15);
    SetSpinRange(CO2LabelsSpin, 1, 5);
    SetHelpFolder(QString::fromLatin1(QVXNICOPpgGeneral::HelpFolder));
}

void QVXNICOPpgAxis::InitPage()
{
    ChooseAxis(TimeRadio);
}
