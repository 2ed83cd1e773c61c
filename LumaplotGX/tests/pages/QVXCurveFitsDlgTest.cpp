/*
 * Checks a dialog that lays out curve fits as a grid, with a column for each Y axis and a row for
 * each setting or result. Tests set fits on the control or through the dialog's drop lists, then
 * compare cell texts with what the control's own fit objects compute. Where a fit is set on the
 * control first, the test draws before it builds the dialog.
 */
#include "gx/GXControlFixture.h"

#include "QVXCurveFitsDlg.h"
#include "QVXGXPropertyPageList.h"

namespace
{
using D = QVXCurveFitsDlg;
using CurveFitsDialog = GXControlFixture;
// The axes start at column 2 because column 0 holds the row captions and column 1 the X side: the
// number of breaths, the mean X and the extrapolation point.
constexpr int Y1 = 2, Y2 = 3, Y3 = 4, Y4 = 5;

TEST_F(CurveFitsDialog, OpeningListsTheAxesTheirFitsAndTheWindows)
{
    control->SetY1CurveFit(1);
    control->SetY1CurveFitWindow(1);
    control->GX().dataWindows = {{60, 120}, {180, 240}, {300, 360}};
    Draw();
    D dialog(control.get());
    EXPECT_FALSE(dialog.CellText(Y1, D::VariableRow).isEmpty());
    EXPECT_TRUE(dialog.IsColumnHidden(Y3)) << "no variable";
    EXPECT_TRUE(dialog.IsColumnHidden(Y4));
    EXPECT_FALSE(dialog.IsColumnHidden(Y2));
    EXPECT_EQ(dialog.CellText(0, D::ExtrapolateRow), "Extrapolate");
    EXPECT_EQ(dialog.CellText(1, D::FitRow), QString("n = %1").arg(control->GX().breathCount));
    EXPECT_EQ(dialog.CellText(1, D::ExtrapolateRow), "0");

    // Six fixed entries come before the three data windows, so "Window 1" sits at index 6. The
    // stored window 1 is therefore one of the fixed entries.
    const QStringList windows = dialog.DropDownEntries(Y1, D::WindowRow);
    ASSERT_EQ(windows.size(), 9);
    EXPECT_EQ(windows.mid(6), (QStringList{"Window 1", "Window 2", "Window 3"}));
    EXPECT_EQ(dialog.DropDownSelection(Y1, D::WindowRow), 1);
    EXPECT_EQ(dialog.DropDownEntries(Y1, D::FitRow).at(7), "Slope = 10");
    EXPECT_EQ(dialog.DropDownSelection(Y1, D::FitRow), 1);

    // A linear fit fills its column; the extrapolation is its value at X 0.
    const QVXCurveFit& fit = control->GX().curveFits[GX_Y1];
    EXPECT_EQ(dialog.CellText(Y1, D::ExtrapolateRow), QString::asprintf("%0.3f", fit.Evaluate(0)));
    EXPECT_EQ(dialog.CellText(Y1, D::CorrelationRow),
              QString::asprintf("%0.3f", control->GetY1CurveFitCorrelation()));
    // The check box cell reads as "0" or "1".
    EXPECT_EQ(dialog.CellText(Y1, D::ShowStdRow), "0");
    EXPECT_TRUE(dialog.CellText(Y1, D::EquationRow).endsWith(" X"));
    EXPECT_EQ(dialog.CellText(1, D::MeanRow), QString::asprintf("%0.2f", fit.GetMeanX()));
    EXPECT_TRUE(dialog.CellText(Y2, D::CorrelationRow).isEmpty()) << "Y2 has no fit";
}

TEST_F(CurveFitsDialog, ChoosingAFitRefitsTheGraphAndFillsItsColumn)
{
    D dialog(control.get());
    dialog.ChooseDropDown(Y2, D::WindowRow, 1);
    dialog.ChooseDropDown(Y2, D::FitRow, 6); // "Slope = 1"
    EXPECT_EQ(control->GetY2CurveFit(), 6);
    // The fit series lie side by side, counted from 0 for Y1, so + 1 is the one for Y2.
    EXPECT_TRUE(control->GX().series[QVXGXModel::S_FIT + 1].shown) << "refitted at once";
    EXPECT_TRUE(dialog.CellText(Y2, D::EquationRow).endsWith("+ 1.00 X"));
    // A fit of fixed slope has an equation but leaves the rows after it empty. The loop relies on
    // the row numbers being consecutive.
    for (int row = D::CorrelationRow; row <= D::ExtrapolateRow; ++row)
        EXPECT_TRUE(dialog.CellText(Y2, row).isEmpty()) << row;

    dialog.ChooseDropDown(Y2, D::FitRow, 5); // "Best"
    // "Best" is entry 5, but the fit object reports the type it settled on, which must be one of
    // the real types 1 to 4.
    const int chosen = control->GX().curveFits[GX_Y2].GetFitType();
    EXPECT_GE(chosen, 1);
    EXPECT_LE(chosen, 4);
    for (int row = D::EquationRow; row <= D::ExtrapolateRow; ++row)
        EXPECT_FALSE(dialog.CellText(Y2, row).isEmpty()) << row;
    EXPECT_EQ(dialog.CellText(Y2, D::StdErrorRow),
              QString::asprintf("%0.2f", control->GetY2CurveFitStdError()));

    // Entry 0 means no fit: the column empties and the curve leaves the graph.
    dialog.ChooseDropDown(Y2, D::FitRow, 0);
    EXPECT_TRUE(dialog.CellText(Y2, D::EquationRow).isEmpty());
    EXPECT_FALSE(control->GX().series[QVXGXModel::S_FIT + 1].shown);
}

TEST_F(CurveFitsDialog, ExtrapolationReadsAWholeNumber)
{
    control->SetY1CurveFit(3); // log: no value at 0
    control->SetY1CurveFitWindow(1);
    Draw();
    D dialog(control.get());
    // The extrapolation point starts at 0, where a logarithm has no value. The cell then shows
    // "0.000"; an empty cell is kept for an axis without a fit.
    EXPECT_EQ(dialog.CellText(Y1, D::ExtrapolateRow), "0.000");
    const QVXCurveFit& fit = control->GX().curveFits[GX_Y1];
    dialog.TypeExtrapolation("12.7");
    // The text is cut to 12, not rounded to 13.
    EXPECT_EQ(dialog.CellText(Y1, D::ExtrapolateRow), QString::asprintf("%0.3f", fit.Evaluate(12)));
    EXPECT_TRUE(dialog.CellText(Y2, D::ExtrapolateRow).isEmpty()) << "no fit, no value";
    EXPECT_TRUE(dialog.CellText(Y3, D::ExtrapolateRow).isEmpty()) << "hidden column left alone";
    dialog.TypeExtrapolation("abc");
    EXPECT_EQ(dialog.CellText(Y1, D::ExtrapolateRow), "0.000");

    struct Case
    {
        const char* text;
        // Leading spaces and a sign are accepted and reading stops at the first other character,
        // so "  -4x" gives -4. The sign must touch its digit: "- 3" gives 0, as does text without
        // a number.
        int value;
    } cases[] = {{"12.7", 12}, {"  -4x", -4}, {"+7", 7}, {"abc", 0}, {"", 0}, {"- 3", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(D::WholeNumber(c.text), c.value) << c.text;
}

TEST_F(CurveFitsDialog, TickingShowStdShowsTheStandardErrorCurvesAtOnce)
{
    // Y3 starts without a variable and its column would be hidden, so it gets one before the
    // dialog is built.
    control->SetY3Variable(VO2);
    control->SetY3CurveFit(1);
    control->SetY3CurveFitWindow(1);
    Draw();
    D dialog(control.get());
    ASSERT_FALSE(dialog.IsColumnHidden(Y3));
    EXPECT_FALSE(control->GX().series[QVXGXModel::S_STD_ERROR_UPPER + 2].shown);
    dialog.ClickCheckBox(Y3, true);
    EXPECT_TRUE(control->GetY3CurveFitShowStdError());
    EXPECT_EQ(dialog.CellText(Y3, D::ShowStdRow), "1");
    EXPECT_TRUE(control->GX().series[QVXGXModel::S_STD_ERROR_UPPER + 2].shown);
    dialog.ClickCheckBox(Y3, false);
    EXPECT_FALSE(control->GetY3CurveFitShowStdError());
}

TEST_F(CurveFitsDialog, TheContextMenuOpensTheDialog)
{
    int opened = 0;
    // The opener is shared by all controls and stays set after this test; this one counts calls in
    // a local variable.
    QVXGXCtrl::SetCurveFitsDialog([&opened](QVXGXCtrl&) { ++opened; });
    control->RunCommand(QVXGXCtrl::CurveFitsCommand);
    EXPECT_EQ(opened, 1);
    // Without this, later tests would call a lambda whose counter is gone. The check above is an
    // EXPECT, so this line runs even when it fails.
    QVXGXPropertyPageList::Install(); // the real dialog again
}
} // namespace
