/*
 * Shows two colour wells, each paired with a hidden edit that holds its colour as decimal text.
 * The edits, not the wells, are bound to the Zone1Color and Zone2Color properties. InitPage
 * carries the text to the wells, and a change in a well carries both colours back to the edits and
 * marks the page modified.
 */
#include "QVXExerScriptPpgColors.h"

#include "QVXPlotColorPopupWell.h"
#include "QVXLumaplotGXApp.h"

namespace
{
using Kind = QVXPageControlKind;
using P = QVXExerScriptPpgColors;

const QVXPageControl Controls[] = {
    {0, Kind::Label, "Zone 1:", {10, 12, 40, 9}},
    {P::Zone1Well, Kind::ColorWell, nullptr, {54, 10, 28, 12}},
    {0, Kind::Label, "Zone 2:", {10, 30, 40, 9}},
    {P::Zone2Well, Kind::ColorWell, nullptr, {54, 28, 28, 12}},
    {P::Zone1Edit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {P::Zone2Edit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
};
} // namespace

QVXExerScriptPpgColors::QVXExerScriptPpgColors(QWidget* parent)
    : QVXPropertyPage("Colors", HelpContext, parent)
{
    // Comes first, because ControlAs below looks up the wells that the table describes.
    Build(Controls);
    const QVXColorWellTable& palette = QVXLumaplotGXApp::AreaColorPopupWell();
    for (int id : {Zone1Well, Zone2Well})
    {
        auto* well = ControlAs<QVXColorWell>(id);
        well->SetPalette(palette.colours, palette.columns);
        // Either well writes both colours, as the page keeps them together.
        connect(well, &QVXColorWell::ColorChanged, this,
                [this]
                {
                    SetText(Zone1Edit,
                            QString::asprintf("%ld", long(ControlAs<QVXColorWell>(Zone1Well)->Color())));
                    SetText(Zone2Edit,
                            QString::asprintf("%ld", long(ControlAs<QVXColorWell>(Zone2Well)->Color())));
                    SetModified(true);
                });
    }
    Bind({
        {QVXExchange::Text, "Zone1Color", {Zone1Edit}},
        {QVXExchange::Text, "Zone2Color", {Zone2Edit}},
    });
}

// Needs the hidden edits to hold their texts already; a text that is not a number gives colour 0.
void QVXExerScriptPpgColors::InitPage()
{
    ControlAs<QVXColorWell>(Zone1Well)->SetColor(static_cast<QVXColorRef>(Text(Zone1Edit).toLong()));
    ControlAs<QVXColorWell>(Zone2Well)->SetColor(static_cast<QVXColorRef>(Text(Zone2Edit).toLong()));
}
