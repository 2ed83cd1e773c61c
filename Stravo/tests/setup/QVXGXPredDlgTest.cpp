/*
 * Checks the exercise predicted values screen, both as a quiet run from a visit and as a free
 * calculator. The fixture prepares a patient file with one visit and a data store, Choose adds
 * authors with their equations, and a page built over them computes its grid. The page's last
 * argument decides the ending: with 1 and a current visit it computes, writes into the visit and
 * closes itself, with 0 it stays open and writes nothing. Authors must therefore be chosen before
 * the page is built. The tests compare grid cells with the values left in the visit, where 0
 * stands for none.
 */
#include "QVXGXPredDlg.h"

#include "QVXPredSetupFixture.h"

#include "QVXBodySize.h"
#include "QVXFormat.h"
#include "QVXGXPredAuthor.h"
#include "QVXPFTestType.h"
#include "QVXPatientFile.h"
#include "QVXResComboBox.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Calculator = QVXGXPredictedCalculator;

// One equation for Choose. The group matters to where it is stored only for sex 1; for another sex
// it goes into the female adult slot.
struct AuthorEquation
{
    int variableId;
    int sex;
    int group;
    std::string equation;
};

class QVXGXPredDlgTest : public QVXPredSetupFixture
{
protected:
    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        // The unit options are fixed so that the texts expected in the edit fields do not depend
        // on defaults.
        Settings().WeightUnit = 3;   // kg
        Settings().HeightUnit = 4;   // cm
        Settings().PressureUnit = 0; // mmHg
        QVXPatient& patient = m_file.GetPatient();
        patient.SetSexListID(1);
        patient.SetRaceListID(1);
        // Born on 15 June 1980 and seen on 15 June 2020, the patient is exactly 40, which gives
        // the heart rate 220 - 40 = 180 used throughout.
        patient.SetBirthday(QVXOleDateTime(1980, 6, 15, 0, 0, 0));
        QVXVisit visit;
        visit.SetVisitDateTime(QVXOleDateTime(2020, 6, 15, 0, 0, 0));
        visit.SetWeight(80.0f);
        visit.SetHeight(180.0f);
        visit.SetBarPress(760.0f);
        m_file.GetVisits().Append(visit);
        // The screen works from the current visit; with an index of -1 it behaves as if there were
        // none.
        m_file.GetVisits().SetCurrentIndex(0);
        // Set through Visit(), the item held by the collection, because that is the one the tests
        // read back.
        Visit().SetPatient(&patient);
        // The spirometry the ventilation formula starts from.
        Visit().SetPredictedValue(PF_TEST_TYPE_FVC, 4, 4.0, 0.5);
    }

    // Takes item 0 whatever the current index is, so a test can still look into the visit after
    // deselecting it.
    QVXVisit& Visit() { return *m_file.GetVisits().GetItemAs(0); }

    // Stores an author with the equations and chooses it for each of them.
    void Choose(const std::string& name, const std::vector<AuthorEquation>& equations)
    {
        QVXGXPredAuthor author;
        author.SetName(name);
        for (const AuthorEquation& entry : equations)
        {
            QVXGXPredVariable variable;
            variable.SetGXVariableId(entry.variableId);
            // Sex 1 has an adult and an obese slot here, chosen by the group.
            if (entry.sex == 1)
            {
                if (entry.group == Calculator::Adult)
                    variable.SetMaleAdult(entry.equation);
                else
                    variable.SetMaleObese(entry.equation);
            }
            else
                variable.SetFemaleAdult(entry.equation);
            author.GetVariables().Append(variable);
        }
        // The author is stored before the selection that refers to it. A failed ASSERT leaves only
        // this helper, not the calling test.
        ASSERT_EQ(DataStore().Store(&author), DS_STORE_SUCCESS) << DataStore().GetLastError();
        for (const AuthorEquation& entry : equations)
        {
            // m_selected is a member and keeps growing, so a second call stores the earlier
            // choices together with its own.
            QVXGXPredSelectedAuthor item;
            item.SetAuthor(author);
            item.SetGXVariableId(entry.variableId);
            item.SetSex(entry.sex);
            item.SetGroup(entry.group);
            m_selected.Append(item);
        }
        ASSERT_EQ(DataStore().Store(&m_selected), DS_STORE_SUCCESS) << DataStore().GetLastError();
    }

    // Finds the grid row by variable id: row 0 is the heading, so the entry at index n is in row n
    // + 1. An unknown id gives "no row" and not an empty text, so it cannot pass for an empty
    // cell.
    static std::string Cell(const QVXGXPredDlg& page, int column, int id)
    {
        const auto& rows = Calculator::Rows();
        for (size_t index = 0; index < rows.size(); ++index)
            if (rows[index].id == id)
            {
                const QVXVTKSpreadModel::Cell* cell = page.Grid()->Sheet().CellAt(column, int(index) + 1);
                return cell != nullptr ? cell->text : std::string();
            }
        return "no row";
    }

    QVXPatientFile m_file;
    QVXGXPredSelectedAuthorsCollection m_selected;
};

// The visit hub's run: filled from the current visit, computed, written
// into the visit's exercise predicted values, closed.
TEST_F(QVXGXPredDlgTest, QuietRunComputesStoresAndCloses)
{
    Choose("Owen", {{Calculator::REEPerDay, 1, Calculator::Adult, "=10.2 * WeightKg + 879"},
                    {Calculator::VO2Bike, 1, Calculator::Adult, "2000"}});
    QVXGXPredDlg page(DataStore(), Settings(), &m_file, 1);
    page.exec(); // returns only because the screen closed itself

    EXPECT_EQ(page.Edit(QVXGXPredDlg::IDC_AGE)->text(), "40");
    EXPECT_EQ(page.Edit(QVXGXPredDlg::IDC_PRESSURE)->text(), "760.000000");
    EXPECT_EQ(page.Edit(QVXGXPredDlg::IDC_HEIGHT)->text(), "180.00");
    EXPECT_EQ(page.Edit(QVXGXPredDlg::IDC_PREDICTED_FEV1)->text(), "4.000000");
    // Values taken from a visit are shown but locked, and computing by hand is disabled.
    EXPECT_TRUE(page.Edit(QVXGXPredDlg::IDC_WEIGHT)->isReadOnly());
    EXPECT_FALSE(page.List(QVXGXPredDlg::IDC_SEX)->isEnabled());
    EXPECT_FALSE(page.Button(QVXGXPredDlg::IDC_COMPUTE)->isEnabled());
    EXPECT_TRUE(page.Radio(QVXGXPredDlg::IDC_HEIGHT_MODE)->isChecked());
    const QVXGXPredicteds& stored = Visit().GetGXPredicteds();
    EXPECT_DOUBLE_EQ(stored.HR, 180.0);
    // 10.2 * 80 + 879 = 1695, the chosen author's equation with the visit's weight in kg.
    EXPECT_DOUBLE_EQ(stored.REE_KCalDay, 10.2 * 80 + 879);
    EXPECT_DOUBLE_EQ(stored.VO2Bike_mLmin, 2000.0);
    // No author was chosen for this one: it follows from the VO2 of 2000 as 2000 * 1.21 = 2420.
    EXPECT_NEAR(stored.VCO2Bike, 2000 * 1.21, 1e-9);
    EXPECT_DOUBLE_EQ(stored.VE_BTPS, 4.0 * 40.0); // measured FEV1 0: the predicted one
    // The visit must be marked as modified, since the values were written into it.
    EXPECT_TRUE(Visit().IsModified());
    EXPECT_EQ(Cell(page, QVXGXPredDlg::AuthorColumn, Calculator::REEPerDay), "Owen");
}

// Without a patient file the screen is a calculator; the options are read
// at each computation, so a change applies without a restart.
TEST_F(QVXGXPredDlgTest, CalculatorFollowsTheOptionsAtEachComputation)
{
    QVXGXPredDlg page(DataStore(), Settings(), nullptr, 0);
    // Called directly instead of exec, so the page stays under the test's control; pending events
    // are then run before anything is read.
    page.OnInitDialog();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.List(QVXGXPredDlg::IDC_SEX)->currentText(), "Male");
    EXPECT_TRUE(page.Radio(QVXGXPredDlg::IDC_HEIGHT_MODE)->isChecked());
    EXPECT_FALSE(page.Edit(QVXGXPredDlg::IDC_ARM_SPAN)->isEnabled());
    EXPECT_FALSE(page.Edit(QVXGXPredDlg::IDC_BSA)->isEnabled());
    EXPECT_EQ(page.Grid()->Sheet().GetMaxRows(), 26);
    EXPECT_TRUE(page.Grid()->Sheet().IsColumnHidden(QVXGXPredDlg::IdColumn));
    EXPECT_EQ(Cell(page, QVXGXPredDlg::NameColumn, Calculator::METsBike), "METS Bike");
    EXPECT_EQ(Cell(page, QVXGXPredDlg::IdColumn, Calculator::METsBike), "9");
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::HR), ""); // not computed yet

    page.Edit(QVXGXPredDlg::IDC_AGE)->setText("40");
    page.Edit(QVXGXPredDlg::IDC_WEIGHT)->setText("80");
    page.Edit(QVXGXPredDlg::IDC_HEIGHT)->setText("180");
    page.Edit(QVXGXPredDlg::IDC_PRESSURE)->setText("760");
    page.Edit(QVXGXPredDlg::IDC_PREDICTED_MVV)->setText("150");
    page.OnCompute();
    // 80 / 1.8² = 24.69.
    EXPECT_EQ(page.Edit(QVXGXPredDlg::IDC_BMI)->text(), "24.69");
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::HR), "180");
    // 342 matches 190 * 180 / 100. In SI units 190 mmHg becomes 25.33 kPa, and 25.33 * 180 / 100 =
    // 45.59 is shown as 46 further down.
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::RatePressureProduct), "342");
    EXPECT_EQ(Cell(page, QVXGXPredDlg::FormulaColumn, Calculator::HR), "220 - Age");
    QVXSaveScreen(page, "setup-gx-predicteds");

    // The option is changed while the page is open. With 1 the ventilation is the predicted MVV
    // typed in above, 150, with no new page needed.
    Settings().Predicteds.nPredMaxVE = 1;
    page.OnCompute();
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::VEBTPS), "150");
    Settings().Predicteds.nPredMaxVE = 7; // outside 0..3: no formula
    Settings().Predicteds.bMETs = 0;
    Settings().SIUnit = 1;
    page.OnCompute();
    EXPECT_EQ(Cell(page, QVXGXPredDlg::FormulaColumn, Calculator::VEBTPS), "");
    // Switched off: empty, not 0.
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::VEBTPS), "");
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::METsBike), "");
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::RatePressureProduct), "46"); // 25.33 x HR
}

// A patient file without a current visit: forgotten; the screen computes
// its empty inputs, stays open and stores nothing, also when quiet.
TEST_F(QVXGXPredDlgTest, PatientFileWithoutAVisitLeavesACalculator)
{
    Choose("Owen", {{Calculator::REEPerDay, 1, Calculator::Adult, "=10.2 * WeightKg + 879"}});
    // Deselects the visit without removing it, so the file still has a visit that must stay
    // untouched.
    m_file.GetVisits().SetCurrentIndex(-1);
    QVXGXPredDlg page(DataStore(), Settings(), &m_file, 1);
    page.OnInitDialog();
    page.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(page.HasVisit());
    EXPECT_EQ(page.Edit(QVXGXPredDlg::IDC_AGE)->text(), "");
    EXPECT_EQ(page.List(QVXGXPredDlg::IDC_SEX)->currentIndex(), -1);
    // The empty age counts as 0, giving 220 - 0. A number here shows that the computation did run.
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::HR), "220"); // computed
    EXPECT_EQ(Visit().GetGXPredicteds().HR, 0.0);
    page.reject();
}

// Arm span without a height: BSA and BMI from the height the span gives,
// the height names 0 in the formulas.
TEST_F(QVXGXPredDlgTest, ArmSpanModeTakesBodySizeFromTheSpan)
{
    // A height of 0 beside a span of 180 is what makes the page open in arm span mode.
    Visit().SetHeight(0.0f);
    Visit().SetArmSpan(180.0f);
    Choose("Span", {{Calculator::REEPerDay, 1, Calculator::Adult, "=HeightCm"},
                    {Calculator::VO2Bike, 1, Calculator::Adult, "=ArmSpan"}});
    QVXGXPredDlg page(DataStore(), Settings(), &m_file, 0);
    page.OnInitDialog();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.Radio(QVXGXPredDlg::IDC_ARM_SPAN_MODE)->isChecked());
    EXPECT_FALSE(page.Edit(QVXGXPredDlg::IDC_HEIGHT)->isEnabled());
    EXPECT_EQ(page.Edit(QVXGXPredDlg::IDC_HEIGHT)->text(), "0.00"); // shown with the height's decimals
    // The span is divided by 1.03: 1.80 / 1.03 = 1.748 m, for a BMI of about 26.2 and not the
    // 24.69 that 1.80 m would give.
    const double heightMeters = 1.80 / 1.03;
    EXPECT_EQ(page.Edit(QVXGXPredDlg::IDC_BMI)->text(),
              QString::fromStdString(QVXFormat("%.2f", QVXBodySize::BMI(heightMeters, 80.0))));
    // The height's 0 gives no value: an empty cell.
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::REEPerDay), "");
    // The span itself does reach the formulas, under its own name and in cm.
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::VO2Bike), "180");
    QVXSaveScreen(page, "setup-gx-predicteds-arm-span");
    page.reject();
    // Not quiet: nothing stored.
    EXPECT_EQ(Visit().GetGXPredicteds().HR, 0.0);
}

// A sex and race the lists do not carry select nothing: no author serves.
TEST_F(QVXGXPredDlgTest, UnlistedSexSelectsNothingAndNoAuthorServes)
{
    m_file.GetPatient().SetSexListID(3);
    m_file.GetPatient().SetRaceListID(5);
    // Both sexes get an equation, so falling back to either of them would show up as a value other
    // than 0.
    Choose("Owen", {{Calculator::REEPerDay, 1, Calculator::Adult, "=10.2 * WeightKg + 879"},
                    {Calculator::REEPerDay, 2, Calculator::Adult, "=7.18 * WeightKg + 795"}});
    QVXGXPredDlg page(DataStore(), Settings(), &m_file, 1);
    page.exec();
    EXPECT_EQ(page.List(QVXGXPredDlg::IDC_SEX)->currentIndex(), -1);
    EXPECT_EQ(page.List(QVXGXPredDlg::IDC_RACE)->currentIndex(), -1);
    EXPECT_EQ(Visit().GetGXPredicteds().REE_KCalDay, 0.0);
    EXPECT_EQ(Cell(page, QVXGXPredDlg::AuthorColumn, Calculator::REEPerDay), "");
    // The heart rate needs the age alone, so it is computed and stored even though no author
    // serves.
    EXPECT_DOUBLE_EQ(Visit().GetGXPredicteds().HR, 180.0);
}

// Fat-free mass and ideal weight are named by two shipped equations but
// computed nowhere: the row says so in red instead of a silent 0.
TEST_F(QVXGXPredDlgTest, EquationsNamingUnsuppliedValuesSayWhy)
{
    // Both branches are in the text, but only the second names the ideal weight; it is taken when
    // BMI exceeds 30.
    const char* harrisBenedict =
        "=IF(BMI<=30,=66.473 + 13.7516 * WeightKg +  5.0033 * HeightCm - 6.755 * Age,"
        "=66.473 + (25 * (WeightKg - IdealWeightKg)) + 5.0033 * HeightCm - 6.755 * Age)";
    Visit().SetWeight(110.0f); // BMI 34: obese, and the equation's obese branch
    Choose("Harris-Benedict", {{Calculator::REEPerDay, 1, Calculator::Obese, harrisBenedict}});
    // Chosen for the obese group, as above, because at 110 kg and 180 cm the BMI is 110 / 3.24 =
    // 34.
    Choose("Cunningham", {{Calculator::REEPerSquareMetreHour, 1, Calculator::Obese, "=(21.6 * FFM) + 370"}});
    QVXGXPredDlg page(DataStore(), Settings(), &m_file, 0);
    page.OnInitDialog();
    QCoreApplication::processEvents();
    // The message names the missing value in capitals, whatever the spelling in the equation.
    EXPECT_NE(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::REEPerDay).find("IDEALWEIGHTKG"),
              std::string::npos);
    EXPECT_NE(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::REEPerSquareMetreHour).find("\"FFM\""),
              std::string::npos);
    QVXSaveScreen(page, "setup-gx-predicteds-failures");
    page.reject();

    // The same failures in a quiet run must not hold it up: exec returns, no message box appears,
    // and the visit gets 0 in place of the text.
    QVXGXPredDlg quiet(DataStore(), Settings(), &m_file, 1);
    quiet.exec();
    EXPECT_EQ(Visit().GetGXPredicteds().REE_KCalDay, 0.0);
    EXPECT_EQ(Visit().GetGXPredicteds().REE_m2hr, 0.0);
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{});
}

TEST(QVXGXPredDlgUnitsTest, LabelsEveryPressureUnit)
{
    // The position is the unit number. 7 lies past the six units after mmHg and falls back to
    // mmHg.
    const char* labels[] = {"mmHg", "cmH2O", "kPa", "hPa", "torr", "inHg", "inH2O", "mmHg"};
    for (int unit = 0; unit <= 7; ++unit)
        EXPECT_STREQ(QVXGXPredDlg::PressureUnitLabel(unit), labels[unit]) << unit;
}
} // namespace

// An ordinary patient on a database without an exercise author: the
// built-in formulas over the VO2 nobody computed stay empty instead of
// dividing by 0, no cell shows 0 or a failure, and the stored values are 0
// (none).
TEST_F(QVXGXPredDlgTest, ValuesThatCannotBeComputedShowEmpty)
{
    // Only the display units change. The visit still takes kg and cm, so 170 lb goes in as 77.1
    // and 70 in as 177.8.
    Settings().WeightUnit = 2; // lb
    Settings().HeightUnit = 1; // in
    // Age 35 at the visit in June 2020, hence the heart rate 220 - 35 = 185 below.
    m_file.GetPatient().SetBirthday(QVXOleDateTime(1985, 3, 1, 0, 0, 0));
    Visit().SetWeight(float(170.0 * 0.45359237));
    Visit().SetHeight(float(70.0 * 2.54));
    QVXGXPredDlg page(DataStore(), Settings(), &m_file, 1);
    page.exec();
    // Goes through the calculator's whole row table, so a row added there later is checked as
    // well.
    for (const Calculator::VariableRow& row : Calculator::Rows())
    {
        const std::string value = Cell(page, QVXGXPredDlg::ValueColumn, row.id);
        EXPECT_EQ(value.find("zero"), std::string::npos) << row.label << ": " << value;
        if (value.empty())
            continue;
        // atof gives 0 for text that does not begin with a number, so this catches a failure
        // message as well as a plain 0.
        EXPECT_NE(std::atof(value.c_str()), 0.0) << row.label << ": " << value;
    }
    EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, Calculator::HR), "185");
    // The VO2 has no built-in formula and no author here, and the other four depend on it, so all
    // five stay empty.
    for (int id : {Calculator::VO2Bike, Calculator::VO2HRBike, Calculator::VEVO2Bike, Calculator::TrueO2Bike,
                   Calculator::WorkBike})
        EXPECT_EQ(Cell(page, QVXGXPredDlg::ValueColumn, id), "") << id;
    EXPECT_EQ(Visit().GetGXPredicteds().BikeWatts, 0.0);
}
