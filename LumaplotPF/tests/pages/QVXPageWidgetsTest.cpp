/*
 * Tests the building blocks of the property pages one by one, without a graph control. The
 * wrapping spin box comes first, as the start volume and the montage ratio are helpers placed over
 * it: they read a hidden text value on Init, show it in the spin box and write the text back when
 * the user steps. The colour well and the access to an object's properties are tested on their
 * own, the latter with a small object declared here.
 */
#include "QVXGeometryManager.h"
#include "QVXMontageRatioGroup.h"
#include "QVXPagesTestSupport.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXPropertyAccess.h"
#include "QVXStartVolumeSpin.h"
#include "QVXWrappingSpinBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
// The widgets are locals of the test bodies, so they are made after SetUp has provided the
// application they need.
class PageWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override { QVXEnsurePagesApplication(); }
};

// A control with a few typed properties, as the graph controls declare them.
class SmallControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(short DrawMode MEMBER m_drawMode)
    Q_PROPERTY(float TargetAspectRatio MEMBER m_ratio)
    Q_PROPERTY(bool ShowTitle MEMBER m_showTitle)
    Q_PROPERTY(int Version READ Version)

public:
    // The property has no setter and no member to write to, which makes it the read-only case of
    // the access test.
    int Version() const { return 3; }
    short m_drawMode = 0;
    float m_ratio = 1.0f;
    bool m_showTitle = false;
};
} // namespace

TEST_F(PageWidgetsTest, SpinStepsWrapAtBothLimits)
{
    // The last two numbers are the steps taken, negative for down, and the value expected after
    // them.
    struct Case
    {
        int minimum, maximum, step, start, steps, expected;
    };
    const Case cases[] = {
        {1, 16, 1, 16, 1, 1},   // past the top to the bottom
        {1, 16, 1, 1, -1, 16},  // past the bottom to the top
        {0, 18, 1, 9, 1, 10},   // inside the range a plain step
        {5, 180, 5, 180, 1, 5}, // steps of five
        {5, 40, 5, 5, -1, 40},  //
    };
    for (const Case& item : cases)
    {
        QVXWrappingSpinBox spin;
        spin.setRange(item.minimum, item.maximum);
        // Wrapping goes to the other limit itself and does not carry the rest of the step over:
        // from 180 in 5..180, one step of 5 gives 5.
        spin.setSingleStep(item.step);
        spin.setValue(item.start);
        spin.stepBy(item.steps);
        EXPECT_EQ(spin.value(), item.expected)
            << item.minimum << ".." << item.maximum << " from " << item.start;
    }
}

TEST_F(PageWidgetsTest, SpinTextCannotBeTypedOverButShowsTheGivenForm)
{
    QVXWrappingSpinBox spin;
    // The spin box counts through the table of ratios by index, and the text function turns the
    // index into what is shown; index 9 reads 1 : 1.
    spin.setRange(0, QVXGeometryManager::TargetRatioCount - 1);
    spin.SetTextOfValue([](int index) { return QVXGeometryManager::TargetRatioText(index); });
    spin.setValue(9);
    EXPECT_EQ(spin.text(), "1 : 1");
    ASSERT_NE(spin.findChild<QLineEdit*>(), nullptr);
    // The text is not a number the spin box could read back, so the line edit has to be read-only
    // and the value changes by steps alone.
    EXPECT_TRUE(spin.findChild<QLineEdit*>()->isReadOnly());
    spin.stepBy(1);
    EXPECT_EQ(spin.text(), "5 : 4");
}

TEST_F(PageWidgetsTest, StartVolumeStepsHalfLitresAndWrapsBetweenNineAndZero)
{
    QVXWrappingSpinBox spin;
    QLineEdit milliliters;
    QVXStartVolumeSpin startVolume(&spin, &milliliters, nullptr);

    // The text must be there before Init, which reads the start value from it. After that the
    // changes run the other way, from the spin box to the text.
    milliliters.setText("9000");
    startVolume.Init();
    EXPECT_EQ(spin.text(), "9.0");
    spin.stepBy(1);
    EXPECT_EQ(spin.text(), "0.0");
    EXPECT_EQ(milliliters.text(), "0");
    spin.stepBy(-1);
    EXPECT_EQ(spin.text(), "9.0");
    EXPECT_EQ(milliliters.text(), "9000");
    // Three steps of half a litre: 9.0 - 1.5 = 7.5 L, written as 7500 mL.
    spin.stepBy(-3);
    EXPECT_EQ(spin.text(), "7.5");
    EXPECT_EQ(milliliters.text(), "7500");
}

TEST_F(PageWidgetsTest, ColorGridOffersTheTwentyColoursAndAPickChangesTheWell)
{
    QVXColorWell well;
    well.SetColor(QVXRGB(0, 0, 0));
    // Connected after the first colour is set, so the one signal counted below belongs to the
    // pick.
    QSignalSpy changed(&well, &QVXColorWell::ColorChanged);

    QVXPlotColorPopupWell* popup = well.OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Cell(0)->isChecked());
    // Fifth column, second row: the tenth colour, yellow.
    popup->Cell(QVXPlotColorPopupWell::ColumnCount + 4)->click();

    EXPECT_EQ(well.Color(), QVXRGB(255, 255, 0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QVXColorRef>(), QVXRGB(255, 255, 0));
    EXPECT_EQ(QVXPlotColorPopupWell::Colors().back(), QVXRGB(128, 128, 128));
}

TEST_F(PageWidgetsTest, RatioPictureIsShapedLikeTheRatio)
{
    struct Case
    {
        float ratio;
        QSize expected;
    };
    // The longer side keeps the full 50 pixels and the other one shrinks. It comes out a little
    // above the plain quotient: a ratio of 0.5 gives 26 and not 25, a ratio of 2 gives 29.
    const Case cases[] = {
        {0.2f, {11, 50}}, {0.5f, {26, 50}}, {1.0f, {50, 50}}, {2.0f, {50, 29}}, {5.0f, {50, 14}}};
    for (const Case& item : cases)
        EXPECT_EQ(QVXMontageRatioGroup::PictureSize(50, item.ratio), item.expected) << item.ratio;
}

TEST_F(PageWidgetsTest, RatioGroupShowsTheFirstRatioForAValueOutsideTheTable)
{
    QVXWrappingSpinBox spin;
    QLabel picture;
    picture.resize(50, 50);
    QLineEdit value;
    QVXMontageRatioGroup group(&spin, &picture, &value, nullptr);

    value.setText("1.100000");
    group.Init();
    EXPECT_EQ(spin.text(), "1 : 5");
    // Showing the first ratio must not change the stored text, or merely opening the page would
    // replace the control's value.
    EXPECT_EQ(value.text(), "1.100000");

    value.setText("0.330000");
    group.Init();
    EXPECT_EQ(spin.text(), "1 : 3");
    // Three steps down go past 1 : 5, the first ratio, and wrap to the last one. The text and the
    // shape of the picture have to follow; a ratio of 5 gives 50 by 14 pixels.
    spin.stepBy(-3);
    EXPECT_EQ(spin.text(), "5 : 1");
    EXPECT_EQ(value.text(), "5.000000");
    EXPECT_EQ(picture.size(), QSize(50, 14));
}

TEST_F(PageWidgetsTest, ObjectPropertiesAreFoundInAnyCaseAndTextsThatAreNoNumberRefused)
{
    SmallControl control;
    QVXObjectPropertyAccess access(&control);

    EXPECT_TRUE(access.HasProperty("drawmode"));
    EXPECT_FALSE(access.HasProperty("DrawModes"));
    EXPECT_FALSE(access.GetProperty("NoSuchProperty").isValid());

    EXPECT_TRUE(access.SetProperty("DRAWMODE", QString("2")));
    EXPECT_EQ(control.m_drawMode, 2);
    EXPECT_TRUE(access.SetProperty("targetaspectratio", QString("0.330000")));
    EXPECT_EQ(control.m_ratio, 0.33f);
    EXPECT_TRUE(access.SetProperty("ShowTitle", true));
    EXPECT_TRUE(control.m_showTitle);

    // A text that is no number is refused as a whole, and the property keeps the 2 set before
    // instead of falling to 0.
    EXPECT_FALSE(access.SetProperty("DrawMode", QString("two")));
    EXPECT_EQ(control.m_drawMode, 2);
    EXPECT_FALSE(access.SetProperty("Version", 4));
    EXPECT_FALSE(access.SetProperty("NoSuchProperty", 1));

    std::vector<QString> names;
    for (const QVXPageProperty& property : access.Properties())
        names.push_back(property.name);
    // The properties come in the order of their declaration, the read-only one included;
    // objectName, which QObject itself declares, is not among them.
    EXPECT_EQ(names, (std::vector<QString>{"DrawMode", "TargetAspectRatio", "ShowTitle", "Version"}));
}

#include "QVXPageWidgetsTest.moc"
