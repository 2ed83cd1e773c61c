#include "QVXPredDlg.h"

#include "QVXPredSetupFixture.h"

#include "QVXFormat.h"
#include "QVXFVCEffort.h"
#include "QVXFormulaRowSizer.h"
#include "QVXPFEffortsCollection.h"
#include "QVXPFPredictedSeed.h"
#include "QVXPFVariableSeed.h"
#include "QVXPFTestType.h"
#include "QVXPatientFile.h"
#include "QVXPatient.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXRaceCorrectionsCollection.h"
#include "QVXResComboBox.h"
#include "QVXSplineRecord.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisitDlg.h"
#include "QVXVisit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Variable ids the screen's rows name.
constexpr int FVC = 2;
constexpr int FEV1 = 4;
constexpr int FEF2575 = 24;
constexpr int FEV1FVC = 9;
constexpr int VC = 52;
constexpr int IC = 53;
constexpr int VPANT = 74;
constexpr int TLC_PLETH = 77;

// GLI-2012 for Caucasians, computed here from the published coefficients
// (Quanjer et al., Eur Respir J 2012;40:1324-43, online supplement) and the
// spline values of the shipped table, interpolated linearly between its
// quarter-year rows as GLI's own method does:
// L = q0 + q1 ln A + Ls, M = exp(a0 + a1 ln H + a2 ln A + Ms),
// S = exp(p0 + p1 ln A + Ss).
class GLI2012
{
public:
    enum Variable
    {
        FEV1_,
        FVC_,
        RATIO_
    };

    explicit GLI2012(const std::string& tablePath)
    {
        std::ifstream file(tablePath);
        std::string line;
        for (int header = 0; header < 3; ++header)
            std::getline(file, line);
        while (std::getline(file, line))
        {
            std::vector<double> row;
            std::stringstream fields(line);
            std::string field;
            while (std::getline(fields, field, '\t'))
                row.push_back(field.empty() ? NAN : std::stod(field));
            if (row.size() >= 19)
                m_rows.push_back(row);
        }
    }

    bool Loaded() const { return m_rows.size() == 369; }

    struct LMS
    {
        double L, M, S;
        double LLN() const { return M * std::pow(1.0 - 1.645 * L * S, 1.0 / L); }
        double ULN() const { return M * std::pow(1.0 + 1.645 * L * S, 1.0 / L); }
        double Z(double x) const { return (std::pow(x / M, L) - 1.0) / (L * S); }
    };

    LMS At(Variable variable, int sex, double age, double heightCm) const
    {
        struct Coefficients
        {
            double a0, a1, a2, p0, p1, q0, q1;
        };
        static const Coefficients published[3][2] = {
            {{-10.342, 2.2196, 0.0574, -2.3268, 0.0798, 0.8866, 0.085},
             {-9.6987, 2.1211, -0.027, -2.3765, 0.0972, 1.154, 0.0}},
            {{-11.2281, 2.4135, 0.0865, -2.2963, 0.0718, 0.9481, 0.0},
             {-10.403, 2.2633, 0.0234, -2.3549, 0.1017, 0.8236, 0.0}},
            {{0.7403, -0.1595, -0.0366, -2.9595, 0.1156, 4.7101, -0.6774},
             {0.5506, -0.1078, -0.0544, -3.2395, 0.185, 7.032, -1.197}},
        };
        const Coefficients& c = published[variable][sex - 1];
        // Columns: age, then per variable male L, M, S, female L, M, S.
        const size_t first = 1 + size_t(variable) * 6 + (sex == 2 ? 3 : 0);
        size_t upper = 0;
        while (upper + 1 < m_rows.size() && m_rows[upper][0] < age)
            ++upper;
        const size_t lower = upper == 0 ? 0 : upper - 1;
        // The first and the last row bound the age.
        const double fraction =
            upper == lower
                ? 0.0
                : std::clamp((age - m_rows[lower][0]) / (m_rows[upper][0] - m_rows[lower][0]), 0.0, 1.0);
        const auto spline = [&](size_t offset)
        {
            const double low = m_rows[lower][first + offset];
            return low + fraction * (m_rows[upper][first + offset] - low);
        };
        const double logAge = std::log(age);
        return {c.q0 + c.q1 * logAge + spline(0),
                std::exp(c.a0 + c.a1 * std::log(heightCm) + c.a2 * logAge + spline(1)),
                std::exp(c.p0 + c.p1 * logAge + spline(2))};
    }

private:
    std::vector<std::vector<double>> m_rows;
};

struct Equations
{
    int variableId;
    std::string caucasian;
    std::string asian;
    std::string sd;
};

class QVXPredDlgTest : public QVXPredSetupFixture
{
protected:
    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        Settings().WeightUnit = 3; // kg
        Settings().HeightUnit = 4; // cm
        m_patient.SetSexListID(1);
        m_patient.SetRaceListID(1);
        m_patient.SetBirthday(QVXOleDateTime(1980, 6, 15, 0, 0, 0));
        m_visit.SetPatient(&m_patient);
        m_visit.SetVisitDateTime(QVXOleDateTime(2020, 6, 15, 0, 0, 0));
        m_visit.SetWeight(70.0f);
        m_visit.SetHeight(170.0f);
    }

    void Define(int id, const char* table, const char* name, int decimals = 2)
    {
        QVXVariable variable;
        variable.SetVariableId(id);
        variable.SetTableName(table);
        variable.SetFieldName(name);
        variable.SetUserName(name);
        variable.SetDecimals(uint8_t(decimals));
        variable.SetCalcPredicteds(true);
        ASSERT_EQ(DataStore().Store(&variable), DS_STORE_SUCCESS) << DataStore().GetLastError();
    }

    // The usual rows: FVC's variables, the SVC subdivisions and two
    // plethysmography variables.
    void DefineVariables()
    {
        Define(FVC, "[FVLData]", "FVC");
        Define(FEV1, "[FVLData]", "FEV1");
        Define(FEV1FVC, "[FVLData]", "FEV1/FVC", 1);
        Define(VC, "[SVCData]", "VC");
        Define(IC, "[SVCData]", "IC");
        Define(VPANT, "[PlethData]", "VPant");
        Define(TLC_PLETH, "[PlethData]", "TLC (Pleth)");
    }

    // An author with adult male equations, chosen for every variable it has.
    void ChooseAuthor(const std::string& name, const std::vector<Equations>& equations)
    {
        QVXPredAuthor author;
        author.SetName(name);
        author.SetIgnoreRace(false);
        author.SetUnitsAreSI(false);
        for (const Equations& entry : equations)
        {
            QVXPredVariable predicted;
            predicted.SetVariableId(entry.variableId);
            predicted.SetVariableType(0);
            predicted.SetCaucasianMaleAdult(entry.caucasian);
            predicted.SetBlackMaleAdult(entry.caucasian);
            predicted.SetHispanicMaleAdult(entry.caucasian);
            predicted.SetAsianMaleAdult(entry.asian.empty() ? entry.caucasian : entry.asian);
            author.GetVariables().Append(predicted);
            QVXPredVariable sd = predicted;
            sd.SetVariableType(1);
            for (auto set : {&QVXPredVariable::SetCaucasianMaleAdult, &QVXPredVariable::SetBlackMaleAdult,
                             &QVXPredVariable::SetHispanicMaleAdult, &QVXPredVariable::SetAsianMaleAdult})
                (sd.*set)(entry.sd);
            author.GetVariables().Append(sd);
        }
        ASSERT_EQ(DataStore().Store(&author), DS_STORE_SUCCESS) << DataStore().GetLastError();
        QVXPredSelectedAuthorsCollection selected;
        for (const Equations& entry : equations)
        {
            QVXPredSelectedAuthor item;
            item.SetAuthor(author);
            item.SetVariableId(entry.variableId);
            item.SetSex(1);
            item.SetAgeBand(2);
            selected.Append(item);
        }
        ASSERT_EQ(DataStore().Store(&selected), DS_STORE_SUCCESS) << DataStore().GetLastError();
    }

    void CorrectFVCForRace()
    {
        QVXRaceCorrectionsCollection corrections;
        QVXRaceCorrection correction;
        correction.SetVariableId(FVC);
        correction.SetCaucasian(1.0);
        correction.SetBlack(0.88);
        correction.SetHispanic(1.0);
        correction.SetAsian(0.93);
        corrections.Append(correction);
        ASSERT_EQ(DataStore().Store(&corrections), DS_STORE_SUCCESS) << DataStore().GetLastError();
    }

    void DefineUsualAuthor()
    {
        DefineVariables();
        ChooseAuthor("Crapo", {{FVC, "=0.05*HeightCm - 3", "=0.045*heightcm - 3", "=0.5"},
                               {FEV1, "=0.04*HeightCm - 2.8", "", "=0.4"},
                               {TLC_PLETH, "6.5", "", "0.6"}});
        CorrectFVCForRace();
    }

    static std::string Cell(const QVXPredDlg& page, int column, int row)
    {
        const QVXVTKSpreadModel::Cell* cell = page.Grid()->Sheet().CellAt(column, row);
        return cell != nullptr ? cell->text : std::string();
    }

    static double Predicted(QVXVisit& visit, PF_TEST_TYPE test, int variableId, bool sd = false)
    {
        QVXPFEffortsCollection* efforts = nullptr;
        switch (test)
        {
        case PF_TEST_TYPE_FVC:
            efforts = &visit.GetFVCEfforts();
            break;
        case PF_TEST_TYPE_SVC:
            efforts = &visit.GetSVCEfforts();
            break;
        case PF_TEST_TYPE_StrapTGV:
            efforts = &visit.GetStrapTGVEfforts();
            break;
        default:
            ADD_FAILURE() << "no efforts of test " << test;
            return -1.0;
        }
        const QVXPFEffort* effort = sd ? efforts->GetSDEffort() : efforts->GetPredEffort();
        return effort != nullptr ? effort->GetVariable(variableId) : -1.0;
    }

    // The first start's set-up: GLI-2012 on the shipped spline table.
    void SeedFirstStart()
    {
        ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(DataStore()));
        ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(DataStore()));
    }

    struct Patient
    {
        const char* sex;
        const char* age;
        const char* heightCm;
    };

    // Types a patient into the calculator, computes, and reads the value
    // cells of FEV1, FVC and FEV1/FVC with their SD rows.
    static std::vector<std::string> ComputeSpirometry(QVXPredDlg& page, const Patient& patient)
    {
        page.List(QVXPredDlg::IDC_SEX)->SelectItemByName(patient.sex);
        page.Edit(QVXPredDlg::IDC_AGE)->setText(patient.age);
        page.Edit(QVXPredDlg::IDC_HEIGHT)->setText(patient.heightCm);
        page.Edit(QVXPredDlg::IDC_WEIGHT)->setText("70");
        page.Button(QVXPredDlg::IDC_COMPUTE)->click();
        std::vector<std::string> values;
        for (int id : {FEV1, FVC, FEV1FVC})
        {
            const int row = page.FindVariableRow(id);
            values.push_back(Cell(page, QVXPredDlg::ValueColumn, row));
            values.push_back(Cell(page, QVXPredDlg::ValueColumn, row + 1));
        }
        return values;
    }

    QVXPatient m_patient;
    QVXVisit m_visit;
};

// The visit hub's run: the screen fills itself from patient and visit,
// computes, writes every row into the visit and closes without the operator.
TEST_F(QVXPredDlgTest, QuietRunComputesStoresAndCloses)
{
    DefineUsualAuthor();
    m_patient.SetRaceListID(4); // Asian: computed as Caucasian here
    QVXPredDlg page(DataStore(), Settings(), &m_patient, &m_visit, 1);
    page.exec(); // returns only because the screen closed itself

    EXPECT_EQ(page.Edit(QVXPredDlg::IDC_AGE)->text(), "40");
    EXPECT_TRUE(page.Edit(QVXPredDlg::IDC_AGE)->isReadOnly());
    EXPECT_FALSE(page.List(QVXPredDlg::IDC_SEX)->isEnabled());
    EXPECT_FALSE(page.Button(QVXPredDlg::IDC_COMPUTE)->isEnabled());
    EXPECT_EQ(page.List(QVXPredDlg::IDC_RACE)->currentText(), "Caucasian");
    EXPECT_DOUBLE_EQ(Predicted(m_visit, PF_TEST_TYPE_FVC, FVC), 5.5); // Caucasian equation, factor 1.00
    EXPECT_DOUBLE_EQ(Predicted(m_visit, PF_TEST_TYPE_FVC, FVC, true), 0.5);
    EXPECT_NEAR(Predicted(m_visit, PF_TEST_TYPE_FVC, FEV1FVC), 4.0 / 5.5 * 100.0, 1e-6); // derived
    // VC takes FVC's equation and is kept under SVC and FVC, with IC from it.
    EXPECT_DOUBLE_EQ(Predicted(m_visit, PF_TEST_TYPE_SVC, VC), 5.5);
    EXPECT_DOUBLE_EQ(Predicted(m_visit, PF_TEST_TYPE_FVC, VC), 5.5);
    EXPECT_NEAR(Predicted(m_visit, PF_TEST_TYPE_SVC, IC), 5.5 * 0.66666666, 1e-6);
    // Plethysmography: TLC under the strap test, VPant nowhere.
    EXPECT_DOUBLE_EQ(Predicted(m_visit, PF_TEST_TYPE_StrapTGV, 101), 6.5);
    EXPECT_EQ(m_visit.GetPlethEfforts().GetPredEffort(), nullptr);
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{});
}

// The visit screen's save runs both computations quietly on the current
// patient and visit.
TEST_F(QVXPredDlgTest, VisitScreenSaveRunsBothComputationsQuietly)
{
    DefineUsualAuthor();
    QVXPatientFile& file = m_app->GetPatientFile();
    file.GetPatient() = m_patient;
    QVXVisit& visit = *m_app->GetCurrentVisit();
    visit.SetPatient(&file.GetPatient());
    visit.SetVisitDateTime(m_visit.GetVisitDateTime());
    visit.SetWeight(m_visit.GetWeight());
    visit.SetHeight(m_visit.GetHeight());
    const QVXVisitHubContext context = QVXVisitDlg::ApplicationContext();
    ASSERT_TRUE(context.calculatePredicteds);
    context.calculatePredicteds(file.GetPatient(), visit);
    EXPECT_DOUBLE_EQ(Predicted(visit, PF_TEST_TYPE_FVC, FVC), 5.5);
    EXPECT_DOUBLE_EQ(visit.GetGXPredicteds().HR, 180.0); // 220 - 40
}

// Not quiet, the operator's race choice counts and nothing is stored.
TEST_F(QVXPredDlgTest, ChosenRaceTakesItsEquationAndFactorAndNothingIsStored)
{
    DefineUsualAuthor();
    const struct
    {
        const char* race;
        const char* formula;
        const char* factor;
        double value;
    } cases[] = {
        {"Asian", "=0.045*heightcm - 3", "0.93", (0.045 * 170 - 3) * 0.93},
        {"Black", "=0.05*HeightCm - 3", "0.88", 5.5 * 0.88},
        {"Unspecified", "=0.05*HeightCm - 3", "1.00", 5.5}, // computed as Caucasian
    };
    for (const auto& c : cases)
    {
        QVXPredDlg page(DataStore(), Settings(), &m_patient, &m_visit, 0);
        page.OnInitDialog();
        QCoreApplication::processEvents(); // the first computation
        EXPECT_TRUE(page.Button(QVXPredDlg::IDC_COMPUTE)->isEnabled());
        EXPECT_FALSE(page.Edit(QVXPredDlg::IDC_HEIGHT)->isReadOnly());
        page.List(QVXPredDlg::IDC_RACE)->SelectItemByName(c.race);
        page.Button(QVXPredDlg::IDC_COMPUTE)->click();
        const int row = page.FindVariableRow(FVC);
        ASSERT_GT(row, 0);
        EXPECT_EQ(Cell(page, QVXPredDlg::FormulaColumn, row), c.formula) << c.race;
        EXPECT_EQ(Cell(page, QVXPredDlg::RaceColumn, row), c.factor) << c.race;
        EXPECT_EQ(Cell(page, QVXPredDlg::RaceColumn, row + 1), "1") << c.race; // the SD row never
        EXPECT_EQ(Cell(page, QVXPredDlg::ValueColumn, row), QVXFormat("%.2f", c.value)) << c.race;
        if (std::string(c.race) == "Asian")
            QVXSaveScreen(page, "setup-pulmonary-predicteds");
    }
    EXPECT_EQ(m_visit.GetFVCEfforts().GetPredEffort(), nullptr);
}

// Without patient and visit the screen is a calculator: empty fields, lists
// on their first items, the grid laid out, values only on Compute.
TEST_F(QVXPredDlgTest, CalculatorShowsTheGridAndValuesOnlyOnCompute)
{
    DefineUsualAuthor();
    Settings().RunPredictedsDlg.nFormulaColWidth = 2400;
    {
        QVXPredDlg page(DataStore(), Settings(), nullptr, nullptr, 0);
        page.OnInitDialog();
        QCoreApplication::processEvents();
        EXPECT_EQ(page.List(QVXPredDlg::IDC_SEX)->currentText(), "Male");
        EXPECT_EQ(page.List(QVXPredDlg::IDC_RACE)->currentText(), "Caucasian");
        EXPECT_EQ(page.Label(QVXPredDlg::IDC_WEIGHT_UNIT)->text(), "kg");
        EXPECT_EQ(page.Label(QVXPredDlg::IDC_HEIGHT_UNIT)->text(), "cms");
        const QVXVTKSpreadModel& sheet = page.Grid()->Sheet();
        // Rows in load order: FVC's, then SVC's, then plethysmography's.
        ASSERT_EQ(sheet.GetMaxRows(), 14);
        EXPECT_EQ(Cell(page, QVXPredDlg::NameColumn, 0), "Variable");
        EXPECT_EQ(Cell(page, QVXPredDlg::RaceColumn, 0), "Race Correction");
        EXPECT_EQ(Cell(page, QVXPredDlg::NameColumn, 1), "FVC - FEV1");
        EXPECT_EQ(Cell(page, QVXPredDlg::NameColumn, 2), "FVC - FEV1SDV");
        EXPECT_EQ(Cell(page, QVXPredDlg::NameColumn, 13), "Strap - VPant");
        EXPECT_EQ(Cell(page, QVXPredDlg::IndexColumn, 2), "0");
        EXPECT_TRUE(sheet.IsColumnHidden(QVXPredDlg::IndexColumn));
        EXPECT_EQ(sheet.CellAt(1, 1)->background, QVXRGB(255, 218, 185));
        EXPECT_EQ(sheet.CellAt(1, 9)->background, QVXRGB(123, 104, 238));
        EXPECT_EQ(sheet.CellAt(1, 13)->background, QVXRGB(255, 182, 122));
        EXPECT_EQ(sheet.RowHeightTwips(5), QVXPredDlg::RowHeightTwips);
        // The stored width, or the room the other columns leave.
        EXPECT_GE(sheet.ColumnWidthTwips(QVXPredDlg::FormulaColumn), 2400);
        EXPECT_EQ(Cell(page, QVXPredDlg::ValueColumn, 1), "");
        QVXSaveScreen(page, "setup-pulmonary-predicteds-empty");

        page.Edit(QVXPredDlg::IDC_AGE)->setText("40");
        page.Edit(QVXPredDlg::IDC_HEIGHT)->setText("170");
        page.Edit(QVXPredDlg::IDC_WEIGHT)->setText("70");
        page.OnCompute();
        EXPECT_EQ(page.Edit(QVXPredDlg::IDC_BSA)->text(), "1.81");
        EXPECT_EQ(page.Edit(QVXPredDlg::IDC_BMI)->text(), "24.22");
        EXPECT_EQ(Cell(page, QVXPredDlg::ValueColumn, page.FindVariableRow(FVC)), "5.50");
        EXPECT_EQ(Cell(page, QVXPredDlg::ValueColumn, page.FindVariableRow(FEV1FVC)), "72.7");
        EXPECT_EQ(Cell(page, QVXPredDlg::AuthorColumn, page.FindVariableRow(FVC) + 1), "Crapo");
        EXPECT_EQ(page.FindVariableRow(1234), 0);
        page.Grid()->Sheet().SetColWidth(QVXPredDlg::AuthorColumn, 2150);
    }
    // The widths go back into the settings when the screen goes.
    EXPECT_EQ(Settings().RunPredictedsDlg.nAuthorColWidth, 2150);
}

// Every Compute takes its own patient, spline rows included: patients one
// after another on one screen get what each gets on a screen of its own.
TEST_F(QVXPredDlgTest, EachComputeTakesItsOwnPatientsSplineRow)
{
    SeedFirstStart();
    const Patient patients[] = {
        {"Male", "25", "178"}, {"Male", "70", "178"}, {"Female", "70", "178"}, {"Female", "8", "128"}};
    std::vector<std::vector<std::string>> alone;
    for (const Patient& patient : patients)
    {
        QVXPredDlg page(DataStore(), Settings(), nullptr, nullptr, 0);
        page.OnInitDialog();
        alone.push_back(ComputeSpirometry(page, patient));
    }
    // A man of 25 and 178 cm: FEV1 4.64 L (GLI-2012).
    EXPECT_EQ(alone[0][0], "4.64");
    EXPECT_NE(alone[1], alone[0]);

    QVXPredDlg page(DataStore(), Settings(), nullptr, nullptr, 0);
    page.OnInitDialog();
    for (size_t index = 0; index < std::size(patients); ++index)
        EXPECT_EQ(ComputeSpirometry(page, patients[index]), alone[index])
            << patients[index].sex << " " << patients[index].age;
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{});
}

// Through the visit hub's run, from birth and visit dates: GLI-2012's
// median, limits of normal and z-scores at knots, between knots and on
// birthdays, from 3 to 95 years (a third birthday lies a day or two
// before 3.0 by days / 365.25, outside the table).
TEST_F(QVXPredDlgTest, SplineEquationsGiveGLI2012AtEveryAge)
{
    SeedFirstStart();
    const GLI2012 gli(QVXSplineRecord::PathIn(Settings().GetConfigurationFolder()));
    ASSERT_TRUE(gli.Loaded());
    const QVXOleDateTime birthday(1920, 3, 1, 0, 0, 0);
    const struct
    {
        int sex;
        double years; // at the visit
        int hour;     // of the visit
        double heightCm;
    } cases[] = {
        {1, 3.01, 9, 95.0},   {2, 3.1, 14, 94.5},   {1, 5.6, 11, 112.0},  {1, 8.0, 10, 128.0},
        {2, 8.0, 16, 126.0},  {1, 12.4, 10, 152.0}, {2, 12.4, 10, 151.0}, {1, 17.3, 8, 176.0},
        {1, 25.0, 10, 178.0}, {2, 25.0, 10, 165.0}, {1, 45.7, 12, 175.0}, {2, 45.7, 12, 162.0},
        {1, 70.0, 10, 175.0}, {2, 70.0, 10, 160.0}, {1, 80.5, 15, 172.0}, {2, 80.5, 15, 158.0},
        {1, 85.0, 10, 172.0}, {2, 85.0, 10, 158.0}, {1, 93.9, 10, 168.0}, {1, 95.0, 10, 170.0},
        {2, 95.0, 10, 155.0},
    };
    const struct
    {
        GLI2012::Variable variable;
        int id;
        double scale; // FEV1/FVC in percent
    } variables[] = {
        {GLI2012::FEV1_, FEV1, 1.0}, {GLI2012::FVC_, FVC, 1.0}, {GLI2012::RATIO_, FEV1FVC, 100.0}};
    for (const auto& c : cases)
    {
        // Whole years fall on the birthday.
        const double wholeYears = std::floor(c.years);
        const QVXOleDateTime birthdayThatYear(1920 + int(wholeYears), 3, 1, 0, 0, 0);
        const long long extraDays = std::llround((c.years - wholeYears) * 365.25);
        const QVXOleDateTime visitTime = birthdayThatYear.SecondsLater(extraDays * 86400 + c.hour * 3600);
        const double exactAge =
            double((visitTime.ToSysSeconds() - birthday.ToSysSeconds()).count()) / 86400.0 / 365.25;

        QVXPatient patient;
        patient.SetSexListID(c.sex);
        patient.SetRaceListID(1);
        patient.SetBirthday(birthday);
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(visitTime);
        visit.SetWeight(60.0f);
        visit.SetHeight(float(c.heightCm));
        QVXPredDlg quiet(DataStore(), Settings(), &patient, &visit, 1);
        quiet.exec();

        // Measured at 80 % of each median.
        QVXFVCEffort pre;
        pre.SetEffortTypeID(QVXPFEffort::KindPre);
        pre.SetEffortTime(visitTime);
        for (const auto& v : variables)
            pre.SetVariable(v.id, 0.8 * gli.At(v.variable, c.sex, exactAge, c.heightCm).M * v.scale);
        visit.GetFVCEfforts().Append(pre);
        for (const auto& v : variables)
        {
            const GLI2012::LMS expected = gli.At(v.variable, c.sex, exactAge, c.heightCm);
            const std::string what = QVXFormat("sex %d, %.4f years, variable %d", c.sex, exactAge, v.id);
            const auto value = [&](PF_DATA_TYPE type)
            { return visit.GetPFValue(PF_TEST_TYPE_FVC, v.id, type, 1.645); };
            const auto near = [&](PF_DATA_TYPE type, double wanted) {
                EXPECT_NEAR(value(type), wanted * v.scale, wanted * v.scale * 1e-3)
                    << what << " type " << type;
            };
            near(PF_DATA_TYPE_Pred, expected.M);
            near(PF_DATA_TYPE_LLN, expected.LLN());
            near(PF_DATA_TYPE_ULN, expected.ULN());
            EXPECT_NEAR(value(PF_DATA_TYPE_ZScore), expected.Z(0.8 * expected.M), 0.01) << what;
        }
    }
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{});
}

// Input the equations cannot use, and ages and sexes no author serves.
TEST_F(QVXPredDlgTest, FieldsWithoutUsableNumbersGiveZeros)
{
    DefineUsualAuthor();
    const struct
    {
        const char* sex;
        const char* age;
        const char* height;
        const char* weight;
        const char* bmi;
        const char* bsa;
        const char* fvc;
    } cases[] = {
        {"Male", "40", "20", "70", "0.00", "0.38", "-2.00"},    // 0.2 m exactly: no BMI
        {"Male", "40", "170", "0", "0.00", "0.00", "5.50"},     // no weight: no BSA
        {"Male", "40", "", "abc", "0.00", "0.00", "-3.00"},     // empty fields read 0
        {"Female", "40", "170", "70", "24.22", "1.81", "0.00"}, // no female author
        {"Male", "100", "170", "70", "24.22", "1.81", "0.00"},  // outside every band
    };
    for (const auto& c : cases)
    {
        QVXPredDlg page(DataStore(), Settings(), nullptr, nullptr, 0);
        page.OnInitDialog();
        page.List(QVXPredDlg::IDC_SEX)->SelectItemByName(c.sex);
        page.Edit(QVXPredDlg::IDC_AGE)->setText(c.age);
        page.Edit(QVXPredDlg::IDC_HEIGHT)->setText(c.height);
        page.Edit(QVXPredDlg::IDC_WEIGHT)->setText(c.weight);
        page.OnCompute();
        EXPECT_EQ(page.Edit(QVXPredDlg::IDC_BMI)->text(), c.bmi) << c.height << " " << c.weight;
        EXPECT_EQ(page.Edit(QVXPredDlg::IDC_BSA)->text(), c.bsa) << c.height << " " << c.weight;
        EXPECT_EQ(Cell(page, QVXPredDlg::ValueColumn, page.FindVariableRow(FVC)), c.fvc) << c.sex << c.age;
    }
}

// An equation that cannot be read shows the evaluator's reason where its
// value would be; stored, it counts as no predicted value. Outside text is
// only ever read as an equation.
TEST_F(QVXPredDlgTest, EquationsThatCannotBeReadSayWhyAndStoreNoNumber)
{
    DefineVariables();
    Define(3, "[FVLData]", "FEV0.5");
    Define(5, "[FVLData]", "FEV2");
    Define(6, "[FVLData]", "FEV3");
    const std::string deep = "=" + std::string(5000, '(') + "1" + std::string(5000, ')');
    ChooseAuthor("Typo", {{FVC, "=0.05*HeightCm*", "", "0.5"},
                          {FEV1, "=(21.6 * FFM) + 370", "", "0.4"},
                          {3, "=SYSTEM(\"rm -rf ~\")", "", "0"},
                          {5, "'); DROP TABLE PredAuthor; --", "", "0"},
                          {6, deep, "", "0"}});
    {
        QVXPredDlg page(DataStore(), Settings(), &m_patient, &m_visit, 0);
        page.OnInitDialog();
        page.OnCompute();
        const struct
        {
            int variableId;
            const char* reason;
        } failures[] = {
            {FVC, "Unexpected \")\""},
            {FEV1, "Unknown name \"FFM\""},
            {3, "\""}, // refused, whichever part is read first
            {5, "Unexpected \"'\""},
            {6, "nested more than"},
        };
        for (const auto& [variableId, reason] : failures)
        {
            const int row = page.FindVariableRow(variableId);
            const QVXVTKSpreadModel::Cell* value = page.Grid()->Sheet().CellAt(QVXPredDlg::ValueColumn, row);
            ASSERT_NE(value, nullptr);
            EXPECT_NE(value->text.find(reason), std::string::npos) << variableId << ": " << value->text;
            EXPECT_EQ(value->foreground, QVXRGB(192, 0, 0)) << variableId;
        }
        // The SD rows had equations that could be read.
        EXPECT_EQ(Cell(page, QVXPredDlg::ValueColumn, page.FindVariableRow(FVC) + 1), "0.50");
        QVXSaveScreen(page, "setup-pulmonary-predicteds-failures");
    }
    QVXPredDlg quiet(DataStore(), Settings(), &m_patient, &m_visit, 1);
    quiet.exec();
    EXPECT_EQ(Predicted(m_visit, PF_TEST_TYPE_FVC, FVC), 0.0);
    EXPECT_EQ(Predicted(m_visit, PF_TEST_TYPE_FVC, FEV1), 0.0);
    EXPECT_EQ(Predicted(m_visit, PF_TEST_TYPE_FVC, FVC, true), 0.5);
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{});
    QVXPredAuthorsCollection authors;
    EXPECT_EQ(DataStore().Load(&authors, 1), DS_LOAD_SUCCESS); // the table is still there
    EXPECT_EQ(authors.GetCount(), 1);
}

// On the first start's GLI-2012: a man of 92 has no FEF25-75 value (the
// table's values end at 90), and the screen says so in words; GLI's S rows
// say what they hold, a fraction with four decimals, not an SD in litres.
TEST_F(QVXPredDlgTest, GLIRowsPastTheTablesAgesAndTheirSSayWhatTheyAre)
{
    SeedFirstStart();
    QVXPredDlg page(DataStore(), Settings(), nullptr, nullptr, 0);
    page.OnInitDialog();
    page.show();
    ComputeSpirometry(page, {"Male", "92", "170"});
    const int fef = page.FindVariableRow(FEF2575);
    ASSERT_GT(fef, 0);
    for (int row : {fef, fef + 1})
    {
        EXPECT_EQ(Cell(page, QVXPredDlg::ValueColumn, row),
                  "No FEF25-75 value for the age of 92.0 years: the table covers 3 to 90 years.");
        EXPECT_EQ(page.Grid()->Sheet().CellAt(QVXPredDlg::ValueColumn, row)->foreground, QVXRGB(192, 0, 0));
    }
    EXPECT_EQ(Cell(page, QVXPredDlg::NameColumn, fef + 1), "FVC - FEF2575 S (CV)");
    const int fvc = page.FindVariableRow(FVC);
    EXPECT_EQ(Cell(page, QVXPredDlg::NameColumn, fvc + 1), "FVC - FVC S (CV)");
    const std::string s = Cell(page, QVXPredDlg::ValueColumn, fvc + 1);
    EXPECT_EQ(s.size(), 6u) << s; // 0.dddd
    EXPECT_GT(std::atof(s.c_str()), 0.05);
    EXPECT_LT(std::atof(s.c_str()), 0.3);
    QCoreApplication::processEvents();
    QVXSaveScreen(page, "setup-pulmonary-predicteds-gli-92");
    page.reject();
}

// A man of 96 on the first start's equations: GLI-2012 covers 3 to 95
// years and NHANES III 8 to 80, so neither gives him a value, and each value
// cell says why, whole, wrapped inside its cell.
TEST_F(QVXPredDlgTest, PastTheirSourcesAgesValuesSayWhyWholeInTheirCells)
{
    SeedFirstStart();
    QVXPredDlg page(DataStore(), Settings(), nullptr, nullptr, 0);
    page.OnInitDialog();
    page.show();
    ComputeSpirometry(page, {"Male", "96", "170"});
    QCoreApplication::processEvents();
    const QVXVTKSpreadSheet& grid = *page.Grid();
    const QFontMetrics metrics(
        grid.model()->data(grid.model()->index(1, QVXPredDlg::ValueColumn), Qt::FontRole).value<QFont>());
    const struct
    {
        int id;
        const char* reason;
    } variables[] = {
        {FVC, "No FVC value for the age of 96.0 years: the table covers 3 to 95 years."},
        {FEV1, "No FEV1 value for the age of 96.0 years: the table covers 3 to 95 years."},
        {FEV1FVC, "No FEV1/FVC value for the age of 96.0 years: the table covers 3 to 95 years."},
        {FEF2575, "No FEF25-75 value for the age of 96.0 years: the table covers 3 to 90 years."},
        {7, "No FEV6 value for the age of 96.0 years: the equations of NHANES III cover 8 to 80 years."},
        {69, "No FEV1FEV6 value for the age of 96.0 years: the equations of NHANES III cover 8 to 80 years."},
    };
    for (const auto& variable : variables)
    {
        const int first = page.FindVariableRow(variable.id);
        ASSERT_GT(first, 0) << variable.id;
        for (int row : {first, first + 1})
        {
            EXPECT_EQ(Cell(page, QVXPredDlg::ValueColumn, row), variable.reason);
            EXPECT_EQ(page.Grid()->Sheet().CellAt(QVXPredDlg::ValueColumn, row)->foreground,
                      QVXRGB(192, 0, 0));
            const QRect cell = grid.visualRect(grid.model()->index(row, QVXPredDlg::ValueColumn));
            const QRect needed =
                metrics.boundingRect(QRect(0, 0, cell.width() - 12, INT_MAX), Qt::TextWordWrap,
                                     QString::fromStdString(variable.reason));
            EXPECT_LE(needed.width(), cell.width() - 12) << variable.reason;
            EXPECT_LE(needed.height(), cell.height() - 3) << variable.reason;
        }
    }
    QVXSaveScreen(page, "setup-pulmonary-predicteds-past-the-ages");
    page.reject();
}

// The calculator on a first start, at its default size and the stored
// default widths: every name, author and race factor shows whole on its
// line, and every equation whole in its cell, wrapped (measured in the font
// the cells draw with, against the cells' rendered size); no column lies
// beyond the grid's right edge.
TEST_F(QVXPredDlgTest, NamesAuthorsAndEquationsShowWholeAtTheDefaultSizes)
{
    SeedFirstStart();
    QVXPredDlg page(DataStore(), Settings(), nullptr, nullptr, 0);
    page.OnInitDialog();
    page.show();
    ComputeSpirometry(page, {"Male", "25", "178"});
    QCoreApplication::processEvents();
    QVXVTKSpreadSheet& grid = *page.Grid();
    const QFontMetrics metrics(grid.model()->data(grid.model()->index(1, 1), Qt::FontRole).value<QFont>());
    int shownWidth = 0;
    for (int column = 0; column <= grid.Sheet().GetMaxCols(); ++column)
        shownWidth += grid.isColumnHidden(column) ? 0 : grid.columnWidth(column);
    EXPECT_LE(shownWidth, grid.viewport()->width());
    int equations = 0;
    for (int row = 0; row <= grid.Sheet().GetMaxRows(); ++row)
    {
        for (int column :
             {int(QVXPredDlg::NameColumn), int(QVXPredDlg::AuthorColumn), int(QVXPredDlg::RaceColumn)})
        {
            const QString text = QString::fromStdString(Cell(page, column, row));
            const QRect cell = grid.visualRect(grid.model()->index(row, column));
            // A few pixels of margin on each side of the text.
            EXPECT_LE(metrics.horizontalAdvance(text) + 6, cell.width()) << text.toStdString();
        }
        const QString equation = QString::fromStdString(Cell(page, QVXPredDlg::FormulaColumn, row));
        if (row == 0 || equation.isEmpty())
            continue;
        ++equations;
        const QRect cell = grid.visualRect(grid.model()->index(row, QVXPredDlg::FormulaColumn));
        const QRect needed = metrics.boundingRect(QRect(0, 0, cell.width() - 12, INT_MAX),
                                                  Qt::TextWordWrap | Qt::TextWrapAnywhere, equation);
        EXPECT_LE(needed.height(), cell.height()) << equation.toStdString();
    }
    EXPECT_GT(equations, 0);
    QVXSaveScreen(page, "setup-pulmonary-predicteds-first-start");
    page.reject();
}

// Equations over the age-dependent spline values read the shipped table.
TEST_F(QVXPredDlgTest, SplineEquationsReadTheShippedTable)
{
    DefineVariables();
    ChooseAuthor("GLI", {{FVC, "=EXP(-11.2281 + 2.4135*LN(HeightCm) + 0.0719*LN(Age) + STAN_SPLINE_FVC)", "",
                          "=EXP(-2.2963 + 0.0584*LN(Age) + STAN_SPLINE_FVC)"}});
    QVXPredDlg page(DataStore(), Settings(), &m_patient, &m_visit, 1);
    page.exec();
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{});
    EXPECT_GT(Predicted(m_visit, PF_TEST_TYPE_FVC, FVC), 3.0);
    EXPECT_LT(Predicted(m_visit, PF_TEST_TYPE_FVC, FVC), 6.0);
}

// The age field shows whole years; an equation on the quarter-year spline
// table takes the patient's exact age, every other equation the field's.
// An age the operator types counts for both.
TEST_F(QVXPredDlgTest, SplineEquationsTakeTheExactAge)
{
    DefineVariables();
    ChooseAuthor("Ages", {{FVC, "=Age", "", "=0.5"}, {FEV1, "=Age+0*(STAN_SPLINE_FEV1)", "", "=0.4"}});
    // 45.6 years at the visit.
    const long long days = std::llround(45.6 * 365.25);
    m_visit.SetVisitDateTime(QVXOleDateTime(1980, 6, 15, 0, 0, 0).SecondsLater(days * 86400));
    QVXPredDlg quiet(DataStore(), Settings(), &m_patient, &m_visit, 1);
    quiet.exec();
    EXPECT_EQ(Predicted(m_visit, PF_TEST_TYPE_FVC, FVC), 46.0);
    EXPECT_NEAR(Predicted(m_visit, PF_TEST_TYPE_FVC, FEV1), double(days) / 365.25, 1e-4);

    QVXPredDlg calculator(DataStore(), Settings(), &m_patient, &m_visit, 0);
    calculator.OnInitDialog();
    calculator.Edit(QVXPredDlg::IDC_AGE)->setText("45.5");
    calculator.OnCompute();
    EXPECT_EQ(Cell(calculator, 2, calculator.FindVariableRow(FVC)), "45.50");
    EXPECT_EQ(Cell(calculator, 2, calculator.FindVariableRow(FEV1)), "45.50");
}

// Holding the left button on a long equation shows it whole; letting go
// gives the row its height back.
TEST_F(QVXPredDlgTest, PressingAFormulaCellShowsTheWholeEquation)
{
    DefineVariables();
    std::string yearByYear = "=IF(Age<6,0,";
    for (int year = 6; year <= 13; ++year)
        yearByYear += "IF(AgeTrunc=" + std::to_string(year) + ",EXP(-0.024+2.47*LN(HeightMeters)),";
    yearByYear += "IF(Age>13,0,0)" + std::string(9, ')');
    ChooseAuthor("Wang 1993", {{FVC, yearByYear, "", "0.5"}});
    QVXPredDlg page(DataStore(), Settings(), &m_patient, &m_visit, 0);
    page.OnInitDialog();
    page.show();
    QCoreApplication::processEvents();
    QVXVTKSpreadSheet& grid = *page.Grid();
    const int row = page.FindVariableRow(FVC);
    const QPoint formula = grid.visualRect(grid.model()->index(row, QVXPredDlg::FormulaColumn)).center();
    const QPoint value = grid.visualRect(grid.model()->index(row, QVXPredDlg::ValueColumn)).center();

    // The row is as high as its whole equation needs; holding it keeps that.
    const int whole = grid.Sheet().RowHeightTwips(row);
    EXPECT_GT(whole, QVXPredDlg::RowHeightTwips);
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, formula);
    EXPECT_EQ(page.RowSizer()->PressedRow(), 0); // other buttons change nothing
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, formula);
    EXPECT_EQ(page.RowSizer()->PressedRow(), row);
    EXPECT_GE(grid.Sheet().RowHeightTwips(row), whole);
    QVXSaveScreen(page, "setup-pulmonary-predicteds-formula");
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, formula);
    EXPECT_EQ(grid.Sheet().RowHeightTwips(row), whole);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, value);
    EXPECT_EQ(page.RowSizer()->PressedRow(), 0);
    page.reject();
}

// A reason longer than its cell is wide wraps inside it, and is read whole
// on the line under the grid once its row is touched; touching a row
// without one clears the line.
TEST_F(QVXPredDlgTest, TouchingAFailedValueShowsItsWholeReason)
{
    DefineVariables();
    ChooseAuthor("Typo", {{FVC, "=0.05*HeightCm*FatFreeMassOfThePatientInKilograms+1", "", "0.5"}});
    QVXPredDlg page(DataStore(), Settings(), &m_patient, &m_visit, 0);
    page.OnInitDialog();
    page.show();
    QCoreApplication::processEvents();
    QVXVTKSpreadSheet& grid = *page.Grid();
    const int row = page.FindVariableRow(FVC);
    const QString reason = QString::fromStdString(Cell(page, QVXPredDlg::ValueColumn, row));
    ASSERT_TRUE(reason.contains("FatFreeMassOfThePatientInKilograms", Qt::CaseInsensitive))
        << reason.toStdString();
    const QRect cell = grid.visualRect(grid.model()->index(row, QVXPredDlg::ValueColumn));
    // Longer than its cell is wide, the reason wraps inside it.
    EXPECT_GT(QFontMetrics(grid.font()).horizontalAdvance(reason), cell.width());
    EXPECT_LE(QFontMetrics(grid.font())
                  .boundingRect(QRect(0, 0, cell.width() - 12, INT_MAX), Qt::TextWordWrap, reason)
                  .height(),
              cell.height());

    QLabel* line = page.ReasonLine();
    EXPECT_TRUE(line->text().isEmpty());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(line->text().contains(reason)) << line->text().toStdString();
    EXPECT_TRUE(line->isVisible());
    const QRect needed =
        QFontMetrics(line->font())
            .boundingRect(QRect(0, 0, line->width(), 100000), Qt::TextWordWrap, line->text());
    EXPECT_LE(needed.height(), line->height());
    EXPECT_GE(line->geometry().top(), grid.geometry().bottom());
    QVXSaveScreen(page, "setup-pulmonary-predicteds-reason");

    // The SD row was computed.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(row + 1, QVXPredDlg::ValueColumn)).center());
    EXPECT_TRUE(line->text().isEmpty());
    page.reject();
}

// The fields the operator types into bring up the on-screen keyboard, whose
// keys type into them; computing gives the grid its room back. Quiet, the
// fields hold the visit's numbers and take no keys.
TEST_F(QVXPredDlgTest, TypedFieldsBringUpTheKeyboard)
{
    DefineVariables();
    QVXPredDlg page(DataStore(), Settings(), &m_patient, &m_visit, 0);
    page.OnInitDialog();
    page.show();
    QCoreApplication::processEvents();
    QVXVTKKeyboardPnl* keyboard = page.Keyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_FALSE(keyboard->isVisible());
    const int fullHeight = page.Grid()->height();

    QLineEdit* age = page.Edit(QVXPredDlg::IDC_AGE);
    QTest::mouseClick(age, Qt::LeftButton);
    age->clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_LT(page.Grid()->geometry().bottom(), keyboard->geometry().top());
    EXPECT_LT(page.ReasonLine()->geometry().bottom(), keyboard->geometry().top());
    for (int key : {QVXVTKKeyboardPnl::IDC_VTK_1 + 3, QVXVTKKeyboardPnl::IDC_VTK_1 + 1})
    {
        keyboard->PressKey(key);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(age->text(), "42");
    QVXSaveScreen(page, "setup-pulmonary-predicteds-keyboard");

    page.Button(QVXPredDlg::IDC_COMPUTE)->click();
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_EQ(page.Grid()->height(), fullHeight);
    page.reject();

    QVXPredDlg quiet(DataStore(), Settings(), &m_patient, &m_visit, 1);
    quiet.OnInitDialog();
    quiet.show();
    QTest::mouseClick(quiet.Edit(QVXPredDlg::IDC_HEIGHT), Qt::LeftButton);
    EXPECT_FALSE(quiet.Keyboard()->isVisible());
    quiet.reject();
}

TEST_F(QVXPredDlgTest, WithoutVariableDefinitionsTheGridIsEmptyAndNothingIsStored)
{
    QVXPredDlg page(DataStore(), Settings(), &m_patient, &m_visit, 1);
    page.exec();
    EXPECT_EQ(page.Grid()->Sheet().GetMaxRows(), 0);
    EXPECT_EQ(m_visit.GetFVCEfforts().GetPredEffort(), nullptr);
}

TEST(QVXPredDlgUnitsTest, LabelsEveryUnitAndMarksUnknownOnes)
{
    const char* weights[] = {"??", "oz", "lb", "kg", "gm", "??"};
    const char* heights[] = {"??", "in", "ft", "m", "cms", "??"};
    for (int unit = 0; unit <= 5; ++unit)
    {
        EXPECT_STREQ(QVXPredDlg::WeightUnitLabel(unit), weights[unit]) << unit;
        EXPECT_STREQ(QVXPredDlg::HeightUnitLabel(unit), heights[unit]) << unit;
    }
}
} // namespace
