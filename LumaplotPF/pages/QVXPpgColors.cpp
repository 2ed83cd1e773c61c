/*
 * Shows a labelled well for each shared colour. InitPage reloads the settings and copies them into
 * the wells; ApplyOther copies the wells back and stores them. A well and its colour are tied by
 * index alone, as the well's id is FirstWellId plus the index.
 */
#include "QVXPpgColors.h"

#include "QVXPlotColorPopupWell.h"
#include "QVXPlotColorSettings.h"

#include <vector>

namespace
{
using Kind = QVXPageControlKind;

// The labels stand in the index order of the settings, so the two must change together.
const char* const WellLabels[IQVXPlotColorSettings::ColorCount] = {
    "Pre:", "Chlg:", "Post:", "1:",  "2:",  "3:",  "4:",  "5:",  "6:",  "7:",
    "8:",   "9:",    "10:",   "11:", "12:", "13:", "14:", "15:", "16:", "17:",
};

// Four columns of five wells, each with its label before it.
std::vector<QVXPageControl> Controls()
{
    std::vector<QVXPageControl> controls = {
        {0,
         Kind::Label,
         "All PF graphs share the same palette.  Palette changes do not take effect until the patient is "
         "re-opened.",
         {8, 4, 234, 18}},
    };
    for (int index = 0; index < IQVXPlotColorSettings::ColorCount; ++index)
    {
        // Wells run down each column: index 7 gives column 1, row 2, so its label starts at 70, 60
        // and its well at 92, 58.
        const int column = index / 5;
        const int row = index % 5;
        const int left = 10 + column * 60;
        const int top = 26 + row * 16;
        controls.push_back({0, Kind::Label, WellLabels[index], {left, top + 2, 20, 9}});
        controls.push_back(
            {QVXPpgColors::FirstWellId + index, Kind::ColorWell, nullptr, {left + 22, top, 30, 13}});
    }
    return controls;
}
} // namespace

QVXPpgColors::QVXPpgColors(IQVXPlotColorSettings& settings, QWidget* parent)
    : QVXPropertyPage("Colors", HelpContextId, parent), m_settings(settings)
{
    const std::vector<QVXPageControl> controls = Controls();
    Build(controls);
}

void QVXPpgColors::InitPage()
{
    m_settings.Load();
    for (int index = 0; index < IQVXPlotColorSettings::ColorCount; ++index)
    {
        if (auto* well = ControlAs<QVXColorWell>(FirstWellId + index))
            well->SetColor(m_settings.GetColor(index));
    }
}

bool QVXPpgColors::ApplyOther()
{
    // Every well found is written back, changed or not, before the whole set is stored.
    for (int index = 0; index < IQVXPlotColorSettings::ColorCount; ++index)
    {
        if (const auto* well = ControlAs<QVXColorWell>(FirstWellId + index))
            m_settings.SetColor(index, well->Color());
    }
    return m_settings.Store();
}
