// Pictures of the forced-oscillation graphs: the coherence of one effort
// (breathing noise lowers it at the lowest frequencies), and the impedance
// of a healthy adult against a patient with COPD (higher, frequency-
// dependent resistance; more negative reactance with a later resonance)
// and a predicted effort.

#include "LumaplotGallery.h"

#include "../tests/fot/FOTSyntheticEfforts.h"
#include "QVXFOTCtrl.h"
#include "QVXFOTImpedanceCtrl.h"

namespace
{
// Returns a new shape on each call, so a caller can change its own without affecting the other
// efforts. The coherence and the impedance pictures both start from it, which means a change here
// alters both families.
FOTSynthetic::Shape Obstructed()
{
    FOTSynthetic::Shape copd;
    copd.resistance = 5.2;
    copd.resistanceFall = 0.45;
    copd.compliance = 0.009;
    copd.inertance = 0.012;
    copd.lowCoherence = 0.82;
    return copd;
}

void LoadCoherence(QVXFOTCtrl& control)
{
    // A single effort is enough here: the graph shows the coherence of one measurement, and the
    // low value of 0.82 set above is what makes the dip visible.
    QVXFOTEffort effort = FOTSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, Obstructed());
    control.AddEffort2(&effort);
    control.SetShowAxisTitles(true);
    control.Draw();
}

void LoadImpedance(QVXFOTImpedanceCtrl& control)
{
    FOTSynthetic::Shape predicted;
    // Half the resistance of the obstructed shape, 2.6 against 5.2; everything else stays at the
    // defaults of Shape.
    predicted.resistance = 2.6;
    QVXFOTEffort efforts[] = {
        FOTSynthetic::MakeEffort(QVXPFEffort::KindPredicted, 8, 0, predicted),
        FOTSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, Obstructed()),
        FOTSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 30,
                                 []
                                 {
                                     // The lambda is called on the spot, which lets the changed
                                     // shape be built inside the array's initialiser. Resistance
                                     // drops from 5.2 to 4.1 and compliance rises from 0.009 to
                                     // 0.014, while inertance, resistance fall and low coherence
                                     // stay those of the obstructed patient.
                                     FOTSynthetic::Shape post = Obstructed();
                                     post.resistance = 4.1;
                                     post.compliance = 0.014;
                                     return post;
                                 }()),
    };
    for (QVXFOTEffort& effort : efforts)
        control.AddEffort2(&effort);
    control.SetShowAxisTitles(true);
    control.Draw();
}

bool DrawPictures(const QString& folder)
{
    using CoherenceShot = LumaplotGalleryShot<QVXFOTCtrl>;
    using ImpedanceShot = LumaplotGalleryShot<QVXFOTImpedanceCtrl>;
    // The two graphs are different control classes, so each needs a call of its own with its own
    // loader. Both coherence shots repeat the aspect ratio because neither sees the other's
    // control.
    bool written = LumaplotGallerySaveShots<QVXFOTCtrl>(
        folder, &LoadCoherence,
        {
            CoherenceShot{"fot-coherence", QSize(800, 560), false,
                          [](QVXFOTCtrl& c) { c.SetTargetAspectRatio(1.5f); }},
            CoherenceShot{"fot-coherence-monochrome", QSize(800, 560), true,
                          [](QVXFOTCtrl& c) { c.SetTargetAspectRatio(1.5f); }},
        });
    written &= LumaplotGallerySaveShots<QVXFOTImpedanceCtrl>(
        folder, &LoadImpedance,
        {
            ImpedanceShot{"fot-impedance", QSize(900, 600), false, [](QVXFOTImpedanceCtrl&) {}},
            ImpedanceShot{"fot-impedance-grid-monochrome", QSize(900, 600), true,
                          [](QVXFOTImpedanceCtrl& c)
                          {
                              // These settings come on top of the axis titles LoadImpedance has
                              // already switched on.
                              c.SetShowTitle(true);
                              c.SetFreqGrid(true);
                              c.SetFreqLabelsEvery(4);
                              c.SetResistanceGrid(true);
                          }},
        });
    // No effort is loaded, so this shows what the graph looks like before it has data; the
    // coherence graph gets the same below.
    QVXFOTImpedanceCtrl empty;
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(700, 450), folder, QStringLiteral("fot-impedance-empty"),
                                        false);
    QVXFOTCtrl emptyCoherence;
    emptyCoherence.Draw();
    written &= LumaplotGallerySaveGraph(emptyCoherence, QSize(700, 450), folder,
                                        QStringLiteral("fot-coherence-empty"), false);
    // False if a single file of either graph failed, though all of them have been attempted by
    // then.
    return written;
}

LumaplotGalleryRegistrar pictures(QStringLiteral("fot"), &DrawPictures);
} // namespace
