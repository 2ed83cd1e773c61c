/*
 * Supplies a minimal effort class, a collection template for it and builders that put known
 * efforts into known stages. The collection can sit on either the typed or the plain efforts base,
 * so the same test data can exercise both. Efforts and collections record the calls made to their
 * overridden steps, which lets a test check what ran as well as the resulting values. Usually a
 * test builds efforts with Effort and BestOf, gathers them with CollectionOf and reads the
 * resulting order with KindsOf.
 */
#pragma once

#include "QVXAssert.h"
#include "QVXCollectionOf.h"
#include "QVXPFEffort.h"
#include "QVXPFEffortsCollection.h"
#include "QVXTypedEffortsCollection.h"

#include <string>
#include <vector>

// A small test written the way every pulmonary-function test is: an effort
// with two variables (1 a volume averaged over a stage, 2 a pressure whose
// stage minimum is taken) and a best-of rule, on the efforts-collection
// bases.
namespace testefforts
{
// The ids are the keys for GetVariable and SetVariable, and the best-of rule below names its
// variables by them.
constexpr int VOLUME = 1;
constexpr int PRESSURE = 2;

class TestEffort : public QVXPFEffort
{
public:
    TestEffort()
    {
        // Inside the constructor Clear resolves to this class's version, not to that of a derived
        // class.
        SetTestType(PF_TEST_TYPE_P100);
        Clear();
    }
    // The test type is set again after the base has cleared, so it holds whatever the base does to
    // it. The recorded steps are left alone and survive a Clear.
    void Clear() override
    {
        QVXPFEffort::Clear();
        m_volume = 0.0;
        m_pressure = 0.0;
        SetTestType(PF_TEST_TYPE_P100);
    }
    using QVXPFEffort::GetVariable;
    // The using line keeps the base's other GetVariable overloads visible, which this override
    // would otherwise hide.
    double GetVariable(int variableId) const override
    {
        switch (variableId)
        {
        case VOLUME:
            return m_volume;
        case PRESSURE:
            return m_pressure;
        default:
            // An unknown id is reported and reads as 0.0, which can't be told from a stored zero
            // by the value alone.
            QVX_REPORT("Invalid Test variable: %d.", variableId);
            return 0.0;
        }
    }
    void SetVariable(int variableId, double value) override
    {
        switch (variableId)
        {
        case VOLUME:
            m_volume = value;
            break;
        case PRESSURE:
            m_pressure = value;
            break;
        default:
            // An unknown id is reported and neither value changes.
            QVX_REPORT("Invalid Test variable: %d.", variableId);
        }
    }
    // Which steps ran, in order, so tests see what the collections call.
    void ComputeCrossTestVariables(QVXVisit*) override { steps += "C"; }
    void LookupCrossTestVariables(QVXVisit*) override { steps += "L"; }
    // The case of the letter keeps the force argument: F when forced, f when not.
    void ComputeFlowsAtVolumes(bool force, QVXVisit*) override { steps += force ? "F" : "f"; }

    // A lookup followed by a forced flow calculation reads "LF".
    std::string steps;

private:
    double m_volume = 0.0;
    double m_pressure = 0.0;
};

// The best-of rule: the stage mean of the volume and the stage minimum of
// the pressure.
template <typename Base> class TestEffortsCollectionOn : public QVXCollectionOf<TestEffort, Base>
{
public:
    TestEffortsCollectionOn() : QVXCollectionOf<TestEffort, Base>("Test effort") {}
    // The base depends on the template parameter, so its members are found only through this->.
    void InsertEmptyPredEffort() override
    {
        TestEffort row;
        this->InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        TestEffort row;
        this->InsertEmptySDEffortFrom(row);
    }
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        // A blank effort serves as the pattern for the best-of rows.
        TestEffort bestOf;
        this->InsertArtificialEffortsFrom(visit, bestOf);
    }

    // The stages whose best-of effort was calculated, by stage index.
    std::vector<int> calculatedStages;

protected:
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex, QVXVisit*) override
    {
        // Recorded before the branch, so plain collections list their stages too.
        calculatedStages.push_back(stage->GetIndex());
        // For the plain base this branch is discarded at compile time, so that base needs no stage
        // functions; artificialIndex then keeps the value passed in.
        if constexpr (std::is_base_of_v<QVXTypedEffortsCollection, Base>)
        {
            int rpLpIndex = -1;
            // Only this call's result becomes the artificial index; the result of the minimum call
            // is dropped. Both work with the same rpLpIndex variable.
            artificialIndex = this->SetStageMeanValues({VOLUME}, stage, rpLpIndex, 0);
            this->SetStageMinValues({PRESSURE}, stage, rpLpIndex, 0);
        }
    }
};

using TypedCollection = TestEffortsCollectionOn<QVXTypedEffortsCollection>;
using PlainCollection = TestEffortsCollectionOn<QVXPFEffortsCollection>;

inline QVXPFProtocolStage Stage(const std::string& label, uint8_t index, int32_t breaths, double dosage)
{
    QVXPFProtocolStage stage;
    stage.SetLabel(label);
    stage.SetIndex(index);
    stage.SetBreaths(breaths);
    stage.SetDosage(dosage);
    return stage;
}

// Inline constants, so all test sources that include this header share one object for each stage.
inline const QVXPFProtocolStage STAGE_A = Stage("Baseline", 1, 2, 0.5);
inline const QVXPFProtocolStage STAGE_B = Stage("Dose 1", 2, 1, 1.0);
inline const QVXPFProtocolStage STAGE_C = Stage("Dose 2", 3, 4, 1.0);

// One effort of the day of the tests.
inline TestEffort Effort(uint8_t kind, const QVXPFProtocolStage& stage, int minute, bool selected,
                         double volume = 0.0, double pressure = 0.0, int second = 0)
{
    TestEffort effort;
    effort.SetEffortTypeID(kind);
    effort.SetProtocolStage(stage);
    // Day and hour are fixed, so minute and second alone decide which of two efforts is earlier.
    effort.SetEffortTime(QVXOleDateTime(2024, 3, 1, 10, minute, second));
    effort.SetSelected(selected, 0);
    effort.SetVariable(VOLUME, volume);
    effort.SetVariable(PRESSURE, pressure);
    return effort;
}

// A best-of row as a test expects to find it: not selected, both variables zero and flagged
// artificial. The kind can be changed for rows that aren't stage results.
inline TestEffort BestOf(const QVXPFProtocolStage& stage, int minute, uint8_t kind = QVXPFEffort::KindStage)
{
    TestEffort effort = Effort(kind, stage, minute, false);
    effort.SetEffortArtificial(1);
    return effort;
}

// The collection type can't be deduced from the argument, so the caller names it, as in
// CollectionOf<TypedCollection>(efforts).
template <typename Collection> Collection CollectionOf(const std::vector<TestEffort>& efforts)
{
    Collection collection;
    for (const TestEffort& effort : efforts)
        collection.Append(effort);
    // Cleared after the last append, so a modified flag seen later comes from the test's own
    // action.
    collection.ClearModifiedFlags();
    return collection;
}

// The kinds in collection order.
template <typename Collection> std::vector<int> KindsOf(const Collection& collection)
{
    // Kinds are set as uint8_t; holding them as int makes a failed comparison print numbers, not
    // characters.
    std::vector<int> kinds;
    for (const TestEffort& effort : collection.GetItems())
        kinds.push_back(effort.GetEffortTypeID());
    return kinds;
}
} // namespace testefforts
