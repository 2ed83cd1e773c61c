/*
 * Runs the same page tests over the graphs that are drawn live during a manoeuvre. LiveGraphs
 * describes each control in one row: how to make it, how many pages its frame has, which widgets
 * are locked in which draw modes and which axis page holds the start volume. The tests walk the
 * rows, make a fresh control for each and load its pages through a property access, so a new live
 * graph is covered by adding a row.
 */
#include "QVXDynamicCtrl.h"
#include "QVXDynamicPpgAxis.h"
#include "QVXDynamicPpgGeneral.h"
#include "QVXMIPMEPCtrl.h"
#include "QVXMIPMEPPpgAxis.h"
#include "QVXMIPMEPPpgGeneral.h"
#include "QVXP100Ctrl.h"
#include "QVXP100PpgAxis.h"
#include "QVXP100PpgGeneral.h"
#include "QVXPlethCtrl.h"
#include "QVXPlethPpgGeneral.h"
#include "QVXStaticCtrl.h"
#include "QVXStaticPpgAxis.h"
#include "QVXStaticPpgGeneral.h"
#include "QVXStrapCtrl.h"
#include "QVXStrapPpgAxis.h"
#include "QVXStrapPpgGeneral.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXControlPagesFixture.h"

#include <functional>
#include <utility>

// The pages of the graphs drawn live during a manoeuvre: what they share,
// one row per control.
namespace
{
using PageMaker = std::function<std::unique_ptr<QVXPropertyPage>(IQVXPropertyAccess&)>;

// Hides the page's type behind a function, so that rows with different page classes fit in one
// table. The page keeps a pointer to the access it was loaded from, which therefore has to outlive
// it.
template <class Page> PageMaker Maker()
{
    return [](IQVXPropertyAccess& access) -> std::unique_ptr<QVXPropertyPage>
    { return QVXLoadedPage<Page>(access); };
}

// The rows fill this struct by position, so the order of the fields is part of the table: a field
// added or moved here has to be added or moved in every row.
struct LiveGraph
{
    const char* name;
    // Makes a new control on every call, so no test sees properties changed by another.
    std::function<std::unique_ptr<QVXGraphControl>()> make;
    int pageCount;
    // Page names the frame must list at these places.
    std::vector<std::pair<int, QString>> pageNames;
    PageMaker general;
    // Draw modes tried; the general page's widgets usable only in review
    // (mode 0) or, with lockedOnlyLive, in every mode but live (2).
    std::vector<short> drawModes;
    // Widget ids on the general page, which has to contain all of them, as the test uses the
    // widgets without looking for null.
    std::vector<int> locked;
    std::vector<int> alwaysEnabled;
    // The default does not spare a row from naming it, because the axis page comes after it.
    bool lockedOnlyLive = false;
    // The axis page with the live start volume; none for the body box.
    PageMaker axis;
};

template <class Control> std::function<std::unique_ptr<QVXGraphControl>()> Make()
{
    return [] { return std::make_unique<Control>(); };
}

// Built anew for each test. The ids of the strap's widgets are given as plain numbers, those of
// the other graphs by the names their pages declare.
std::vector<LiveGraph> LiveGraphs()
{
    using Static = QVXStaticPpgGeneral;
    using Dynamic = QVXDynamicPpgGeneral;
    using P100 = QVXP100PpgGeneral;
    using MIPMEP = QVXMIPMEPPpgGeneral;
    using Pleth = QVXPlethPpgGeneral;
    return {
        {"static compliance",
         Make<QVXStaticCtrl>(),
         6,
         {},
         Maker<Static>(),
         {0, 2},
         {Static::ShowTitleCheck, Static::ShowSubtitleCheck, Static::PressureVolumeRadio,
          Static::PressurePercentTLCRadio},
         {Static::TimePressureFlowRadio},
         false,
         Maker<QVXStaticPpgAxis>()},
        {"dynamic compliance",
         Make<QVXDynamicCtrl>(),
         6,
         {},
         Maker<Dynamic>(),
         {0, 1, 2},
         {Dynamic::ShowTitleCheck, Dynamic::ShowSubtitleCheck},
         {},
         false,
         Maker<QVXDynamicPpgAxis>()},
        {"occlusion pressure",
         Make<QVXP100Ctrl>(),
         6,
         {},
         Maker<P100>(),
         {0, 2},
         {P100::ShowTitleCheck, P100::ShowSubtitleCheck, P100::OverlayRadio},
         {},
         false,
         Maker<QVXP100PpgAxis>()},
        {"respiratory pressures",
         Make<QVXMIPMEPCtrl>(),
         6,
         {{0, "QVXMIPMEPPpgGeneral"}, {1, "QVXMIPMEPPpgAxis"}},
         Maker<MIPMEP>(),
         {0, 1, 2},
         {MIPMEP::ShowTitleCheck, MIPMEP::ShowSubtitleCheck, MIPMEP::OverlayRadio},
         {MIPMEP::ShowAxisTitlesCheck},
         false,
         Maker<QVXMIPMEPPpgAxis>()},
        {"strap",
         Make<QVXStrapCtrl>(),
         6,
         {{1, "QVXStrapPpgAxis"}},
         Maker<QVXStrapPpgGeneral>(),
         {0, 2},
         {290, 291, 217, 218},
         {224},
         false,
         Maker<QVXStrapPpgAxis>()},
        {"body box",
         Make<QVXPlethCtrl>(),
         7,
         {{2, "QVXPlethPpgPlots"}},
         Maker<Pleth>(),
         {0, 1, 2},
         {Pleth::ShowTitleCheck, Pleth::ShowSubtitleCheck, Pleth::ShowLegendCheck, Pleth::AspectRatioCheck},
         {},
         true,
         nullptr},
    };
}

class LiveGraphPages : public ::testing::Test
{
protected:
    // Bound when the fixture is constructed, so the application exists before a test makes its
    // first control.
    QApplication& application = FVCTestApp();
};

TEST_F(LiveGraphPages, EveryPageFindsItsProperties)
{
    for (const LiveGraph& graph : LiveGraphs())
    {
        // Puts the row's name into failure messages, which would otherwise not tell which control
        // failed.
        SCOPED_TRACE(graph.name);
        auto control = graph.make();
        QVXExpectEveryPageFindsItsProperties(*control, graph.pageCount);
        const auto names = QVXPropertyPageList::PageNamesOf(control->metaObject()->className());
        for (const auto& [index, name] : graph.pageNames)
            EXPECT_EQ(names.at(index), name);
    }
}

TEST_F(LiveGraphPages, TheLiveGraphLocksWhatItCannotShow)
{
    for (const LiveGraph& graph : LiveGraphs())
    {
        SCOPED_TRACE(graph.name);
        auto control = graph.make();
        // Declared after the control and before the page: locals are destroyed in reverse order,
        // so the page goes first and the control last.
        QVXGraphControlPropertyAccess access(control.get());
        for (short drawMode : graph.drawModes)
        {
            control->SetDrawMode(drawMode);
            // Loaded again after each change of mode, as the widgets take their state from the
            // control at loading.
            auto page = graph.general(access);
            // The two rules differ in mode 1: the body box is still editable there, since 1 is not
            // 2, while the dynamic compliance graph is already locked, since 1 is not 0.
            const bool editable = graph.lockedOnlyLive ? drawMode != 2 : drawMode == 0;
            for (int id : graph.locked)
                EXPECT_EQ(page->Control(id)->isEnabled(), editable) << id << " mode " << drawMode;
            for (int id : graph.alwaysEnabled)
                EXPECT_TRUE(page->Control(id)->isEnabled()) << id << " mode " << drawMode;
        }
    }
}

// The start volume steps by half a litre and wraps between 9 L and zero,
// and travels to the control in millilitres.
TEST_F(LiveGraphPages, TheStartVolumeWrapsBetweenNineLitresAndZero)
{
    for (const LiveGraph& graph : LiveGraphs())
    {
        // A null entry makes an empty function, and calling it would throw.
        if (!graph.axis)
            continue;
        SCOPED_TRACE(graph.name);
        auto control = graph.make();
        QVXGraphControlPropertyAccess access(control.get());
        // Set in millilitres and shown in litres, so 8500 reads 8.5. Starting one step below the
        // top lets the test see a plain step to 9.0 before the wrap to 0.0.
        ASSERT_TRUE(access.SetProperty("StartVolume", 8500));
        auto page = graph.axis(access);
        auto* startVolume = page->ControlAs<QVXWrappingSpinBox>(QVXAxisPpgBase::StartVolumeSpin);
        ASSERT_NE(startVolume, nullptr);
        EXPECT_EQ(startVolume->text(), "8.5");
        startVolume->stepBy(1);
        EXPECT_EQ(startVolume->text(), "9.0");
        startVolume->stepBy(1);
        EXPECT_EQ(startVolume->text(), "0.0");
        // Applied on both sides of the wrap, so that the control is seen to get 0 and then 9000
        // mL, and the page is seen to go on working after the first apply.
        ASSERT_TRUE(page->ApplyPage());
        EXPECT_EQ(access.GetProperty("StartVolume").toInt(), 0);
        startVolume->stepBy(-1);
        EXPECT_EQ(startVolume->text(), "9.0");
        ASSERT_TRUE(page->ApplyPage());
        EXPECT_EQ(access.GetProperty("StartVolume").toInt(), 9000);
    }
}
} // namespace
