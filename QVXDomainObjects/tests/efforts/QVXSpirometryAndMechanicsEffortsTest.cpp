/*
 * Checks the effort classes of the single tests, first by rules they share and then by what is
 * special to each. The shared tests loop over Cases(), a table that gives each class its variable
 * ids, its message and functions to create and copy it, and they work through the base class
 * QVXPFEffort. The later tests use the concrete classes for codes, source types, options and
 * selection flags. Reports are captured where a test expects certain messages or none, so an
 * unexpected message fails it too.
 */
#include "QVXDynamicEffort.h"
#include "QVXFRCEffort.h"
#include "QVXFVCEffort.h"
#include "QVXMIPMEPEffort.h"
#include "QVXMVVEffort.h"
#include "QVXP100Effort.h"
#include "QVXPlethEffort.h"
#include "QVXSVCEffort.h"
#include "QVXStaticEffort.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One effort class: its test type, every variable id it owns, the start of
// its invalid-variable message and an id it does not own.
struct EffortCase
{
    std::string className;
    PF_TEST_TYPE testType;
    // Plain numbers instead of the classes' constants, so a constant whose value changes no longer
    // matches the table.
    std::vector<int> ids;
    // The whole message is this prefix, the id and a full stop, as in "Invalid SVC variable: 2.".
    std::string messagePrefix;
    // Often an id that another class owns, such as 2, which is valid for FVC but not for SVC.
    int foreignId;
    // These three functions hide the concrete type, so one loop can create, copy and assign
    // efforts of different classes.
    std::function<std::unique_ptr<QVXPFEffort>()> make;
    std::function<std::unique_ptr<QVXPFEffort>(const QVXPFEffort&)> copyConstruct;
    // Both efforts must be of the class of this case; otherwise the dynamic_cast to a reference
    // throws std::bad_cast.
    std::function<void(QVXPFEffort&, const QVXPFEffort&)> assign;
};

// Builds a table row for one effort class. The lambdas capture nothing and carry the class only as
// a template argument, so they stay valid after this call returns.
template <typename Effort>
EffortCase Case(std::string className, PF_TEST_TYPE testType, std::vector<int> ids, std::string messagePrefix,
                int foreignId)
{
    return {std::move(className),
            testType,
            std::move(ids),
            std::move(messagePrefix),
            foreignId,
            [] { return std::make_unique<Effort>(); },
            [](const QVXPFEffort& other)
            { return std::make_unique<Effort>(dynamic_cast<const Effort&>(other)); },
            [](QVXPFEffort& target, const QVXPFEffort& source)
            { dynamic_cast<Effort&>(target) = dynamic_cast<const Effort&>(source); }};
}

const std::vector<EffortCase>& Cases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Some ids appear in several classes: 52 and 53 belong to FVC, SVC, FRC and pleth
    // efforts alike.
    static const std::vector<EffortCase> cases = {
        Case<QVXFVCEffort>("QVXFVCEffort", PF_TEST_TYPE_FVC,
                           {2,   3,  4,   5,   6,   7,   44, 45, 8,  9,  10, 11, 12,  241, 69, 242,
                            243, 23, 55,  70,  244, 40,  41, 27, 13, 14, 15, 16, 17,  18,  19, 20,
                            21,  22, 293, 294, 24,  25,  28, 26, 29, 30, 31, 36, 32,  33,  34, 35,
                            37,  68, 71,  72,  73,  204, 52, 53, 62, 61, 42, 43, 205, 206},
                           "Invalid FVC variable: ", 1),
        Case<QVXSVCEffort>("QVXSVCEffort", PF_TEST_TYPE_SVC, {52, 53, 54}, "Invalid SVC variable: ", 2),
        Case<QVXMVVEffort>("QVXMVVEffort", PF_TEST_TYPE_MVV, {48, 49, 50}, "Invalid MVV variable: ", 51),
        Case<QVXMIPMEPEffort>("QVXMIPMEPEffort", PF_TEST_TYPE_MIPMEP, {38, 39, 246},
                              "Invalid Mip/Mep variable: ", 53),
        Case<QVXP100Effort>("QVXP100Effort", PF_TEST_TYPE_P100, {276, 277, 278, 279, 312},
                            "Invalid P100 variable: ", 280),
        Case<QVXFRCEffort>("QVXFRCEffort", PF_TEST_TYPE_FRC,
                           {67, 66, 60, 61, 63, 62, 64, 65, 245, 53, 54, 52, 79},
                           "Invalid FRC variable: ", 75),
        Case<QVXPlethEffort>("QVXPlethEffort", PF_TEST_TYPE_Pleth,
                             {74, 75, 76, 77, 78,  79,  80,  81,  82,  83,  84,  85, 86,
                              87, 52, 53, 54, 300, 301, 302, 303, 304, 305, 306, 307},
                             "Invalid pleth variable: ", 88),
        Case<QVXStaticEffort>("QVXStaticEffort", PF_TEST_TYPE_Static,
                              {119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 280, 281, 282, 283,
                               284, 285, 286, 287, 129, 130, 288, 131, 132, 133, 134, 135, 60,  311},
                              "Invalid static variable: ", 136),
        Case<QVXDynamicEffort>("QVXDynamicEffort", PF_TEST_TYPE_Dynamic, {136, 137, 138, 139, 140, 141, 142},
                               "Invalid dynamic variable: ", 132),
    };
    return cases;
}

// A distinct value per id, so that two ids sharing one member show up.
double ValueOf(int id)
{
    // Id 52 gives 1006.5 and id 53 gives 1006.625. Eighths are exact in a double, so the values
    // can be compared with EXPECT_EQ, and none of them is the 0.0 of an unset variable.
    return 1000.0 + id / 8.0;
}

void SetEveryVariable(QVXPFEffort& effort, const std::vector<int>& ids)
{
    // All ids are written before any is read back. If two shared a member, the later write would
    // replace the earlier value and the check of the first id would fail.
    for (int id : ids)
        effort.SetVariable(id, ValueOf(id));
}

void ExpectEveryVariable(const QVXPFEffort& effort, const std::vector<int>& ids, bool set)
{
    // With set false, each id must read 0.0, the value of a new or cleared effort.
    for (int id : ids)
        EXPECT_EQ(effort.GetVariable(id), set ? ValueOf(id) : 0.0) << "id " << id;
}

QVXPFProtocolStage Stage(uint8_t index, double dosage)
{
    QVXPFProtocolStage stage;
    stage.SetLabel("Dose 2");
    stage.SetIndex(index);
    stage.SetDosage(dosage);
    return stage;
}
} // namespace

TEST(QVXSpirometryAndMechanicsEfforts, NewEffortCarriesItsTestTypeAndReadsZeroForEveryOwnId)
{
    // Captures across the whole loop: reading an id that a class owns must not produce a report
    // for any class.
    QVXCapturedReports reports;
    for (const EffortCase& test : Cases())
    {
        SCOPED_TRACE(test.className);
        const auto effort = test.make();
        EXPECT_EQ(effort->GetTestType(), test.testType);
        EXPECT_EQ(effort->GetDisplaySlot(), QVXPFEffort::NoDisplaySlot);
        EXPECT_FALSE(effort->IsModified());
        ExpectEveryVariable(*effort, test.ids, false);
    }
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXSpirometryAndMechanicsEfforts, EveryOwnIdKeepsItsOwnValueUntilClear)
{
    QVXCapturedReports reports;
    for (const EffortCase& test : Cases())
    {
        SCOPED_TRACE(test.className);
        auto effort = test.make();
        SetEveryVariable(*effort, test.ids);
        ExpectEveryVariable(*effort, test.ids, true);
        // Writing a variable is not a change of the record.
        EXPECT_FALSE(effort->IsModified());

        // Type and selection are moved away from the values expected after Clear, so that Clear
        // has something to undo.
        effort->SetEffortTypeID(QVXPFEffort::KindStage);
        effort->SetSelected(true, 0);
        effort->Clear();
        // The test type belongs to the class and survives Clear, while the effort type goes back
        // to measured.
        EXPECT_EQ(effort->GetTestType(), test.testType);
        EXPECT_EQ(effort->GetEffortTypeID(), QVXPFEffort::KindMeasured);
        EXPECT_FALSE(effort->IsSelected(0));
        ExpectEveryVariable(*effort, test.ids, false);
    }
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXSpirometryAndMechanicsEfforts, ForeignIdIsReportedWithTheTestsMessageReadsZeroAndChangesNothing)
{
    for (const EffortCase& test : Cases())
    {
        SCOPED_TRACE(test.className);
        // Captured anew for each class, because the expected list holds only the messages of that
        // class.
        QVXCapturedReports reports;
        auto effort = test.make();
        SetEveryVariable(*effort, test.ids);

        EXPECT_EQ(effort->GetVariable(test.foreignId), 0.0);
        // Starts at 7.0 to show that the call overwrites the caller's variable with 0.0 instead of
        // leaving it alone.
        double value = 7.0;
        effort->GetVariable(test.foreignId, value);
        EXPECT_EQ(value, 0.0);
        effort->SetVariable(test.foreignId, 5.0);
        // The rejected write must not have landed in one of the class's own variables.
        ExpectEveryVariable(*effort, test.ids, true);

        const std::string message = test.messagePrefix + std::to_string(test.foreignId) + ".";
        // One message for each of the three calls with the foreign id: two reads and one write.
        EXPECT_EQ(reports.Messages(), (std::vector<std::string>{message, message, message}));
    }
}

TEST(QVXSpirometryAndMechanicsEfforts, CopiesCarryTheBaseFieldsAndEveryVariable)
{
    for (const EffortCase& test : Cases())
    {
        SCOPED_TRACE(test.className);
        auto source = test.make();
        // The stage first: the P100 effort keeps a variable in it.
        source->SetProtocolStage(Stage(2, 0.5));
        // For P100 this also writes id 312, the stage dosage, which turns 0.5 into 1000 + 312 / 8
        // = 1039. Setting the stage afterwards would put 0.5 back, and the comparison for that id
        // would fail.
        SetEveryVariable(*source, test.ids);
        source->SetEffortTypeID(QVXPFEffort::KindPost);
        source->SetDisplaySlot(3);
        source->SetEffortCDUs(1.25);
        // Set by hand, since SetVariable does not mark an effort as modified.
        source->SetModified(true);

        auto assigned = test.make();
        test.assign(*assigned, *source);
        const auto constructed = test.copyConstruct(*source);
        // The copies stand on their own.
        source->Clear();
        // The list holds plain pointers; the two unique_ptrs above still own the copies and
        // outlive the loop.
        for (const QVXPFEffort* copy : {assigned.get(), constructed.get()})
        {
            EXPECT_EQ(copy->GetTestType(), test.testType);
            EXPECT_EQ(copy->GetEffortTypeID(), QVXPFEffort::KindPost);
            EXPECT_EQ(copy->GetProtocolStage().GetLabel(), "Dose 2");
            EXPECT_EQ(copy->GetProtocolStage().GetIndex(), 2);
            EXPECT_EQ(copy->GetDisplaySlot(), 3);
            EXPECT_EQ(copy->GetEffortCDUs(), 1.25);
            EXPECT_TRUE(copy->IsModified());
            ExpectEveryVariable(*copy, test.ids, true);
        }
    }
}

TEST(QVXFVCEffort, ERVIsTakenQuietlyButReadsAsForeign)
{
    QVXCapturedReports reports;
    QVXFVCEffort effort;
    // Id 54 is missing from the FVC list in Cases() because it behaves differently for writing and
    // reading: the write is accepted without a report, but the value is not kept.
    effort.SetVariable(54, 1.0);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(effort.GetVariable(54), 0.0);
    EXPECT_EQ(effort.GetVariable(38), 0.0);
    // Reading 54 is reported just like reading 38, an id that FVC does not have at all.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid FVC variable: 54.", "Invalid FVC variable: 38."}));
}

TEST(QVXFVCEffort, CodesAreClearedAndCopiedAndCopyLeavesTheBaseFields)
{
    QVXFVCEffort source;
    source.SetFVLATSCodes("12z");
    source.SetVariable(QVXFVCEffort::FEF50FVC, 41.0);
    source.SetVariable(QVXFVCEffort::FEF75FVC, 17.0);
    // Differs from the 1 set on bestOf below, so a Copy that also took the base fields would be
    // noticed.
    source.SetEffortArtificial(0);

    QVXFVCEffort bestOf;
    bestOf.SetEffortArtificial(1);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    // Copy brings over the variables and the codes but leaves the artificial flag and the effort
    // type, so a best-of effort can take the values of a measured one and remain a best-of effort.
    // The assignment further down is the full copy.
    bestOf.Copy(source);
    EXPECT_EQ(bestOf.GetFVLATSCodes(), "12z");
    // Read by number, which also ties the constants FEF50FVC and FEF75FVC to the ids 293 and 294.
    EXPECT_EQ(bestOf.GetVariable(293), 41.0);
    EXPECT_EQ(bestOf.GetVariable(294), 17.0);
    EXPECT_EQ(bestOf.GetEffortArtificial(), 1);
    EXPECT_EQ(bestOf.GetEffortTypeID(), QVXPFEffort::KindStage);

    QVXFVCEffort assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetFVLATSCodes(), "12z");
    assigned.Clear();
    EXPECT_EQ(assigned.GetFVLATSCodes(), "");
}

// The option is static and shared by all FVC efforts. The test relies on finding it off and
// switches it off again, so tests that run later in the same process start from the same state.
TEST(QVXFVCEffort, OptionsHoldOneValueForTheProgram)
{
    EXPECT_FALSE(QVXFVCEffort::GetUseBestFVCForFlows());
    QVXFVCEffort::SetUseBestFVCForFlows(true);
    EXPECT_TRUE(QVXFVCEffort::GetUseBestFVCForFlows());
    QVXFVCEffort::SetUseBestFVCForFlows(false);
    EXPECT_FALSE(QVXFVCEffort::GetUseBestFVCForFlows());
}

TEST(QVXSVCEffort, ClearRestoresTheSourceTestTypeAndAutomaticIC)
{
    QVXSVCEffort effort;
    EXPECT_EQ(effort.GetSVCSourceTestType(), PF_TEST_TYPE_SVC);
    effort.SetSVCSourceTestType(PF_TEST_TYPE_FRC);
    effort.SetAutoICSVC(2.5);
    // Made before Clear, so it has to carry the changed source type and the automatic IC.
    const QVXSVCEffort copy(effort);
    EXPECT_EQ(copy.GetSVCSourceTestType(), PF_TEST_TYPE_FRC);
    EXPECT_EQ(copy.GetAutoICSVC(), 2.5);
    effort.Clear();
    // Clear goes back to SVC as the source, the same value a new effort has.
    EXPECT_EQ(effort.GetSVCSourceTestType(), PF_TEST_TYPE_SVC);
    EXPECT_EQ(effort.GetAutoICSVC(), 0.0);
}

TEST(QVXP100Effort, StageDosageIsTheProtocolStagesOwn)
{
    QVXP100Effort effort;
    effort.SetProtocolStage(Stage(1, 0.25));
    // The variable has no storage of its own: reading it gives the dosage of the stage, and
    // writing it below changes the stage. Replacing the stage therefore replaces this variable as
    // well.
    EXPECT_EQ(effort.GetVariable(QVXP100Effort::StageDosage), 0.25);
    effort.SetVariable(QVXP100Effort::StageDosage, 4.0);
    EXPECT_EQ(effort.GetProtocolStage().GetDosage(), 4.0);
    EXPECT_EQ(effort.GetVariable(312), 4.0);
}

TEST(QVXFRCEffort, CodesAndDeadSpaceAreClearedAndCopied)
{
    QVXFRCEffort effort;
    effort.SetFRCATSCodes("12");
    effort.SetExternalDeadspace(75.0);
    QVXFRCEffort copy;
    copy = effort;
    EXPECT_EQ(copy.GetFRCATSCodes(), "12");
    EXPECT_EQ(copy.GetExternalDeadspace(), 75.0);
    // Clear empties the FRC codes, unlike the pleth effort, which keeps its codes.
    effort.Clear();
    EXPECT_EQ(effort.GetFRCATSCodes(), "");
    EXPECT_EQ(effort.GetExternalDeadspace(), 0.0);
}

TEST(QVXPlethEffort, EffortSelectionFollowsRawTgvAndRpLp)
{
    QVXCapturedReports reports;
    QVXPlethEffort effort;
    // Index 0 is the selection of the effort as a whole and follows from the other flags. Writing
    // false to it does not deselect the effort, and no message is reported.
    effort.SetSelected(false, 0);
    EXPECT_TRUE(effort.IsSelected(0));

    // The effort stays selected as long as RAW or TGV is set. Dropping RAW leaves TGV, and only
    // dropping TGV as well deselects it.
    effort.SetSelected(true, QVXPlethEffort::RAWFlag);
    effort.SetSelected(true, QVXPlethEffort::TGVFlag);
    effort.SetSelected(false, QVXPlethEffort::RAWFlag);
    EXPECT_TRUE(effort.IsSelected(0)) << "the TGV flag keeps it selected";
    effort.SetSelected(false, QVXPlethEffort::TGVFlag);
    EXPECT_FALSE(effort.IsSelected(0));

    effort.SetEffortRpLp(1);
    // RAW is already off. The call is made for its side effect, working out the selection again
    // now that the effort is marked RpLp.
    effort.SetSelected(false, QVXPlethEffort::RAWFlag);
    EXPECT_TRUE(effort.IsSelected(0)) << "the RpLp effort stays selected";

    effort.SetEffortRpLp(0);
    // Index 3 is not a flag, so nothing is stored, but the selection is worked out again. With
    // RpLp back at 0 and both flags off, it becomes false.
    effort.SetSelected(true, 3);
    EXPECT_FALSE(effort.IsSelected(0)) << "a bad index still recomputes the selection";
    EXPECT_FALSE(effort.IsSelected(3));
    // One message is from SetSelected and the other from IsSelected, as both check the index.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid pleth select flag index: 3.",
                                                            "Invalid pleth select flag index: 3."}));
}

TEST(QVXPlethEffort, ClearKeepsTheCodesAndRestoresSourceType1)
{
    QVXPlethEffort effort;
    // A new pleth effort starts with source type 1, not 0, and Clear must return to the same
    // value.
    EXPECT_EQ(effort.GetPlethSourceType(), 1);
    effort.SetPlethSourceType(4);
    effort.SetPlethATSCodes("A");
    effort.SetBoxVolume(950.0);
    effort.SetExternalResistance(0.3);
    effort.SetPlethAutoClosedSlope(1.5);
    effort.SetPlethAutoOpenESlope(-2.0);
    effort.SetSelected(true, QVXPlethEffort::TGVFlag);

    // The copy is taken while all fields hold values other than their defaults, so a field left
    // out of copying would show.
    const QVXPlethEffort copy(effort);
    EXPECT_EQ(copy.GetPlethSourceType(), 4);
    EXPECT_EQ(copy.GetBoxVolume(), 950.0);
    EXPECT_EQ(copy.GetExternalResistance(), 0.3);
    EXPECT_EQ(copy.GetPlethAutoClosedSlope(), 1.5);
    EXPECT_EQ(copy.GetPlethAutoOpenESlope(), -2.0);
    EXPECT_TRUE(copy.IsSelected(QVXPlethEffort::TGVFlag));

    effort.Clear();
    EXPECT_EQ(effort.GetPlethSourceType(), 1);
    // The codes are the exception here: the values checked around them are reset, but "A" stays.
    EXPECT_EQ(effort.GetPlethATSCodes(), "A");
    EXPECT_EQ(effort.GetBoxVolume(), 0.0);
    EXPECT_EQ(effort.GetPlethAutoClosedSlope(), 0.0);
    EXPECT_EQ(effort.GetPlethAutoOpenESlope(), 0.0);
    EXPECT_FALSE(effort.IsSelected(QVXPlethEffort::TGVFlag));
}

TEST(QVXStaticEffort, EffortSelectionFollowsTheThreeFlags)
{
    QVXCapturedReports reports;
    QVXStaticEffort effort;
    // As with the pleth effort, writing index 0 directly does not deselect the effort.
    effort.SetSelected(false, 0);
    EXPECT_TRUE(effort.IsSelected(0));

    QVXStaticEffort recoil;
    // One flag is enough to select the effort, and setting it leaves the inspiratory flag off.
    recoil.SetSelected(true, QVXStaticEffort::RecoilFlag);
    EXPECT_TRUE(recoil.IsSelected(0));
    EXPECT_TRUE(recoil.IsSelected(QVXStaticEffort::RecoilFlag));
    EXPECT_FALSE(recoil.IsSelected(QVXStaticEffort::InspiratoryFlag));

    // RpLp does not hold a static effort selected.
    recoil.SetEffortRpLp(1);
    // Recoil was the only flag set, so removing it deselects the effort despite the RpLp mark,
    // which would have kept a pleth effort selected.
    recoil.SetSelected(false, QVXStaticEffort::RecoilFlag);
    EXPECT_FALSE(recoil.IsSelected(0));

    recoil.SetSelected(true, QVXStaticEffort::ExpiratoryFlag);
    // Copied before Clear, so the flag is seen to be carried over and then to be reset in the
    // original.
    const QVXStaticEffort copy(recoil);
    EXPECT_TRUE(copy.IsSelected(QVXStaticEffort::ExpiratoryFlag));
    recoil.Clear();
    EXPECT_FALSE(recoil.IsSelected(QVXStaticEffort::ExpiratoryFlag));

    EXPECT_FALSE(effort.IsSelected(4));
    // Only the read of index 4 is reported; writing index 0 at the start gave no message.
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid select flag index: 4."}));
}
