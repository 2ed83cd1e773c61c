/*
 * Checks what calc reports about variable definitions and about the events, windows, exercise
 * script and predicted values of the current visit. The first fixture writes four definition rows
 * into the database before each test and reads them back by index or by id. The later tests fill a
 * QVXExCalcTestFile and attach it instead. Calc reads the attached file live, so a change made to
 * it after attaching shows in the next call. Calls that fail with DISP_E_EXCEPTION are checked in
 * pairs: the HRESULT first, then the code from LastCode().
 */
#include "QVXExCalcTestFile.h"

#include "QVXVariable.h"

namespace
{
// The variable definitions of a fresh patient database, read through the
// object's own data store.
class CQVXExCalcVariablesTest : public QVXExCalcDatabaseTest
{
protected:
    void SetUp() override
    {
        QVXExCalcDatabaseTest::SetUp();
        // A skip or fatal failure leaves only the function it occurs in, so the base SetUp can
        // return here without a usable database. Without this check the inserts below would still
        // run.
        if (IsSkipped() || HasFatalFailure())
            return;
        Define(20, "[FVLData]", "FVC", "L", "L", 0.0, 8.0, 0.5, 0.0, 8.0, 0.5);
        Define(21, "[FVLData]", "FEV1", "L", "L", 0.0, 6.0, 0.5, 0.0, 6.0, 0.5);
        Define(1058, "[GX]", "VO2", "mL/min", "L/min", 0.0, 4000.0, 500.0, 0.0, 4.0, 0.5);
        Define(40, "[StrapRawData]", "Raw", "cmH2O/L/s", "kPa/L/s", 0.0, 10.0, 1.0, 0.0, 1.0, 0.1);
    }

    // The auto-scale columns are derived from the minima with different offsets, + 1.0 and SI +
    // 0.5. VO2 starts at 0 in both systems, so its auto-scale minimum is 1.0 in plain units and
    // 0.5 in SI units, which tells the two columns apart from each other and from the minimum. A
    // failed insert ends only this helper, but is still recorded as fatal for the test.
    void Define(int id, const std::string& table, const std::string& name, const std::string& unit,
                const std::string& SIUnit, double minimum, double maximum, double step, double SIMinimum,
                double SIMaximum, double SIStep)
    {
        ASSERT_TRUE(Database().Execute(
            "INSERT INTO ParamsDef (ParamsDefID, ParamsTableName, ParamsUserName, ParamsUnit, ParamsSIUnit, "
            "Minimum, Maximum, Step, SIMinimum, SIMaximum, SIStep, AutoScaleMinimum, AutoScaleSIMinimum, "
            "\"Decimal\", GraphDecimal, PDLevel, FixedPred, Ratio) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, 2, "
            "1, 3, 'fixed', 1)",
            {QVXDbValue::Int32(id), QVXDbValue::Text(table), QVXDbValue::Text(name), QVXDbValue::Text(unit),
             QVXDbValue::Text(SIUnit), QVXDbValue::Double(minimum), QVXDbValue::Double(maximum),
             QVXDbValue::Double(step), QVXDbValue::Double(SIMinimum), QVXDbValue::Double(SIMaximum),
             QVXDbValue::Double(SIStep), QVXDbValue::Double(minimum + 1.0),
             QVXDbValue::Double(SIMinimum + 0.5)}))
            << Database().GetLastError();
    }

    // Start values that no row defined here contains, so a test can tell an output the call left
    // alone from one it wrote, even when it wrote zero or an empty string.
    struct Answer
    {
        std::string name = "untouched", unit = "untouched", fixedPred = "untouched";
        int32_t id = -9, testType = -9, PDLevel = -9, ratio = -9;
        double minimum = -9, maximum = -9, step = -9, autoScaleMinimum = -9;
        int16_t decimals = -9, graphDecimals = -9;
    };
    // Passes the same outputs to either reader; only GetVariable2 also fills autoScaleMinimum. The
    // id goes in as well as out: with index -1 the caller's answer.id selects the row.
    HRESULT Read(int32_t index, int16_t type, Answer& answer, bool second = false)
    {
        if (second)
            return calc->GetVariable2(index, type, &answer.name, &answer.id, &answer.minimum, &answer.maximum,
                                      &answer.step, &answer.decimals, &answer.graphDecimals, &answer.unit,
                                      &answer.testType, &answer.PDLevel, &answer.fixedPred, &answer.ratio,
                                      &answer.autoScaleMinimum);
        return calc->GetVariable(index, type, &answer.name, &answer.id, &answer.minimum, &answer.maximum,
                                 &answer.step, &answer.decimals, &answer.graphDecimals, &answer.unit,
                                 &answer.testType, &answer.PDLevel, &answer.fixedPred, &answer.ratio);
    }
};

TEST_P(CQVXExCalcVariablesTest, CountsFollowTheTypeFilter)
{
    const struct
    {
        // Type 0 counts the four rows and 255 one fewer. Type 1 finds the two [FVLData] rows, 17
        // the single [GX] row, and a type without rows, such as 3, gives 0 with S_OK rather than
        // an error.
        int16_t type;
        int32_t count;
    } cases[] = {{-1, 0}, {0, 4}, {255, 3}, {17, 1}, {1, 2}, {3, 0}};
    for (const auto& entry : cases)
    {
        int32_t count = -1;
        EXPECT_EQ(calc->GetVariableCount(entry.type, &count), S_OK);
        EXPECT_EQ(count, entry.count) << entry.type;
    }
}

TEST_P(CQVXExCalcVariablesTest, DefinitionComesInTheUnitsInForce)
{
    ASSERT_EQ(calc->SetUnits(1, 1, 1, 1, 4, 2, 0), S_OK);
    Answer answer;
    ASSERT_EQ(Read(0, 17, answer), S_OK);
    EXPECT_EQ(answer.id, 1058);
    EXPECT_EQ(answer.name, "VO2");
    EXPECT_EQ(answer.unit, "L/min");
    EXPECT_EQ(answer.maximum, 4.0);
    EXPECT_EQ(answer.step, 0.5);
    EXPECT_EQ(answer.testType, 17);
    EXPECT_EQ(answer.decimals, 2);
    EXPECT_EQ(answer.graphDecimals, 1);
    EXPECT_EQ(answer.PDLevel, 3);
    EXPECT_EQ(answer.fixedPred, "fixed");
    EXPECT_EQ(answer.ratio, 1);
    ASSERT_EQ(Read(0, 17, answer, true), S_OK);
    EXPECT_EQ(answer.autoScaleMinimum, 0.5);

    // Only the first argument differs from the call above. The same row now answers from its plain
    // columns: maximum 4000 instead of 4, auto-scale minimum 0 + 1.0 instead of 0 + 0.5.
    ASSERT_EQ(calc->SetUnits(0, 1, 1, 1, 4, 2, 0), S_OK);
    ASSERT_EQ(Read(0, 17, answer, true), S_OK);
    EXPECT_EQ(answer.unit, "mL/min");
    EXPECT_EQ(answer.maximum, 4000.0);
    EXPECT_EQ(answer.autoScaleMinimum, 1.0);

    // A refused height unit comes after the SI flag was taken.
    EXPECT_EQ(calc->SetUnits(1, 0, 1, 1, 4, 2, 0), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1023);
    // The last accepted call had set the flag to 0, so L/min here shows that the failed call still
    // switched the units. SetUnits does not roll back what it took before the refusal.
    ASSERT_EQ(Read(0, 17, answer), S_OK);
    EXPECT_EQ(answer.unit, "L/min");
}

TEST_P(CQVXExCalcVariablesTest, LookupByIdWritesOnlyTheIdWhenUnknown)
{
    Answer answer;
    answer.id = 777;
    // An unknown id is not an error: the call returns S_OK, and the caller recognises the miss by
    // the id having become 0.
    ASSERT_EQ(Read(-1, 3, answer), S_OK);
    EXPECT_EQ(answer.id, 0);
    EXPECT_EQ(answer.name, "untouched");
    EXPECT_EQ(answer.maximum, -9);

    answer.id = 21;
    // Id 21 is an [FVLData] row, counted under type 1, yet it is found with type 17: a lookup by
    // id does not apply the type filter.
    ASSERT_EQ(Read(-1, 17, answer), S_OK);
    EXPECT_EQ(answer.name, "FEV1");

    // Type 1 has two rows, so 2 is the first index past the end. -2 shows that only -1 selects the
    // lookup by id, not negative numbers in general.
    for (int32_t index : {-2, 2})
    {
        EXPECT_EQ(Read(index, 1, answer), DISP_E_EXCEPTION);
        EXPECT_EQ(LastCode(), 1009);
    }
}

TEST_P(CQVXExCalcVariablesTest, SecondReaderNeedsTheViewRight)
{
    session.Role.SetRight(QVXRole::ViewPatient, false);
    Answer answer;
    // The refused call clears its outputs, so the start values must be gone. The plain reader
    // below still answers without the right.
    EXPECT_EQ(Read(0, 0, answer, true), E_ACCESSDENIED);
    EXPECT_EQ(answer.name, "");
    EXPECT_EQ(answer.id, 0);
    EXPECT_EQ(answer.autoScaleMinimum, 0.0);
    // FEV1 comes first although FVC was inserted before it and has the lower id, so an index does
    // not follow insertion or id order.
    EXPECT_EQ(Read(0, 1, answer), S_OK);
    EXPECT_EQ(answer.name, "FEV1");
}

QVX_INSTANTIATE_BACKEND_TESTS(CQVXExCalcVariablesTest);

// Events, windows and scripts of the current visit.
using CQVXExCalcVisitMarksTest = QVXExCalcTest;

TEST_F(CQVXExCalcVisitMarksTest, EventsAreLogEntriesOfTheirTypesTimedFromTheTestStart)
{
    QVXExCalcTestFile testFile(1);
    testFile.AddLogEntry(0, 4, 0, "Start");
    // The type 1 entry is not an event. It is left out of the count and takes no index, so
    // "Cramp", the third entry added, is event 1.
    testFile.AddLogEntry(0, 1, 30, "Stage");
    testFile.AddLogEntry(0, 2, 95, "Cramp");
    testFile.AddLogEntry(0, 5, -3, "Before");
    int32_t count = -1;
    EXPECT_EQ(calc->GetEventCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    AttachWithVisit(testFile);
    EXPECT_EQ(calc->GetEventCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    const struct
    {
        int32_t index;
        int16_t seconds;
        // The entry logged at -3 is expected back as -2, while 0 and 95 come back unchanged. Index
        // 3 lies past the end: it returns S_OK and overwrites both outputs with 0 and an empty
        // text.
        const char* text;
    } cases[] = {{0, 0, "Start"}, {1, 95, "Cramp"}, {2, -2, "Before"}, {3, 0, ""}};
    for (const auto& entry : cases)
    {
        int16_t seconds = -99;
        std::string text = "old";
        EXPECT_EQ(calc->GetEvent(entry.index, &seconds, &text), S_OK);
        EXPECT_EQ(seconds, entry.seconds) << entry.index;
        EXPECT_EQ(text, entry.text);
    }
    // Without a valid start time there is nothing to measure from: "Cramp" drops from 95 seconds
    // to 0, still with S_OK.
    testFile.Test(0).SetStartTime(QVXOleDateTime());
    int16_t seconds = -99;
    std::string text;
    EXPECT_EQ(calc->GetEvent(1, &seconds, &text), S_OK);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(calc->AddEvent("ID-1", QVXOleDateTime(), QVXOleDateTime(), "ignored"), S_OK);
}

TEST_F(CQVXExCalcVisitMarksTest, WindowsAreReadOnlyFromALoadedTest)
{
    QVXExCalcTestFile testFile(1);
    testFile.Test(0).AddDataWindow(60, 120);
    testFile.Test(0).AddExclusion(10, 20);
    testFile.Test(0).AddExclusion(30, 40);
    AttachWithVisit(testFile);
    int32_t count = -1;
    EXPECT_EQ(calc->GetGXDataExclusionCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    int32_t start = -1, end = -1;
    EXPECT_EQ(calc->GetGXDataExclusion(1, &start, &end), S_OK);
    EXPECT_EQ(start, 30);
    EXPECT_EQ(end, 40);
    EXPECT_EQ(calc->GetGXDataWindow(0, &start, &end), S_OK);
    EXPECT_EQ(start, 60);
    EXPECT_EQ(end, 120);
    for (int16_t index : {-1, 1})
    {
        EXPECT_EQ(calc->GetGXDataWindow(index, &start, &end), DISP_E_EXCEPTION);
        EXPECT_EQ(LastCode(), 1010);
    }

    // The window is still stored in the test object, but a test that does not exist reports none.
    // That check comes before the index check: -1, refused with 1010 above, now returns S_OK and
    // leaves start and end alone.
    testFile.Test(0).SetExists(false);
    start = end = -5;
    EXPECT_EQ(calc->GetGXDataWindow(-1, &start, &end), S_OK);
    EXPECT_EQ(start, -5);
    EXPECT_EQ(calc->GetGXDataWindowCount(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(CQVXExCalcVisitMarksTest, ScriptNeedsAVisitButNotALoadedTest)
{
    std::string script;
    int16_t limits[4] = {};
    int32_t type = -1;
    EXPECT_EQ(calc->GetGXExerScript(&script, &limits[0], &limits[1], &limits[2], &limits[3]),
              DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);
    EXPECT_EQ(calc->GetGXScriptType(&type), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);

    QVXExCalcTestFile testFile(1);
    QVXGXTest& test = testFile.Test(0);
    // Unlike the windows, the script is read even though the test is marked as not existing; only
    // the missing visit gave 1005 above.
    test.SetExists(false);
    test.SetExerScript("Walk daily");
    // Four different numbers, so that swapped outputs would show. The call returns them as low and
    // high fat zone, then low and high training zone.
    test.SetExerScriptLoFatZone(90);
    test.SetExerScriptHiFatZone(110);
    test.SetExerScriptLoTrainingZone(91);
    test.SetExerScriptHiTrainingZone(111);
    test.SetScriptType(4);
    AttachWithVisit(testFile);
    EXPECT_EQ(calc->GetGXExerScript(&script, &limits[0], &limits[1], &limits[2], &limits[3]), S_OK);
    EXPECT_EQ(script, "Walk daily");
    EXPECT_EQ(limits[0], 90);
    EXPECT_EQ(limits[1], 110);
    EXPECT_EQ(limits[2], 91);
    EXPECT_EQ(limits[3], 111);
    EXPECT_EQ(calc->GetGXScriptType(&type), S_OK);
    EXPECT_EQ(type, 4);
}

TEST_F(CQVXExCalcVisitMarksTest, PredictedValuesOfTheVisitInDisplayUnits)
{
    double value = -1.0;
    // With no visit attached the answer is 0 with S_OK, unlike the script calls, which fail with
    // 1005.
    EXPECT_EQ(calc->GetGXPredictedValue(3058, &value), S_OK);
    EXPECT_EQ(value, 0.0);
    QVXExCalcTestFile testFile(1);
    testFile.Visit(0).GetGXPredicteds().VO2Bike_mLmin = 2500.0;
    AttachWithVisit(testFile);
    QVXVariable VO2;
    VO2.SetVariableId(3058);
    EXPECT_EQ(calc->GetGXPredictedValue(3058, &value), S_OK);
    EXPECT_DOUBLE_EQ(value, VO2.ToDisplayUnits(2500.0));
    QVXVariable VO2Litres;
    VO2Litres.SetVariableId(3190);
    EXPECT_EQ(calc->GetGXPredictedValue(3190, &value), S_OK);
    // Both ids draw on the one stored value. 3190 takes it in litres, 2500 / 1000 = 2.5, before
    // its own display conversion.
    EXPECT_DOUBLE_EQ(value, VO2Litres.ToDisplayUnits(2.5));
    // value still holds the result for 3190, so the 0 shows that the call overwrites it when the
    // visit has no such prediction.
    EXPECT_EQ(calc->GetGXPredictedValue(3071, &value), S_OK);
    EXPECT_EQ(value, 0.0);
}
} // namespace
