#include "GXPagesTestSupport.h"
#include "QVXGXPpgXAxis.h"
#include "QVXGXPpgYAxis.h"
#include "QVXLumaplotGXApp.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXWrappingSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
class GXAxisPagesTest : public ::testing::Test
{
protected:
    // Widgets cannot be built before the application object exists. Fixture members are
    // constructed before SetUp runs, which is why pages are locals of the tests and not members.
    void SetUp() override { QVXEnsurePagesApplication(); }

    // The page receives the control's address, so the tests declare the control first and it
    // outlives the page.
    template <typename Page> void Open(Page& page, QVXFakeProperties& control)
    {
        // The target has to be known before loading, which fills the widgets from it.
        page.SetTargets({&control});
        page.LoadPage();
    }

    // Each test gets a new fixture object and so starts with an empty list of texts.
    GXMessageCapture messages;
};

QComboBox* List(QVXPropertyPage& page, int id)
{
    return page.ControlAs<QComboBox>(id);
}

// The manual range is reached through pairs of ids: tests read the text at 210 and 212 and the
// limits at 211 and 213. A step made through 213 shows in the text at 212.
QVXWrappingSpinBox* Spin(QVXPropertyPage& page, int id)
{
    return page.ControlAs<QVXWrappingSpinBox>(id);
}

// Chooses an entry of a drop list as a user does.
void Choose(QComboBox* list, const QString& text)
{
    const int index = list->findText(text);
    // A missing entry gives -1. The assertion leaves only this helper, so the calling test carries
    // on after the failure.
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit list->activated(index);
}

// Builds the expected text from the page's own format string, so a change of wording does not
// break the tests.
const std::string StepMessageFor(const char* name)
{
    char text[512];
    std::snprintf(text, sizeof text, QVXGXAxisPpgBase::StepMessage, name);
    return text;
}
} // namespace

TEST_F(GXAxisPagesTest, XPageOffersAllButTheFirstVariableAndShowsTheStoredRange)
{
    QVXFakeProperties control = GXControlProperties();
    QVXGXPpgXAxis page;
    Open(page, control);

    QComboBox* variables = List(page, 203);
    // Six variables are listed and the X axis leaves out "None".
    ASSERT_EQ(variables->count(), 5);
    EXPECT_EQ(variables->itemText(0), "Time");
    EXPECT_EQ(variables->currentText(), "VO2");
    // VO2 steps by 0.25: two decimals, 20 steps; 0.5 to 4 is positions 2 and 16.
    EXPECT_EQ(page.Steps().stepDecimals, 2);
    // The spins count steps, not values. Each leaves out the other's far end: the minimum stops at
    // 19 (4.75) and the maximum starts at 1 (0.25), so at least one step can always lie between
    // them.
    EXPECT_EQ(Spin(page, 211)->minimum(), 0);
    EXPECT_EQ(Spin(page, 211)->maximum(), 19);
    EXPECT_EQ(Spin(page, 213)->minimum(), 1);
    EXPECT_EQ(Spin(page, 213)->maximum(), 20);
    EXPECT_EQ(Spin(page, 210)->text(), "0.50");
    EXPECT_EQ(Spin(page, 212)->text(), "4.00");
    // The decimals run from the step's two to the listed three.
    EXPECT_EQ(Spin(page, 248)->minimum(), 2);
    EXPECT_EQ(Spin(page, 248)->maximum(), 3);
    EXPECT_EQ(Spin(page, 248)->value(), 2);
    EXPECT_TRUE(page.Control(203)->isEnabled());
    EXPECT_TRUE(messages.texts.empty());
    // Filling the widgets while loading must not count as a change by the user.
    EXPECT_FALSE(page.IsModified());
}

TEST_F(GXAxisPagesTest, XPageWritesWhatTheUserChanged)
{
    QVXFakeProperties control = GXControlProperties();
    QVXGXPpgXAxis page;
    Open(page, control);

    Spin(page, 213)->stepBy(-1); // 4.00 -> 3.75
    Spin(page, 211)->stepBy(1);  // 0.50 -> 0.75
    Spin(page, 251)->stepBy(1);  // ticks 2 -> 3
    // The predicted range bounds move by 5 per step.
    Spin(page, 255)->stepBy(1);  // 120 -> 125
    // Index 1 is stored as XMaxType 1 and greys the manual maximum. On the X page index 0 keeps an
    // edit live, while the Y page tests choose index 1 for that.
    List(page, 385)->setCurrentIndex(1);
    for (int mark : {346, 391, 332})
        page.ControlAs<QCheckBox>(mark)->setChecked(true);
    // Cells count from 0 in palette order: black, dark red, red.
    page.ControlAs<QVXColorWell>(201)->OpenPopup()->Cell(2)->click(); // red
    ASSERT_TRUE(page.IsModified());
    ASSERT_TRUE(page.ApplyPage());

    EXPECT_EQ(control["XManualMax"], QVariant(3.75));
    EXPECT_EQ(control["XManualMin"], QVariant(0.75));
    EXPECT_EQ(control["XTickDensity"], QVariant(short(3)));
    EXPECT_EQ(control["XPredRangeUpperBound"], QVariant(short(125)));
    EXPECT_EQ(control["XMaxType"], QVariant(short(1)));
    EXPECT_EQ(control["XMarkExerciseStart"], QVariant(true));
    EXPECT_EQ(control["XMarkEvents"], QVariant(true));
    EXPECT_EQ(control["XMarkRC"], QVariant(true));
    // A mark that was not ticked must keep its stored value.
    EXPECT_EQ(control["XMarkAT"], QVariant(false));
    EXPECT_EQ(control["XColor"], QVariant(int(QVXRGB(255, 0, 0))));
    EXPECT_EQ(control["XVariable"], QVariant(1));
    // The manual edits follow their type lists.
    EXPECT_FALSE(page.Control(212)->isEnabled());
    EXPECT_TRUE(page.Control(210)->isEnabled());
}

TEST_F(GXAxisPagesTest, XPageVariableChangeKeepsTheStoredValuesInTheNewSteps)
{
    QVXFakeProperties control = GXControlProperties();
    control.SetProperty("XManualMax", 4.9);
    QVXGXPpgXAxis page;
    Open(page, control);
    // 4.9 in steps of 0.25 is 19 whole steps.
    EXPECT_EQ(Spin(page, 212)->text(), "4.75");

    // Work runs from 0 to 50 in steps of 10, so both values are refitted to a far coarser grid:
    // 0.5 holds no whole step and becomes 0.
    Choose(List(page, 203), "Work");
    // This field shows the number of the chosen variable, not its place in the list.
    EXPECT_EQ(page.ControlAs<QLineEdit>(204)->text(), "4");
    EXPECT_EQ(Spin(page, 213)->maximum(), 5);
    // 4.75 is no whole step of 10; the maximum is at least one step.
    EXPECT_EQ(Spin(page, 212)->text(), "10");
    EXPECT_EQ(Spin(page, 210)->text(), "0");
    EXPECT_EQ(Spin(page, 248)->value(), 0);
    ASSERT_TRUE(page.ApplyPage());
    EXPECT_EQ(control["XVariable"], QVariant(4));
    EXPECT_EQ(control["XDecimals"], QVariant(short(0)));
    // The type properties are written with every variable change.
    const auto written = [&control](const char* name)
    {
        return std::any_of(control.writes.begin(), control.writes.end(),
                           [name](const auto& write) { return write.first == name; });
    };
    EXPECT_TRUE(written("XMinType"));
    EXPECT_TRUE(written("XMaxType"));
}

TEST_F(GXAxisPagesTest, AStepThatDoesNotDivideTheRangeIsReportedOnceThenOneIsUsed)
{
    QVXFakeProperties control = GXControlProperties();
    control.SetProperty("XVariable", 3); // VE: 0 to 10 in steps of 3
    control.SetProperty("XManualMax", 7.0);
    QVXGXPpgXAxis page;
    Open(page, control);

    // Loading alone raises the message, with the variable's name put into it.
    ASSERT_EQ(messages.texts, std::vector<std::string>{StepMessageFor("VE")});
    // With a step of 1 the range has 10 positions and the stored 7 can be shown exactly; in steps
    // of 3 it could not.
    EXPECT_EQ(page.Steps().step, 1.0);
    EXPECT_EQ(Spin(page, 213)->maximum(), 10);
    EXPECT_EQ(Spin(page, 212)->text(), "7");
    Spin(page, 213)->stepBy(1);
    EXPECT_EQ(Spin(page, 212)->text(), "8");

    Choose(List(page, 203), "HR");
    // Coming back to VE must use the step of 1 again without a second message.
    Choose(List(page, 203), "VE");
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(page.Steps().step, 1.0);
}

TEST_F(GXAxisPagesTest, ManualRangeStepsWrapWithoutCrossing)
{
    QVXFakeProperties control = GXControlProperties();
    control.SetProperty("XVariable", 4); // Work: five steps of 10
    control.SetProperty("XManualMin", 20.0);
    control.SetProperty("XManualMax", 30.0);
    QVXGXPpgXAxis page;
    Open(page, control);
    QVXWrappingSpinBox* minimum = Spin(page, 210);
    QVXWrappingSpinBox* maximum = Spin(page, 212);

    struct Case
    {
        QVXWrappingSpinBox* spin;
        int steps;
        const char* minimumText;
        const char* maximumText;
    };
    // The cases share one page and each starts from the range the case before it left, so their
    // order matters. From 20 to 30 the maximum goes down onto 20 and wraps to 50, then up past the
    // top to 30. The last case wraps nothing: two steps of 10 take the minimum from 20 to 0.
    const Case cases[] = {
        {maximum, -1, "20", "50"}, // down onto the minimum: the top
        {maximum, 1, "20", "30"},  // up past the top: one above the minimum
        {minimum, 1, "0", "30"},   // up onto the maximum: the bottom
        {minimum, -1, "20", "30"}, // down past the bottom: one below the maximum
        {minimum, -2, "0", "30"},
    };
    for (const Case& item : cases)
    {
        item.spin->stepBy(item.steps);
        EXPECT_EQ(minimum->text(), item.minimumText);
        EXPECT_EQ(maximum->text(), item.maximumText);
    }
}

TEST_F(GXAxisPagesTest, AtMostTwoAxesShowTheirPredictedMaximum)
{
    struct Case
    {
        const char* page; // "X" or the Y axis's caption
        std::vector<const char*> shown;
        bool refused;
    };
    // The page's own axis would be the third in the refused cases and the second in the allowed
    // ones. Both pages must look at the flags of the other axes, not only at their own.
    const Case cases[] = {
        {"X", {"Y1ShowPredMax", "Y3ShowPredMax"}, true},       {"X", {"Y1ShowPredMax"}, false},
        {"Y2 Axis", {"XShowPredMax", "Y1ShowPredMax"}, true},  {"Y2 Axis", {"XShowPredMax"}, false},
        {"Y2 Axis", {"Y1ShowPredMax", "Y4ShowPredMax"}, true}, {"Y2 Axis", {"Y1ShowPredMax"}, false},
    };
    for (const Case& item : cases)
    {
        QVXFakeProperties control = GXControlProperties();
        for (const char* name : item.shown)
            control.SetProperty(name, true);
        std::unique_ptr<QVXPropertyPage> page;
        // The check box has id 342 on the X page and 367 on the Y page.
        int show = 342;
        if (std::string(item.page) == "X")
            page = std::make_unique<QVXGXPpgXAxis>();
        else
        {
            page = std::make_unique<QVXGXPpgYAxis>(item.page);
            show = 367;
        }
        page->SetTargets({&control});
        page->LoadPage();
        // Only messages caused by the click are to be compared, so those from loading are dropped.
        messages.texts.clear();
        // A click sends the signals of a user's action, while setChecked would not send clicked.
        page->ControlAs<QCheckBox>(show)->click();

        const std::string label = std::string(item.page) + " with " + std::to_string(item.shown.size());
        // After a refusal the page has to take the tick out again.
        EXPECT_EQ(page->ControlAs<QCheckBox>(show)->isChecked(), !item.refused) << label;
        EXPECT_EQ(messages.texts, item.refused
                                      ? std::vector<std::string>{QVXGXAxisPpgBase::PredictedMaxMessage}
                                      : std::vector<std::string>{})
            << label;
    }
}

TEST_F(GXAxisPagesTest, InTheModesAgainstTimeTheXVariableIsTime)
{
    // The stored X variable is VO2 throughout, so in these three modes the page itself has to put
    // Time in its place and lock the list.
    for (short mode : {short(3), short(4), short(5)})
    {
        QVXFakeProperties control = GXControlProperties();
        control.SetProperty("Mode", mode);
        QVXGXPpgXAxis page;
        Open(page, control);
        EXPECT_FALSE(page.Control(203)->isEnabled()) << mode;
        EXPECT_EQ(List(page, 203)->currentText(), "Time") << mode;
        // Time runs from 0 to 30 in steps of 1, which shows that the range was rebuilt for Time
        // and not just the name.
        EXPECT_EQ(Spin(page, 213)->maximum(), 30) << mode;

        // The tick gives the apply a change to write, and the variable the page chose by itself
        // must go out with it.
        page.ControlAs<QCheckBox>(331)->setChecked(true);
        ASSERT_TRUE(page.ApplyPage());
        EXPECT_EQ(control["XVariable"], QVariant(int(QVXGXPpgXAxis::TimeVariable))) << mode;
        EXPECT_EQ(control["Mode"], QVariant(mode)) << mode;
    }
    QVXFakeProperties control = GXControlProperties();
    // Mode 1 leaves the variable to the user, so the stored VO2 comes back.
    control.SetProperty("Mode", short(1));
    QVXGXPpgXAxis page;
    Open(page, control);
    EXPECT_TRUE(page.Control(203)->isEnabled());
    EXPECT_EQ(List(page, 203)->currentText(), "VO2");
}

TEST_F(GXAxisPagesTest, YPageEditsTheAxisItsCaptionNames)
{
    // The axis number is read from the caption, and a number beyond the four axes gives 0, meaning
    // none.
    EXPECT_EQ(QVXGXPpgYAxis::AxisOfCaption("Y3 Axis"), 3);
    EXPECT_EQ(QVXGXPpgYAxis::AxisOfCaption("Y5 Axis"), 0);

    QVXFakeProperties control = GXControlProperties();
    QVXGXPpgYAxis page("Y2 Axis");
    Open(page, control);
    QComboBox* variables = List(page, 357);
    // A Y axis may be empty, so "None" is offered here and the list has one entry more than on the
    // X page.
    ASSERT_EQ(variables->count(), 6);
    EXPECT_EQ(variables->itemText(0), "None");
    EXPECT_EQ(variables->currentText(), "Work");
    // Manual type: the edits are live.
    EXPECT_TRUE(page.Control(359)->isEnabled());
    EXPECT_TRUE(page.Control(361)->isEnabled());

    // Choosing a variable on a Y page opens its whole range, 0 to 220 for HR, where the X page
    // carries its old values over into the new steps.
    Choose(variables, "HR");
    Spin(page, 362)->stepBy(-1); // 220 -> 200
    List(page, 380)->setCurrentIndex(0);
    page.ControlAs<QVXColorWell>(358)->OpenPopup()->Cell(5)->click(); // blue
    Spin(page, 364)->stepBy(1);
    QComboBox* symbols = List(page, 1485);
    // The list position is not the symbol number: position 11 holds symbol 14, the value expected
    // below.
    symbols->setCurrentIndex(11);
    emit symbols->activated(11);
    ASSERT_TRUE(page.ApplyPage());

    EXPECT_EQ(control["Y2Variable"], QVariant(2));
    EXPECT_EQ(control["Y2ManualMin"], QVariant(0.0));
    EXPECT_EQ(control["Y2ManualMax"], QVariant(200.0));
    EXPECT_EQ(control["Y2MinType"], QVariant(short(0)));
    EXPECT_EQ(control["Y2Color"], QVariant(int(QVXRGB(0, 0, 255))));
    EXPECT_EQ(control["Y2TickDensity"], QVariant(short(3)));
    EXPECT_EQ(control["Y2PointSymbol"], QVariant(14));
    // An apply may touch only the properties of the page's own axis.
    for (const auto& [name, value] : control.writes)
        EXPECT_TRUE(name.startsWith("Y2")) << name.toStdString();

    // A caption that names no axis edits none.
    QVXFakeProperties other = GXControlProperties();
    QVXGXPpgYAxis none("Axis");
    Open(none, other);
    Spin(none, 364)->stepBy(1);
    // The spin was moved, so there is a change to apply, but without an axis it has nowhere to go.
    none.ApplyPage();
    EXPECT_TRUE(other.writes.empty());
}

TEST_F(GXAxisPagesTest, YPageOpensOnTheWholeRangeOfItsVariable)
{
    QVXFakeProperties control = GXControlProperties();
    QVXGXPpgYAxis page("Y2 Axis"); // Work, stored 10 to 20
    Open(page, control);
    // The stored 10 to 20 is not shown, although both would be whole steps of Work.
    EXPECT_EQ(Spin(page, 359)->text(), "0");
    EXPECT_EQ(Spin(page, 361)->text(), "50");
    // Five steps of 10 let the minimum reach position 4 and the maximum start at position 1.
    EXPECT_EQ(Spin(page, 360)->maximum(), 4);
    EXPECT_EQ(Spin(page, 362)->minimum(), 1);

    // What the page shows is what an apply writes.
    page.ControlAs<QCheckBox>(367)->setChecked(true);
    ASSERT_TRUE(page.ApplyPage());
    // The apply replaces the stored range although the user only ticked a box.
    EXPECT_EQ(control["Y2ManualMin"], QVariant(0.0));
    EXPECT_EQ(control["Y2ManualMax"], QVariant(50.0));
}

TEST_F(GXAxisPagesTest, YPageWithoutAVariableGreysAllButTheVariableList)
{
    QVXFakeProperties control = GXControlProperties();
    QVXGXPpgYAxis page("Y1 Axis");
    Open(page, control);
    const std::vector<int> axisControls = {1485, 358, 380, 381, 359, 360, 361, 362, 363,
                                           364,  365, 366, 367, 368, 369, 370, 371};
    // Y1 is stored with type 0 for both ends. Index 1 makes the two manual edits live, which the
    // check that all controls are enabled needs.
    List(page, 380)->setCurrentIndex(1);
    List(page, 381)->setCurrentIndex(1);
    for (int id : axisControls)
        EXPECT_TRUE(page.Control(id)->isEnabled()) << id;

    Choose(List(page, 357), "None");
    for (int id : axisControls)
        EXPECT_FALSE(page.Control(id)->isEnabled()) << id;
    EXPECT_TRUE(page.Control(357)->isEnabled());

    // Picking a manual type does not wake the greyed range.
    List(page, 380)->setCurrentIndex(0);
    List(page, 380)->setCurrentIndex(1);
    EXPECT_FALSE(page.Control(359)->isEnabled());

    // With a variable back the manual edits wake too, because both type lists still stand at 1.
    Choose(List(page, 357), "HR");
    for (int id : axisControls)
        EXPECT_TRUE(page.Control(id)->isEnabled()) << id;
}

TEST_F(GXAxisPagesTest, YPredictedRangeBoundsWrapAgainstEachOther)
{
    QVXFakeProperties control = GXControlProperties();
    control.SetProperty("Y1PredRangeLowerBound", short(60));
    control.SetProperty("Y1PredRangeUpperBound", short(65));
    QVXGXPpgYAxis page("Y1 Axis");
    Open(page, control);
    QVXWrappingSpinBox* lower = Spin(page, 368);
    QVXWrappingSpinBox* upper = Spin(page, 369);

    // The steps below run on one page, each from where the last one ended. Bounds move by 5
    // between 50 and 150. Unlike the manual range, the two may be equal, and a bound wraps only
    // when it would pass the other.
    lower->stepBy(1); // 65: at the upper bound is allowed
    EXPECT_EQ(lower->value(), 65);
    lower->stepBy(1); // past the upper bound: 50
    EXPECT_EQ(lower->value(), 50);
    lower->stepBy(-1); // below 50: the upper bound
    EXPECT_EQ(lower->value(), 65);
    // Both bounds stand at 65 here, so one step down would give 60, below the lower bound.
    upper->stepBy(-1); // below the lower bound: 150
    EXPECT_EQ(upper->value(), 150);
    upper->stepBy(1); // past 150: the lower bound
    EXPECT_EQ(upper->value(), 65);
    EXPECT_EQ(lower->text(), "65");
}

TEST_F(GXAxisPagesTest, YSymbolListShowsTheStoredSymbolOrNone)
{
    // The order decides the list positions: symbol 13 comes last and 12 is not offered.
    EXPECT_EQ(QVXGXPpgYAxis::PointSymbols(),
              (std::array<int, 14>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 13}));
    struct Case
    {
        int stored;
        int index;
    };
    // Symbol 13 sits at position 13, 15 at 12 and 1 at 0. Numbers the list does not hold, such as
    // 12 and 99, must select nothing rather than a neighbour.
    for (const Case& item : {Case{13, 13}, Case{15, 12}, Case{1, 0}, Case{12, -1}, Case{99, -1}})
    {
        QVXFakeProperties control = GXControlProperties();
        control.SetProperty("Y3PointSymbol", item.stored);
        QVXGXPpgYAxis page("Y3 Axis");
        Open(page, control);
        QComboBox* symbols = List(page, 1485);
        EXPECT_EQ(symbols->count(), 14);
        EXPECT_EQ(symbols->currentIndex(), item.index) << item.stored;
        EXPECT_FALSE(symbols->itemIcon(0).isNull());
        // Nothing chosen, nothing written.
        page.ControlAs<QCheckBox>(367)->setChecked(true);
        // The tick on another control makes a change to apply. A symbol the list cannot show must
        // still survive it.
        page.ApplyPage();
        EXPECT_EQ(control["Y3PointSymbol"], QVariant(item.stored));
    }
}

TEST_F(GXAxisPagesTest, AxisPagesSurviveBrokenVariableLists)
{
    struct Case
    {
        const char* names;
        const char* numbers;
        const char* steps;
    };
    // The minimum, maximum and decimals lists keep their six entries, so the lists also differ in
    // length from one another.
    const Case cases[] = {
        {"", "", ""},                                // no variables
        {"None$Time$VO2", "0$3021$1$", "1$1$0.25$"}, // text after the last "$"
        {"None$Time$VO2$", "0$3021$", "1$0$"},       // short lists, a zero step
        {"None$Flat$", "0$7$", "-1$-1$"},            // a negative step
    };
    for (const Case& item : cases)
    {
        QVXFakeProperties control = GXControlProperties();
        control.SetProperty("VariableNameList", QString(item.names));
        control.SetProperty("VariableNumberList", QString(item.numbers));
        control.SetProperty("VariableStepList", QString(item.steps));
        // Some cases list these variable numbers and others do not, so the pages also meet a
        // stored variable they cannot find.
        control.SetProperty("XVariable", 3021);
        control.SetProperty("Y1Variable", 7);
        QVXGXPpgXAxis x;
        Open(x, control);
        QVXGXPpgYAxis y("Y1 Axis");
        Open(y, control);
        // No exact range is expected from broken lists, only that both pages open and the minimum
        // does not lie above the maximum.
        EXPECT_LE(Spin(x, 210)->value(), Spin(x, 212)->value()) << item.names;
        EXPECT_LE(Spin(y, 359)->value(), Spin(y, 361)->value()) << item.names;
    }
}

TEST_F(GXAxisPagesTest, PlotColourWellOffersTheFourteenColours)
{
    // Other tests pick colours by cell number, 2 for red and 5 for blue, and so depend on this
    // order.
    const QVXColorWellTable& palette = QVXLumaplotGXApp::PlotColorPopupWell();
    EXPECT_EQ(palette.columns, 2);
    EXPECT_EQ(palette.rows, 7);
    EXPECT_EQ(palette.colours,
              (std::vector<QVXColorRef>{QVXRGB(0, 0, 0), QVXRGB(128, 0, 0), QVXRGB(255, 0, 0),
                                        QVXRGB(255, 0, 128), QVXRGB(128, 0, 255), QVXRGB(0, 0, 255),
                                        QVXRGB(0, 128, 255), QVXRGB(0, 255, 255), QVXRGB(0, 255, 128),
                                        QVXRGB(0, 255, 0), QVXRGB(0, 128, 0), QVXRGB(255, 128, 0),
                                        QVXRGB(255, 255, 0), QVXRGB(255, 255, 255)}));

    QVXFakeProperties control = GXControlProperties();
    QVXGXPpgXAxis page;
    Open(page, control);
    QVXPlotColorPopupWell* popup = page.ControlAs<QVXColorWell>(201)->OpenPopup();
    EXPECT_EQ(popup->Palette(), palette.colours);
    EXPECT_EQ(popup->Columns(), 2);
    // Two columns of seven rows give cells 0 to 13; a number past the end yields a null pointer.
    EXPECT_EQ(popup->Cell(14), nullptr);
    EXPECT_TRUE(popup->Cell(0)->isChecked()); // black, the stored colour
    popup->Cell(13)->click();
    // The field beside the well shows the chosen colour as a decimal number.
    EXPECT_EQ(page.ControlAs<QLineEdit>(206)->text(), QString::number(QVXRGB(255, 255, 255)));
    EXPECT_TRUE(page.IsModified());
}
