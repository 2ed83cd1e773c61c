// Pictures of the visit-trend and dose-response trend graphs from one
// synthetic patient: a 58-year-old man with moderate COPD seen five times
// over two years (pre and post bronchodilator spirometry, diffusion), and a
// methacholine challenge of a younger asthmatic patient.

#include "LumaplotGallery.h"

#include "QVXBRPTrendCtrl.h"
#include "QVXTrendCtrl.h"
#include "trend/TrendTestServer.h"

#include <cstdio>
#include <functional>
#include <string>

namespace
{
// The pulmonary variable ids of FEV1, FVC and FEV1/FVC; a diffusion id.
constexpr int32_t FEV1 = 4;
constexpr int32_t FVC = 2;
constexpr int32_t Ratio = 9;
constexpr int32_t DLCO = 40;
// Used by the challenge alone; FillServer does not offer this variable, so the trend pictures
// cannot plot it from the server.
constexpr int32_t FEF2575 = 23;

// The five visits: days after the first, then pre and post values.
struct VisitValues
{
    double days;
    // Diffusion has a single value per visit, which FillServer stores as a pre value.
    double fev1Pre, fev1Post, fvcPre, fvcPost, dlco;
};
// The gaps between visits are 120, 130, 230 and 240 days. Being uneven, they make proportional and
// even date spacing look different.
const VisitValues visits[] = {
    {0, 1.92, 2.14, 3.48, 3.66, 18.2},   {120, 1.85, 2.09, 3.41, 3.60, 17.6},
    {250, 1.80, 1.98, 3.39, 3.52, 17.9}, {480, 1.88, 2.05, 3.44, 3.58, 16.8},
    {720, 1.71, 1.93, 3.30, 3.47, 16.1},
};

void FillServer(TrendTestServer& server)
{
    server.variables = {{"FEV1", FEV1, "L", 1, 4.0, 2, ""},
                        {"FVC", FVC, "L", 1, 5.0, 2, ""},
                        {"FEV1/FVC", Ratio, "%", 1, 100.0, 0, ""},
                        {"DLCO", DLCO, "mL/min/mmHg", 4, 30.0, 1, ""}};
    // Visits are numbered from 1 in table order, so ids 2 and 3, which a picture below alters, are
    // the visits at 120 and 250 days.
    int32_t id = 1;
    for (const VisitValues& visit : visits)
    {
        server.AddVisit(id, visit.days);
        // Stores a value with its low and high neighbours under three value ids. A pre FEV1 of
        // 1.92 gives 1.8432 and 1.9584. The ids 10116 and 10117 go with PFPre, 10118 and 10119
        // with PFPost, and the calls below must keep these pairs together.
        auto triple = [&](int32_t variable, int32_t value, int32_t low, int32_t high, double v)
        {
            server.SetValue(id, variable, value, v);
            // The stage's efforts spread a little around the reported value.
            server.SetValue(id, variable, low, v * 0.96);
            server.SetValue(id, variable, high, v * 1.02);
        };
        triple(FEV1, QVXTrendModel::PFPre, 10116, 10117, visit.fev1Pre);
        triple(FEV1, QVXTrendModel::PFPost, 10118, 10119, visit.fev1Post);
        triple(FVC, QVXTrendModel::PFPre, 10116, 10117, visit.fvcPre);
        triple(FVC, QVXTrendModel::PFPost, 10118, 10119, visit.fvcPost);
        // The ratio is in percent: 100 * 1.92 / 3.48 is about 55.2 at the first visit. Its low and
        // high are spread around the ratio itself, not computed from the spread FEV1 and FVC,
        // whose common factor would cancel out.
        triple(Ratio, QVXTrendModel::PFPre, 10116, 10117, 100.0 * visit.fev1Pre / visit.fvcPre);
        triple(Ratio, QVXTrendModel::PFPost, 10118, 10119, 100.0 * visit.fev1Post / visit.fvcPost);
        triple(DLCO, QVXTrendModel::PFPre, 10116, 10117, visit.dlco);
        // The predicted FEV1 falls slightly with time, from 3.21 at the first visit to about 3.202
        // at day 720. The other predicted values stay constant.
        server.SetValue(id, FEV1, QVXTrendModel::PFPredicted, 3.21 - 0.004 * visit.days / 365.0);
        server.SetValue(id, FVC, QVXTrendModel::PFPredicted, 4.12);
        server.SetValue(id, Ratio, QVXTrendModel::PFPredicted, 77.0);
        server.SetValue(id, DLCO, QVXTrendModel::PFPredicted, 27.5);
        ++id;
    }
}

// Checks that the variables in use fill the slots from the first one on. Ids 4, 2, 0, 0 pass,
// since empty slots at the end are allowed; 4, 0, 9, 0 fail at the third slot.
bool VariablesFilledWithoutGaps(const QVXTrendCtrl& control)
{
    const int variables[] = {control.GetVariable1(), control.GetVariable2(), control.GetVariable3(),
                             control.GetVariable4()};
    bool gap = false;
    for (int variable : variables)
    {
        if (variable > 0 && gap)
            return false;
        // Once set, gap stays set, so a positive id anywhere after an empty slot is caught.
        gap = gap || variable <= 0;
    }
    // Four empty slots get through the loop without a failure, so the first slot is tested here.
    return variables[0] > 0;
}

struct TrendPicture
{
    const char* name;
    QSize size;
    bool monochrome;
    // Runs after the server is attached and before the control is drawn.
    std::function<void(QVXTrendCtrl&)> options;
    // Changes to the patient's data, where the picture shows a gap.
    std::function<void(TrendTestServer&)> data = nullptr;
};

bool DrawTrends(const QString& folder)
{
    const TrendPicture pictures[] = {
        {"trend-values-limits", QSize(900, 800), false,
         [](QVXTrendCtrl& c)
         {
             c.SetLimits(2);
             c.SetVariable1(FEV1);
             c.SetVariable2(FVC);
             c.SetVariable3(Ratio);
             c.SetVariable4(DLCO);
         }},
        {"trend-percent-predicted", QSize(900, 600), false,
         [](QVXTrendCtrl& c)
         {
             c.SetPlotAsPercentPredicted(true);
             c.SetVariable1(FEV1);
             c.SetVariable2(FVC);
         }},
        {"trend-percent-predicted-missing", QSize(900, 600), false,
         [](QVXTrendCtrl& c)
         {
             // As the program explains a visit without a predicted value.
             c.Trend().PredictedReason = [](const QVXPatient&, QVXVisit&, int, int variableId)
             {
                 // Only FEV1 gets a reason. The picture also clears a predicted FVC, so it holds
                 // one gap with an explanation and one without.
                 return variableId == FEV1
                            ? std::string("No FEV1 value for the age of 96.2 years (96 in whole "
                                          "years): the table covers 3 to 95 years.")
                            : std::string();
             };
             c.SetPlotAsPercentPredicted(true);
             c.SetVariable1(FEV1);
             c.SetVariable2(FVC);
         },
         [](TrendTestServer& server)
         {
             // These zeros replace predicted values that FillServer has stored, so this must run
             // after it.
             server.SetValue(2, FEV1, QVXTrendModel::PFPredicted, 0.0);
             server.SetValue(3, FVC, QVXTrendModel::PFPredicted, 0.0);
         }},
        {"trend-even-spacing-minmax", QSize(900, 600), false,
         [](QVXTrendCtrl& c)
         {
             c.SetGraphType(1);
             c.SetProportionalDateSpacing(false);
             c.SetSuppressScale(true);
             c.SetVariable1(FEV1);
             c.SetVariable2(FVC);
         }},
        {"trend-most-recent-visit", QSize(800, 500), false,
         [](QVXTrendCtrl& c)
         {
             c.SetGraphType(2);
             c.SetLimits(1);
             c.SetFontSize(8);
             c.SetVariable1(FEV1);
             c.SetVariable2(FVC);
             c.SetVariable3(Ratio);
             c.SetVariable4(DLCO);
         }},
        {"trend-monochrome", QSize(900, 500), true,
         [](QVXTrendCtrl& c)
         {
             c.SetLimits(2);
             c.SetVariable1(FEV1);
         }},
    };
    bool written = true;
    for (const TrendPicture& picture : pictures)
    {
        // Each picture gets its own server, so values cleared for one picture do not reach the
        // next. It is declared before the control and therefore outlives it.
        TrendTestServer server;
        FillServer(server);
        if (picture.data)
            picture.data(server);
        QVXTrendCtrl control;
        control.AttachCalcObject(&server);
        picture.options(control);
        control.Draw();
        // A cell shows Variable(n) in order: a gap in the variables would be
        // drawn as an empty cell, and a picture meant to show data must.
        if (!VariablesFilledWithoutGaps(control))
        {
            // A gap makes the whole run report failure, but the picture is still saved and the
            // remaining ones are still drawn.
            std::fprintf(stderr, "%s: the variables leave a cell empty\n", picture.name);
            written = false;
        }
        written &= LumaplotGallerySaveGraph(control, picture.size, folder, QString::fromLatin1(picture.name),
                                            picture.monochrome);
        // Detached while the server still exists, as both objects end with this pass of the loop.
        control.DetachCalcObject();
    }
    // Drawn outside the loop, so the gap check, which demands a first variable, is not applied to
    // it.
    QVXTrendCtrl empty;
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 300), folder, QStringLiteral("trend-no-variables"));
    return written;
}

// A methacholine challenge: baseline, diluent, four quadrupling
// concentrations, a fall past 20 % at 4 mg/mL, then a bronchodilator.
void LoadChallenge(QVXBRPTrendCtrl& control)
{
    control.ClearEfforts();
    control.ClearStageMarkers();
    QVXVariable fev1;
    fev1.SetVariableId(FEV1);
    fev1.SetUserName("FEV1");
    fev1.SetUnit("L");
    fev1.SetGraphDecimals(2);
    // Against the baseline of 3.10, FEV1 is down 10 % at 1 mg/mL (2.79) and about 25 % at 4 mg/mL
    // (2.31), so the level of -20 is passed between these two steps.
    fev1.SetPDLevel(-20);
    control.BRP().AllVariables.Append(fev1);
    QVXVariable fef;
    fef.SetVariableId(FEF2575);
    fef.SetUserName("FEF25-75");
    fef.SetUnit("L/s");
    fef.SetGraphDecimals(2);
    // FEF25-75 falls from 2.85 to 2.10 (about 26 %) and then to 1.44 (about 49 %), so its level of
    // -35 is passed between the same two steps.
    fef.SetPDLevel(-35);
    control.BRP().AllVariables.Append(fef);
    const QVXOleDateTime start(2024, 6, 11, 9, 0, 0);
    struct Step
    {
        const char* stage;
        int minutes;
        short kind;
        double dosage, fev1, fef;
    };
    const Step steps[] = {
        {"Baseline", 0, 2, 0.0, 3.10, 2.85},         {"Diluent", 5, 0, 0.0, 3.06, 2.80},
        {"0.0625 mg/mL", 10, 0, 0.0625, 3.04, 2.71}, {"0.25 mg/mL", 15, 0, 0.25, 2.97, 2.52},
        {"1 mg/mL", 20, 0, 1.0, 2.79, 2.10},         {"4 mg/mL", 25, 4, 4.0, 2.31, 1.44},
        {"Bronchodilator", 40, 3, 0.0, 3.18, 3.02},
    };
    // The running dose goes 0, 0, 0.3125, 1.5625, 6.5625, 26.5625. The bronchodilator adds nothing
    // and so shares the last value with the 4 mg/mL step.
    double cumulative = 0.0;
    for (const Step& step : steps)
    {
        // Five breaths of each concentration, counted in breath units.
        cumulative += 5.0 * step.dosage;
        const QVXOleDateTime time = start.SecondsLater(step.minutes * 60LL);
        // The marker stands a minute before the step's first effort. With steps at least five
        // minutes apart, it still falls after both efforts of the step before.
        control.AddStageMarker(time.SecondsLater(-60), QString::fromLatin1(step.stage), cumulative,
                               step.dosage);
        control.AddEffort(time, step.kind, cumulative, FEV1, step.fev1, step.dosage);
        // Each step gives two efforts, one per variable, 30 seconds apart and with the same dose.
        control.AddEffort(time.SecondsLater(30), step.kind, cumulative, FEF2575, step.fef, step.dosage);
    }
    control.SetVariable1(FEV1);
    control.SetVariable2(FEF2575);
    control.Draw();
}

struct BRPPicture
{
    const char* name;
    QSize size;
    std::function<void(QVXBRPTrendCtrl&)> options;
};

bool DrawDoseResponse(const QString& folder)
{
    const BRPPicture pictures[] = {
        {"brp-dosage-percent-baseline", QSize(900, 700),
         [](QVXBRPTrendCtrl& c)
         {
             c.SetXAxisType(2);
             c.SetYAxisType(1);
             c.SetShowLegend(true);
             c.SetYPercentGrid(true);
             c.SetYPercentLabelsEvery(10);
         }},
        {"brp-cdu-absolute", QSize(900, 700),
         [](QVXBRPTrendCtrl& c)
         {
             c.SetXAxisType(1);
             c.SetXCDUGrid(true);
             c.SetShowTitle(true);
         }},
        {"brp-time-stage-markers", QSize(900, 700),
         [](QVXBRPTrendCtrl& c)
         {
             // Neither axis type is set here or in LoadChallenge, so this picture uses the
             // control's default axes. The markers are those LoadChallenge added.
             c.SetShowStageMarkers(true);
             c.SetXTimeGrid(true);
         }},
    };
    bool written = true;
    for (const BRPPicture& picture : pictures)
    {
        // A new control for each picture keeps the options of one from carrying over to the next.
        QVXBRPTrendCtrl control;
        LoadChallenge(control);
        // LoadChallenge has already drawn the control when the options are applied, unlike in
        // DrawTrends, where Draw follows them.
        picture.options(control);
        written &= LumaplotGallerySaveGraph(control, picture.size, folder, QString::fromLatin1(picture.name));
    }
    QVXBRPTrendCtrl sample;
    sample.SetSampleSubgraphCount(4);
    written &= LumaplotGallerySaveGraph(sample, QSize(900, 600), folder, QStringLiteral("brp-sample"));
    return written;
}

// Nothing else in this file refers to DrawTrends or DrawDoseResponse; these objects hand them to
// the gallery during static initialisation.
LumaplotGalleryRegistrar trends(QStringLiteral("trend"), &DrawTrends);
LumaplotGalleryRegistrar doseResponse(QStringLiteral("brp-trend"), &DrawDoseResponse);
} // namespace
