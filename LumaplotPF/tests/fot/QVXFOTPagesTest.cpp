/*
 * Tests the property pages of both forced-oscillation graphs without showing a window. Each page
 * reads its control through a property access object in LoadPage and writes back in ApplyPage, so
 * the tests change widgets, apply, and then look at the control. Captured reports must stay empty
 * where pages have to find their properties.
 */
#include "QVXFOTImpedancePpgAxis.h"
#include "QVXFOTImpedancePpgGeneral.h"
#include "QVXFOTPpgAxis.h"
#include "QVXFOTPpgGeneral.h"

#include "QVXCapturedReports.h"
#include "QVXFOTCtrl.h"
#include "QVXFOTImpedanceCtrl.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXWrappingSpinBox.h"
#include "fvc/FVCTestApp.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The targets are set before loading, because the page fills its widgets from them. The access
// object is passed on by address and must outlive the page.
template <typename Page> std::unique_ptr<Page> Loaded(IQVXPropertyAccess& access)
{
    auto page = std::make_unique<Page>();
    page->SetTargets({&access});
    page->LoadPage();
    return page;
}

bool Shown(const QVXPropertyPage& page, int id)
{
    // The page itself is not shown, so isVisible would be false for its children; isHidden tells
    // which ones the page has hidden itself.
    return !page.Control(id)->isHidden();
}

class FOTPages : public ::testing::Test
{
protected:
    // The order matters: application first, then the controls, then the access objects that point
    // at them.
    QApplication& application = FVCTestApp();
    QVXFOTCtrl coherence;
    QVXFOTImpedanceCtrl impedance;
    QVXGraphControlPropertyAccess coherenceAccess{&coherence};
    QVXGraphControlPropertyAccess impedanceAccess{&impedance};
};

TEST_F(FOTPages, EveryPageOfBothGraphsFindsItsProperties)
{
    // Starts capturing before the frames are built, so messages from building them count as well.
    QVXCapturedReports reports;
    for (QVXGraphControl* control :
         {static_cast<QVXGraphControl*>(&coherence), static_cast<QVXGraphControl*>(&impedance)})
    {
        std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(*control, nullptr));
        EXPECT_EQ(frame->PageCount(), 6);
    }
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

TEST_F(FOTPages, BothGeneralPagesLockTheTitleLinesInRealTime)
{
    for (short drawMode : {short(0), short(2)})
    {
        // The mode is set before the pages are loaded afresh, so each page sees it while loading.
        coherence.SetDrawMode(drawMode);
        impedance.SetDrawMode(drawMode);
        auto first = Loaded<QVXFOTPpgGeneral>(coherenceAccess);
        auto second = Loaded<QVXFOTImpedancePpgGeneral>(impedanceAccess);
        for (QVXPropertyPage* page :
             {static_cast<QVXPropertyPage*>(first.get()), static_cast<QVXPropertyPage*>(second.get())})
        {
            // The ids of the coherence page are used on the impedance page too, so both pages must
            // number these checks alike.
            for (int id : {QVXFOTPpgGeneral::ShowTitleCheck, QVXFOTPpgGeneral::ShowSubtitleCheck})
                EXPECT_EQ(page->Control(id)->isEnabled(), drawMode == 0) << id << " mode " << drawMode;
            EXPECT_TRUE(page->Control(QVXFOTPpgGeneral::ShowAxisTitlesCheck)->isEnabled());
        }
    }
}

TEST_F(FOTPages, ImpedanceAxisShowsOneAxisAtATimeAndTheSetterKeepsItsLimits)
{
    using Axis = QVXFOTImpedancePpgAxis;
    auto page = Loaded<Axis>(impedanceAccess);
    EXPECT_TRUE(Shown(*page, Axis::FreqLabelsEdit));
    EXPECT_FALSE(Shown(*page, Axis::ResistanceMaxEdit));
    EXPECT_FALSE(Shown(*page, Axis::NoPropertiesLabel));
    page->ControlAs<QRadioButton>(Axis::ResistanceRadio)->click();
    EXPECT_TRUE(Shown(*page, Axis::ResistanceMaxEdit));
    EXPECT_TRUE(Shown(*page, Axis::AutoScaleResistanceCheck));
    EXPECT_FALSE(Shown(*page, Axis::ReactanceMaxEdit));
    EXPECT_FALSE(Shown(*page, Axis::FreqGridCheck));

    auto* maximum = page->ControlAs<QVXWrappingSpinBox>(Axis::ResistanceMaxSpin);
    EXPECT_EQ(maximum->value(), 20);
    // One step up from 20 wraps round to -20, and applying the page stores that as the maximum.
    maximum->stepBy(1);
    EXPECT_EQ(maximum->value(), -20);
    ASSERT_TRUE(page->ApplyPage());
    EXPECT_EQ(impedance.GetResistanceMax(), -20);
    // A 25 that reaches the control some other way is refused by its setter.
    EXPECT_TRUE(impedanceAccess.SetProperty(QStringLiteral("ResistanceMax"), short(25)));
    EXPECT_EQ(impedance.GetResistanceMax(), 20);
}

TEST_F(FOTPages, OnTheCoherenceAxisPageTheMaximumReachesNoProperty)
{
    using Axis = QVXFOTPpgAxis;
    QVXCapturedReports reports;
    auto page = Loaded<Axis>(coherenceAccess);
    page->ControlAs<QVXWrappingSpinBox>(Axis::FrequencyMaxSpin)->stepBy(3);
    page->ControlAs<QVXWrappingSpinBox>(Axis::StartVolumeSpin)->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    // Stepping the maximum and the start volume leaves the control unmodified even after a
    // successful apply.
    EXPECT_FALSE(coherence.IsModified());
    page->ControlAs<QVXWrappingSpinBox>(Axis::FrequencyLabelsSpin)->stepBy(1);
    ASSERT_TRUE(page->ApplyPage());
    // The label step began at 1, so one step up gives 2.
    EXPECT_EQ(coherence.GetTimeLabelsEvery(), 2);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());

    page->ControlAs<QRadioButton>(Axis::TotalVolumeRadio)->click();
    EXPECT_TRUE(Shown(*page, Axis::NoPropertiesLabel));
    EXPECT_FALSE(Shown(*page, Axis::FrequencyMaxEdit));
}
} // namespace
