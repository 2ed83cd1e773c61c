/*
 * Checks the script record and its collection against fixed values: the defaults after clearing,
 * the order of the validation rules, the six on/off inputs, copying, and the collection's index
 * messages. Several tests start from one helper that builds a script with a name, a type and three
 * keys, then break or extend a single thing. Validation answers through a QVXValidationError,
 * while bad indexes show up as text gathered by QVXCapturedReports, which is created before the
 * calls whose messages are compared.
 */
#include "QVXGXScript.h"
#include "QVXGXScriptsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A script that passes every rule that does not depend on its type.
QVXGXScript ScriptWithSettings(int32_t scriptType)
{
    QVXGXScript script;
    script.SetName("Cycle ramp");
    script.SetScriptType(scriptType);
    // Validation looks for a key in each of these three records, so any non-empty text will do.
    // The protocol key is left out on purpose: types 0 and 4 still fail with ExProtocolMissing.
    script.GetDefBxBConfig().GetKey().SetKey("bxb");
    script.GetDefSummaryConfig().GetKey().SetKey("summary");
    script.GetBreathThreshold().GetKey().SetKey("threshold");
    return script;
}
} // namespace

TEST(QVXGXScript, ClearedScriptHasTheDefaults)
{
    QVXGXScript script = ScriptWithSettings(4);
    script.GetKey().SetKey(3);
    script.GetAlarmSet().SetName("Alarms");
    script.GetDefExProtocol().SetName("Bruce");
    script.GetDefSummaryConfig().SetName("Summary");
    script.SetNICO(1);
    script.SetFVL(1);
    script.SetSoundAlarms(1);
    script.SetAvailable(false);
    script.SetBorgScale(10);
    script.SetBPFreq(3);
    script.SetExtDeadSpace(1.0);
    script.SetMechDeadSpace(2.0);
    script.SetFICO2(QVXGXScript::FICO2NotGiven);
    // Switches on inputs 1, 3 and 5 and switches off 0, 2 and 4, so Clear has to turn the bike
    // input back on as well as turn others off.
    for (int input = 0; input < QVXGXScript::GXInputCount; ++input)
        script.SetGXInput(input, input % 2 == 1);
    script.Clear();

    EXPECT_EQ(script.GetKey(), QVXStoreKey());
    EXPECT_EQ(script.GetName(), "");
    EXPECT_EQ(script.GetScriptType(), 0);
    EXPECT_EQ(script.GetAlarmSet().GetName(), "");
    EXPECT_EQ(script.GetBreathThreshold().GetKey(), QVXStoreKey());
    // Neither this limit nor the freewheel time below was changed above, so these two lines pin
    // the nested records' own non-zero defaults.
    EXPECT_EQ(script.GetBreathThreshold().GetMaxRER(), 2.6);
    EXPECT_EQ(script.GetDefExProtocol().GetName(), "");
    EXPECT_EQ(script.GetDefExProtocol().GetFreewheelTime(), 120);
    EXPECT_EQ(script.GetDefBxBConfig().GetKey(), QVXStoreKey());
    EXPECT_EQ(script.GetDefSummaryConfig().GetName(), "");
    EXPECT_EQ(script.GetNICO(), 0);
    EXPECT_EQ(script.GetFVL(), 0);
    EXPECT_EQ(script.GetSoundAlarms(), 0);
    EXPECT_TRUE(script.IsAvailable());
    EXPECT_EQ(script.GetBorgScale(), 0);
    EXPECT_EQ(script.GetBPFreq(), 0);
    // The dead spaces go back to 20 and 85, not to zero as most numbers here do.
    EXPECT_EQ(script.GetExtDeadSpace(), 20.0);
    EXPECT_EQ(script.GetMechDeadSpace(), 85.0);
    // Clearing gives a plain zero, not the FICO2NotGiven marker set above.
    EXPECT_EQ(script.GetFICO2(), 0.0);
    EXPECT_TRUE(script.GetGXInput(QVXGXScript::BikeInput));
    for (int input = 1; input < QVXGXScript::GXInputCount; ++input)
        EXPECT_FALSE(script.GetGXInput(input)) << input;
}

TEST(QVXGXScript, FICO2NotGivenIsTheLargestDouble)
{
    EXPECT_EQ(QVXGXScript::FICO2NotGiven, 1.7976931348623157e308);
    QVXGXScript script;
    script.SetFICO2(QVXGXScript::FICO2NotGiven);
    QVXGXScript copy(script);
    // The marker is recognised by its exact value, so a copy must not round or replace it.
    EXPECT_EQ(copy.GetFICO2(), 1.7976931348623157e308);
}

TEST(QVXGXScript, RulesApplyInOrder)
{
    QVXValidationError error;
    QVXGXScript onlyName;
    onlyName.SetName("Metabolic");
    EXPECT_FALSE(onlyName.Validate(error));
    // The summary and threshold keys are missing too, yet only the BxB code comes back: the first
    // broken rule decides the error.
    EXPECT_EQ(error.errorCode, QVXGXScript::BxBConfigMissing);

    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(QVXGXScript&);
        int32_t expectedCode;
    };
    const Case cases[] = {
        {"name", [](QVXGXScript& s) { s.SetName(""); }, QVXGXScript::NameMissing},
        {"summary", [](QVXGXScript& s) { s.GetDefSummaryConfig().GetKey().Clear(); },
         QVXGXScript::SummaryConfigMissing},
        {"threshold", [](QVXGXScript& s) { s.GetBreathThreshold().GetKey().Clear(); },
         QVXGXScript::BreathThresholdMissing},
    };
    for (const Case& c : cases)
    {
        // Type 1 needs no protocol, so the spoiled setting is the only broken rule in each case.
        QVXGXScript script = ScriptWithSettings(1);
        c.spoil(script);
        // The error object is shared by all cases; clearing it keeps an earlier code from passing
        // for this one.
        error.Clear();
        EXPECT_FALSE(script.Validate(error)) << c.what;
        EXPECT_EQ(error.errorCode, c.expectedCode) << c.what;
    }
}

TEST(QVXGXScript, OnlyBicycleAndTreadmillScriptsNeedAProtocol)
{
    for (int32_t scriptType : {0, 1, 4, 10, 12})
    {
        const bool needsProtocol = scriptType == 0 || scriptType == 4;
        QVXGXScript script = ScriptWithSettings(scriptType);
        QVXValidationError error;
        EXPECT_EQ(script.Validate(error), !needsProtocol) << scriptType;
        // A script that passes leaves the code of a fresh error at -1.
        EXPECT_EQ(error.errorCode, needsProtocol ? QVXGXScript::ExProtocolMissing : -1) << scriptType;

        // The owned records are not validated: an invalid protocol with a key
        // and an invalid alarm set pass.
        script.GetDefExProtocol().GetKey().SetKey("protocol");
        script.GetAlarmSet().GetAlarms().Append(QVXAlarm());
        error.Clear();
        EXPECT_TRUE(script.Validate(error)) << scriptType;
    }
}

TEST(QVXGXScript, InputsOutsideTheSixAreReportedAndIgnored)
{
    QVXGXScript script;
    // Messages pile up in call order, so the two reads and the two writes below must give exactly
    // four, with the same text for reading and writing.
    QVXCapturedReports reports;
    EXPECT_FALSE(script.GetGXInput(6));
    EXPECT_FALSE(script.GetGXInput(-1));
    script.SetGXInput(6, true);
    script.SetGXInput(-1, false);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid GX Input: 6.", "Invalid GX Input: -1.",
                                        "Invalid GX Input: 6.", "Invalid GX Input: -1."}));

    // Written by name and read back by number, which fixes ECGInput at 5 and BikeInput at 0. Both
    // are set to the opposite of what Clear gives.
    script.SetGXInput(QVXGXScript::ECGInput, true);
    script.SetGXInput(QVXGXScript::BikeInput, false);
    EXPECT_TRUE(script.GetGXInput(5));
    EXPECT_FALSE(script.GetGXInput(0));
}

TEST(QVXGXScript, ModifiedOnlyByItsOwnFlagAndCopiedWhole)
{
    QVXGXScript script = ScriptWithSettings(4);
    script.GetAlarmSet().GetAlarms().Append(QVXAlarm());
    // Changes in the alarm set and the protocol do not reach the script's own flag, so a caller
    // that edits them must mark the script itself.
    script.GetDefExProtocol().SetModified(true);
    EXPECT_FALSE(script.IsModified());
    script.SetModified(true);
    EXPECT_TRUE(script.IsModified());

    script.SetGXInput(QVXGXScript::HeartRateInput, true);
    script.SetMechDeadSpace(60.0);
    QVXGXScript copy;
    copy = script;
    // Emptying the source's alarms after the assignment shows that the copy holds its own list and
    // still counts one.
    script.GetAlarmSet().GetAlarms().Clear();
    EXPECT_EQ(copy.GetName(), "Cycle ramp");
    EXPECT_EQ(copy.GetScriptType(), 4);
    EXPECT_EQ(copy.GetAlarmSet().GetAlarms().GetCount(), 1);
    // The helper set "threshold" in lower case; the key gives it back in upper case.
    EXPECT_EQ(copy.GetBreathThreshold().GetKey().GetKey(), "THRESHOLD");
    EXPECT_EQ(copy.GetDefSummaryConfig().GetKey().GetKey(), "SUMMARY");
    EXPECT_TRUE(copy.GetGXInput(QVXGXScript::HeartRateInput));
    EXPECT_EQ(copy.GetMechDeadSpace(), 60.0);
    EXPECT_TRUE(copy.IsModified());
}

TEST(QVXGXScriptsCollection, IndexMessagesAndDefaultSort)
{
    QVXGXScriptsCollection scripts;
    EXPECT_EQ(scripts.GetSort().GetCriteria(), 19);
    EXPECT_FALSE(scripts.GetSort().IsDescending());
    scripts.Append(QVXGXScript());

    QVXCapturedReports reports;
    // With one item the valid index is 0, so 1 is the first past the end. No item has been made
    // current, hence the -1 in the second message.
    EXPECT_EQ(scripts.GetItem(1), nullptr);
    EXPECT_EQ(scripts.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid GX scrips index: 1.",
                                                            "Invalid current GX scrips index: -1."}));
}
