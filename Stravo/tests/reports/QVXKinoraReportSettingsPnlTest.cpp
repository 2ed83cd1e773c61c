/*
 * Checks how the Kinora panel of the report chooser offers visits, keeps its biological age option
 * and starts the Spirometry report. Each test stores visits and reads them back with one made
 * current, and only then opens a chooser, because the panel takes its lists and its first choice
 * from the visits it finds at that moment. Visits are told apart by their day of the month, so the
 * visits of one test need different days. The option lives in m_registry, which outlasts the
 * chooser and carries the choice to the next one.
 */
#include "QVXKinoraReportSettingsPnl.h"

#include "QVXEarlierRunSettings.h"
#include "QVXKinoraReportFixture.h"

#include "QVXResComboBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace reporttests;

namespace
{
// Turns a visit list into plain days, so that an expected list can be written as {8, 4, 2}.
class QVXKinoraReportSettingsPnlTest : public KinoraReportTest
{
protected:
    // The days of a list's entries, in order, and the day of its selection
    // (0 for none).
    std::pair<std::vector<int>, int> Entries(QVXResComboBox* list)
    {
        std::vector<int> days;
        // An entry's data is the index of its visit among all of the patient's visits, not its
        // row. With visits on days 8, 6, 4 and 2, the exercise list shows 8 and 2, and its row 1
        // holds index 3.
        for (int entry = 0; entry < list->count(); ++entry)
            days.push_back(
                m_file.GetVisits().GetItemAs(list->itemData(entry).toInt())->GetVisitDateTime().GetDay());
        // A list without a selection has the index -1, which must not be used on the vector; 0 is
        // free to mean "none" because no month has a day 0.
        const int selected = list->currentIndex() < 0 ? 0 : days[size_t(list->currentIndex())];
        return {days, selected};
    }
};
} // namespace

TEST_P(QVXKinoraReportSettingsPnlTest, ListsHoldTheVisitsOfTheirTestsAndSelectTheCurrentOne)
{
    // Newest first, as the patient's visits are read.
    StoreVisits({MakeVisit(2, Bike), MakeVisit(4, Canopy), MakeVisit(6, Spirometry), MakeVisit(8, Treadmill)},
                2);
    struct Case
    {
        int currentDay;
        std::vector<int> exercise;
        int exerciseSelected;
        std::vector<int> resting;
        int restingSelected;
    };
    // The lists are the same in all cases, since they depend on the tests of the visits; only the
    // selection moves with the current visit.
    const Case cases[] = {
        {2, {8, 2}, 2, {8, 4, 2}, 2},
        // A canopy test gives resting results only.
        {4, {8, 2}, 0, {8, 4, 2}, 4},
        // A visit without gas exchange is in neither list, yet stays chosen.
        {6, {8, 2}, 0, {8, 4, 2}, 0},
    };
    for (const Case& each : cases)
    {
        // The visits stay as stored and only the current index changes, before the chooser is
        // opened.
        for (int index = 0; index < m_file.GetVisits().GetCount(); ++index)
            if (m_file.GetVisits().GetItemAs(index)->GetVisitDateTime().GetDay() == each.currentDay)
                m_file.GetVisits().SetCurrentIndex(index);
        auto chooser = OpenChooser();
        QVXKinoraReportSettingsPnl* panel = chooser->KinoraPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Entries(panel->ExerciseList()), std::make_pair(each.exercise, each.exerciseSelected))
            << each.currentDay;
        EXPECT_EQ(Entries(panel->RestingList()), std::make_pair(each.resting, each.restingSelected))
            << each.currentDay;
        // The chosen visit is not read from the selection alone: with day 4 current the exercise
        // list selects nothing, and ExerciseVisit() still gives day 4.
        EXPECT_EQ(panel->RestingVisit(), VisitOfDay(each.currentDay));
        EXPECT_EQ(panel->ExerciseVisit(), VisitOfDay(each.currentDay));
        EXPECT_EQ(panel->ExerciseList()->itemText(0).toStdString(),
                  QVXReportVisitDateTime(*VisitOfDay(8)).toStdString());
    }
}

// Empty lists must not lead to null visits: both getters fall back to the current one.
TEST_P(QVXKinoraReportSettingsPnlTest, WithoutGasExchangeBothListsAreEmptyAndTheCurrentVisitIsChosen)
{
    StoreVisits({MakeVisit(3, Spirometry), MakeVisit(5, Spirometry)}, 5);
    auto chooser = OpenChooser();
    QVXKinoraReportSettingsPnl* panel = chooser->KinoraPanel();
    EXPECT_EQ(panel->RestingList()->count(), 0);
    EXPECT_EQ(panel->ExerciseList()->count(), 0);
    EXPECT_EQ(panel->RestingList()->currentIndex(), -1);
    EXPECT_EQ(panel->RestingVisit(), VisitOfDay(5));
    EXPECT_EQ(panel->ExerciseVisit(), VisitOfDay(5));
}

TEST_P(QVXKinoraReportSettingsPnlTest, ChoosingAnExerciseVisitLoadsItsTestsAndLeavesTheRestingChoice)
{
    // Read light: no visit holds its breaths yet.
    StoreVisits({MakeVisit(2, Bike), MakeVisit(9, Bike)}, 9, true);
    // Makes sure the breaths found later were loaded by the panel and not by StoreVisits().
    ASSERT_EQ(VisitOfDay(2)->GetGXTest().GetRawData().GetTracePointCount(), 0);
    auto chooser = OpenChooser();
    QVXKinoraReportSettingsPnl* panel = chooser->KinoraPanel();
    QVXResComboBox* exercise = panel->ExerciseList();
    const int entry = exercise->findText(QVXReportVisitDateTime(*VisitOfDay(2)));
    ASSERT_GE(entry, 0);
    exercise->setCurrentIndex(entry);
    // Qt emits activated() only when a user picks an entry, not on setCurrentIndex(), so the test
    // sends it itself.
    emit exercise->activated(entry);
    EXPECT_EQ(panel->ExerciseVisit(), VisitOfDay(2));
    EXPECT_EQ(VisitOfDay(2)->GetGXTest().GetRawData().GetTracePointCount(),
              int(QVXAnalyzerScenario::RampTestBreaths().size()));
    EXPECT_EQ(panel->RestingVisit(), VisitOfDay(9));
    // Loading is limited to the visit that was picked; the current one is still without breaths.
    EXPECT_EQ(VisitOfDay(9)->GetGXTest().GetRawData().GetTracePointCount(), 0);
}

TEST_P(QVXKinoraReportSettingsPnlTest, TheOptionStartsAtBiologicalAgeAndIsKeptForTheRun)
{
    StoreVisits({MakeVisit(2, Bike)}, 2);
    ASSERT_EQ(m_registry.ReportsDlg.nBioAgeIndex, 0);
    {
        // The chooser is destroyed at the end of this block, so the next one can know the option
        // only from the registry.
        auto chooser = OpenChooser();
        QVXKinoraReportSettingsPnl* panel = chooser->KinoraPanel();
        EXPECT_TRUE(panel->BiologicalAgeButton()->isChecked());
        EXPECT_EQ(panel->GetReportOption(), 0);
        panel->BiologicalIndexButton()->click();
        // The click is written at once, without waiting for the chooser to close.
        EXPECT_EQ(m_registry.ReportsDlg.nBioAgeIndex, 1);
    }
    auto reopened = OpenChooser();
    EXPECT_TRUE(reopened->KinoraPanel()->BiologicalIndexButton()->isChecked());
    EXPECT_EQ(reopened->KinoraPanel()->GetReportOption(), 1);
    // Clicked back to the program's default, it is still the user's choice.
    reopened->KinoraPanel()->BiologicalAgeButton()->click();
    EXPECT_EQ(m_registry.ReportsDlg.nBioAgeIndex, 0);
    EXPECT_TRUE(QVXIsRecordedAsChoice("SoftWare\\Velorant\\Stravo\\ReportsDlg", "nBioAgeIndex"));
}

TEST_P(QVXKinoraReportSettingsPnlTest, ThePanelsSpirometryButtonPrintsTheSpirometryReport)
{
    StoreVisits({MakeVisit(2, Bike | Spirometry)}, 2);
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    // OpenChooser() does not clear the recorder, so it is done here to keep earlier texts out of
    // the search.
    m_device.Clear();
    auto chooser = OpenChooser();
    // A Qt widget counts as visible only when its window is shown, so the two visibility checks
    // need this first.
    chooser->show();
    // The pulmonary buttons gave way to the panel.
    EXPECT_FALSE(chooser->Control(QVXReportsDlg::IDC_SPIROMETRY)->isVisible());
    EXPECT_TRUE(chooser->KinoraPanel()->isVisible());
    // The panel's captions are the reports' own texts.
    EXPECT_EQ(chooser->KinoraPanel()->SpirometryButton()->text(), "Spirometry");
    QStringList labels;
    for (const QLabel* label : chooser->KinoraPanel()->findChildren<QLabel*>())
        labels.push_back(label->text());
    EXPECT_EQ(labels, QStringList({"Resting", "Exercise"}));
    chooser->KinoraPanel()->SpirometryButton()->click();
    // The click only queues the report. Nothing is on the recorder until the event loop has run.
    EXPECT_EQ(FindText("FVC (L)"), nullptr);
    QCoreApplication::processEvents();
    EXPECT_NE(FindText("FVC (L)"), nullptr);
    QVXSaveScreen(*chooser, "reports-chooser-kinora");
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXKinoraReportSettingsPnlTest);
