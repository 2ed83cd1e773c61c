// Each graph view of the exercise screen keeps its own picture: what a
// technician changes on one view's property pages reaches the other views
// only in the averaging, which serves them all, live, reopened and in the
// next test on the workstation. The AT view stays the V-slope.
#include "QVXGXScreenFixture.h"

#include "QVXCurveFitsDlg.h"
#include "QVXGXCtrl.h"
#include "QVXGXPropertyPageList.h"
#include "QVXGXVariableSeed.h"
#include "QVXPropertyFrame.h"
#include "QVXWrappingSpinBox.h"

#include <QComboBox>

#include <array>
#include <map>

using namespace gxtests;

namespace
{
constexpr int VO2_ML = 3058;
constexpr int VCO2_ML = 3057;
constexpr int WORK = 1073;
constexpr int FIT_LINEAR = 1;
constexpr int FIT_FIXED_SLOPE_1 = 6;

using Averaging = std::array<int, 3>;
constexpr Averaging LAST_15_OF_15 = {4, 15, 15};

// What a graph view shows: its mode, every property it keeps but the
// averaging, and the averaging.
struct Picture
{
    int mode = -1;
    std::map<std::string, std::string> kept;
    Averaging averaging{};
};

bool IsAveraging(const QString& property)
{
    return property == "AverageType" || property == "AverageX" || property == "AverageY";
}

Picture PictureOf(const QVXGXCtrl& graph)
{
    Picture picture;
    picture.mode = graph.GetMode();
    for (const QVXPropertyInfo& info : QVXGXCtrl::Table().Properties())
        if (info.persisted && info.read && !IsAveraging(info.name))
            picture.kept[info.name.toStdString()] = info.read(graph.GX()).toString().toStdString();
    picture.averaging = {graph.GetAverageType(), graph.GetAverageX(), graph.GetAverageY()};
    return picture;
}

void ExpectKeeps(const Picture& shown, const Picture& kept)
{
    EXPECT_EQ(shown.mode, kept.mode);
    for (const auto& [property, value] : kept.kept)
        EXPECT_EQ(shown.kept.at(property), value) << property;
}

void ExpectVSlope(const QVXGXCtrl& graph)
{
    EXPECT_EQ(graph.GetMode(), 1);
    EXPECT_EQ(graph.GetXVariable(), VO2_ML);
    EXPECT_EQ(graph.GetY1Variable(), VCO2_ML);
    EXPECT_EQ(graph.GetY1CurveFit(), FIT_FIXED_SLOPE_1);
    EXPECT_TRUE(graph.GetXMarkAT());
}

// The graph's property pages, edited and applied as the technician does.
void EditPages(QVXGXCtrl& graph, const std::function<void(QVXPropertyFrame&)>& edit)
{
    std::unique_ptr<QVXPropertyFrame> frame(QVXGXPropertyPageList::MakeFrameFor(graph));
    ASSERT_NE(frame, nullptr);
    edit(*frame);
    frame->OkButton()->click();
}

enum Page
{
    Y1_PAGE = 2,
    Y2_PAGE = 3,
    AVERAGING_PAGE = 7,
};

// Every change the pages and the curve fits offer on a graph view.
const std::pair<const char*, std::function<void(QVXGXCtrl&)>> CHANGES[] = {
    {"averaging",
     [](QVXGXCtrl& graph)
     {
         EditPages(graph,
                   [](QVXPropertyFrame& frame)
                   {
                       QVXPropertyPage& page = *frame.Page(AVERAGING_PAGE);
                       page.ControlAs<QComboBox>(404)->setCurrentIndex(LAST_15_OF_15[0]);
                       page.ControlAs<QVXWrappingSpinBox>(400)->setValue(LAST_15_OF_15[2]);
                       page.ControlAs<QVXWrappingSpinBox>(398)->setValue(LAST_15_OF_15[1]);
                   });
     }},
    {"axes",
     [](QVXGXCtrl& graph)
     {
         EditPages(graph,
                   [](QVXPropertyFrame& frame)
                   {
                       QVXPropertyPage& page = *frame.Page(Y1_PAGE);
                       page.ControlAs<QComboBox>(381)->setCurrentIndex(1); // manual maximum
                       page.ControlAs<QVXWrappingSpinBox>(362)->stepBy(3);
                   });
     }},
    {"variables",
     [](QVXGXCtrl& graph)
     {
         EditPages(graph,
                   [](QVXPropertyFrame& frame)
                   {
                       auto* list = frame.Page(Y2_PAGE)->ControlAs<QComboBox>(357);
                       const int index = list->findData(QVariant::fromValue(qlonglong(WORK)));
                       ASSERT_GE(index, 0);
                       list->setCurrentIndex(index);
                       emit list->activated(index);
                   });
     }},
    {"fit",
     [](QVXGXCtrl& graph)
     {
         QVXCurveFitsDlg fits(&graph);
         fits.ChooseDropDown(QVXCurveFitsDlg::FirstYColumn, QVXCurveFitsDlg::FitRow, FIT_LINEAR);
     }},
};

const std::pair<int, const char*> GRAPH_VIEWS[] = {
    {QVXGXDlg::VIEW_GRAPH, "graph view"},
    {QVXGXDlg::VIEW_AT, "AT view"},
    {QVXGXDlg::VIEW_RUNNING, "running view"},
};

std::string ViewName(int view)
{
    for (const auto& [graphView, name] : GRAPH_VIEWS)
        if (graphView == view)
            return name;
    return std::to_string(view);
}
} // namespace

class GXViewLayoutTest : public GXScreenTest
{
protected:
    // The graph's pages list the variables of the database the screen's
    // calculation server opens.
    void SetUp() override
    {
        GXScreenTest::SetUp();
        QVXDataStore dataStore;
        ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
        ASSERT_TRUE(QVXGXVariableSeed::StoreMissing(dataStore));
    }

    std::unique_ptr<GXScreen> OpenWithVSlopeVariables()
    {
        auto screen = std::make_unique<GXScreen>(context);
        screen->variables = {Variable(3021, "Time", 2, "min"),       Variable(VO2_ML, "VO2", 0, "mL/min"),
                             Variable(VCO2_ML, "VCO2", 0, "mL/min"), Variable(1060, "RER", 2),
                             Variable(3068, "HR", 0, "bpm"),         Variable(WORK, "Work", 0, "W")};
        screen->protocol = StageProtocol(2, 2, 60);
        screen->OnInitDialog();
        QCoreApplication::sendPostedEvents();
        return screen;
    }

    // A workstation whose views were never laid out, and a visit without a test.
    void NewWorkstation()
    {
        QVXGXDlgSettings& layout = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];
        layout.Graph1Props.clear();
        layout.Graph2Props.clear();
        layout.RTGraphProps.clear();
        NewTest();
    }
    void NewTest()
    {
        visit.SetTestFlag(QVXVisit::BikeTest, 0);
        visit.GetGXTest().ResetRealTimeData();
    }

    static bool ToView(GXScreen& screen, int view)
    {
        for (int clicks = 0; clicks < 6 && screen.GetView() != view; ++clicks)
            screen.Button(QVXGXDlg::IDC_VIEW)->click();
        return screen.GetView() == view;
    }

    // A ramp from rest, then End: the screen is on the graph view after.
    // While it runs the running view is shown.
    void RunTest(GXScreen& screen, const std::function<void()>& whileRunning = {})
    {
        StartTest(screen);
        ASSERT_EQ(screen.GetView(), QVXGXDlg::VIEW_RUNNING);
        for (int record = 1; record <= 40; ++record)
        {
            screen.Breathe(3.0 * record, std::max(0, record - 5) / 35.0);
            if (record == 10 && whileRunning)
                whileRunning();
        }
        messages.AnswerNext(QVX_IDNO); // pump stays on
        screen.Button(QVXGXDlg::IDC_END)->click();
    }
};

TEST_F(GXViewLayoutTest, AChangeInOneViewReachesTheOthersInTheAveragingAlone)
{
    // Every view as it shows when nothing was changed.
    NewWorkstation();
    std::map<int, Picture> unchanged;
    std::unique_ptr<GXScreen> screen = OpenWithVSlopeVariables();
    RunTest(*screen, [&] { unchanged[QVXGXDlg::VIEW_RUNNING] = PictureOf(*screen->Graph()); });
    for (int view : {QVXGXDlg::VIEW_GRAPH, QVXGXDlg::VIEW_AT})
    {
        ASSERT_TRUE(ToView(*screen, view));
        unchanged[view] = PictureOf(*screen->Graph());
    }
    ExpectVSlope(*screen->Graph());
    screen->OnBack();
    const Averaging unaveraged = unchanged[QVXGXDlg::VIEW_GRAPH].averaging;
    ASSERT_NE(unaveraged, LAST_15_OF_15);
    const QVXGXDlgSettings tables = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];

    for (const auto& [changedView, changedName] : GRAPH_VIEWS)
        for (const auto& [change, make] : CHANGES)
        {
            SCOPED_TRACE(std::string(change) + " changed in the " + changedName);
            NewWorkstation();
            Picture changed;
            auto changeHere = [&, make = make]
            {
                make(*screen->Graph());
                changed = PictureOf(*screen->Graph());
            };
            screen = OpenWithVSlopeVariables();
            if (changedView == QVXGXDlg::VIEW_RUNNING)
                RunTest(*screen, changeHere);
            else
            {
                RunTest(*screen);
                ASSERT_TRUE(ToView(*screen, changedView));
                changeHere();
            }
            const bool averagingChanged = std::string(change) == "averaging";
            const Averaging averaging = averagingChanged ? LAST_15_OF_15 : unaveraged;
            EXPECT_EQ(changed.averaging, averaging);
            EXPECT_NE(changed.kept == unchanged[changedView].kept, !averagingChanged);
            // What the changed view shows, and every other view.
            auto expectShown = [&](int view, const char* road)
            {
                SCOPED_TRACE(ViewName(view) + ", " + road);
                ASSERT_EQ(screen->GetView(), view);
                const Picture shown = PictureOf(*screen->Graph());
                ExpectKeeps(shown, view == changedView ? changed : unchanged[view]);
                EXPECT_EQ(shown.averaging, averaging);
                if (view == QVXGXDlg::VIEW_AT && changedView != QVXGXDlg::VIEW_AT)
                    ExpectVSlope(*screen->Graph());
            };
            for (int view : {QVXGXDlg::VIEW_GRAPH, QVXGXDlg::VIEW_AT, QVXGXDlg::VIEW_GRAPH})
            {
                ASSERT_TRUE(ToView(*screen, view));
                expectShown(view, "live");
            }
            screen->OnBack();

            screen = OpenWithVSlopeVariables();
            for (int view : {QVXGXDlg::VIEW_GRAPH, QVXGXDlg::VIEW_AT})
            {
                ASSERT_TRUE(ToView(*screen, view));
                expectShown(view, "reopened");
            }
            screen->OnBack();

            NewTest();
            screen = OpenWithVSlopeVariables();
            RunTest(*screen, [&] { expectShown(QVXGXDlg::VIEW_RUNNING, "in the next test"); });
            for (int view : {QVXGXDlg::VIEW_GRAPH, QVXGXDlg::VIEW_AT})
            {
                ASSERT_TRUE(ToView(*screen, view));
                expectShown(view, "in the next test");
            }
            // The screen computes its tables with the averaging the graphs show.
            EXPECT_EQ((Averaging{screen->GetAvgType().GetType(), screen->GetAvgType().GetX(),
                                 screen->GetAvgType().GetY()}),
                      averaging);
            screen->OnBack();
            // The tables' layouts are no graph's to change.
            const QVXGXDlgSettings& stored = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];
            EXPECT_EQ(stored.nBxBColVarID, tables.nBxBColVarID);
            EXPECT_EQ(stored.nSummaryRowVarID, tables.nSummaryRowVarID);
            EXPECT_EQ(stored.nSummaryColDataTypeID, tables.nSummaryColDataTypeID);
        }
}

// Earlier builds kept the graph view's time plot as the AT view's layout:
// loaded, it is the V-slope again, and stays so once kept anew. The view
// keeps the screen's averaging.
TEST_F(GXViewLayoutTest, AKeptATLayoutWithTimeOnXIsTheVSlopeAgain)
{
    for (int timeVariable : {3021, 3022, 22})
    {
        SCOPED_TRACE(timeVariable);
        NewWorkstation();
        // A time plot of the uptakes, heart rate and exchange ratio, averaged.
        QVXGXCtrl timePlot;
        timePlot.SetMode(0);
        timePlot.SetXVariable(timeVariable);
        timePlot.SetY1Variable(VO2_ML);
        timePlot.SetY2Variable(VCO2_ML);
        timePlot.SetY3Variable(3068);
        timePlot.SetY4Variable(1060);
        timePlot.SetAverageType(short(LAST_15_OF_15[0]));
        timePlot.SetAverageX(short(LAST_15_OF_15[1]));
        timePlot.SetAverageY(short(LAST_15_OF_15[2]));
        QByteArray image(QVXGXDlg::GRAPH_BLOCK_BYTES, '\0');
        ASSERT_TRUE(timePlot.ExchangeProperties(image, true));
        QVXGXDlgSettings& layout = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];
        layout.Graph1Props.assign(image.begin(), image.end());
        layout.Graph2Props = layout.Graph1Props;
        layout.RTGraphProps = layout.Graph1Props;

        for (const char* road : {"kept by an earlier build", "kept anew"})
        {
            SCOPED_TRACE(road);
            std::unique_ptr<GXScreen> screen = OpenWithVSlopeVariables();
            ASSERT_TRUE(ToView(*screen, QVXGXDlg::VIEW_AT));
            const QVXGXCtrl& graph = *screen->Graph();
            ExpectVSlope(graph);
            EXPECT_EQ(graph.GetY2Variable(), 0);
            EXPECT_EQ(graph.GetY3Variable(), 0);
            EXPECT_EQ(graph.GetY4Variable(), 0);
            EXPECT_EQ((Averaging{graph.GetAverageType(), graph.GetAverageX(), graph.GetAverageY()}),
                      LAST_15_OF_15);
            // The graph view keeps its own time plot: its marks are edited on
            // whichever time runs along X.
            ASSERT_TRUE(ToView(*screen, QVXGXDlg::VIEW_GRAPH));
            EXPECT_EQ(screen->Graph()->GetXVariable(), timeVariable);
            EXPECT_EQ(screen->Graph()->GetY4Variable(), 1060);
            screen->OnBack();
        }
    }
}

// Earlier builds kept one view's picture as every view's. Each view's mode
// says which variable it takes along X: the time modes (the exercise graph
// view, the resting exclusion view) and the running strip a time, the
// exercise AT view anything but a time, the resting graph view anything. A
// kept picture whose X its view does not take is drawn as one never laid
// out; any other is kept.
TEST_F(GXViewLayoutTest, AKeptPictureWhoseXItsViewDoesNotTakeIsDrawnAsNeverLaidOut)
{
    constexpr int TIME = 3021;
    constexpr int BIKE = QVXGXDlg::SCRIPT_BIKE;
    constexpr int RESTING = QVXGXDlg::SCRIPT_METABOLIC;
    struct Case
    {
        int script;
        int view;
        int x;
        bool restored;
    };
    const Case cases[] = {
        {BIKE, QVXGXDlg::VIEW_GRAPH, VO2_ML, true},      {BIKE, QVXGXDlg::VIEW_GRAPH, TIME, false},
        {BIKE, QVXGXDlg::VIEW_AT, VO2_ML, false},        {BIKE, QVXGXDlg::VIEW_AT, TIME, true},
        {BIKE, QVXGXDlg::VIEW_RUNNING, VO2_ML, true},    {BIKE, QVXGXDlg::VIEW_RUNNING, TIME, false},
        {RESTING, QVXGXDlg::VIEW_GRAPH, VO2_ML, false},  {RESTING, QVXGXDlg::VIEW_GRAPH, TIME, false},
        {RESTING, QVXGXDlg::VIEW_AT, VO2_ML, true},      {RESTING, QVXGXDlg::VIEW_AT, TIME, false},
        {RESTING, QVXGXDlg::VIEW_RUNNING, VO2_ML, true}, {RESTING, QVXGXDlg::VIEW_RUNNING, TIME, false},
    };
    // A picture of the work along the variable, as a graph keeps it.
    auto keptPicture = [](int x)
    {
        QVXGXCtrl graph;
        graph.SetMode(0);
        graph.SetXVariable(x);
        graph.SetY1Variable(WORK);
        QByteArray image(QVXGXDlg::GRAPH_BLOCK_BYTES, '\0');
        EXPECT_TRUE(graph.ExchangeProperties(image, true));
        return std::vector<uint8_t>(image.begin(), image.end());
    };
    // The view on a visit without a test; the running view while one runs,
    // its picture saved under the name when one is given.
    auto shown = [&](int script, int view, const std::string& pictureName = {})
    {
        visit.SetTestFlag(QVXVisit::BikeTest, 0);
        visit.SetTestFlag(QVXVisit::NKTStandardTest, 0);
        visit.GetGXTest().ResetRealTimeData();
        visit.GetGXTest().SetScriptType(script);
        std::unique_ptr<GXScreen> screen = OpenWithVSlopeVariables();
        Picture picture;
        if (view == QVXGXDlg::VIEW_RUNNING)
        {
            StartTest(*screen);
            EXPECT_EQ(screen->GetView(), view);
            picture = PictureOf(*screen->Graph());
            if (!pictureName.empty())
                QVXSaveScreen(*screen, pictureName);
            messages.AnswerNext(QVX_IDNO); // pump stays on
            screen->Button(QVXGXDlg::IDC_END)->click();
        }
        else
        {
            EXPECT_TRUE(ToView(*screen, view));
            picture = PictureOf(*screen->Graph());
        }
        screen->OnBack();
        return picture;
    };
    std::map<std::pair<int, int>, Picture> neverLaidOut;
    for (const Case& kept : cases)
    {
        SCOPED_TRACE(std::string(kept.script == BIKE ? "bike " : "resting ") + ViewName(kept.view) +
                     " kept with X " + std::to_string(kept.x));
        const std::pair<int, int> scriptView{kept.script, kept.view};
        if (neverLaidOut.count(scriptView) == 0)
        {
            NewWorkstation();
            neverLaidOut[scriptView] = shown(kept.script, kept.view);
        }
        NewWorkstation();
        QVXGXDlgSettings& layout = settings.GXDlgModes[QVXStravoRegistry::GXModeBike];
        std::vector<uint8_t>& block = kept.view == QVXGXDlg::VIEW_GRAPH ? layout.Graph1Props
                                      : kept.view == QVXGXDlg::VIEW_AT  ? layout.Graph2Props
                                                                        : layout.RTGraphProps;
        block = keptPicture(kept.x);
        const bool runningVSlope =
            kept.script == BIKE && kept.view == QVXGXDlg::VIEW_RUNNING && kept.x == VO2_ML;
        const Picture picture =
            shown(kept.script, kept.view, runningVSlope ? "StravoGXRunningViewRestored" : "");
        if (kept.restored)
            ExpectKeeps(picture, neverLaidOut[scriptView]);
        else
        {
            EXPECT_EQ(picture.kept.at("XVariable"), std::to_string(kept.x));
            EXPECT_EQ(picture.kept.at("Y1Variable"), std::to_string(WORK));
        }
    }
}
