/*
 * Drives the property pages of the two trend controls the way a dialog would and compares what the
 * widgets show with what the controls hold. A test sets up a control, opens a page on it through a
 * property access object, reads or operates the page's widgets, and where saving matters applies
 * the page and reads the control again. Widgets are reached by the ids each page class declares.
 * The first test instead builds the complete property frames, counts their pages and saves
 * pictures of some of them.
 */
#include "LumaplotTestApp.h"
#include "QVXBRPTrendCtrl.h"
#include "QVXBRPTrendPpgAxis.h"
#include "QVXBRPTrendPpgGeneral.h"
#include "QVXCapturedReports.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXTrendCtrl.h"
#include "QVXTrendPpgAxis.h"
#include "QVXTrendPpgEfforts.h"
#include "QVXTrendPpgGeneral.h"
#include "QVXWrappingSpinBox.h"
#include "pages/QVXPagesTestSupport.h"

#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Members are built in the order they stand, so the application exists before any control or page,
// and the report catcher before the controls. Destruction runs backwards: the access object goes
// before the controls it points to.
class TrendPages : public ::testing::Test
{
protected:
    // Gives a page loaded from the control. The fixture keeps the access object because the page
    // gets a bare pointer to it. There is one such slot, so a second Open replaces the target of
    // the page opened before; finish with one page before opening the next.
    template <class Page> std::unique_ptr<Page> Open(QVXGraphControl& control)
    {
        m_access = std::make_unique<QVXGraphControlPropertyAccess>(&control);
        auto page = std::make_unique<Page>();
        page->SetTargets({m_access.get()});
        page->LoadPage();
        return page;
    }
    // The pages here are never shown themselves, so isVisible() would be false for every widget.
    // isHidden() tells whether the page has hidden that widget explicitly.
    static bool Shown(QVXPropertyPage& page, int id) { return !page.Control(id)->isHidden(); }

    QApplication& application = LumaplotTestApp();
    QVXCapturedReports reports;
    QVXTrendCtrl trend;
    QVXBRPTrendCtrl brp;

private:
    std::unique_ptr<QVXGraphControlPropertyAccess> m_access;
};

// The pictures of the own pages are for a person to look at.
TEST_F(TrendPages, BothControlsOpenAllTheirPages)
{
    std::unique_ptr<QVXPropertyFrame> trendFrame(QVXPropertyPageList::MakeFrameFor(trend, nullptr));
    EXPECT_EQ(trendFrame->PageCount(), 8);
    std::unique_ptr<QVXPropertyFrame> brpFrame(QVXPropertyPageList::MakeFrameFor(brp, nullptr));
    EXPECT_EQ(brpFrame->PageCount(), 7);
    // Neither frame may cause a report while its pages are built.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
    const char* trendPages[] = {"general", "axis", "efforts"};
    trendFrame->show();
    for (int index = 0; index < 3; ++index)
    {
        trendFrame->SetCurrentPage(index);
        QVXSavePageScreen(*trendFrame, std::string("trend-") + trendPages[index]);
    }
    // The dose trend has its efforts page at index 3, not 2, so the indexes are given along with
    // the names.
    const std::pair<int, const char*> brpPages[] = {{0, "general"}, {1, "axis"}, {3, "efforts"}};
    brpFrame->show();
    for (const auto& [index, name] : brpPages)
    {
        brpFrame->SetCurrentPage(index);
        QVXSavePageScreen(*brpFrame, std::string("brp-trend-") + name);
    }
}

TEST_F(TrendPages, TheAxisPageShowsTheValueControlsOfTheGraphType)
{
    using P = QVXTrendPpgAxis;
    // With graph type 2 the date choice is disabled and the value choice is preset, so the value
    // controls must be there without a click.
    trend.SetGraphType(2);
    auto recent = Open<P>(trend);
    EXPECT_FALSE(recent->Control(P::DateRadio)->isEnabled());
    EXPECT_TRUE(recent->ControlAs<QRadioButton>(P::ValueRadio)->isChecked());
    for (int id : {int(P::LimitsEdit), int(P::LimitsLabel), int(P::SDLabel)})
        EXPECT_TRUE(Shown(*recent, id)) << id;
    for (int id : {int(P::ProportionalCheck), int(P::PercentCheck), int(P::SuppressCheck)})
        EXPECT_FALSE(Shown(*recent, id)) << id;

    trend.SetGraphType(1);
    auto ranges = Open<P>(trend);
    EXPECT_TRUE(ranges->ControlAs<QRadioButton>(P::DateRadio)->isChecked());
    EXPECT_TRUE(Shown(*ranges, P::ProportionalCheck));
    // A click runs the page's own switching, as a user's would. The proportional box belongs to
    // the date side and has to give way to the percent and suppress boxes.
    ranges->ControlAs<QRadioButton>(P::ValueRadio)->click();
    EXPECT_TRUE(Shown(*ranges, P::PercentCheck));
    EXPECT_TRUE(Shown(*ranges, P::SuppressCheck));
    EXPECT_FALSE(Shown(*ranges, P::LimitsEdit));
    EXPECT_FALSE(Shown(*ranges, P::ProportionalCheck));
    // The limits box is hidden for this graph type, yet its range is still checked.
    EXPECT_EQ(ranges->ControlAs<QVXWrappingSpinBox>(P::LimitsEdit)->maximum(), 3);
}

TEST_F(TrendPages, ASummaryPointNotListedIsSavedAsNone)
{
    using P = QVXTrendPpgEfforts;
    // The list has no entry for 10219, so the page opens with nothing selected there. The second
    // filter is left at the control's own value and the third is picked by hand, giving one case
    // each of unknown, untouched and changed.
    trend.SetFirstGXFilter(10219);
    auto page = Open<P>(trend);
    EXPECT_EQ(page->ControlAs<QComboBox>(P::FirstGXList)->currentIndex(), -1);
    EXPECT_EQ(page->ControlAs<QComboBox>(P::SecondGXList)->currentText(), "VO2 Max");
    page->ControlAs<QComboBox>(P::ThirdGXList)->setCurrentIndex(0);
    page->ApplyPage();
    // The unlisted 10219 is not kept: no selection is written back as -1. The untouched second
    // list returns its 10205, and row 0 of the third stands for 10200.
    EXPECT_EQ(trend.GetFirstGXFilter(), -1);
    EXPECT_EQ(trend.GetSecondGXFilter(), 10205);
    EXPECT_EQ(trend.GetThirdGXFilter(), 10200);
}

TEST_F(TrendPages, TheFontSizeListShowsOnlySizesItHasAndSetsTheChosenOne)
{
    trend.SetFontSize(9);
    auto trendPage = Open<QVXTrendPpgGeneral>(trend);
    EXPECT_EQ(trendPage->ControlAs<QComboBox>(QVXTrendPpgGeneral::FontSizeList)->currentIndex(), -1);
    EXPECT_FALSE(trendPage->HasHelp());

    auto brpPage = Open<QVXBRPTrendPpgGeneral>(brp);
    auto* list = brpPage->ControlAs<QComboBox>(QVXBRPTrendPpgGeneral::FontSizeList);
    EXPECT_EQ(list->currentText(), "6");
    // Setting the index from code does not send textActivated, which Qt keeps for a user's choice,
    // so the test emits it itself.
    list->setCurrentIndex(list->findText("10"));
    emit list->textActivated("10");
    brpPage->ApplyPage();
    EXPECT_EQ(brp.GetFontSize(), 10);
    // The chart's font string carries 20 for a font size of 10.
    EXPECT_EQ(brp.BRP().chart.GetValue(QVX_CHART_Font).toString(), "Arial,20");
}

TEST_F(TrendPages, TheDoseAxisPageShowsTheControlsOfTheAxisType)
{
    using P = QVXBRPTrendPpgAxis;
    brp.SetXAxisType(2);
    auto page = Open<P>(brp);
    EXPECT_TRUE(Shown(*page, P::XDosageGridCheck));
    EXPECT_TRUE(Shown(*page, P::LogCheck));
    for (int id :
         {int(P::LabelsEveryLabel), int(P::XLabelsEdit), int(P::XTimeGridCheck), int(P::AbsoluteRadio)})
        EXPECT_FALSE(Shown(*page, id)) << id;
    // The X and Y controls share the page, so switching the view has to hide the logarithm box
    // that was shown a moment ago.
    page->ShowYView();
    EXPECT_TRUE(Shown(*page, P::YAbsoluteGridCheck));
    EXPECT_FALSE(Shown(*page, P::LogCheck));
    page->ControlAs<QRadioButton>(P::PercentRadio)->click();
    EXPECT_TRUE(Shown(*page, P::YLabelsEdit));
    EXPECT_TRUE(Shown(*page, P::AutoLabelNote));
    EXPECT_FALSE(Shown(*page, P::YAbsoluteGridCheck));

    auto* y = page->ControlAs<QVXWrappingSpinBox>(P::YLabelsEdit);
    auto* x = page->ControlAs<QVXWrappingSpinBox>(P::XLabelsEdit);
    EXPECT_EQ(y->minimum(), 0);
    EXPECT_EQ(y->maximum(), 100);
    EXPECT_EQ(y->singleStep(), 5);
    EXPECT_EQ(x->minimum(), 1);
    EXPECT_EQ(x->maximum(), 20);
    // A value from elsewhere still meets the control's own rule.
    QVXGraphControlPropertyAccess access(&brp);
    // Setting the property by name goes past the page, so the spin box's maximum of 20 cannot stop
    // the 25. The control settles on 5 and does not clamp to 20.
    access.SetProperty("XTimeLabelsEvery", 25);
    EXPECT_EQ(brp.GetXTimeLabelsEvery(), 5);
}
} // namespace
