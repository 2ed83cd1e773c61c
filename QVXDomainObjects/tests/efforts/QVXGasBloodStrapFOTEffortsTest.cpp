/*
 * Checks nine effort classes, first through a shared table and then one by one for what is special
 * to a class. A table row holds the variable ids, a foreign id, the non-zero defaults and the
 * factories of one class. The table tests make an effort from a row, write a distinct value under
 * every listed id with FillEveryVariable and compare with ExpectEveryVariable, which looks either
 * for those values or for the defaults. The later tests use the concrete classes directly, for
 * members the base interface does not offer or for rules of a single class.
 */
#include "QVXBloodEffort.h"
#include "QVXDLCOEffort.h"
#include "QVXDeltaCO2Effort.h"
#include "QVXExFVLEffort.h"
#include "QVXFOTEffort.h"
#include "QVXNICOEffort.h"
#include "QVXSBN2Effort.h"
#include "QVXStrapRawEffort.h"
#include "QVXStrapTGVEffort.h"

#include "QVXCapturedReports.h"
#include "QVXFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{
// Both ends are included, hence the + 1: 247 to 275 gives 29 ids. A last more than one below first
// would turn negative and become a huge size in the cast.
std::vector<int> IdRange(int first, int last)
{
    std::vector<int> ids(static_cast<size_t>(last - first + 1));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

// One effort class: how to make and copy it, its test, its variable ids and
// an id that belongs to other tests only.
struct EffortClass
{
    const char* name;
    PF_TEST_TYPE testType;
    const char* invalidMessage;
    // Ids that can be both written and read back. An id that can only be read, such as 57 in
    // ExFVL, must stay out, because filling it would be reported as invalid.
    std::vector<int> ids;
    // Must be refused for reading as well as writing, since the foreign id test expects a report
    // from both.
    int foreignId;
    // Values other than 0.0 that a new or cleared effort holds.
    std::map<int, double> defaults;
    std::function<std::unique_ptr<QVXPFEffort>()> make;
    // Copy construction and assignment are separate operators in C++, so a member forgotten in
    // just one of them shows only if both are tried.
    std::function<std::unique_ptr<QVXPFEffort>(const QVXPFEffort&)> copyConstruct;
    std::function<std::unique_ptr<QVXPFEffort>(const QVXPFEffort&)> assign;
};

// Binds the concrete effort type into the lambdas so that the table can hold all classes side by
// side. The id list and defaults are taken by value and moved into the row.
template <typename Effort>
EffortClass ClassOf(const char* name, PF_TEST_TYPE testType, const char* invalidMessage, std::vector<int> ids,
                    int foreignId, std::map<int, double> defaults = {})
{
    return {name,
            testType,
            invalidMessage,
            std::move(ids),
            foreignId,
            std::move(defaults),
            [] { return std::make_unique<Effort>(); },
            [](const QVXPFEffort& source)
            { return std::make_unique<Effort>(dynamic_cast<const Effort&>(source)); },
            [](const QVXPFEffort& source)
            {
                // Assigning to an effort that already holds its defaults shows that they are
                // overwritten. The reference cast throws std::bad_cast if the source is of another
                // class.
                auto target = std::make_unique<Effort>();
                *target = dynamic_cast<const Effort&>(source);
                return target;
            }};
}

// An id may belong to several classes: 52 is listed for DLCO and for StrapTGV. The two Strap rows
// use an id of the other as their foreign one, 89 and 46, so a mix-up between them is caught. Only
// Blood has a default other than zero, 1.34 under id 220.
std::vector<EffortClass> EffortClasses()
{
    // These ids do not form one run, so the 29 of the range are joined by four single ones, 33 in
    // all.
    std::vector<int> NICOIds = IdRange(247, 275);
    NICOIds.insert(NICOIds.end(), {207, 290, 291, 292});
    return {
        ClassOf<QVXDLCOEffort>("DLCO", PF_TEST_TYPE_DLCO, "Invalid DLCO variable: %d.",
                               {52,  102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                                112, 113, 114, 223, 224, 225, 226, 227, 228, 229, 230},
                               2),
        ClassOf<QVXSBN2Effort>("SBN2", PF_TEST_TYPE_SBN2, "Invalid SBN2 variable: %d.",
                               {90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 289}, 100),
        ClassOf<QVXDeltaCO2Effort>("DeltaCO2", PF_TEST_TYPE_DeltaCO2, "Invalid DeltaCO2 variable: %d.",
                                   {58, 59, 199, 200, 201, 202, 203, 208, 238}, 204),
        ClassOf<QVXNICOEffort>("NICO", PF_TEST_TYPE_NICO, "Invalid NICO variable: %d.", NICOIds, 198),
        ClassOf<QVXBloodEffort>("Blood", PF_TEST_TYPE_Blood, "Invalid blood variable: %d.",
                                {152, 153, 154, 155, 156, 158, 159, 160, 161, 162, 163, 164, 165, 166,
                                 167, 168, 170, 198, 219, 220, 221, 222, 234, 235, 236, 237, 239, 240},
                                157, {{220, 1.34}}),
        ClassOf<QVXExFVLEffort>("ExFVL", PF_TEST_TYPE_ExFVL, "Invalid ExFVL variable: %d.",
                                {53, 56, 117, 118, 150, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180}, 4),
        ClassOf<QVXFOTEffort>("FOT", PF_TEST_TYPE_FOT, "Invalid FOT variable: %d.", IdRange(334, 410), 411),
        ClassOf<QVXStrapRawEffort>("StrapRaw", PF_TEST_TYPE_StrapRaw, "Invalid Strap variable: %d.",
                                   {46, 47, 51, 88, 297}, 89),
        ClassOf<QVXStrapTGVEffort>("StrapTGV", PF_TEST_TYPE_StrapTGV, "Invalid Strap variable: %d.",
                                   {52, 53, 54, 89, 100, 101, 295, 296}, 46),
    };
}

// A value per id that single precision holds exactly, so that the FOT
// indices read back unchanged.
double ValueFor(int variableId)
{
    // A quarter is an exact binary fraction, so 335 gives 335.25 with no rounding. The values also
    // differ from id to id and never equal a default: id 220 gets 220.25, not 1.34.
    return variableId + 0.25;
}

// Writes in list order. For FOT that is 334 up to 410, so the points of a series are set from its
// first one onward, as building the frequency table needs.
void FillEveryVariable(QVXPFEffort& effort, const std::vector<int>& ids)
{
    for (int id : ids)
        effort.SetVariable(id, ValueFor(id));
}

// With filled false, an id found in the defaults map must read that value and any other id 0.0: in
// Blood, 220 must give 1.34 and 219 must give 0.0. Exact comparison works because values are
// stored and read back, not computed.
void ExpectEveryVariable(const QVXPFEffort& effort, const EffortClass& effortClass, bool filled)
{
    for (int id : effortClass.ids)
    {
        const auto defaultValue = effortClass.defaults.find(id);
        const double expected =
            filled ? ValueFor(id) : (defaultValue == effortClass.defaults.end() ? 0.0 : defaultValue->second);
        EXPECT_EQ(effort.GetVariable(id), expected) << effortClass.name << " variable " << id;
    }
}
} // namespace

TEST(QVXGasBloodStrapFOTEfforts, EachIdReadsBackItsOwnValue)
{
    for (const EffortClass& effortClass : EffortClasses())
    {
        auto effort = effortClass.make();
        // Starts before the writes, so the check at the end covers writing as well as reading.
        QVXCapturedReports reports;
        // All written before any is read: two ids sharing a value would show.
        FillEveryVariable(*effort, effortClass.ids);
        ExpectEveryVariable(*effort, effortClass, true);
        // The second overload hands its result back through a reference. One id is enough here, as
        // the loop above has already read them all by return value.
        double value = 0.0;
        effort->GetVariable(effortClass.ids.back(), value);
        EXPECT_EQ(value, ValueFor(effortClass.ids.back())) << effortClass.name;
        EXPECT_TRUE(reports.Messages().empty()) << effortClass.name;
    }
}

TEST(QVXGasBloodStrapFOTEfforts, ForeignIdIsReportedReadsZeroAndChangesNothing)
{
    for (const EffortClass& effortClass : EffortClasses())
    {
        auto effort = effortClass.make();
        FillEveryVariable(*effort, effortClass.ids);
        QVXCapturedReports reports;
        EXPECT_EQ(effort->GetVariable(effortClass.foreignId), 0.0) << effortClass.name;
        // Starts away from zero, so that the 0.0 below proves the call wrote to it.
        double value = 12.0;
        effort->GetVariable(effortClass.foreignId, value);
        EXPECT_EQ(value, 0.0) << effortClass.name;
        effort->SetVariable(effortClass.foreignId, 99.0);
        ExpectEveryVariable(*effort, effortClass, true);
        const std::string message = QVXFormat(effortClass.invalidMessage, effortClass.foreignId);
        // Two reads and one write make three identical reports. For DLCO that is "Invalid DLCO
        // variable: 2." three times; the valid reads in between must add none.
        EXPECT_EQ(reports.Messages(), (std::vector<std::string>(3, message))) << effortClass.name;
    }
}

TEST(QVXGasBloodStrapFOTEfforts, NewAndClearedEffortsHoldDefaultsAndTheirTestType)
{
    for (const EffortClass& effortClass : EffortClasses())
    {
        auto cleared = effortClass.make();
        FillEveryVariable(*cleared, effortClass.ids);
        // Base fields are moved off their defaults too, so that Clear has something to reset
        // besides the variables.
        cleared->SetEffortTypeID(QVXPFEffort::KindPost);
        cleared->SetSelected(true, 0);
        cleared->SetModified(true);
        cleared->Clear();
        // A new effort and a cleared one must look the same, so both go through one set of checks.
        // After the move, cleared is null and must not be used.
        for (const auto& effort : {effortClass.make(), std::move(cleared)})
        {
            EXPECT_EQ(effort->GetTestType(), effortClass.testType) << effortClass.name;
            EXPECT_EQ(effort->GetEffortTypeID(), QVXPFEffort::KindMeasured) << effortClass.name;
            EXPECT_FALSE(effort->IsSelected(0)) << effortClass.name;
            EXPECT_FALSE(effort->IsModified()) << effortClass.name;
            // A blood sample is always entered by hand.
            EXPECT_EQ(effort->GetEffortManual(), effortClass.testType == PF_TEST_TYPE_Blood)
                << effortClass.name;
            ExpectEveryVariable(*effort, effortClass, false);
        }
    }
}

TEST(QVXGasBloodStrapFOTEfforts, CopiesCarryTheBaseAndEveryVariable)
{
    for (const EffortClass& effortClass : EffortClasses())
    {
        auto source = effortClass.make();
        FillEveryVariable(*source, effortClass.ids);
        source->SetEffortTime(QVXOleDateTime(2024, 3, 4, 10, 11, 12));
        source->SetEffortTypeID(QVXPFEffort::KindStage);
        source->SetEffortRpLp(1);
        source->SetEffortCDUs(2.5);
        // A new Blood effort starts as manual, so false here shows that the flag is copied and not
        // left at its default.
        source->SetEffortManual(false);
        // One copy comes from the copy constructor, the other from assignment.
        for (const auto& copy : {effortClass.copyConstruct(*source), effortClass.assign(*source)})
        {
            EXPECT_EQ(copy->GetTestType(), effortClass.testType) << effortClass.name;
            EXPECT_EQ(copy->GetEffortTime(), source->GetEffortTime()) << effortClass.name;
            EXPECT_EQ(copy->GetEffortTypeID(), QVXPFEffort::KindStage) << effortClass.name;
            EXPECT_EQ(copy->GetEffortRpLp(), 1) << effortClass.name;
            EXPECT_EQ(copy->GetEffortCDUs(), 2.5) << effortClass.name;
            EXPECT_FALSE(copy->GetEffortManual()) << effortClass.name;
            ExpectEveryVariable(*copy, effortClass, true);
        }
    }
}

TEST(QVXDLCOEffort, BlankOnlyAsMeasuredRowWithoutDiffusionAndAlveolarVolume)
{
    struct Case
    {
        // Printed through int() in the failure text, because a stream would write a uint8_t as a
        // character.
        uint8_t kind;
        double DLCOunc;
        double VA;
        bool blank;
    };
    // The first case is the blank one, and the others each differ from it in one field. Either
    // value alone, or a kind other than measured, is enough to make the row count as not blank.
    const Case cases[] = {{QVXPFEffort::KindMeasured, 0.0, 0.0, true},
                          {QVXPFEffort::KindMeasured, 0.0, 4.5, false},
                          {QVXPFEffort::KindMeasured, 8.1, 0.0, false},
                          {QVXPFEffort::KindPredicted, 0.0, 0.0, false},
                          {QVXPFEffort::KindStage, 0.0, 0.0, false}};
    for (const Case& testCase : cases)
    {
        QVXDLCOEffort effort;
        effort.SetEffortTypeID(testCase.kind);
        effort.SetVariable(102, testCase.DLCOunc);
        effort.SetVariable(106, testCase.VA);
        EXPECT_EQ(effort.IsBlank(), testCase.blank) << int(testCase.kind) << " " << testCase.VA;
    }
}

TEST(QVXDLCOEffort, CodesProtocolAndPressureErrorAreClearedAndCopied)
{
    QVXDLCOEffort source;
    source.SetDLCOATSCodes("136");
    source.SetCollectionProtocol(2);
    source.SetMouthPressureError(1);
    // Declared first and assigned on its own line, since an initialiser would call the copy
    // constructor instead.
    QVXDLCOEffort assigned;
    assigned = source;
    for (const QVXDLCOEffort& copy : {QVXDLCOEffort(source), assigned})
    {
        EXPECT_EQ(copy.GetDLCOATSCodes(), "136");
        EXPECT_EQ(copy.GetCollectionProtocol(), 2);
        EXPECT_EQ(copy.GetMouthPressureError(), 1);
    }
    source.Clear();
    EXPECT_EQ(source.GetDLCOATSCodes(), "");
    EXPECT_EQ(source.GetCollectionProtocol(), 0);
    EXPECT_EQ(source.GetMouthPressureError(), 0);
    EXPECT_EQ(source.GetLookedUpFVC(), 0.0);
    // The outer parentheses keep the comma in the template arguments from splitting the macro's
    // arguments. The empty braces give four zeros.
    EXPECT_EQ(source.GetTimingValues(), (std::array<double, 4>{}));
}

TEST(QVXGasBloodStrapFOTEfforts, ExternalDeadSpaceIsClearedAndCopied)
{
    QVXSBN2Effort nitrogen;
    nitrogen.SetExternalDeadSpace(30.0);
    QVXDeltaCO2Effort deltaCO2;
    deltaCO2.SetExternalDeadSpace(50.0);
    // Built first and assigned afterwards, so that the assignment operators have to carry the dead
    // space.
    QVXSBN2Effort nitrogenCopy;
    nitrogenCopy = nitrogen;
    QVXDeltaCO2Effort deltaCO2Copy;
    deltaCO2Copy = deltaCO2;
    EXPECT_EQ(nitrogenCopy.GetExternalDeadSpace(), 30.0);
    EXPECT_EQ(deltaCO2Copy.GetExternalDeadSpace(), 50.0);
    // Clearing comes last, once the copies have been compared with the values set above.
    nitrogen.Clear();
    deltaCO2.Clear();
    EXPECT_EQ(nitrogen.GetExternalDeadSpace(), 0.0);
    EXPECT_EQ(nitrogen.GetReferenceTLC(), 0.0);
    EXPECT_EQ(deltaCO2.GetExternalDeadSpace(), 0.0);
}

TEST(QVXBloodEffort, EightValuesCarryManualFlagsAndTheRestAreAlwaysManual)
{
    const std::vector<int> flagged = {166, 240, 168, 158, 167, 165, 159, 160};
    QVXBloodEffort effort;
    effort.SetSupO2Device("Nasal cannula");
    for (int id : flagged)
    {
        // The flags start as false even though the effort as a whole reports itself as manual.
        EXPECT_FALSE(effort.IsVariableManual(id)) << id;
        effort.SetVariableManual(id, true);
        EXPECT_TRUE(effort.IsVariableManual(id)) << id;
    }
    QVXBloodEffort copy(effort);
    for (int id : flagged)
        EXPECT_TRUE(copy.IsVariableManual(id)) << id;
    EXPECT_EQ(copy.GetSupO2Device(), "Nasal cannula");

    // Shows that a flag can be switched off by itself. Clear then still has the other seven to
    // reset.
    effort.SetVariableManual(165, false);
    EXPECT_FALSE(effort.IsVariableManual(165));
    effort.Clear();
    EXPECT_EQ(effort.GetSupO2Device(), "");
    for (int id : flagged)
        EXPECT_FALSE(effort.IsVariableManual(id)) << id;
}

TEST(QVXBloodEffort, UnflaggedValueCannotBeMarkedAsComputed)
{
    QVXBloodEffort effort;
    QVXCapturedReports reports;
    // Marking such a value as manual agrees with its fixed state, so nothing is reported. The
    // opposite request below is refused with a report, and the value still reads as manual.
    effort.SetVariableManual(155, true);
    EXPECT_TRUE(reports.Messages().empty());
    effort.SetVariableManual(155, false);
    EXPECT_TRUE(effort.IsVariableManual(155));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Variable: 155 not manually entered."}));
}

TEST(QVXExFVLEffort, InspiratoryCapacityReadsUnderBothIdsButIsWrittenOnlyUnder53)
{
    QVXExFVLEffort effort;
    effort.SetVariable(53, 2.8);
    QVXCapturedReports reports;
    // The value was stored under 53, and reading it through 57 must give 2.8 without a report.
    EXPECT_EQ(effort.GetVariable(57), 2.8);
    EXPECT_TRUE(reports.Messages().empty());
    // Writing through 57 is refused: the report names 57, and 53 keeps 2.8 instead of taking 3.1.
    effort.SetVariable(57, 3.1);
    EXPECT_EQ(effort.GetVariable(53), 2.8);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid ExFVL variable: 57."}));
}

TEST(QVXFOTEffort, PointsSetInOrderBuildTheFrequencyTable)
{
    QVXFOTEffort effort;
    // The last of the 23 points has index 22, so its resistance is 3.0 + 22 = 25.0 under id 364
    // and its reactance -1.0 + 22 = 21.0 under id 387.
    for (int point = 0; point < QVXFOTEffort::PointsPerSeries; ++point)
    {
        effort.SetVariable(QVXFOTEffort::FirstResistanceId + point, 3.0 + point);
        effort.SetVariable(QVXFOTEffort::FirstReactanceId + point, -1.0 + point);
        effort.SetVariable(QVXFOTEffort::FirstCoherenceId + point, 0.97);
    }
    const QVXFOTFilterData results = effort.GetResults();
    ASSERT_EQ(results.GetCount(), 23);
    EXPECT_EQ(results.GetFrequencies().front(), 4.0);
    EXPECT_EQ(results.GetFrequencies().back(), 48.0);
    EXPECT_EQ(effort.GetVariable(364), 25.0); // R at 48 Hz
    EXPECT_EQ(effort.GetVariable(387), 21.0); // X at 48 Hz

    // Only the first resistance point is set. The next resistance, 343, and the first reactance,
    // 365, are valid ids without data, so they read 0.0 silently, unlike a foreign id, which is
    // reported.
    QVXFOTEffort partial;
    partial.SetVariable(342, 3.5);
    QVXCapturedReports reports;
    EXPECT_EQ(partial.GetVariable(343), 0.0);
    EXPECT_EQ(partial.GetVariable(365), 0.0);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXFOTEffort, IndicesAreHeldInSinglePrecision)
{
    QVXFOTEffort effort;
    effort.SetVariable(335, 11.3);
    // 11.3 has no exact binary form, and its float and double roundings differ. Comparing with the
    // plain double 11.3 would fail, so the expected value takes the same path through float.
    EXPECT_EQ(effort.GetVariable(335), static_cast<double>(11.3f));
}

TEST(QVXFOTEffort, CopiesCarryTablesAndFitsAndClearEmptiesThem)
{
    QVXFOTEffort source;
    QVXFOTFilterData results;
    // Two points are enough here; the three columns below have one value per frequency.
    results.SetFrequencies({4.0, 6.0});
    results.SetColumn2({0.99, 0.98});
    results.SetColumn3({3.0, 2.9});
    results.SetColumn4({-1.0, -0.8});
    results.SetTypeCode(QVXFOTFilterData::PredictedOrSDRow);
    source.SetResults(results);
    source.SetResistanceFitCoefficients({3.1, -0.02});
    source.SetReactanceFitCoefficients({-1.2, 0.1, 0.001});
    QVXFOTEffort assigned;
    assigned = source;
    for (const QVXFOTEffort& copy : {QVXFOTEffort(source), assigned})
    {
        EXPECT_EQ(copy.GetResults().GetTypeCode(), QVXFOTFilterData::PredictedOrSDRow);
        EXPECT_EQ(copy.GetResults().GetColumn3(), (std::vector<double>{3.0, 2.9}));
        // Begins with a stray value, so the getter has to replace the contents and not append to
        // them. The same vector then goes to the reactance getter, where the two resistance
        // coefficients must give way to three.
        std::vector<double> coefficients{7.0};
        copy.GetResistanceFitCoefficients(coefficients);
        EXPECT_EQ(coefficients, (std::vector<double>{3.1, -0.02}));
        copy.GetReactanceFitCoefficients(coefficients);
        EXPECT_EQ(coefficients, (std::vector<double>{-1.2, 0.1, 0.001}));
    }
    source.Clear();
    // Starts non-empty again, because an empty vector would pass even if the getter did nothing.
    std::vector<double> coefficients{7.0};
    source.GetResistanceFitCoefficients(coefficients);
    EXPECT_TRUE(coefficients.empty());
    EXPECT_EQ(source.GetResults().GetCount(), 0);
    EXPECT_EQ(source.GetResults().GetTypeCode(), 0);
}

TEST(QVXGasBloodStrapFOTEfforts, StrapEffortsSelectWithoutFlagIndex)
{
    QVXStrapRawEffort raw;
    QVXStrapTGVEffort TGV;
    // Set without an index and read with index 0, then the other way round below, which shows that
    // both forms reach the same flag.
    raw.SetSelected(true);
    TGV.SetSelected(true);
    EXPECT_TRUE(raw.IsSelected(0));
    EXPECT_TRUE(TGV.IsSelected(0));
    raw.SetSelected(false, 0);
    TGV.SetSelected(false, 0);
    EXPECT_FALSE(raw.IsSelected());
    EXPECT_FALSE(TGV.IsSelected());
    EXPECT_EQ(raw.GetErrorCodes(), "");
}

TEST(QVXStrapTGVEffort, NewEffortHoldsNoModelResults)
{
    QVXStrapTGVEffort effort;
    EXPECT_EQ(effort.GetSelectedModel(), -1);
    EXPECT_EQ(effort.GetErrors(), "");
    // Includes -1, the selected model of a new effort, so its fit can be asked for before any
    // model is chosen. The results use -1 for form, candidate range and candidate count, but 0 for
    // the estimate count.
    for (int model : {0, 1, 2, 3, -1})
    {
        const QVXStrapTGVEffort::STRAP_MODEL_RESULT result = effort.GetFitResults(model);
        EXPECT_EQ(result.FitForm, -1) << model;
        EXPECT_EQ(result.CandidateStart, -1) << model;
        EXPECT_EQ(result.CandidateEnd, -1) << model;
        EXPECT_EQ(result.CandidateCount, -1) << model;
        EXPECT_EQ(result.EstimateCount, 0) << model;
        EXPECT_EQ(result.TGV, 0.0) << model;
        EXPECT_EQ(result.Errors, "") << model;
    }
}

TEST(QVXStrapTGVEffort, CandidatesOfAnUnknownModelLeaveTheOutputAsItWas)
{
    QVXStrapTGVEffort effort;
    std::vector<double> candidates{1.0, 2.0};
    // Neither 3 nor -1 names a model here, so the vector passed in must keep both of its values.
    effort.GetTidalCandidates(candidates, 3);
    effort.GetShutterCandidates(candidates, -1);
    EXPECT_EQ(candidates, (std::vector<double>{1.0, 2.0}));
    // A known model without candidates behaves differently: the output is emptied, not left alone.
    effort.GetTidalCandidates(candidates, QVXStrapTGVEffort::Med);
    EXPECT_TRUE(candidates.empty());
    // Refilled because the call above emptied it; otherwise the last check would prove nothing.
    candidates = {1.0};
    effort.GetShutterCandidates(candidates, QVXStrapTGVEffort::High);
    EXPECT_TRUE(candidates.empty());
}
