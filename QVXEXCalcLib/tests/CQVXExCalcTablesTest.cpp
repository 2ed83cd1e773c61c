/*
 * Tests the rows of delimiter-separated cells that the calc object gives for visit trends,
 * challenge stages and effort times, on the backends the suite is instantiated for. AddChallenge
 * builds a small dosing visit in memory, and the expected cells follow from its numbers or from a
 * reference computation over the same data. The tests attach the file, choose a current visit or
 * trend flags, and ask for a count before they read cells. A bad span or an unmatched list comes
 * back as DISP_E_EXCEPTION, with the reason in the code of the last exception.
 */
#include "QVXExCalcTestFile.h"

#include "QVXCapturedReports.h"
#include "QVXFVCEffort.h"
#include "QVXGXDerivedData.h"
#include "QVXGlobalHelpers.h"

namespace
{
constexpr int32_t FVC = QVXFVCEffort::FVC;
constexpr int32_t FEV1 = QVXFVCEffort::FEV1;
constexpr int32_t VO2 = 3058;

QVXPFProtocolStage Stage(const std::string& label, double dosage, int32_t breaths)
{
    QVXPFProtocolStage stage;
    stage.SetLabel(label);
    stage.SetDosage(dosage);
    stage.SetBreaths(breaths);
    return stage;
}

// A challenge visit: stages Baseline, Dose 1 and Dose 2; a pre effort at
// Baseline (9:10), then a challenge effort at Dose 1 and a measured one
// marked Dose 2, both at 9:20.
void AddChallenge(QVXVisit& visit)
{
    // The protocol and the efforts take their stages from this one array, so an effort's label,
    // dosage and breaths match a protocol stage exactly.
    const QVXPFProtocolStage stages[] = {Stage("Baseline", 0.0, 0), Stage("Dose 1", 0.25, 5),
                                         Stage("Dose 2", 1.0, 5)};
    for (const QVXPFProtocolStage& stage : stages)
        visit.GetProtocol().GetStages().Append(stage);
    // Dose 1 is 0.25 over 5 breaths, which gives the 1.25 CDUs its effort carries. Dose 2 would be
    // 1.0 * 5 = 5.0, yet its effort also carries 1.25, so a table that reads the protocol can be
    // told from one that reads the efforts.
    const struct
    {
        int stage;
        uint8_t kind;
        int minute;
        double FVCLitres;
        double CDUs;
    } efforts[] = {{0, 2, 10, 4.0, 0.0}, {1, 4, 20, 3.6, 1.25}, {2, 0, 20, 3.5, 1.25}};
    for (const auto& entry : efforts)
    {
        QVXFVCEffort effort;
        effort.SetVariable(FVC, entry.FVCLitres);
        effort.SetVariable(FEV1, entry.FVCLitres * 0.8);
        effort.SetEffortTypeID(entry.kind);
        effort.SetSelected(true, 0);
        effort.SetProtocolStage(stages[entry.stage]);
        effort.SetEffortTime(QVXOleDateTime(2024, 3, 1, 9, entry.minute, 0));
        effort.SetEffortCDUs(entry.CDUs);
        visit.GetFVCEfforts().Append(effort);
    }
    // Only Dose 1 is logged. Stage row 5004 expects a value in that cell alone, so an entry for
    // another stage would change the expected row.
    QVXVisitLogEntry entry;
    entry.SetType(1);
    entry.SetText("Dose 1");
    entry.SetCDUs(1.25);
    visit.GetVisitLog().Append(entry);
}

// An effort time of 1 March 2024 as the user's locale writes it.
std::string DateTimeText(int minute)
{
    bool valid = false;
    std::string text;
    QVXDateTime(QVXOleDateTime(2024, 3, 1, 9, minute, 0), valid).FormatDateTime(text, false);
    return text;
}

class CQVXExCalcTablesTest : public QVXExCalcDatabaseTest
{
protected:
    void SetUp() override
    {
        QVXExCalcDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be tested here before the database and calc are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        DefineVariable(FVC, "[FVLData]", "FVC");
        DefineVariable(FEV1, "[FVLData]", "FEV1");
        DefineVariable(VO2, "[GX]", "VO2");
        ASSERT_EQ(calc->SetUnits(0, 1, 1, 1, 4, 2, 0), S_OK);
    }

    // Converts to the variable's display unit before formatting, so the expected text follows the
    // units chosen in SetUp instead of assuming litres.
    static std::string Shown(int32_t id, double value, int decimals)
    {
        QVXVariable variable;
        variable.SetVariableId(id);
        return FormatLocaleDecimal(decimals, variable.ToDisplayUnits(value), false);
    }

    // Visit 0 with an exercise ramp, visit 1 with the challenge, visit 2
    // with neither.
    QVXExCalcTestFile m_testFile{3, 850};
};

TEST_P(CQVXExCalcTablesTest, TrendRowsPerFlaggedVisit)
{
    m_testFile.Visit(0).SetTestFlag(QVXVisit::BikeTest, 1);
    AddChallenge(m_testFile.Visit(1));
    ASSERT_EQ(calc->AttachExistingPatientFile(&m_testFile.file), S_OK);
    // Key 0 names no visit in this file, whose keys start at 101, and the call still succeeds. The
    // count of 0 after it is the starting point for the flags set below.
    EXPECT_EQ(calc->SetVisitTrending(0, 0), S_OK);

    int32_t count = -1;
    EXPECT_EQ(calc->GetTrendCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    std::string row;
    // With no flagged visit there is no row 0, so even well-formed lists are refused.
    EXPECT_EQ(calc->GetTrendData(0, "2", "10102", &row), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1010);

    EXPECT_EQ(calc->SetVisitTrending(101, 1), S_OK);
    EXPECT_EQ(calc->SetTrendVisit(102, 1, &count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(calc->SetTrendVisit(999, 1, &count), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Ne peut trouver visite 999.");
    EXPECT_EQ(calc->SetTrendDecimalPlaces(2), S_OK);
    // The two lists pair up item by item. Two variables with one type cannot be paired, and the
    // call is refused with 1026.
    EXPECT_EQ(calc->GetTrendData(0, "3058;2", "10205", &row), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1026);

    // The exercise visit: its maximum VO2 as computed with the trend's
    // averaging, no threshold value (an empty cell), no spirometry (0).
    QVXGXDerivedData reference;
    // The reference reads the same visit and patient as the calc object, so the two results differ
    // only if the trend's own steps differ. Average(2) has to match the averaging the trend uses.
    QVXVisit& exercise = m_testFile.Visit(0);
    reference.Initialize(&exercise.GetGXTest().GetRawData(), &exercise.GetGXTest().GetManuallyEnteredData(),
                         &m_testFile.file.GetPatient(), &exercise);
    reference.Compute(synthetic::Average(2), true);
    EXPECT_EQ(calc->GetTrendData(0, "3058;3058;2;6001", "10205;10203;10102;0", &row), S_OK);
    // The demographic column takes the item's own format.
    EXPECT_EQ(row, FormatLocaleDecimal(2, reference.GetSummaryValue(VO2, 10205), false) + ";;0,00;ID-1");

    // The challenge visit has no exercise test: empty exercise cells.
    EXPECT_EQ(calc->GetTrendData(1, "3058;2;999", "10205;10102;10102", &row), S_OK);
    // Two delimiters hold three cells: the exercise value is empty, variable 2 shows the pre
    // effort's 4.0, and the unknown variable 999 is empty rather than an error.
    EXPECT_EQ(row, ";" + Shown(FVC, 4.0, 2) + ";");

    // Clearing a flag and counting again drops the visit.
    EXPECT_EQ(calc->SetVisitTrending(0, 0), S_OK);
    EXPECT_EQ(calc->GetPFTrendCount(&count), S_OK);
    EXPECT_EQ(count, 0);
}

// Run under the address sanitizer: the trend must not read a freed file.
TEST_P(CQVXExCalcTablesTest, TrendLetsGoOfAFileThatIsDetached)
{
    // Held by pointer so that the file can be destroyed while the calc object lives on. The detach
    // has to come before the reset, because the calc object was given only the file's address.
    auto client = std::make_unique<QVXExCalcTestFile>(1, 60);
    client->Visit(0).SetTestFlag(QVXVisit::BikeTest, 1);
    ASSERT_EQ(calc->AttachExistingPatientFile(&client->file), S_OK);
    int32_t count = -1;
    ASSERT_EQ(calc->SetTrendVisit(101, 1, &count), S_OK);
    ASSERT_EQ(count, 1);
    std::string row;
    ASSERT_EQ(calc->GetTrendData(0, "3058", "10205", &row), S_OK);
    ASSERT_EQ(calc->DetachExistingPatientFile(), S_OK);
    client.reset();

    // With another file attached, a missing patient cannot be the cause of the refusal. Code 1010
    // then shows that the old row 0 is gone, although it was readable before the detach.
    ASSERT_EQ(calc->AttachExistingPatientFile(&m_testFile.file), S_OK);
    EXPECT_EQ(calc->GetTrendData(0, "3058", "10205", &row), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1010);
}

TEST_P(CQVXExCalcTablesTest, StageRowsFollowTheProtocol)
{
    // The visit's challenge protocol lives only in memory; without a default
    // protocol in the database, loading its efforts keeps it.
    ASSERT_TRUE(Database().Execute("DELETE FROM PFProtocol"));
    AddChallenge(m_testFile.Visit(1));
    ASSERT_EQ(calc->AttachExistingPatientFile(&m_testFile.file), S_OK);
    ASSERT_EQ(calc->SetCurrentVisit(102, 1), S_OK);
    int32_t count = -1;
    EXPECT_EQ(calc->GetStageCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(calc->SetStageDecimalPlaces(1, 1), S_OK);

    // Each row is one id across a span of stages. With one decimal 0.25 shows as 0,2 and 1.25 as
    // 1,2. Row 5003 is dosage times breaths, so Dose 2 gives 5,0. The Dose 2 effort is of kind 0
    // and does not fill its stage, so FVC shows a zero there. An unknown id gives empty cells: two
    // delimiters for three stages, none for one.
    const struct
    {
        int32_t start, count, id;
        std::string row;
    } rows[] = {
        {1, 2, 5001, "Dose 1;Dose 2"},
        {0, 3, 5002, "0,0;0,2;1,0"},
        {0, 3, 5003, "0,0;1,2;5,0"},
        {0, 3, 5004, ";1,2;"},
        {0, 3, FVC, Shown(FVC, 4.0, 1) + ";" + Shown(FVC, 3.6, 1) + ";" + Shown(FVC, 0.0, 1)},
        {0, 3, 999, ";;"},
        {0, 1, 12345, ""},
    };
    for (const auto& entry : rows)
    {
        std::string row;
        EXPECT_EQ(calc->GetStageData(entry.start, entry.count, entry.id, &row), S_OK);
        EXPECT_EQ(row, entry.row) << entry.id;
    }
    std::string change;
    // The change is a percentage of the pre effort: (3.6 - 4.0) / 4.0 is -10,0. Dose 2 has no
    // value to compare, so its cell is empty, not -100.
    EXPECT_EQ(calc->GetStageChange(0, 3, FVC, &change), S_OK);
    EXPECT_EQ(change, "0,0;-10,0;");
    EXPECT_EQ(calc->GetStageChange(0, 3, 999, &change), S_OK);
    EXPECT_EQ(change, "");

    // Of three stages, start 2 is valid but a count of 2 runs past the end, giving 1028. A start
    // of 3 or -1 is itself out of range and gives 1029. The output keeps its old text either way.
    const struct
    {
        int32_t start, count, code;
    } refused[] = {{2, 2, 1028}, {3, 1, 1029}, {-1, 1, 1029}};
    for (const auto& entry : refused)
    {
        std::string row = "old";
        EXPECT_EQ(calc->GetStageData(entry.start, entry.count, 5001, &row), DISP_E_EXCEPTION);
        EXPECT_EQ(LastCode(), entry.code);
        EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - ");
        EXPECT_EQ(row, "old");
    }

    // Only stages where the last listed variable has a value count.
    EXPECT_EQ(calc->GetStageCountWithData(&count, "5001;2"), S_OK);
    EXPECT_EQ(count, 2);
    std::string labels;
    calc->GetStageData(0, 2, 5001, &labels);
    EXPECT_EQ(labels, "Baseline;Dose 1");
    // With the order turned round, the label id 5001 comes last and no stage counts as having
    // data, so the order of the list matters.
    EXPECT_EQ(calc->GetStageCountWithData(&count, "2;5001"), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_P(CQVXExCalcTablesTest, TimeRowsOnePerEffortSecond)
{
    AddChallenge(m_testFile.Visit(1));
    ASSERT_EQ(calc->AttachExistingPatientFile(&m_testFile.file), S_OK);
    ASSERT_EQ(calc->SetCurrentVisit(102, 1), S_OK);
    ASSERT_EQ(calc->SetTimeDecimalPlaces(2, 1), S_OK);
    int32_t count = -1;
    // Three efforts give two times, because Dose 1 and Dose 2 were both blown at 9:20. The rows
    // below show that Dose 1, the first appended, speaks for that time.
    ASSERT_EQ(calc->GetTimeCount("2;4", &count), S_OK);
    EXPECT_EQ(count, 2);

    const struct
    {
        int32_t id;
        std::string row;
    } rows[] = {
        {5001, "Baseline;Dose 1"},
        {5002, "0,00;0,25"},
        {5003, "0,00;1,25"},
        {5004, "0,00;1,25"},
        {5005, DateTimeText(10) + ";" + DateTimeText(20)},
        {FVC, Shown(FVC, 4.0, 2) + ";" + Shown(FVC, 3.6, 2)},
        {VO2, ";"},
    };
    for (const auto& entry : rows)
    {
        std::string row;
        EXPECT_EQ(calc->GetTimeRow(0, 2, entry.id, &row), S_OK);
        EXPECT_EQ(row, entry.row) << entry.id;
    }
    std::string change;
    // SetTimeDecimalPlaces gave values two places and changes one, so this row reads -10,0 while
    // the values above read 0,25.
    EXPECT_EQ(calc->GetTimeChange(0, 2, FVC, &change), S_OK);
    EXPECT_EQ(change, "0,0;-10,0");

    std::string row = "old";
    // Two times exist, so start 2 is out of range (1031), while start 1 with a count of 2 only
    // runs past the end (1030).
    EXPECT_EQ(calc->GetTimeRow(2, 1, FVC, &row), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1031);
    EXPECT_EQ(calc->GetTimeRow(1, 2, FVC, &row), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1030);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - ");
    EXPECT_EQ(row, "old");

    // Without a pre effort there is nothing to compare against.
    QVXPFEffortsCollection& efforts = m_testFile.Visit(1).GetFVCEfforts();
    // Kind 0 takes the baseline's pre role away. The count is then asked for again before the
    // change row is read, and both cells stay in place but empty.
    efforts.GetItem(0)->SetEffortTypeID(0);
    ASSERT_EQ(calc->GetTimeCount("2", &count), S_OK);
    EXPECT_EQ(calc->GetTimeChange(0, 2, FVC, &change), S_OK);
    EXPECT_EQ(change, ";");
}

TEST_P(CQVXExCalcTablesTest, TablesNeedAPatientAndAVisit)
{
    int32_t count = -1;
    EXPECT_EQ(calc->GetStageCount(&count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1004);
    EXPECT_EQ(calc->GetTimeCount("2", &count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1004);
    EXPECT_EQ(calc->GetTrendCount(&count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1004);
    // The count began at -1, so the refused calls above did not leave it alone as the refused row
    // readers leave their text.
    EXPECT_EQ(count, 0);
    ASSERT_EQ(calc->AttachExistingPatientFile(&m_testFile.file), S_OK);
    EXPECT_EQ(calc->GetStageCount(&count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);
}

QVX_INSTANTIATE_BACKEND_TESTS(CQVXExCalcTablesTest);
} // namespace
