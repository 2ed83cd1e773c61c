#include "QVXStaticPpgAxis.h"

#include "QVXWrappingSpinBox.h"

namespace
{
using Base = QVXAxisPpgBase;
using Kind = QVXPageControlKind;
constexpr int PERCENT_STEP = 5;
} // namespace

QVXStaticPpgAxis::QVXStaticPpgAxis(QWidget* parent)
    : QVXCompliancePpgAxis(
          HelpContextId,
          {{{PercentTLCRadio,
             "% TLC",
             {Base::MaximumLabel, Base::LabelsEveryLabel, PercentTLCMaxEdit, PercentTLCLabelsEdit,
              PercentTLCGridCheck, UsePredictedTLCCheck}}},
           {
               {PercentTLCMaxEdit, Kind::SpinEdit, nullptr, {150, 10, 34, 12}, PercentTLCMaxSpin},
               {PercentTLCLabelsEdit, Kind::SpinEdit, nullptr, {150, 28, 34, 12}, PercentTLCLabelsSpin},
               {PercentTLCGridCheck, Kind::CheckBox, "Grid:", {110, 46, 50, 10}},
               {UsePredictedTLCCheck,
                Kind::CheckBox,
                "Use Predicted Instead of Actual TLC:",
                {110, 60, 138, 10}},
           },
           {
               {QVXExchange::SpinValue, "PercentTLCMax", {PercentTLCMaxEdit}},
               {QVXExchange::SpinValue, "PercentTLCLabelsEvery", {PercentTLCLabelsEdit}},
               {QVXExchange::Check, "PercentTLCGrid", {PercentTLCGridCheck}},
               {QVXExchange::Check, "UsePredictedTLC", {UsePredictedTLCCheck}},
           },
           {PercentTLCMaxEdit, PercentTLCLabelsEdit, PercentTLCGridCheck, UsePredictedTLCCheck}},
          parent)
{
    SetSpinRange(PercentTLCMaxSpin, 100, 200);
    SetSpinRange(PercentTLCLabelsSpin, 10, 25);
    for (int spin : {int(PercentTLCMaxSpin), int(PercentTLCLabelsSpin)})
        if (auto* box = ControlAs<QVXWrappingSpinBox>(spin))
            box->setSingleStep(PERCENT_STEP);
}
