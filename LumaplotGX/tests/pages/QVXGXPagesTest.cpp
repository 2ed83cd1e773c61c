/*
 * Checks the pages mostly against a fake property store in place of a live control: a page gets
 * its target, loads, is changed through its widgets and applied, and the store is then read back.
 * Further tests cover the help contexts and a whole frame, where one Apply button writes the
 * changes of several pages. The fixture captures messages, so a test can check what the user is
 * told.
 */
#include "GXPagesTestSupport.h"
#include "QVXGXPpgEsoterica.h"
#include "QVXGXPpgGeneral.h"
#include "QVXGXPpgYAxis.h"
#include "QVXGXPropertyPageList.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXPpgAveraging.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageHelp.h"
#include "QVXWrappingSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class GXPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { QVXEnsurePagesApplication(); }

    GXMessageCapture messages;
};

// Targets come first, since LoadPage reads its values from them. ApplyPage later writes to the
// same object without being given it again, so the control must outlive the page's use.
void Open(QVXPropertyPage& page, IQVXPropertyAccess& control)
{
    page.SetTargets({&control});
    page.LoadPage();
}
} // namespace

TEST_F(GXPagesTest, GeneralPageRoundTrip)
{
    QVXFakeProperties control = GXControlProperties();
    QVXGXPpgGeneral page;
    Open(page, control);
    EXPECT_TRUE(page.ControlAs<QCheckBox>(225)->isChecked());
    EXPECT_EQ(page.ControlAs<QSpinBox>(332)->value(), 5);
    EXPECT_EQ(page.ControlAs<QSpinBox>(389)->value(), 8);
    EXPECT_EQ(page.ControlAs<QVXColorWell>(340)->Color(), QVXRGB(255, 255, 255));

    page.ControlAs<QCheckBox>(225)->setChecked(false);
    // The first five steps only reach 0; it is the sixth that wraps.
    page.ControlAs<QVXWrappingSpinBox>(333)->stepBy(-6); // 5 -> 0 -> wraps to 40
    page.ControlAs<QVXWrappingSpinBox>(390)->stepBy(3);
    page.ControlAs<QCheckBox>(353)->setChecked(true);
    page.ControlAs<QCheckBox>(407)->setChecked(false);
    page.ControlAs<QCheckBox>(408)->setChecked(true);
    QVXPlotColorPopupWell* popup = page.ControlAs<QVXColorWell>(340)->OpenPopup();
    // The background well offers white, silver and grey.
    EXPECT_EQ(popup->Palette(), (std::vector<QVXColorRef>{0xFFFFFF, 0xC0C0C0, 0x808080}));
    // Cells count from zero, so this is silver, the second colour of the palette.
    popup->Cell(1)->click();
    ASSERT_TRUE(page.ApplyPage());

    EXPECT_EQ(control["ConnectPoints"], QVariant(false));
    EXPECT_EQ(control["PointSymbolFrequency"], QVariant(short(40)));
    EXPECT_EQ(control["FontSize"], QVariant(short(11)));
    EXPECT_EQ(control["MaintainAxisAspectRatio"], QVariant(true));
    EXPECT_EQ(control["ShowAveragingType"], QVariant(false));
    EXPECT_EQ(control["OmitExcludedData"], QVariant(true));
    EXPECT_EQ(control["BackgroundColor"], QVariant(int(0xC0C0C0)));
}

TEST_F(GXPagesTest, EsotericaChecksEachBindTheirProperty)
{
    const std::pair<int, const char*> checks[] = {
        {354, "ShowICVCMVV"},      {355, "ShowHRSpiroBars"},      {356, "ShowVESpiroBars"},
        {357, "ShowRERLines"},     {358, "ShowJonesHRPredLines"}, {359, "ShowJonesVEPredLine"},
        {360, "ShowMinVEVO2Line"},
    };
    for (const auto& [id, property] : checks)
    {
        // A new store and page for each check box keep the list of writes down to what this one
        // box caused.
        QVXFakeProperties control = GXControlProperties();
        QVXGXPpgEsoterica page;
        Open(page, control);
        page.ControlAs<QCheckBox>(id)->setChecked(true);
        ASSERT_TRUE(page.ApplyPage());
        // Exactly one write shows that applying sends the changed property and leaves the others
        // alone. It also guards the access to writes[0].
        ASSERT_EQ(control.writes.size(), 1u) << property;
        EXPECT_EQ(control.writes[0].first, property);
        EXPECT_EQ(control[property], QVariant(true));

        // And back from the control.
        QVXGXPpgEsoterica reopened;
        Open(reopened, control);
        EXPECT_TRUE(reopened.ControlAs<QCheckBox>(id)->isChecked()) << property;
    }
}

TEST_F(GXPagesTest, AveragingPageOfTheModule)
{
    // The averaging settings must be in the store before the page is opened, because loading reads
    // them.
    QVXFakeProperties control = GXControlProperties();
    control.SetProperty("AverageType", short(4));
    control.SetProperty("AverageX", short(30));
    control.SetProperty("AverageY", short(30));
    std::unique_ptr<QVXPropertyPage> page(QVXGXPropertyPageList::MakePage("QVXPpgAveraging"));
    Open(*page, control);
    EXPECT_EQ(page->Caption(), "Averaging");
    EXPECT_EQ(page->HelpContext(), 4);
    // The page is never shown, so isVisible would be false for every control. isHidden tells
    // whether the control itself was hidden.
    EXPECT_FALSE(page->Control(398)->isHidden());

    auto* x = page->ControlAs<QVXWrappingSpinBox>(398);
    auto* y = page->ControlAs<QVXWrappingSpinBox>(400);
    // X may not pass Y. Both stand at 30, so one step up goes round to the lowest value instead of
    // on to 35.
    x->stepBy(1); // past Y: 5
    EXPECT_EQ(x->value(), 5);
    // Five steps of 5 lead from 5 back to 30. X has to be level with Y again, or the next step
    // down of Y would not fall below it.
    x->stepBy(5);  // 30 again
    y->stepBy(-1); // below X: 180
    EXPECT_EQ(y->value(), 180);

    page->ControlAs<QComboBox>(404)->setCurrentIndex(5); // Window Mean
    EXPECT_TRUE(page->Control(398)->isHidden());
    EXPECT_TRUE(page->Control(406)->isHidden());
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(control["AverageType"], QVariant(short(5)));
    // The Y value stepped before the type was changed is still written.
    EXPECT_EQ(control["AverageY"], QVariant(short(180)));
}

TEST_F(GXPagesTest, HelpOpensTheModulesOwnPages)
{
    std::vector<QString> opened;
    // SetOpener hands back the opener it replaces, which is kept so that it can be restored.
    const QVXPropertyPageHelp::Opener previous = QVXPropertyPageHelp::SetOpener(
        [&opened](const QString& path)
        {
            opened.push_back(path);
            return true;
        });
    // No help installed beside the test program: the user is told so.
    std::unique_ptr<QVXPropertyPage> general(QVXGXPropertyPageList::MakePage("QVXGXPpgGeneral"));
    // OnHelp returns true even though no page is opened; the message counts as having dealt with
    // the request.
    EXPECT_TRUE(general->OnHelp());
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(messages.texts, std::vector<std::string>{"No help is installed for this page."});
    // The replacement opener refers to the local vector, which ends with this test.
    QVXPropertyPageHelp::SetOpener(previous);

    struct Case
    {
        const char* page;
        int context;
    };
    // Help contexts do not follow the order of the frame: the Y3 page is fifth there but has
    // context 6, and Esoterica is seventh but has context 5.
    for (const Case& item :
         {Case{"QVXGXPpgGeneral", 1}, Case{"QVXGXPpgXAxis", 2}, Case{"QVXGXPpgY3Axis", 6},
          Case{"QVXGXPpgEsoterica", 5}, Case{"QVXPpgAveraging", 4}, Case{"QVXPpgAbout", 0}})
    {
        std::unique_ptr<QVXPropertyPage> page(QVXGXPropertyPageList::MakePage(item.page));
        EXPECT_EQ(page->HelpContext(), item.context) << item.page;
    }
}

TEST_F(GXPagesTest, FrameListsTheNinePagesAndAppliesThroughThem)
{
    // A class without pages here gives an empty list and an unknown page name gives null, so
    // callers have to check for both.
    EXPECT_TRUE(QVXGXPropertyPageList::PageNamesOf("QVXFVCCtrl").empty());
    EXPECT_EQ(QVXGXPropertyPageList::MakePage("QVXGXPpgY5Axis"), nullptr);

    QVXFakeProperties control = GXControlProperties();
    std::unique_ptr<QVXPropertyFrame> frame(QVXGXPropertyPageList::MakeFrame("QVXGXCtrl", {&control}));
    const char* const captions[] = {"General", "X Axis",    "Y1 Axis",   "Y2 Axis", "Y3 Axis",
                                    "Y4 Axis", "Esoterica", "Averaging", "About"};
    ASSERT_EQ(frame->PageCount(), 9);
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(frame->Page(index)->Caption(), captions[index]);
    // Page indexes count from zero and begin with General and X, so index 4 is the page of axis 3.
    EXPECT_EQ(qobject_cast<QVXGXPpgYAxis*>(frame->Page(4))->AxisNumber(), 3);
    EXPECT_FALSE(frame->ApplyButton()->isEnabled());

    // Two different pages are changed before one click on Apply, which must write both.
    frame->Page(6)->ControlAs<QCheckBox>(360)->setChecked(true);
    frame->Page(3)->ControlAs<QVXWrappingSpinBox>(364)->stepBy(1);
    EXPECT_TRUE(frame->ApplyButton()->isEnabled());
    frame->ApplyButton()->click();
    EXPECT_EQ(control["ShowMinVEVO2Line"], QVariant(true));
    EXPECT_EQ(control["Y2TickDensity"], QVariant(short(3)));
    // Y1 keeps its 2 while Y2 goes from 2 to 3, so a step on one axis page does not reach another
    // axis.
    EXPECT_EQ(control["Y1TickDensity"], QVariant(short(2)));
    // Applying leaves nothing pending, so the button goes back to disabled.
    EXPECT_FALSE(frame->ApplyButton()->isEnabled());
    EXPECT_TRUE(messages.texts.empty());
}
