// Pictures of the DLCO diagnostic plot for an adult whose diffusion is
// mildly reduced (DL about 82 % of predicted) and improves a little after
// the bronchodilator; the normal bands from the reference equations.

#include "LumaplotGallery.h"

#include "QVXDLCODxCtrl.h"

#include <utility>

namespace
{
// Test modes of the result rows.
constexpr short EFFORT = 0;
constexpr short PREDICTED = 1;
constexpr short PRE = 2;
constexpr short POST = 3;
constexpr short LOWER_LIMIT = 6;
constexpr short UPPER_LIMIT = 7;

void LoadVisit(QVXDLCODxCtrl& control)
{
    // DL uncorrected and corrected (mL/min/mmHg), DL/VA (mL/min/mmHg/L).
    control.AddEffort(PREDICTED, 30.0, 30.0, 5.0);
    control.AddEffort(LOWER_LIMIT, 23.0, 23.0, 4.0);
    control.AddEffort(UPPER_LIMIT, 37.0, 37.0, 6.0);
    control.AddEffort(PRE, 24.5, 25.1, 4.2);
    control.AddEffort(POST, 26.0, 26.6, 4.4);
    for (auto [DL, DLVA] : {std::pair{24.1, 4.1}, std::pair{24.9, 4.3}, std::pair{25.8, 4.35}})
        control.AddEffort(EFFORT, DL, DL + 0.6, DLVA);
    control.SetShowTitle(true);
    control.SetShowLegend(true);
    control.Draw();
}

bool DrawDLCODx(const QString& folder)
{
    bool written = LumaplotGallerySaveShots<QVXDLCODxCtrl>(
        folder, LoadVisit,
        {
            {"dlcodx-percent-predicted", QSize(640, 600), false, [](QVXDLCODxCtrl&) {}},
            {"dlcodx-absolute-corrected", QSize(640, 600), false,
             [](QVXDLCODxCtrl& c)
             {
                 c.SetPlotAs(1);
                 c.SetDLDataSelection(1);
             }},
            {"dlcodx-percent-predicted-mono", QSize(640, 600), true, [](QVXDLCODxCtrl&) {}},
        });
    QVXDLCODxCtrl sample;
    written &= LumaplotGallerySaveGraph(sample, QSize(560, 520), folder, QStringLiteral("dlcodx-sample"));
    // A new control loading a kept layout that plots the corrected DL.
    written &= LumaplotGallerySaveKeptLayout<QVXDLCODxCtrl>(
        [](QVXDLCODxCtrl& corrected) { corrected.DLCODx().properties.DLDataSelection = 1; }, QSize(560, 520),
        folder, QStringLiteral("dlcodx-sample-kept-corrected"));
    return written;
}

LumaplotGalleryRegistrar dlcoDx(QStringLiteral("dlcodx"), &DrawDLCODx);
} // namespace
