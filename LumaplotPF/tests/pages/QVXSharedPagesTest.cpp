/*
 * Tests the averaging, montage, colour and about pages, mostly without a frame around them. A page
 * is given one in-memory control and loaded, then its widgets are read or stepped by id, and
 * ApplyPage sends the edits back. The colour page differs: it works on the module's plot colours,
 * so it runs in a frame and its result is looked for in the colour store, not in the control.
 */
#include "QVXPagesTestSupport.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXPpgAbout.h"
#include "QVXPpgAveraging.h"
#include "QVXPpgColors.h"
#include "QVXPpgMontage.h"
#include "QVXPropertyFrame.h"
#include "QVXWrappingSpinBox.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
class SharedPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { QVXEnsurePagesApplication(); }
};

// Targets have to be set before loading, since loading reads its values from them. The caller
// keeps ownership of both page and control.
template <typename Page> Page* Loaded(Page* page, IQVXPropertyAccess& control)
{
    page->SetTargets({&control});
    page->LoadPage();
    return page;
}
} // namespace

TEST_F(SharedPagesTest, AveragingShowsSecondsOnlyForLastXOfY)
{
    QVXFakeProperties control{{"AverageType", 4}, {"AverageX", 10}, {"AverageY", 30}};
    QVXPpgAveraging page;
    Loaded(&page, control);
    // The page is never put on screen, so isVisible would be false for everything; isHidden tells
    // only whether the widget itself was hidden.
    EXPECT_FALSE(page.Control(398)->isHidden());
    EXPECT_FALSE(page.Control(406)->isHidden());

    page.ControlAs<QComboBox>(404)->setCurrentIndex(5); // Window Mean
    for (int id : {398, 399, 400, 401, 405, 406})
        EXPECT_TRUE(page.Control(id)->isHidden()) << id;
    page.ControlAs<QComboBox>(404)->setCurrentIndex(4);
    // Going back to index 4 must undo the hiding, not just leave it in place.
    EXPECT_FALSE(page.Control(400)->isHidden());
}

TEST_F(SharedPagesTest, AveragingSecondsWrapWithinEachOther)
{
    QVXFakeProperties control{{"AverageType", 4}, {"AverageX", 5}, {"AverageY", 30}};
    QVXPpgAveraging page;
    Loaded(&page, control);
    // X runs from 5 up to the current Y, and Y from the current X up to 180, in steps of 5. Each
    // limit therefore moves when the other box changes.
    auto* x = page.ControlAs<QVXWrappingSpinBox>(398);
    auto* y = page.ControlAs<QVXWrappingSpinBox>(400);

    x->stepBy(-1); // X at 5 stepped down becomes Y
    EXPECT_EQ(x->value(), 30);
    x->stepBy(1); // X above Y wraps to 5
    EXPECT_EQ(x->value(), 5);
    // Three steps of 5 take X from 5 to 20, which becomes the lower limit for Y below.
    x->stepBy(3);
    EXPECT_EQ(x->value(), 20);

    y->setValue(180);
    y->stepBy(1); // Y at 180 stepped up becomes X
    EXPECT_EQ(y->value(), 20);
    y->stepBy(-1); // Y below X wraps to 180
    EXPECT_EQ(y->value(), 180);

    ASSERT_TRUE(page.IsModified());
    page.ApplyPage();
    EXPECT_EQ(control["AverageX"], QVariant(20));
    EXPECT_EQ(control["AverageY"], QVariant(180));
}

TEST_F(SharedPagesTest, MontageShowsTheStoredRatioAndSendsTheChosenOne)
{
    QVXFakeProperties control{
        {"SampleSubgraphCount", short(4)}, {"TargetAspectRatio", 1.1f}, {"DrawMode", short(0)}};
    QVXPpgMontage page;
    Loaded(&page, control);
    auto* ratio = page.ControlAs<QVXWrappingSpinBox>(287);
    // The stored 1.1 appears as "1 : 5"; nine steps up from there reach "1 : 1", which is sent as
    // 1.0.
    EXPECT_EQ(ratio->text(), "1 : 5");
    EXPECT_EQ(page.ControlAs<QVXWrappingSpinBox>(272)->value(), 4);
    EXPECT_TRUE(page.Control(273)->isEnabled());

    ratio->stepBy(9);
    EXPECT_EQ(ratio->text(), "1 : 1");
    page.ApplyPage();
    EXPECT_EQ(control["TargetAspectRatio"], QVariant(1.0f));
    // Only the ratio changed; the draw mode is not written back.
    ASSERT_EQ(control.writes.size(), 1u);
    EXPECT_EQ(control.writes[0].first, "TargetAspectRatio");
}

TEST_F(SharedPagesTest, MontageSpinsAreLockedWhileTheControlDraws)
{
    // Both nonzero draw modes must lock the boxes, yet the stored ratio is still shown.
    for (short drawMode : {short(1), short(2)})
    {
        QVXFakeProperties control{
            {"SampleSubgraphCount", short(4)}, {"TargetAspectRatio", 2.0f}, {"DrawMode", drawMode}};
        QVXPpgMontage page;
        Loaded(&page, control);
        EXPECT_EQ(page.ControlAs<QVXWrappingSpinBox>(287)->text(), "2 : 1");
        EXPECT_FALSE(page.Control(273)->isEnabled()) << drawMode;
        EXPECT_FALSE(page.Control(287)->isEnabled()) << drawMode;
    }
}

TEST_F(SharedPagesTest, ColorsAreStoredInTheModuleSettingsOnOk)
{
    QVXFakePlotColors colors;
    QVXFakeProperties control{};
    // Building the frame already loads the colours, which the fake requires before it agrees to
    // store them.
    QVXPropertyFrame frame("Graph", {new QVXPpgColors(colors)}, {&control});
    QVXPropertyPage* page = frame.Page(0);
    EXPECT_TRUE(colors.loaded);
    // Well ids follow the colour index from 201 up: 203 shows colour 2, and 220 below sets colour
    // 19.
    EXPECT_EQ(page->ControlAs<QVXColorWell>(203)->Color(), colors.stored[2]);

    page->ControlAs<QVXColorWell>(201)->OpenPopup()->Cell(7)->click(); // Pre: red
    page->ControlAs<QVXColorWell>(220)->OpenPopup()->Cell(8)->click(); // 17: blue
    EXPECT_EQ(colors.storeCount, 0);
    frame.OkButton()->click();

    // Two changed colours lead to a single store, because the whole table is saved at once.
    EXPECT_EQ(colors.storeCount, 1);
    EXPECT_EQ(colors.stored[0], QVXRGB(255, 0, 0));
    EXPECT_EQ(colors.stored[19], QVXRGB(0, 0, 255));
    EXPECT_EQ(colors.stored[1], QVXColorRef(0x008000));
    EXPECT_TRUE(control.writes.empty());
}

TEST_F(SharedPagesTest, AboutShowsTheBuildsVersion)
{
    QVXFakeProperties control{};
    QVXPpgAbout page;
    Loaded(&page, control);
    const QVXPpgAbout::VersionInfo info = QVXPpgAbout::BuildVersion();
    // The label is compared with the build's own data, so a new version number does not break the
    // test.
    EXPECT_NE(info.productVersion, "?");
    EXPECT_EQ(page.ControlAs<QLabel>(253)->text(), info.productName + " " + info.productVersion);
    EXPECT_FALSE(page.HasHelp());
}
