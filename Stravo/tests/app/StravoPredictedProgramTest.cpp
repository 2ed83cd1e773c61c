// Predicted values by hand on a first start, as the README tells a user:
// the pulmonary predicted screen of the set-up menu for a typed patient,
// and the Pred row of a new patient's FVC screen after one effort on the
// simulated cart. Both come from the GLI-2012 equations a fresh database
// starts with.
#include "StravoProgramRun.h"

#include "CStravoApp.h"
#include "QVXPredAuthorGrid.h"
#include "QVXPredDlg.h"
#include "QVXPredSetupDlg.h"
#include "QVXSelectPFPredAuthorDlg.h"
#include "QVXToolsDlg.h"

#include "QVXFVCEffortsCollection.h"
#include "QVXPFEffort.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisit.h"

#include <QLabel>

#include <map>

#include <cmath>
#include <cstdio>

namespace
{
constexpr int FVC = 2;
constexpr int FEV1 = 4;
constexpr int FEV1FVC = 9;
constexpr int FEF2575 = 24;

class StravoPredictedProgramTest : public StravoProgramRun
{
protected:
    // The value a row of the pulmonary predicted screen shows.
    static std::string ShownValue(QVXPredDlg& screen, int variableId)
    {
        const int row = screen.FindVariableRow(variableId);
        const QVXVTKSpreadModel::Cell* cell = screen.Grid()->Sheet().CellAt(QVXPredDlg::ValueColumn, row);
        return row > 0 && cell != nullptr ? cell->text : std::string("<no row>");
    }

    static std::string Fixed(double value, int decimals)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }
};
} // namespace

// Tools, Setup Predicteds: Select Authors lists GLI-2012 for the spirometry
// results, and the pulmonary predicted screen gives a typed 45-year-old man
// of 69 in the published GLI-2012 values.
TEST_F(StravoPredictedProgramTest, TheCalculatorGivesGLI2012ValuesOnAFirstStart)
{
    StartSimulator(QVXAnalyzerScenario::Kind::TidalBreathing);
    std::vector<std::string> chosenForFEV1;
    std::map<int, std::string> shown;
    std::map<int, std::string> authors;
    const int status = RunProgram(
        [&](QVXVisitListDlg& visitList)
        {
            WhenActive<QVXToolsDlg>(
                [&](QVXToolsDlg& tools)
                {
                    WhenActive<QVXPredSetupDlg>(
                        [&](QVXPredSetupDlg& setup)
                        {
                            WhenActive<QVXSelectPFPredAuthorDlg>(
                                [&](QVXSelectPFPredAuthorDlg& select)
                                {
                                    QVXPredAuthorGrid& grid = *select.Grid();
                                    for (int row = 3; row <= grid.Sheet().GetMaxRows(); ++row)
                                        if (grid.CellText(1, row) == "FVC - FEV1")
                                            for (int column = 2; column <= 7; ++column)
                                                chosenForFEV1.push_back(grid.CellText(column, row));
                                    QVXSaveScreen(select, "StravoFirstStartSelectAuthors");
                                    Click(select.BackButton());
                                });
                            Click(setup.Button(QVXPredSetupDlg::IDC_SELECT_AUTHORS));

                            WhenActive<QVXPredDlg>(
                                [&](QVXPredDlg& calculator)
                                {
                                    Type(calculator.Edit(QVXPredDlg::IDC_AGE), "45");
                                    Pick(calculator.List(QVXPredDlg::IDC_SEX), 1);
                                    Pick(calculator.List(QVXPredDlg::IDC_RACE), 1);
                                    Type(calculator.Edit(QVXPredDlg::IDC_HEIGHT), "69");
                                    Type(calculator.Edit(QVXPredDlg::IDC_WEIGHT), "170");
                                    Click(calculator.Button(QVXPredDlg::IDC_COMPUTE));
                                    for (int id : {FVC, FEV1, FEV1FVC, FEF2575})
                                    {
                                        shown[id] = ShownValue(calculator, id);
                                        const QVXVTKSpreadModel::Cell* author =
                                            calculator.Grid()->Sheet().CellAt(QVXPredDlg::AuthorColumn,
                                                                              calculator.FindVariableRow(id));
                                        authors[id] = author != nullptr ? author->text : "";
                                    }
                                    // The spirometry results in view, as the user scrolls to them.
                                    QVXVTKSpreadSheet& grid = *calculator.Grid();
                                    grid.scrollTo(grid.model()->index(calculator.FindVariableRow(FEV1),
                                                                      QVXPredDlg::ValueColumn),
                                                  QAbstractItemView::PositionAtTop);
                                    QVXSaveScreen(calculator, "StravoPredictedCalculator");
                                    Click(calculator.BackButton());
                                });
                            Click(setup.Button(QVXPredSetupDlg::IDC_PULMONARY_PREDICTEDS));
                            Click(setup.BackButton());
                        });
                    Click(tools.ButtonAt(QVXToolsDlg::SetupPredicteds));
                    Click(tools.ButtonAt(QVXToolsDlg::Close));
                });
            Click(visitList.ToolsButton());
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m_splashHint, "Touch the screen to start");
    EXPECT_EQ(chosenForFEV1, std::vector<std::string>(6, "GLI-2012"));
    // GLI-2012 for a man of 45 years and 175.26 cm, computed independently
    // from the published coefficients and spline values: FEV1 3.950 L,
    // FVC 4.955 L, FEV1/FVC 80.05 %, FEF25-75 3.763 L/s.
    EXPECT_EQ(shown[FEV1], "3.95");
    EXPECT_EQ(shown[FVC], "4.95");
    EXPECT_EQ(shown[FEV1FVC], "80");
    EXPECT_EQ(shown[FEF2575], "3.76");
    for (int id : {FVC, FEV1, FEV1FVC, FEF2575})
        EXPECT_EQ(authors[id], "GLI-2012") << id;
    EXPECT_TRUE(UnexpectedMessages({}).empty()) << ::testing::PrintToString(BoxTexts());
}

// A new patient's visit: her first FVC effort on the simulated cart shows
// her GLI-2012 predicted values in the screen's Pred row, the ones stored
// with the visit.
TEST_F(StravoPredictedProgramTest, AFirstFVCEffortShowsTheVisitsGLI2012PredRow)
{
    StartSimulator(QVXAnalyzerScenario::Kind::ForcedExpiration);
    const NewPatient patient{"Turner", "Grace", "F-2001", QVXVisitInfoAPnl::Female, BirthDateYearsAgo(60),
                             "64",     "130"};
    std::map<int, std::string> predRow;
    std::map<int, double> stored;
    const int status = RunProgram(
        [&](QVXVisitListDlg& visitList)
        {
            OnNewPatient(visitList, patient,
                         [&](QVXVisitDlg& hub)
                         {
                             WhenActive<QVXFVCDlg>(
                                 [&](QVXFVCDlg& screen)
                                 {
                                     BlowOneFVCEffort(screen);
                                     EXPECT_EQ(screen.Grid()->GetCellText(QVXTestDlg::LABEL_COLUMN,
                                                                          QVXTestDlg::PREDICTED_ROW),
                                               "Pred");
                                     for (const auto& [id, heading] : std::map<int, std::string>{
                                              {FVC, "FVC"}, {FEV1, "FEV1"}, {FEV1FVC, "FEV1FVC"}})
                                     {
                                         const int column = GridColumn(screen, heading);
                                         predRow[id] = column > 0 ? screen.Grid()->GetCellText(
                                                                        column, QVXTestDlg::PREDICTED_ROW)
                                                                  : "<no column " + heading + ">";
                                     }
                                     QVXVisit& visit = *CStravoApp::GetApp()->GetCurrentVisit();
                                     if (const QVXPFEffort* predicted = visit.GetFVCEfforts().GetPredEffort())
                                         for (int id : {FVC, FEV1, FEV1FVC, FEF2575})
                                             stored[id] = predicted->GetVariable(id);
                                     QVXSaveScreen(screen, "StravoFVCPredRow");
                                     Click(screen.BackButton());
                                 });
                             Click(hub.Button(QVXVisitDlg::IDC_FVC));
                         });
        });
    EXPECT_EQ(status, 0);
    // GLI-2012 for a woman of 60 years and 162.56 cm, computed independently
    // from the published coefficients and the shipped spline table: FEV1
    // 2.49754 L, FVC 3.16788 L, FEV1/FVC 79.3418 %, FEF25-75 2.27265 L/s.
    // Within 0.1 %: the birthday a few leap days off the knot moves them
    // by less than 0.01 %.
    EXPECT_NEAR(stored[FEV1], 2.49754, 2.49754e-3);
    EXPECT_NEAR(stored[FVC], 3.16788, 3.16788e-3);
    EXPECT_NEAR(stored[FEV1FVC], 79.3418, 79.3418e-3);
    EXPECT_NEAR(stored[FEF2575], 2.27265, 2.27265e-3);
    // The screen shows what the visit holds, to the variable's decimals.
    EXPECT_EQ(predRow[FEV1], Fixed(stored[FEV1], 2));
    EXPECT_EQ(predRow[FVC], Fixed(stored[FVC], 2));
    EXPECT_EQ(predRow[FEV1FVC], Fixed(stored[FEV1FVC], 0));
    EXPECT_TRUE(UnexpectedMessages({"Error reading pressure, temperature, and humidity!"}).empty())
        << ::testing::PrintToString(BoxTexts());
}
