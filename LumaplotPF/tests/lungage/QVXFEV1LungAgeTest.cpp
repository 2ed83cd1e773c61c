/*
 * Checks how a measured FEV1 is turned into a lung age, from the prediction equations up to the
 * lines the renderer draws. The equation test calls the static functions directly, while the
 * fixture tests put a patient into the control's model, let the control draw, and then read the
 * derived values, the percentage bands and the patient's marks. One test goes the other way: a
 * stub server answers with fixed values and the control fills the same model fields from them. In
 * both cases a lung age of -1 stands for "no marks".
 */
#include "QVXFEV1LungAgeCtrl.h"
#include "QVXFEV1LungAgeEquations.h"

#include "fvc/FVCStubExCalc.h"
#include "QVXControlTestFixture.h"
#include "fvc/FVCTestApp.h"
#include "QVXRecordingPaintDevice.h"

#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Eq = QVXFEV1LungAgeEquations;
constexpr int16_t MALE = 1;
constexpr int16_t FEMALE = 2;
constexpr int32_t CAUCASIAN = 1;
constexpr int32_t AFRICAN_AMERICAN = 2;
constexpr int32_t MEXICAN_AMERICAN = 3;

// The published FEV1 coefficients (Hankinson, Odencrantz and Fedan 1999,
// FEV1 rows of the coefficient table) and values worked out by hand from
// them, one set per row.
TEST(FEV1LungAgeEquations, CoefficientsAndPredictionsMatchThePublishedTable)
{
    // One patient with the coefficients and the volume expected for him. The prediction is b0 + b1
    // * age + b2 * age² + b3 * height². For the first row that is 0.5536 - 0.5212 - 0.2752 +
    // 4.3175 = 4.0747 L.
    struct Case
    {
        int16_t sex;
        int32_t group;
        double age;
        double height;
        Eq::Coefficients published;
        double predicted; // L
    };
    // The rows for Caucasian males of 19 and 20 pin the age at which one equation hands over to
    // the other: 19 still takes the young set, 20 already the adult one. The prediction jumps
    // there from 4.4083 to 4.5417 L.
    const Case cases[] = {
        {MALE, CAUCASIAN, 40, 175, {0.5536, -0.01303, -0.000172, 0.00014098}, 4.0747},
        {MALE, CAUCASIAN, 19, 175, {-0.7453, -0.04106, 0.004477, 0.00014098}, 4.4083},
        {MALE, CAUCASIAN, 20, 175, {0.5536, -0.01303, -0.000172, 0.00014098}, 4.5417},
        {FEMALE, CAUCASIAN, 30, 165, {0.4333, -0.00361, -0.000194, 0.00011496}, 3.2802},
        {FEMALE, CAUCASIAN, 17, 160, {-0.8710, 0.06537, 0.0, 0.00011496}, 3.1833},
        {MALE, AFRICAN_AMERICAN, 50, 180, {0.3411, -0.02309, 0.0, 0.00013194}, 3.4615},
        {MALE, AFRICAN_AMERICAN, 16, 170, {-0.7048, -0.05711, 0.004316, 0.00013194}, 3.2994},
        {FEMALE, AFRICAN_AMERICAN, 60, 160, {0.3433, -0.01283, -0.000097, 0.00010846}, 2.0009},
        {MALE, MEXICAN_AMERICAN, 35, 170, {0.6306, -0.02928, 0.0, 0.00015104}, 3.9709},
        {FEMALE, MEXICAN_AMERICAN, 25, 158, {0.4529, -0.01178, -0.000113, 0.00012154}, 3.1219},
        {FEMALE, MEXICAN_AMERICAN, 12, 150, {-0.9641, 0.06490, 0.0, 0.00012154}, 2.5494},
        // Any other group code is Caucasian.
        {MALE, 0, 40, 175, {0.5536, -0.01303, -0.000172, 0.00014098}, 4.0747},
        {MALE, 7, 40, 175, {0.5536, -0.01303, -0.000172, 0.00014098}, 4.0747},
    };
    for (const Case& c : cases)
    {
        Eq::Coefficients got;
        // The test ends here if a row has no coefficients, because the comparisons below would
        // then read values that were not filled in.
        ASSERT_TRUE(Eq::CoefficientsFor(c.sex, c.group, c.age, got));
        EXPECT_EQ(got.b0, c.published.b0) << c.sex << " " << c.group << " " << c.age;
        EXPECT_EQ(got.b1, c.published.b1);
        EXPECT_EQ(got.b2, c.published.b2);
        EXPECT_EQ(got.b3, c.published.b3);
        // The expected volumes are given to four decimals, so the tolerance is half a unit of the
        // last one.
        EXPECT_NEAR(Eq::PredictedFEV1(c.sex, c.group, c.age, c.height), c.predicted, 5e-5);
    }
    // No equations for an unknown sex.
    Eq::Coefficients none;
    EXPECT_FALSE(Eq::CoefficientsFor(0, CAUCASIAN, 40, none));
    // A prediction that cannot be made comes back as exactly 0.0, so callers can tell it from a
    // real volume.
    EXPECT_EQ(Eq::PredictedFEV1(3, CAUCASIAN, 40, 175), 0.0);
}

// Holds one control for each test and shortcuts to its model. The order of the members matters:
// they are built from top to bottom, and each needs the one before it.
class LungAge : public ::testing::Test
{
protected:
    // Writes the inputs straight into the model, without a server, and draws so that the results
    // and chart data belong to this patient. A test may call it repeatedly; each call replaces all
    // five inputs.
    void Patient(int16_t sex, double age, double height, double fev1, int32_t group = CAUCASIAN)
    {
        model.sex = sex;
        model.age = age;
        model.height = height;
        model.measuredFEV1 = fev1;
        model.ethnicGroup = group;
        control.Draw();
    }
    // Asks the model for its data at every call, so a point read after a new Patient() belongs to
    // that patient. The point is in chart units, age and litres, not in pixels.
    QPointF PatientPoint(int set, int point) const
    {
        QVXChartDataPtr data = model.PatientData();
        return QPointF(data->GetXElement(set, point), data->GetYElement(set, point));
    }

    // Qt needs the application object before a widget is built, so this member has to stand above
    // the control.
    QApplication& application = FVCTestApp();
    QVXFEV1LungAgeCtrl control;
    // Refers into the control above and so must be declared after it.
    QVXFEV1LungAgeModel& model = control.LungAge();
};

TEST_F(LungAge, MeasuredEqualToThePredictionAt45GivesLungAge45)
{
    // About 3.936 L. Using the equation's own result as the measured value lets the lung age be
    // compared exactly, with no rounding in between. The patient's real age, 62, differs so that
    // the two ages cannot be mixed up.
    const double at45 = Eq::PredictedFEV1(MALE, CAUCASIAN, 45, 175);
    Patient(MALE, 62, 175, at45);
    EXPECT_EQ(model.LungAge(), 45.0);
    EXPECT_DOUBLE_EQ(model.PredictedAtLungAge(), at45);
    EXPECT_EQ(PatientPoint(QVXFEV1LungAgeModel::PatientPoint, 0), QPointF(62, at45));
    // The line has three points: it starts at the patient (62, 3.936), runs level to the lung age
    // (45, 3.936) and drops to (45, 0.15), just above the bottom of the chart, where the foot mark
    // sits.
    EXPECT_EQ(PatientPoint(QVXFEV1LungAgeModel::LungAgeLine, 0), QPointF(62, at45));
    EXPECT_EQ(PatientPoint(QVXFEV1LungAgeModel::LungAgeLine, 1), QPointF(45, at45));
    EXPECT_EQ(PatientPoint(QVXFEV1LungAgeModel::LungAgeLine, 2), QPointF(45, 0.15));
    EXPECT_EQ(PatientPoint(QVXFEV1LungAgeModel::LungAgeFoot, 0), QPointF(45, 0.15));
}

TEST_F(LungAge, BandsRunFrom15To99InPerCentOfTheMaximum)
{
    Patient(MALE, 40, 175, 3.5);
    // For a male of 175 cm the prediction peaks at 20 with 4.5417 L, as 19 gives only 4.4083 L.
    // This peak is the 100 % that all bands are scaled to.
    const double maximum = Eq::PredictedFEV1(MALE, CAUCASIAN, 20, 175);
    EXPECT_EQ(model.AgeOfMaximum(), 20);
    EXPECT_DOUBLE_EQ(model.MaximumPredicted(), maximum);
    QVXChartDataPtr bands = model.BandData();
    for (int band = 0; band < QVXFEV1LungAgeModel::BandCount; ++band)
    {
        // One point per year, so the point number is the age minus 15: 85 points, the last being
        // 84 for age 99.
        EXPECT_EQ(bands->GetLastPoint(band), 84);
        EXPECT_EQ(bands->GetXElement(band, 0), 15.0);
        EXPECT_EQ(bands->GetXElement(band, 84), 99.0);
        EXPECT_TRUE(bands->IsShown(band));
    }
    EXPECT_DOUBLE_EQ(bands->GetYElement(2, 5), 100.0); // age 20, the 100 % band
    EXPECT_DOUBLE_EQ(bands->GetYElement(0, 5), 80.0);
    // Point 25 is age 40, where the middle band stands at 4.0747 / 4.5417, about 89.7 %. The top
    // band is 1.2 times that, about 107.7 %.
    EXPECT_DOUBLE_EQ(bands->GetYElement(4, 25), 1.2 * bands->GetYElement(2, 25));
    // Both axes end at 120 % of the peak, here 5.45 L, so a height on the percent axis and the
    // same height on the litre axis mean the same volume.
    EXPECT_DOUBLE_EQ(model.LitreAxisMax(), 1.2 * maximum);
    EXPECT_DOUBLE_EQ(model.PercentAxisMax(), 120.0);
    EXPECT_EQ(control.Model().chart.GetValue(QVX_CHART_YTitle).toString(), "FEV1 (% maximum at age 20)");
    EXPECT_EQ(control.Model().chart.GetValue(QVX_CHART_Y2Max).toDouble(), model.LitreAxisMax());
}

TEST_F(LungAge, MarkersShowWithinHalfALitreOfTheClosestPrediction)
{
    // Below every prediction: the closest is the one at 100 years.
    const double at100 = Eq::PredictedFEV1(FEMALE, MEXICAN_AMERICAN, 100, 160);
    struct Case
    {
        double measured;
        bool shown;
        double lungAge;
    };
    // The half litre limits only the distance below the predictions. A measured 9.0 L is more than
    // 5 L above the highest one, about 3.316 L at 18, and still gets a lung age.
    const Case cases[] = {
        {at100 - 0.5, true, 100},  // exactly 0.5 L below still shows
        {at100 - 0.51, false, -1}, // more than 0.5 L below hides
        {9.0, true, 18},           // above every prediction: the age of the highest
        {0.0, false, -1},          // no usable effort
        {std::numeric_limits<double>::quiet_NaN(), false, -1},
    };
    for (const Case& c : cases)
    {
        Patient(FEMALE, 50, 160, c.measured, MEXICAN_AMERICAN);
        EXPECT_EQ(model.LungAge(), c.lungAge) << c.measured;
        // A hidden patient has a negative ShownFEV1, so the sign alone tells whether the marks are
        // shown.
        EXPECT_EQ(model.ShownFEV1() >= 0, c.shown) << c.measured;
        // Hidden marks stay in the data as hole points, so the first point of the patient, the
        // line and the foot is checked for each hidden case.
        if (!c.shown)
        {
            // The marks are not drawn at all.
            for (int set = 0; set < 3; ++set)
                EXPECT_TRUE(model.PatientData()->IsHole(PatientPoint(set, 0).x(), PatientPoint(set, 0).y()))
                    << c.measured;
        }
    }
}

TEST_F(LungAge, UnknownSexOrBadHeightShowsNoBandsAndNoMarks)
{
    struct Case
    {
        int16_t sex;
        double height;
    };
    // Sex 0 and 3 have no equation, and a height that is not a number gives no usable prediction.
    // The measured 3.0 L below is a usable effort, so hiding can only come from these inputs.
    const Case cases[] = {{0, 175}, {3, 175}, {MALE, std::numeric_limits<double>::quiet_NaN()}};
    for (const Case& c : cases)
    {
        Patient(c.sex, 40, c.height, 3.0);
        EXPECT_FALSE(model.BandsShown()) << c.sex << " " << c.height;
        for (int band = 0; band < QVXFEV1LungAgeModel::BandCount; ++band)
        {
            EXPECT_FALSE(model.BandData()->IsShown(band));
            EXPECT_FALSE(control.Model().chart.TextArea(model.BandLabelArea(band))->shown);
        }
        EXPECT_EQ(model.LungAge(), -1.0);
        // Nothing is expected of this drawing; it only has to get through a chart whose bands,
        // labels and marks are all hidden.
        QVXRecordingPaintDevice device(500, 350, 96);
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 500, 350), QVXRenderTarget{});
    }
}

TEST_F(LungAge, DrawingShowsTitlesBandLabelsAndThePatient)
{
    Patient(MALE, 60, 178, 2.9);
    QVXRecordingPaintDevice device(600, 400, 96);
    {
        // The inner block ends the painter, and with it the drawing, before the recorded commands
        // are read.
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 600, 400), QVXRenderTarget{});
    }
    QStringList texts;
    for (const QVXRecordedCommand& text : device.Texts())
        texts << text.text;
    for (const char* expected : {"NHANES III FEV1 Lung Age", "Age (years)", "FEV1 (L)",
                                 "FEV1 (% maximum at age 20)", "80%", "100%", "120%"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    // Both value axes end where the largest prediction puts them; they are
    // labelled at round steps only, never at that odd end value.
    const QVXChartLayout& drawn = control.Model().subgraphLayouts.front();
    // Guards the loop below: if the axis end, here about 5.629 L, happened to be a multiple of the
    // step, a label at the end would go unnoticed.
    ASSERT_GT(std::fabs(std::remainder(model.LitreAxisMax(), drawn.y2.Step())), 1e-6);
    // std::remainder measures to the nearest multiple, so a label a rounding error below a step
    // gives a tiny negative number and not almost a whole step.
    for (const QVXChartAxis* axis : {&drawn.y, &drawn.y2})
        for (double value : axis->LabelValues())
            EXPECT_NEAR(std::remainder(value, axis->Step()), 0.0, 1e-9) << value;
    // The lung-age line runs from the patient across and down to the foot.
    const QVXChartLayout& layout = control.Model().subgraphLayouts.front();
    // Both points are in litres, hence the conversion with the second value axis and not with the
    // percent axis.
    QPointF across = layout.ToPixel(2, model.LungAge(), model.PredictedAtLungAge());
    QPointF foot = layout.ToPixel(2, model.LungAge(), 0.15);
    bool down = false;
    // Looks for the vertical part alone, drawn from top to bottom, with each end within half a
    // pixel of the place worked out from the layout.
    for (const QVXRecordedCommand& line : device.OfKind(QVXRecordedCommand::Line))
        if (QLineF(line.line.p1(), across).length() < 0.5 && QLineF(line.line.p2(), foot).length() < 0.5)
            down = true;
    EXPECT_TRUE(down);
}

// Answers as a server with one visit of a male of 55 years and 180 cm. The tests change the ethnic
// text and the effort count, and read back what the control asked for.
class LungAgeServer : public FVCStubExCalc
{
public:
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient>) override { return S_OK; }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override { return S_OK; }
    HRESULT HasVisitData(int32_t* has) override
    {
        *has = 1;
        return S_OK;
    }
    HRESULT GetAge(double* value) override
    {
        *value = 55.0;
        return S_OK;
    }
    HRESULT GetSex(int16_t* value) override
    {
        *value = MALE;
        return S_OK;
    }
    HRESULT GetHeight(double* value) override
    {
        *value = 180.0;
        return S_OK;
    }
    HRESULT GetDemographicData(const std::string& delimiter, int32_t, const std::string& ids,
                               std::string* result) override
    {
        // The request is only recorded; the answer is ethnicText whatever was asked, so the test
        // has to check the recorded delimiter and ids itself.
        askedDelimiter = delimiter;
        askedIds = ids;
        *result = ethnicText;
        return S_OK;
    }
    HRESULT SetEffortFilter(int32_t testType, int32_t pred, int32_t pre, int32_t chlg, int32_t post,
                            int32_t stage, int32_t allSelected, int32_t allEfforts, int32_t allPre,
                            int32_t allPost) override
    {
        // True only if the pre switch is the single one set for test type 1. Each call overwrites
        // it, so it describes the last filter.
        onlyPre = testType == 1 && !pred && pre && !chlg && !post && !stage && !allSelected && !allEfforts &&
                  !allPre && !allPost;
        return S_OK;
    }
    HRESULT GetFilteredEffortCount(int32_t, int32_t* count) override
    {
        *count = effortCount;
        return S_OK;
    }
    // Only the first effort's variable 4 of test type 1 gives 3.1. Other requests succeed with
    // -99.0, so a wrong index or variable shows up as a wrong FEV1 in the model.
    HRESULT GetFilteredEffortPFParam(int32_t testType, int32_t variable, int32_t index,
                                     double* value) override
    {
        *value = testType == 1 && variable == 4 && index == 0 ? 3.1 : -99.0;
        return S_OK;
    }

    std::string ethnicText = "2";
    int32_t effortCount = 1;
    std::string askedDelimiter;
    std::string askedIds;
    bool onlyPre = false;
};

TEST_F(LungAge, VisitChangeReadsThePatientAndHisOnePreEffort)
{
    LungAgeServer server;
    // Attaching is enough to load the visit; OnVisitChange is not called until further down.
    control.AttachCalcObject(&server);
    EXPECT_EQ(server.askedDelimiter, "\x16");
    EXPECT_EQ(server.askedIds, "6008");
    EXPECT_TRUE(server.onlyPre);
    EXPECT_EQ(model.sex, MALE);
    EXPECT_EQ(model.age, 55.0);
    EXPECT_EQ(model.ethnicGroup, AFRICAN_AMERICAN);
    EXPECT_EQ(model.measuredFEV1, 3.1);
    EXPECT_DOUBLE_EQ(model.MaximumPredicted(), Eq::PredictedFEV1(MALE, AFRICAN_AMERICAN, 20, 180));

    struct Case
    {
        const char* ethnicText;
        int32_t effortCount;
        int32_t group;
        double fev1;
    };
    // Text that is not a number, or is empty, gives group 0, which the equations treat as
    // Caucasian. With two efforts the server would still answer 3.1 for the first, so the 0.0
    // shows that the control takes none unless there is exactly one.
    const Case cases[] = {
        {"", 1, 0, 3.1}, {"white", 1, 0, 3.1}, {"3", 2, MEXICAN_AMERICAN, 0.0}, {"2", 0, 2, 0.0}};
    for (const Case& c : cases)
    {
        server.ethnicText = c.ethnicText;
        server.effortCount = c.effortCount;
        control.OnVisitChange();
        EXPECT_EQ(model.ethnicGroup, c.group) << c.ethnicText;
        EXPECT_EQ(model.measuredFEV1, c.fev1) << c.effortCount;
    }
    // Without exactly one pre effort the marks are hidden.
    EXPECT_EQ(model.LungAge(), -1.0);

    // The server is a local object and the control outlives it, so it is detached before the test
    // ends. The single effort offered afterwards would give 3.1 again if the control still asked.
    control.DetachCalcObject();
    server.effortCount = 1;
    control.OnVisitChange();
    EXPECT_EQ(model.measuredFEV1, 0.0);
}

TEST_F(LungAge, MenuOffersPropertiesAndCopyImageOrTheGraphTypes)
{
    EXPECT_EQ(QVXMenuCommands(control, QPoint(10, 10)), (QList<int>{QVX_CMD_PROPERTIES, QVX_CMD_COPY_IMAGE}));

    control.SetAllowGraphTypeChanges(true);
    // Starts at a value that is no command, so a menu without a checked entry fails the test.
    int checked = -1;
    QVXMenuCommands(control, QPoint(10, 10), &checked);
    EXPECT_EQ(checked, 32788);
}
} // namespace
