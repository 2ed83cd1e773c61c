/*
 * Builds a page of seven check boxes, each bound to one filter property, under a label that
 * explains their use. The constructor passes the file's control table to Build and then binds the
 * boxes by id.
 */
#include "QVXFVCPpgEfforts.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;

// The ids are plain numbers repeated in the Bind list, so a change here must be made there too.
// They do not run in sequence: Post FVC is 216, between 299 and 301. Entries with id 0 are not
// bound.
const std::array<QVXPageControl, 9> Controls = {{
    {0,
     Kind::Label,
     "These properties determine which efforts are plotted by the graph when printing reports.",
     {10, 6, 230, 18}},
    {0, Kind::GroupBox, "Efforts", {10, 24, 130, 82}},
    {297, Kind::CheckBox, "Predicted FVC", {20, 34, 110, 10}},
    {298, Kind::CheckBox, "Pre FVC", {20, 44, 110, 10}},
    {299, Kind::CheckBox, "Chlg FVC", {20, 54, 110, 10}},
    {216, Kind::CheckBox, "Post FVC", {20, 64, 110, 10}},
    {301, Kind::CheckBox, "Stage FVC", {20, 74, 110, 10}},
    {302, Kind::CheckBox, "All Selected FVC", {20, 84, 110, 10}},
    {303, Kind::CheckBox, "All Selected ExFVL", {20, 94, 110, 10}},
}};
} // namespace

QVXFVCPpgEfforts::QVXFVCPpgEfforts(QWidget* parent) : QVXPropertyPage("Efforts", HelpContextId, parent)
{
    Build(Controls);
    Bind({
        {QVXExchange::Check, "PredFilter", {297}},
        {QVXExchange::Check, "PreFilter", {298}},
        {QVXExchange::Check, "ChlgFilter", {299}},
        {QVXExchange::Check, "PostFilter", {216}},
        {QVXExchange::Check, "StageFilter", {301}},
        {QVXExchange::Check, "AllSelectedFilter", {302}},
        {QVXExchange::Check, "ExFVLFilter", {303}},
    });
}
