/*
 * Lays out a page of seven check boxes and ties each to a property that switches one extra set of
 * lines or bars. The constructor does it all from two tables, one of controls and one of bindings,
 * which meet only through the control ids.
 */
#include "QVXGXPpgEsoterica.h"

#include "QVXGXPropertyPageList.h"

namespace
{
using Kind = QVXPageControlKind;

// Rows stand 13 units apart (8, 21, 34 and on to 86), so an eighth box would start at 99. A new
// box also needs a row in the Bind table below with the same id.
const QVXPageControl Controls[] = {
    {354, Kind::CheckBox, "Show IC, VC, and MVV when X-axis is VE and Y1-axis is VT", {10, 8, 232, 10}},
    {355, Kind::CheckBox, "Show Spiro I-bars when X-axis is VO2 and Y1-axis is HR", {10, 21, 232, 10}},
    {356, Kind::CheckBox, "Show Spiro I-bars when X-axis is VO2 and Y1-axis is VE", {10, 34, 232, 10}},
    {357, Kind::CheckBox, "Show  Substrate Utilization Lines when Y1-axis is RER", {10, 47, 232, 10}},
    {358, Kind::CheckBox, "Show Jones HR Predicteds when X-axis is VO2 and Y1-axis is HR", {10, 60, 236, 10}},
    {359,
     Kind::CheckBox,
     "Show Jones VE Predicteds when X-axis is VCO2 and Y1-axis is VE",
     {10, 73, 236, 10}},
    {360, Kind::CheckBox, "Show Minimum VE/VO2 Line when Y1-axis is VE/VO2", {10, 86, 232, 10}},
};
} // namespace

QVXGXPpgEsoterica::QVXGXPpgEsoterica(QWidget* parent) : QVXPropertyPage("Esoterica", HelpContext, parent)
{
    SetHelpFolder(QString::fromLatin1(QVXGXPropertyPageList::HelpFolder));
    Build(Controls);
    Bind({
        {QVXExchange::Check, "ShowICVCMVV", {354}},
        {QVXExchange::Check, "ShowHRSpiroBars", {355}},
        {QVXExchange::Check, "ShowVESpiroBars", {356}},
        {QVXExchange::Check, "ShowRERLines", {357}},
        {QVXExchange::Check, "ShowJonesHRPredLines", {358}},
        {QVXExchange::Check, "ShowJonesVEPredLine", {359}},
        {QVXExchange::Check, "ShowMinVEVO2Line", {360}},
    });
}
