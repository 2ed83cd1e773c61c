/*
 * Drives the property pages of a live graph control: choices made in the pages' widgets are sent
 * on by the frame's Apply button and read back through the control's getters. A second test sets
 * the control up first and saves a picture of each page. The fixture attaches a fresh control to a
 * test server before each test. Messages are captured throughout, and both tests end by expecting
 * none.
 */
#include "GXPagesTestSupport.h"
#include "GXTestServer.h"
#include "QVXGXCtrl.h"
#include "QVXGXPropertyPageList.h"
#include "QVXGXPpgXAxis.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXPropertyFrame.h"
#include "QVXWrappingSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

// The pages on the gas-exchange graph itself, attached to a ramp test: the
// lists come from the server and every value goes through the control's
// own properties.
namespace
{
constexpr int32_t VO2 = 3190;
constexpr int32_t VE = 3032;
constexpr int32_t Work = 1073;

class GXCtrlPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsurePagesApplication();
        control = std::make_unique<QVXGXCtrl>();
        control->resize(800, 600);
        control->SetY1Variable(VO2);
        control->AttachCalcObject(&server);
    }
    // Destroys the control while the server it is attached to and the message capture still exist.
    void TearDown() override { control.reset(); }

    // Chooses the entry of a variable in a page's variable list.
    static void ChooseVariable(QVXPropertyPage& page, int listId, int32_t variable)
    {
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the
        // signal is emitted by hand.
        auto* list = page.ControlAs<QComboBox>(listId);
        // findData gives -1 for an id the list lacks. The assertion then leaves this helper only,
        // and the calling test runs on.
        const int index = list->findData(QVariant::fromValue(qlonglong(variable)));
        ASSERT_GE(index, 0) << variable;
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // Declared before the control, so it is also destroyed after it.
    GXTestServer server;
    std::unique_ptr<QVXGXCtrl> control;
    GXMessageCapture messages;
};
} // namespace

TEST_F(GXCtrlPagesTest, TheFrameEditsTheControlThroughItsProperties)
{
    std::unique_ptr<QVXPropertyFrame> frame(QVXGXPropertyPageList::MakeFrameFor(*control));
    ASSERT_NE(frame, nullptr);
    // Asserted, not just expected, because the pages are fetched by index and dereferenced below.
    ASSERT_EQ(frame->PageCount(), 9);
    QVXPropertyPage& x = *frame->Page(1);
    QVXPropertyPage& y1 = *frame->Page(2);
    QVXPropertyPage& y2 = *frame->Page(3);

    // The X list leaves out "<none>"; the Y lists start with it.
    EXPECT_EQ(x.ControlAs<QComboBox>(203)->itemText(0), "Time  (min)");
    EXPECT_EQ(y2.ControlAs<QComboBox>(357)->itemText(0), "<none>");
    EXPECT_EQ(y1.ControlAs<QComboBox>(357)->currentData().toLongLong(), VO2);

    ChooseVariable(x, 203, VE);
    x.ControlAs<QVXWrappingSpinBox>(213)->stepBy(-1);
    x.ControlAs<QCheckBox>(331)->setChecked(true);
    ChooseVariable(y2, 357, Work);
    y2.ControlAs<QVXWrappingSpinBox>(362)->stepBy(-1);               // 400 -> 350
    y1.ControlAs<QVXColorWell>(358)->OpenPopup()->Cell(11)->click(); // orange
    frame->Page(0)->ControlAs<QVXWrappingSpinBox>(390)->stepBy(2);
    frame->ApplyButton()->click();

    EXPECT_EQ(control->GetXVariable(), VE);
    // The expected maximum is read from the text of field 212 after spinner 213 was stepped, so
    // the test does not depend on the size of a step.
    EXPECT_DOUBLE_EQ(control->GetXManualMax(), x.ControlAs<QSpinBox>(212)->text().toDouble());
    EXPECT_TRUE(control->GetXMarkAT());
    EXPECT_EQ(control->GetY2Variable(), Work);
    EXPECT_DOUBLE_EQ(control->GetY2ManualMin(), 0.0);
    EXPECT_DOUBLE_EQ(control->GetY2ManualMax(), 350.0);
    EXPECT_EQ(control->GetY1Color(), QVXRGB(255, 128, 0));
    EXPECT_EQ(control->GetFontSize(), 12);
    // The Y1 page was applied with a new colour only, so its variable must come through unchanged.
    EXPECT_EQ(control->GetY1Variable(), VO2);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(GXCtrlPagesTest, PicturesOfThePages)
{
    // These are set before the frame is made, so that the pages have them to show when they load.
    control->SetXVariable(VO2);
    control->SetXManualMax(3.5);
    control->SetY2Variable(3191);
    control->SetY1ShowPredMax(true);
    control->SetXMarkAT(true);
    control->SetXMarkMaxVO2(true);
    control->SetShowRERLines(true);
    control->SetAverageType(4);
    std::unique_ptr<QVXPropertyFrame> frame(QVXGXPropertyPageList::MakeFrameFor(*control));
    frame->adjustSize();
    const char* const names[] = {"general", "x-axis",    "y1-axis",   "y2-axis", "y3-axis",
                                 "y4-axis", "esoterica", "averaging", "about"};
    // Guards the lookup in names, which has nine entries.
    ASSERT_EQ(frame->PageCount(), 9);
    for (int index = 0; index < frame->PageCount(); ++index)
    {
        frame->SetCurrentPage(index);
        // Numbers start at 1, so index 0 gives "1-QVXGXCtrl-general".
        GXSaveScreen(*frame, std::to_string(index + 1) + "-QVXGXCtrl-" + names[index]);
    }
    frame->SetCurrentPage(2);
    QVXPlotColorPopupWell* popup = frame->Page(2)->ControlAs<QVXColorWell>(358)->OpenPopup();
    GXSaveScreen(*popup, "plot-colour-well");
    popup->close();
    EXPECT_TRUE(messages.texts.empty());
}
