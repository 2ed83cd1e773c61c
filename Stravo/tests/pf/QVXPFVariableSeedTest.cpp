#include "QVXPFPredictedSeed.h"
#include "QVXPFVariableSeed.h"
#include "QVXStravoRegistry.h"

#include "QVXDataStore.h"
#include "QVXPFPredictedCalculator.h"
#include "QVXPredAuthor.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXPredVariable.h"
#include "QVXDbConnection.h"
#include "QVXRaceCorrectionsCollection.h"
#include "QVXSplineRecord.h"
#include "QVXTestFolder.h"
#include "QVXVariable.h"
#include "QVXVariablesCollection.h"
#include "QVXVisit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
QVXVariablesCollection Loaded(QVXDataStore& dataStore, PF_TEST_TYPE testType)
{
    QVXVariablesCollection variables;
    variables.SetTestType(testType);
    dataStore.Load(&variables, 0);
    return variables;
}

const QVXVariable* Find(const QVXVariablesCollection& variables, int id)
{
    const int index = variables.FindVariable(id);
    return index >= 0 ? variables.GetItemAs(index) : nullptr;
}

const QVXPredAuthor* AuthorNamed(const QVXPredAuthorsCollection& authors, const std::string& name)
{
    for (int index = 0; index < authors.GetCount(); ++index)
        if (authors.GetItemAs(index)->GetName() == name)
            return authors.GetItemAs(index);
    return nullptr;
}
} // namespace

TEST(QVXPFVariableSeedTest, AFreshDatabaseGetsTheGridVariablesOnceAndASiteKeepsItsOwn)
{
    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    // A site that defined its MVV results itself.
    QVXVariable own;
    own.SetVariableId(48);
    own.SetTableName("[MVVData]");
    own.SetUserName("MVV (site)");
    ASSERT_EQ(dataStore.Store(&own), DS_STORE_SUCCESS) << dataStore.GetLastError();

    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
    const QVXVariablesCollection fvc = Loaded(dataStore, PF_TEST_TYPE_FVC);
    EXPECT_EQ(size_t(fvc.GetCount()), QVXPFVariableSeed::Definitions(PF_TEST_TYPE_FVC).size());
    struct Expected
    {
        int id;
        const char* name;
        const char* unit;
        bool ratio;
    } expected[] = {
        {2, "FVC", "L", false},      {4, "FEV1", "L", false},     {23, "FEFMax", "L/s", false},
        {69, "FEV1FEV6", "%", true}, {55, "PEF", "L/min", false},
    };
    for (const Expected& each : expected)
    {
        const QVXVariable* variable = Find(fvc, each.id);
        ASSERT_NE(variable, nullptr) << each.id;
        EXPECT_EQ(variable->GetUserName(), each.name);
        EXPECT_EQ(variable->GetFieldName(), each.name);
        EXPECT_EQ(variable->GetUnit(), each.unit);
        EXPECT_EQ(variable->GetRatio(), each.ratio);
        EXPECT_EQ(variable->GetTestType(), PF_TEST_TYPE_FVC);
    }
    const QVXVariablesCollection mvv = Loaded(dataStore, PF_TEST_TYPE_MVV);
    ASSERT_EQ(mvv.GetCount(), 1);
    EXPECT_EQ(mvv.GetItemAs(0)->GetUserName(), "MVV (site)");
}

namespace
{
// The GLI-2012 median and coefficient of variation of each seeded variable,
// computed once, independently, from the published coefficients and the
// shipped spline values (FEV1/FVC here in percent).
struct GLIExpected
{
    int sex;
    int race; // the patient's race code, 1 Caucasian, 2 Black, 3 Hispanic, 4 Asian
    double age;
    double heightCm;
    int variableId;
    double median;
    double variation;
};

const GLIExpected GLI_EXPECTED[] = {
    {1, 1, 45.0, 175.0, 4, 3.937246, 0.125588}, {1, 1, 45.0, 175.0, 2, 4.937120, 0.128736},
    {1, 1, 45.0, 175.0, 9, 80.0704, 0.073621},  {1, 1, 45.0, 175.0, 24, 3.753126, 0.304541},
    {2, 2, 60.0, 162.0, 4, 2.137391, 0.160771}, {2, 2, 60.0, 162.0, 2, 2.690565, 0.163295},
    {2, 2, 60.0, 162.0, 9, 79.8079, 0.086865},  {2, 2, 60.0, 162.0, 24, 1.997069, 0.417991},
    {1, 3, 45.0, 175.0, 4, 3.937246, 0.125588}, {1, 4, 45.0, 175.0, 4, 3.668128, 0.127028},
};

std::string ConfigurationFolder()
{
    QVXStravoRegistry settings;
    settings.Load();
    return settings.GetConfigurationFolder();
}

QVXVariablesCollection FVCVariables(QVXDataStore& dataStore)
{
    return Loaded(dataStore, PF_TEST_TYPE_FVC);
}
} // namespace

// A first start gets one author whose GLI-2012 equations, chosen for every
// sex and age band, give the published values through the computation the
// visit hub and the calculator run; its variables are the ones marked.
TEST(QVXPFPredictedSeedTest, AFreshDatabaseComputesGLI2012PredictedValues)
{
    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(dataStore));
    // Once only.
    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(dataStore));

    QVXPredAuthorsCollection authors;
    ASSERT_EQ(dataStore.Load(&authors, 1), DS_LOAD_SUCCESS);
    ASSERT_EQ(authors.GetCount(), 2);
    const QVXPredAuthor* author = AuthorNamed(authors, "GLI-2012");
    ASSERT_NE(author, nullptr);
    EXPECT_FALSE(author->GetIgnoreRace());
    EXPECT_EQ(author->GetVariables().GetCount(), 12); // predicted, SD and power of four variables
    // NHANES III serves FEV6 and FEV1/FEV6 alone, with the ages it covers.
    ASSERT_NE(AuthorNamed(authors, "NHANES III"), nullptr);
    EXPECT_EQ(AuthorNamed(authors, "NHANES III")->GetVariables().GetCount(), 10);

    // What Select Authors lists: the marked variables of the tests it shows.
    QVXVariablesCollection marked;
    marked.SetTestType(254);
    dataStore.Load(&marked, 1);
    std::set<int> markedIds;
    for (const QVXVariable& variable : marked.GetItems())
        markedIds.insert(variable.GetVariableId());
    EXPECT_EQ(markedIds, (std::set<int>{2, 4, 7, 9, 24, 69}));

    QVXPredSelectedAuthorsCollection chosen;
    ASSERT_EQ(dataStore.Load(&chosen), DS_LOAD_SUCCESS);
    // Six variables, two sexes, three bands, three equation types; NHANES
    // III's two variables also the first and the last age they cover.
    EXPECT_EQ(chosen.GetCount(), 108 + 2 * 2 * 3 * 2);

    const QVXVariablesCollection variables = FVCVariables(dataStore);
    const QVXRaceCorrectionsCollection corrections;
    for (const GLIExpected& expected : GLI_EXPECTED)
    {
        const std::string what = "variable " + std::to_string(expected.variableId) + ", sex " +
                                 std::to_string(expected.sex) + ", race " + std::to_string(expected.race);
        QVXPFPredictedCalculator calculator(
            {}, variables, chosen, corrections, QVXSplineRecord::PathIn(ConfigurationFolder()),
            [&what](const std::string& text) { ADD_FAILURE() << what << text; });
        QVXPFPredictedInputs inputs;
        inputs.sex = expected.sex;
        inputs.age = expected.age;
        inputs.heightCm = expected.heightCm;
        inputs.heightMeters = expected.heightCm / 100.0;
        inputs.heightInches = expected.heightCm / 2.54;
        calculator.SetInputs(inputs, expected.race);
        calculator.Compute();
        bool found = false;
        for (const QVXPFPredictedCalculator::Row& row : calculator.GetRows())
        {
            if (row.variableId != expected.variableId)
                continue;
            found = true;
            EXPECT_EQ(row.author, "GLI-2012") << what;
            EXPECT_TRUE(row.error.empty()) << what << ": " << row.error;
            const double wanted =
                row.rowType == QVXPFPredictedCalculator::PredictedRow ? expected.median : expected.variation;
            EXPECT_NEAR(row.value, wanted, wanted * 1e-5)
                << what << " row " << row.rowType << ": " << row.formula;
        }
        EXPECT_TRUE(found) << what;
    }
}

namespace
{
// GLI-2012 median and lower limit of normal (5th percentile) of FEV1, FVC
// and FEV1/FVC (percent), computed once, independently, from the published
// coefficients (L = q0 + q1 ln A + L spline, M = exp(a0 + a1 ln H + a2 ln A
// + M spline), S = exp(p0 + p1 ln A + S spline), LLN = M (1 - 1.645 L S)^(1/L))
// and the shipped spline table, Caucasian, its quarter-year rows
// interpolated linearly (12.4 lies 0.6 of the way from 12.25 to 12.5).
struct GLILimits
{
    int sex;
    double age;
    double heightCm;
    int variableId;
    double median;
    double lowerLimit;
};

constexpr int FVC_ID = 2;
constexpr int FEV1_ID = 4;
constexpr int RATIO_ID = 9;

const GLILimits GLI_LIMITS[] = {
    {1, 8.0, 128.0, FEV1_ID, 1.59855, 1.27979},     {1, 8.0, 128.0, FVC_ID, 1.82196, 1.46021},
    {1, 8.0, 128.0, RATIO_ID, 88.36288, 76.86140},  {1, 12.4, 152.0, FEV1_ID, 2.58137, 2.08499},
    {1, 12.4, 152.0, FVC_ID, 3.01769, 2.45192},     {1, 12.4, 152.0, RATIO_ID, 86.00162, 75.25236},
    {1, 25.0, 178.0, FEV1_ID, 4.63756, 3.73796},    {1, 25.0, 178.0, FVC_ID, 5.54924, 4.48880},
    {1, 25.0, 178.0, RATIO_ID, 84.14461, 72.63189}, {1, 70.0, 175.0, FEV1_ID, 3.10446, 2.24337},
    {1, 70.0, 175.0, FVC_ID, 4.09065, 3.03580},     {1, 70.0, 175.0, RATIO_ID, 76.17301, 62.75364},
    {1, 85.0, 172.0, FEV1_ID, 2.53928, 1.72411},    {1, 85.0, 172.0, FVC_ID, 3.44665, 2.45162},
    {1, 85.0, 172.0, RATIO_ID, 74.46523, 58.96081}, {2, 8.0, 126.0, FEV1_ID, 1.47834, 1.18432},
    {2, 8.0, 126.0, FVC_ID, 1.64841, 1.32374},      {2, 8.0, 126.0, RATIO_ID, 90.26606, 79.36144},
    {2, 12.4, 151.0, FEV1_ID, 2.51098, 2.02242},    {2, 12.4, 151.0, FVC_ID, 2.83101, 2.28677},
    {2, 12.4, 151.0, RATIO_ID, 89.17599, 78.30421}, {2, 25.0, 165.0, FEV1_ID, 3.38684, 2.72174},
    {2, 25.0, 165.0, FVC_ID, 3.94416, 3.15097},     {2, 25.0, 165.0, RATIO_ID, 86.41219, 74.76686},
    {2, 70.0, 160.0, FEV1_ID, 2.13591, 1.55606},    {2, 70.0, 160.0, FVC_ID, 2.74898, 2.00683},
    {2, 70.0, 160.0, RATIO_ID, 78.27779, 64.98486}, {2, 85.0, 158.0, FEV1_ID, 1.70639, 1.17040},
    {2, 85.0, 158.0, FVC_ID, 2.25800, 1.54893},     {2, 85.0, 158.0, RATIO_ID, 76.74706, 61.37698},
};

// The seeded set-up of a fresh database: its choices and FVC variables.
struct SeededDatabase
{
    SeededDatabase()
    {
        EXPECT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
        EXPECT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
        EXPECT_TRUE(QVXPFPredictedSeed::StoreMissing(dataStore));
        EXPECT_EQ(dataStore.Load(&chosen), DS_LOAD_SUCCESS);
        variables = FVCVariables(dataStore);
    }

    // The visit of a Caucasian patient with the predicted values the visit
    // hub stores.
    QVXVisit VisitFor(int sex, double age, double heightCm, int race = 1)
    {
        QVXPFPredictedCalculator calculator({}, variables, chosen, corrections,
                                            QVXSplineRecord::PathIn(ConfigurationFolder()),
                                            [](const std::string& text) { ADD_FAILURE() << text; });
        QVXPFPredictedInputs inputs;
        inputs.sex = sex;
        inputs.age = age;
        inputs.heightCm = heightCm;
        inputs.heightMeters = heightCm / 100.0;
        inputs.heightInches = heightCm / 2.54;
        calculator.SetInputs(inputs, race);
        calculator.Compute();
        QVXVisit visit;
        calculator.StoreResults(visit);
        return visit;
    }

    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    QVXPredSelectedAuthorsCollection chosen;
    QVXVariablesCollection variables;
    QVXRaceCorrectionsCollection corrections;
};
} // namespace

// The seeded equations reach the visit as GLI's LMS values: the median and
// the 5th percentile that screens, reports and interpretation read, with the
// limit factor the seed gives the variables.
TEST(QVXPFPredictedSeedTest, GivesGLI2012LimitsThroughTheVisit)
{
    SeededDatabase seeded;
    for (const GLILimits& expected : GLI_LIMITS)
    {
        const std::string what = "variable " + std::to_string(expected.variableId) + ", sex " +
                                 std::to_string(expected.sex) + ", age " + std::to_string(expected.age);
        const QVXVariable* variable = Find(seeded.variables, expected.variableId);
        ASSERT_NE(variable, nullptr) << what;
        EXPECT_NEAR(variable->Get95Percent(), 1.645, 1e-6) << what;
        QVXVisit visit = seeded.VisitFor(expected.sex, expected.age, expected.heightCm);
        const double median = visit.GetPFValue(PF_TEST_TYPE_FVC, expected.variableId, PF_DATA_TYPE_Pred,
                                               variable->Get95Percent());
        const double lowerLimit = visit.GetPFValue(PF_TEST_TYPE_FVC, expected.variableId, PF_DATA_TYPE_LLN,
                                                   variable->Get95Percent());
        EXPECT_NEAR(median, expected.median, expected.median * 1e-3) << what;
        EXPECT_NEAR(lowerLimit, expected.lowerLimit, expected.lowerLimit * 1e-3) << what;
    }
}

// A database seeded before the author had power equations gets them, and
// its variables GLI's limit factor, at the next start.
TEST(QVXPFPredictedSeedTest, AnEarlierGLIAuthorGetsItsPowerEquations)
{
    SeededDatabase seeded;
    QVXDbConnection& database = *seeded.dataStore.GetPatientDatabase();
    ASSERT_TRUE(database.Execute("DELETE FROM PredVariable WHERE PredVariableType = 2"));
    for (int id : QVXPFPredictedSeed::VariableIds())
    {
        QVXVariable variable;
        variable.SetVariableId(id);
        ASSERT_EQ(seeded.dataStore.Load(&variable), DS_LOAD_SUCCESS);
        variable.Set95Percent(0.0);
        variable.SetModified(true);
        ASSERT_EQ(seeded.dataStore.Store(&variable), DS_STORE_SUCCESS);
    }

    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(seeded.dataStore));
    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(seeded.dataStore));
    QVXPredAuthorsCollection authors;
    ASSERT_EQ(seeded.dataStore.Load(&authors, 1), DS_LOAD_SUCCESS);
    ASSERT_EQ(authors.GetCount(), 2);
    ASSERT_NE(AuthorNamed(authors, "GLI-2012"), nullptr);
    EXPECT_EQ(AuthorNamed(authors, "GLI-2012")->GetVariables().GetCount(), 12);
    seeded.chosen.Clear();
    ASSERT_EQ(seeded.dataStore.Load(&seeded.chosen), DS_LOAD_SUCCESS);
    seeded.variables = FVCVariables(seeded.dataStore);
    const QVXVariable* fev1 = Find(seeded.variables, FEV1_ID);
    ASSERT_NE(fev1, nullptr);
    EXPECT_NEAR(fev1->Get95Percent(), 1.645, 1e-6);
    QVXVisit visit = seeded.VisitFor(1, 70.0, 175.0);
    EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FEV1_ID, PF_DATA_TYPE_LLN, 1.645), 2.24337, 2.24337e-3);
}

// A 70-year-old man of 175 cm with a normal FEV1 of 2.6 L: above his lower
// limit, not marked, with GLI's z-score and upper limit.
TEST(QVXPFPredictedSeedTest, ANormalValueIsNotMarkedAndHasGLIsZScore)
{
    SeededDatabase seeded;
    QVXVisit visit = seeded.VisitFor(1, 70.0, 175.0);
    QVXFVCEffort pre;
    pre.SetEffortTypeID(QVXPFEffort::KindPre);
    pre.SetEffortTime(QVXOleDateTime(2024, 5, 6, 10, 0, 0));
    pre.SetVariable(FEV1_ID, 2.6);
    pre.SetVariable(FVC_ID, 3.5);
    pre.SetVariable(RATIO_ID, 74.3);
    visit.GetFVCEfforts().Append(pre);

    const struct
    {
        int id;
        double zScore;
        double upperLimit;
    } cases[] = {{FEV1_ID, -0.97979, 3.90929}, {FVC_ID, -0.91795, 5.15997}, {RATIO_ID, -0.24343, 88.05055}};
    for (const auto& [id, zScore, upperLimit] : cases)
    {
        const QVXVariable* variable = Find(seeded.variables, id);
        ASSERT_NE(variable, nullptr) << id;
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, id, PF_DATA_TYPE_ZScore, 1.645), zScore, 1e-3) << id;
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, id, PF_DATA_TYPE_ULN, 1.645), upperLimit,
                    upperLimit * 1e-3)
            << id;
        EXPECT_FALSE(visit.IsOutsideNormalRange(variable, PF_DATA_TYPE_Pre)) << id;
    }
}

// On GLI's limits a spirometry value is abnormal only below the lower
// limit; a variable with a predicted and SD row keeps both limits.
TEST(QVXPFPredictedSeedTest, OnlyLowSpirometryIsMarkedOnGLIsLimits)
{
    SeededDatabase seeded;
    // FEV6 with a predicted row of 3.9 L and an SD row of 0.4 L.
    constexpr int FEV6_ID = QVXFVCEffort::FEV6;
    QVXVariable fev6;
    fev6.SetVariableId(FEV6_ID);
    fev6.SetTestType(PF_TEST_TYPE_FVC);
    fev6.Set95Percent(1.645);

    const struct
    {
        int id;
        double value;
        bool marked;
    } cases[] = {
        {FEV1_ID, 2.2, true},   {FEV1_ID, 2.6, false},   {FEV1_ID, 4.5, false}, // ULN 3.91
        {FVC_ID, 2.9, true},    {FVC_ID, 6.0, false},                           // ULN 5.16
        {RATIO_ID, 60.0, true}, {RATIO_ID, 95.0, false},                        // ULN 88.05
        {FEV6_ID, 3.0, true},   {FEV6_ID, 3.9, false},   {FEV6_ID, 4.8, true},
    };
    for (const auto& c : cases)
    {
        QVXVisit visit = seeded.VisitFor(1, 70.0, 175.0);
        visit.SetPredictedValue(PF_TEST_TYPE_FVC, FEV6_ID, 3.9, 0.4, 0.0);
        QVXFVCEffort pre;
        pre.SetEffortTypeID(QVXPFEffort::KindPre);
        pre.SetEffortTime(QVXOleDateTime(2024, 5, 6, 10, 0, 0));
        pre.SetVariable(c.id, c.value);
        visit.GetFVCEfforts().Append(pre);
        const QVXVariable* variable = c.id == FEV6_ID ? &fev6 : Find(seeded.variables, c.id);
        ASSERT_NE(variable, nullptr) << c.id;
        EXPECT_EQ(visit.IsOutsideNormalRange(variable, PF_DATA_TYPE_Pre), c.marked) << c.id << " " << c.value;
    }
}

// A site that set up its own author and choices keeps them as they are.
TEST(QVXPFPredictedSeedTest, ASiteWithItsOwnAuthorKeepsItsSetUp)
{
    QVXFreshSettings fresh;
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(dataStore));
    QVXPredAuthor own;
    own.Clear();
    own.SetName("Site 1999");
    QVXPredVariable equation;
    equation.SetVariableId(4);
    equation.SetCaucasianMaleAdult("=0.04*HeightCm-2.0");
    own.GetVariables().Append(equation);
    ASSERT_EQ(dataStore.Store(&own), DS_STORE_SUCCESS) << dataStore.GetLastError();
    QVXPredSelectedAuthorsCollection chosen;
    QVXPredSelectedAuthor item;
    item.SetAuthor(own);
    item.SetVariableId(4);
    item.SetSex(QVXPredSelectedAuthor::Male);
    item.SetAgeBand(QVXPredSelectedAuthor::Adult);
    chosen.Append(item);
    ASSERT_EQ(dataStore.Store(&chosen), DS_STORE_SUCCESS) << dataStore.GetLastError();

    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(dataStore));

    QVXPredAuthorsCollection authors;
    dataStore.Load(&authors, 0);
    ASSERT_EQ(authors.GetCount(), 1);
    EXPECT_EQ(authors.GetItemAs(0)->GetName(), "Site 1999");
    QVXPredSelectedAuthorsCollection reloaded;
    ASSERT_EQ(dataStore.Load(&reloaded), DS_LOAD_SUCCESS);
    ASSERT_EQ(reloaded.GetCount(), 1);
    EXPECT_EQ(reloaded.GetItemAs(0)->GetAuthor().GetName(), "Site 1999");
    const QVXVariablesCollection variables = FVCVariables(dataStore);
    for (int id : QVXPFPredictedSeed::VariableIds())
        EXPECT_FALSE(Find(variables, id)->GetCalcPredicteds()) << id;
}

namespace
{
// NHANES III (Hankinson et al. 1999) FEV6 (L) and FEV1/FEV6 (%) with their
// lower limits of normal, computed once, independently, from the paper's
// tables: males below 20 and females below 18 take the younger equations.
struct HankinsonExpected
{
    int sex;
    int race; // 1 Caucasian, 2 Black (African-American), 3 Hispanic (Mexican-American)
    double age;
    double heightCm;
    double fev6;
    double fev6LowerLimit;
    double ratio;
    double ratioLowerLimit;
};

const HankinsonExpected HANKINSON_EXPECTED[] = {
    {1, 1, 70.0, 175.0, 3.99817, 3.12077, 77.6660, 68.6980},
    {2, 1, 45.0, 162.0, 3.52037, 2.84643, 83.0735, 74.2735},
    {1, 1, 16.0, 170.0, 4.45406, 3.62608, 85.1288, 76.1608},
    {2, 1, 17.0, 160.0, 3.60510, 2.94769, 87.4499, 78.6499},
    {1, 2, 50.0, 180.0, 4.21130, 3.26198, 82.3160, 72.4540},
    {2, 3, 30.0, 158.0, 3.52192, 2.86637, 86.6540, 78.0240},
};
constexpr int FEV6_ID = 7;
constexpr int FEV1FEV6_ID = 69;
} // namespace

// GLI-2012 has no FEV6: the first start gives FEV6 and FEV1/FEV6 NHANES III's
// predicted values and its own lower limits of normal, whichever way the
// program's "Limit Calculations" setting computes other authors' limits.
TEST(QVXPFPredictedSeedTest, GivesNHANESIIIFEV6AndFEV1FEV6WithTheirOwnLowerLimits)
{
    SeededDatabase seeded;
    const int32_t setting = QVXVisit::GetLLULNCalcAlgorithm();
    for (int32_t algorithm : {1, 2})
    {
        QVXVisit::SetLLULNCalcAlgorithm(algorithm);
        for (const HankinsonExpected& expected : HANKINSON_EXPECTED)
        {
            const std::string what = "sex " + std::to_string(expected.sex) + ", race " +
                                     std::to_string(expected.race) + ", age " + std::to_string(expected.age) +
                                     ", limits " + std::to_string(algorithm);
            QVXVisit visit = seeded.VisitFor(expected.sex, expected.age, expected.heightCm, expected.race);
            const struct
            {
                int id;
                double predicted;
                double lowerLimit;
            } values[] = {{FEV6_ID, expected.fev6, expected.fev6LowerLimit},
                          {FEV1FEV6_ID, expected.ratio, expected.ratioLowerLimit}};
            for (const auto& value : values)
            {
                const QVXVariable* variable = Find(seeded.variables, value.id);
                ASSERT_NE(variable, nullptr) << what;
                const double factor = variable->Get95Percent();
                EXPECT_NEAR(factor, 1.645, 1e-6) << what;
                EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, value.id, PF_DATA_TYPE_Pred, factor),
                            value.predicted, 1e-4)
                    << what << " variable " << value.id;
                EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, value.id, PF_DATA_TYPE_LLN, factor),
                            value.lowerLimit, 1e-4)
                    << what << " variable " << value.id;
            }
        }
    }
    QVXVisit::SetLLULNCalcAlgorithm(setting);
}

// A database the first start seeded with GLI-2012 alone gets NHANES III for
// FEV6 and FEV1/FEV6 at the next start; one where a site chose an author for
// FEV6 is left as it is.
TEST(QVXPFPredictedSeedTest, AnEarlierGLIOnlyDatabaseGetsNHANESIIIForFEV6)
{
    for (bool siteChoseFEV6 : {false, true})
    {
        SeededDatabase seeded;
        QVXDbConnection& database = *seeded.dataStore.GetPatientDatabase();
        ASSERT_TRUE(database.Execute("DELETE FROM PredSelectedAuthors WHERE ParamsDefID IN (7, 69)"));
        ASSERT_TRUE(database.Execute("DELETE FROM PredVariable WHERE ParamsDefID IN (7, 69)"));
        ASSERT_TRUE(database.Execute("DELETE FROM PredAuthor WHERE PredAuthorName = 'NHANES III'"));
        QVXPredAuthorsCollection before;
        ASSERT_EQ(seeded.dataStore.Load(&before, 1), DS_LOAD_SUCCESS);
        ASSERT_EQ(before.GetCount(), 1);
        if (siteChoseFEV6)
        {
            QVXPredAuthor gli = *before.GetItemAs(0);
            ASSERT_EQ(seeded.dataStore.Load(&gli), DS_LOAD_SUCCESS);
            QVXPredVariable equation;
            equation.SetVariableId(FEV6_ID);
            equation.SetVariableType(0);
            equation.SetCaucasianMaleAdult("=4");
            gli.GetVariables().Append(equation);
            gli.SetModified(true);
            ASSERT_EQ(seeded.dataStore.Store(&gli), DS_STORE_SUCCESS);
            QVXPredSelectedAuthorsCollection chosen;
            ASSERT_EQ(seeded.dataStore.Load(&chosen), DS_LOAD_SUCCESS);
            QVXPredSelectedAuthor item;
            item.SetAuthor(gli);
            item.SetVariableId(FEV6_ID);
            item.SetSex(1);
            item.SetAgeBand(2);
            chosen.Append(item);
            ASSERT_EQ(seeded.dataStore.Store(&chosen), DS_STORE_SUCCESS);
        }

        ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(seeded.dataStore));
        ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(seeded.dataStore));
        QVXPredAuthorsCollection after;
        ASSERT_EQ(seeded.dataStore.Load(&after, 1), DS_LOAD_SUCCESS);
        EXPECT_EQ(after.GetCount(), siteChoseFEV6 ? 1 : 2);
        if (siteChoseFEV6)
            continue;
        seeded.chosen.Clear();
        ASSERT_EQ(seeded.dataStore.Load(&seeded.chosen), DS_LOAD_SUCCESS);
        QVXVisit visit = seeded.VisitFor(1, 70.0, 175.0);
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FEV6_ID, PF_DATA_TYPE_LLN, 1.645), 3.12077, 1e-4);
        // GLI's own choices stay.
        EXPECT_NEAR(visit.GetPFValue(PF_TEST_TYPE_FVC, FEV1_ID, PF_DATA_TYPE_LLN, 1.645), 2.24337,
                    2.24337e-3);
    }
}

// A predicted value is given only inside the ages its source covers:
// GLI-2012's table 3 to 95 years, NHANES III's paper 8 to 80 years. Outside,
// the predicted and the SD row of each variable say why in words, and the
// visit holds no predicted value for it.
TEST(QVXPFPredictedSeedTest, GivesPredictedValuesOnlyInsideTheAgesTheirSourcesCover)
{
    SeededDatabase seeded;
    const struct
    {
        double age;
        const char* ageText;
        bool gli;
        bool nhanes;
    } cases[] = {
        {2.9, "2.9", false, false},  {3.0, "3.0", true, false},    {7.0, "7.0", true, false},
        {8.0, "8.0", true, true},    {80.0, "80.0", true, true},   {81.0, "81.0", true, false},
        {95.0, "95.0", true, false}, {95.5, "95.5", false, false}, {96.0, "96.0", false, false},
    };
    const struct
    {
        int id;
        const char* name;
        bool gli;
    } variables[] = {{FVC_ID, "FVC", true},
                     {FEV1_ID, "FEV1", true},
                     {RATIO_ID, "FEV1/FVC", true},
                     {FEV6_ID, "FEV6", false},
                     {FEV1FEV6_ID, "FEV1FEV6", false}};
    for (const auto& c : cases)
    {
        QVXPFPredictedCalculator calculator({}, seeded.variables, seeded.chosen, seeded.corrections,
                                            QVXSplineRecord::PathIn(ConfigurationFolder()),
                                            [](const std::string& text) { ADD_FAILURE() << text; });
        QVXPFPredictedInputs inputs;
        inputs.sex = 1;
        inputs.age = c.age;
        inputs.heightCm = c.age < 10.0 ? 110.0 : 172.0;
        inputs.heightMeters = inputs.heightCm / 100.0;
        calculator.SetInputs(inputs, 1);
        calculator.Compute();
        QVXVisit visit;
        calculator.StoreResults(visit);
        for (const auto& variable : variables)
        {
            const bool inside = variable.gli ? c.gli : c.nhanes;
            const std::string reason =
                inside
                    ? std::string()
                    : std::string("No ") + variable.name + " value for the age of " + c.ageText + " years: " +
                          (variable.gli ? "the table covers 3 to 95 years."
                                        : "the equations of NHANES III cover 8 to 80 years.");
            int rows = 0;
            for (const QVXPFPredictedCalculator::Row& row : calculator.GetRows())
                if (row.variableId == variable.id)
                {
                    ++rows;
                    EXPECT_EQ(row.error, reason) << c.age << " " << variable.name << " row " << row.rowType;
                }
            EXPECT_EQ(rows, 2) << variable.name;
            const double predicted =
                visit.GetPFValue(PF_TEST_TYPE_FVC, variable.id, PF_DATA_TYPE_Pred, 1.645);
            EXPECT_EQ(predicted > 0.0, inside) << c.age << " " << variable.name << " " << predicted;
        }
    }
}

// NHANES III's limits are LMS limits like GLI's: a large FEV6 or FEV1/FEV6
// is no finding, a low one is; a man of 70 and 175 cm (FEV6 3.998 L, its
// lower limit 3.121 L; FEV1/FEV6 77.67 %, lower limit 68.70 %).
TEST(QVXPFPredictedSeedTest, FEV6AndFEV1FEV6OnNHANESLimitsAreAbnormalOnlyWhenLow)
{
    SeededDatabase seeded;
    const struct
    {
        int id;
        double value;
        bool marked;
        bool aboveUpperLimit;
    } cases[] = {
        {FEV6_ID, 3.0, true, false},      {FEV6_ID, 3.2, false, false},      {FEV6_ID, 5.2, false, true},
        {FEV1FEV6_ID, 65.0, true, false}, {FEV1FEV6_ID, 70.0, false, false}, {FEV1FEV6_ID, 92.0, false, true},
    };
    for (const auto& c : cases)
    {
        QVXVisit visit = seeded.VisitFor(1, 70.0, 175.0);
        const QVXVariable* variable = Find(seeded.variables, c.id);
        ASSERT_NE(variable, nullptr) << c.id;
        const double upperLimit = visit.GetPFValue(PF_TEST_TYPE_FVC, c.id, PF_DATA_TYPE_ULN, 1.645);
        EXPECT_EQ(c.value > upperLimit, c.aboveUpperLimit) << c.id << " " << c.value << " " << upperLimit;
        QVXFVCEffort pre;
        pre.SetEffortTypeID(QVXPFEffort::KindPre);
        pre.SetEffortTime(QVXOleDateTime(2024, 5, 6, 10, 0, 0));
        pre.SetVariable(c.id, c.value);
        visit.GetFVCEfforts().Append(pre);
        EXPECT_EQ(visit.IsOutsideNormalRange(variable, PF_DATA_TYPE_Pre), c.marked) << c.id << " " << c.value;
    }
}

// A database seeded before NHANES III gave the ages it covers gets them at
// the next start: a man of 85 then has no NHANES III FEV6.
TEST(QVXPFPredictedSeedTest, AnEarlierNHANESIIIGetsTheAgesItCovers)
{
    SeededDatabase seeded;
    QVXDbConnection& database = *seeded.dataStore.GetPatientDatabase();
    ASSERT_TRUE(database.Execute("DELETE FROM PredVariable WHERE PredVariableType IN (3, 4)"));
    seeded.chosen.Clear();
    ASSERT_EQ(seeded.dataStore.Load(&seeded.chosen), DS_LOAD_SUCCESS);
    EXPECT_GT(seeded.VisitFor(1, 85.0, 172.0).GetPFValue(PF_TEST_TYPE_FVC, FEV6_ID, PF_DATA_TYPE_Pred, 1.645),
              0.0);

    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(seeded.dataStore));
    seeded.chosen.Clear();
    ASSERT_EQ(seeded.dataStore.Load(&seeded.chosen), DS_LOAD_SUCCESS);
    EXPECT_EQ(seeded.VisitFor(1, 85.0, 172.0).GetPFValue(PF_TEST_TYPE_FVC, FEV6_ID, PF_DATA_TYPE_Pred, 1.645),
              0.0);
    EXPECT_GT(seeded.VisitFor(1, 80.0, 172.0).GetPFValue(PF_TEST_TYPE_FVC, FEV6_ID, PF_DATA_TYPE_Pred, 1.645),
              0.0);
}
