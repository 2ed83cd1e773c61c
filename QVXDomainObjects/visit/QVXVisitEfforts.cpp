/*
 * Files new test efforts into a visit and refreshes results that depend on other tests. AddEffort
 * asks ScanVisitLog for the protocol stage and accumulated dose at the effort's time, inserts the
 * effort in time order and, for staged tests, maintains a best-of effort beside it. SelectEffort
 * and SelectStageEffort then change a flag or result kind and recompute dependent collections.
 * ComputeLungVolumes rebuilds one shared list from the SVC efforts and their matches in four other
 * tests. The visit log has to stay in time order, because the scan stops at the first later entry.
 */
#include "QVXVisit.h"

#include "QVXAssert.h"
#include "QVXWorkstation.h"

#include <memory>

namespace
{
// Variable ids that the visit reads of the efforts of other tests.
constexpr int SVC_IC = 53;
constexpr int PLETH_TGV = 75;
constexpr int PLETH_RV = 76;
constexpr int PLETH_TLC = 77;
constexpr int PLETH_RAW = 80;
constexpr int FRC_RV = 61;
constexpr int FRC_TLC = 62;
// Written rather than read: ComputeLungVolumes stores the TLC under this id in the FVC predicted
// row. It has the same number as FRC_TLC, so an id is meaningful only together with the collection
// of its own test.
constexpr int FVC_TLC = 62;
constexpr int DLCO_RV = 110;
constexpr int DLCO_TLC = 112;
constexpr int SBN2_TLC = 98;
constexpr int SBN2_SVC = 99;
constexpr int STATIC_PTP_MAX = 119;
constexpr int STATIC_CST_I = 132;
constexpr int STATIC_CST_E = 133;

// The selection flags that the plethysmography and static-compliance
// efforts keep besides their own.
constexpr int OWN_FLAG = 0;
// Flag numbers are local to a test: 1 is used by both plethysmography and static compliance, so a
// flag index must travel with its test type.
constexpr int PLETH_RAW_FLAG = 1;
constexpr int PLETH_TGV_FLAG = 2;
constexpr int STATIC_INSPIRATORY_FLAG = 1;
constexpr int STATIC_EXPIRATORY_FLAG = 2;
constexpr int STATIC_RECOIL_FLAG = 3;

// Matching efforts of another test: the same time, else the stage's result.
constexpr int MATCH_TIME_THEN_STAGE = 0;

// The cast also accepts classes derived from Effort, not just Effort itself.
template <typename Effort> bool IsEffortOf(const QVXPFEffort& effort)
{
    return dynamic_cast<const Effort*>(&effort) != nullptr;
}

template <typename Effort> std::unique_ptr<QVXPFEffort> NewEffort()
{
    return std::make_unique<Effort>();
}

// How AddEffort files an effort of each test. Staged tests keep a best-of
// effort after the efforts of each protocol stage.
struct TestRow
{
    // The key that FindTestRow searches for; the first matching row wins.
    PF_TEST_TYPE test;
    QVXVisit::TestFlag flag;
    // The log entry receives this identifier string itself as its text.
    const char* logText;
    bool staged;
    // Checked by AddEffort before it changes the visit, so that a mismatch of test type and class
    // leaves the visit as it was.
    bool (*holds)(const QVXPFEffort&);
    // Used only to make best-of efforts, so it is not called for rows that are not staged.
    std::unique_ptr<QVXPFEffort> (*newEffort)();
};

// AddEffort refuses a test that has no row here. It also uses the result of GetFilingCollection
// without a null check, so a new row needs a collection there as well. The rows that are not
// staged are MVV, Blood, ExFVL and NICO.
const TestRow TEST_ROWS[] = {
    {PF_TEST_TYPE_FVC, QVXVisit::FVLTest, "IDS_FVC", true, IsEffortOf<QVXFVCEffort>, NewEffort<QVXFVCEffort>},
    {PF_TEST_TYPE_MVV, QVXVisit::MVVTest, "IDS_MVV", false, IsEffortOf<QVXMVVEffort>,
     NewEffort<QVXMVVEffort>},
    {PF_TEST_TYPE_SVC, QVXVisit::SVCTest, "IDS_SVC", true, IsEffortOf<QVXSVCEffort>, NewEffort<QVXSVCEffort>},
    {PF_TEST_TYPE_DLCO, QVXVisit::DLCOTest, "IDS_DLCO", true, IsEffortOf<QVXDLCOEffort>,
     NewEffort<QVXDLCOEffort>},
    {PF_TEST_TYPE_FRC, QVXVisit::FRCTest, "IDS_FRC", true, IsEffortOf<QVXFRCEffort>, NewEffort<QVXFRCEffort>},
    {PF_TEST_TYPE_Blood, QVXVisit::BloodTest, "IDS_BLOOD", false, IsEffortOf<QVXBloodEffort>,
     NewEffort<QVXBloodEffort>},
    {PF_TEST_TYPE_MIPMEP, QVXVisit::MipMepTest, "IDS_MIPMEP", true, IsEffortOf<QVXMIPMEPEffort>,
     NewEffort<QVXMIPMEPEffort>},
    {PF_TEST_TYPE_Static, QVXVisit::StaticTest, "IDS_STATIC", true, IsEffortOf<QVXStaticEffort>,
     NewEffort<QVXStaticEffort>},
    {PF_TEST_TYPE_Dynamic, QVXVisit::DynamicTest, "IDS_DYNAMIC", true, IsEffortOf<QVXDynamicEffort>,
     NewEffort<QVXDynamicEffort>},
    {PF_TEST_TYPE_SBN2, QVXVisit::SBN2Test, "IDS_SBN2", true, IsEffortOf<QVXSBN2Effort>,
     NewEffort<QVXSBN2Effort>},
    {PF_TEST_TYPE_Pleth, QVXVisit::PlethTest, "IDS_PLETH", true, IsEffortOf<QVXPlethEffort>,
     NewEffort<QVXPlethEffort>},
    {PF_TEST_TYPE_ExFVL, QVXVisit::ExFVLTest, "IDS_EXFVL", false, IsEffortOf<QVXExFVLEffort>,
     NewEffort<QVXExFVLEffort>},
    {PF_TEST_TYPE_NICO, QVXVisit::NICOTest, "IDS_NICO", false, IsEffortOf<QVXNICOEffort>,
     NewEffort<QVXNICOEffort>},
    {PF_TEST_TYPE_P100, QVXVisit::P100Test, "IDS_P100", true, IsEffortOf<QVXP100Effort>,
     NewEffort<QVXP100Effort>},
    {PF_TEST_TYPE_DeltaCO2, QVXVisit::DeltaCO2Test, "IDS_DeltaCO2", true, IsEffortOf<QVXDeltaCO2Effort>,
     NewEffort<QVXDeltaCO2Effort>},
    {PF_TEST_TYPE_StrapRaw, QVXVisit::StrapRawTest, "IDS_STRAP_RAW", true, IsEffortOf<QVXStrapRawEffort>,
     NewEffort<QVXStrapRawEffort>},
    {PF_TEST_TYPE_StrapTGV, QVXVisit::StrapTGVTest, "IDS_STRAP_TGV", true, IsEffortOf<QVXStrapTGVEffort>,
     NewEffort<QVXStrapTGVEffort>},
    {PF_TEST_TYPE_FOT, QVXVisit::FOTTest, "IDS_FOT", true, IsEffortOf<QVXFOTEffort>, NewEffort<QVXFOTEffort>},
};

const TestRow* FindTestRow(PF_TEST_TYPE test)
{
    for (const TestRow& row : TEST_ROWS)
        if (row.test == test)
            return &row;
    return nullptr;
}

// Measured efforts are left out, so lung volumes are worked out for predicted, result and stage
// rows and not for every single manoeuvre.
bool IsLungVolumeKind(uint8_t kind)
{
    return kind == QVXPFEffort::KindPredicted || kind == QVXPFEffort::KindPre ||
           kind == QVXPFEffort::KindPost || kind == QVXPFEffort::KindChallenge ||
           kind == QVXPFEffort::KindStage;
}
} // namespace

// Returns false with the visit unchanged when no stage has started by the effort's time, when the
// last started stage is not in the protocol, or when the test type and class do not fit. On
// success the caller's effort is changed too: it takes on the dose and stage, and for a staged
// test its kind becomes measured.
bool QVXVisit::AddEffort(QVXPFEffort& effort, const QVXWorkstation& workstation)
{
    int stageCount = 0;
    double CDUs = 0.0;
    QVXPFProtocolStage* scannedStage = nullptr;
    const QVXOleDateTime effortTime = effort.GetEffortTime();
    const int logPosition = ScanVisitLog(effortTime, stageCount, CDUs, scannedStage);
    if (scannedStage == nullptr)
        return false;
    // A copy, so that the rest of the method does not depend on a pointer into the protocol's
    // stages.
    const QVXPFProtocolStage stage = *scannedStage;

    const PF_TEST_TYPE test = effort.GetTestType();
    const TestRow* row = FindTestRow(test);
    // An effort whose class is not the test's would not be taken by the
    // test's collection; refuse it before anything changes.
    if (row == nullptr || !row->holds(effort))
    {
        QVX_REPORT("Invalid test type %d.", static_cast<int>(test));
        return false;
    }
    QVXPFEffortsCollection* efforts = GetFilingCollection(test);

    // A blank diffusion manoeuvre is kept but not counted as a test.
    const auto* DLCOEffort = dynamic_cast<const QVXDLCOEffort*>(&effort);
    const bool logged = DLCOEffort == nullptr || !DLCOEffort->IsBlank();
    if (logged)
    {
        QVXVisitLogEntry entry;
        entry.SetType(QVXVisitLogEntry::TestEffortMade);
        entry.SetTime(effortTime);
        entry.SetCDUs(CDUs);
        entry.SetText(row->logText);
        // The position counts the log entries at or before the effort's time, so the new entry
        // lands behind them and the log stays in the time order that ScanVisitLog relies on.
        m_visitLog.SetCurrentIndex(logPosition);
        m_visitLog.Insert(entry);
    }

    if (test == PF_TEST_TYPE_ExFVL || test == PF_TEST_TYPE_NICO)
        TakeGXTestWorkstation(workstation, effortTime);

    efforts->SetModified(true);
    // After the efforts of an equal time.
    int position = 0;
    while (position < efforts->GetCount() && !(efforts->GetItem(position)->GetEffortTime() > effortTime))
        ++position;

    // Read before the staged branch overwrites the kind with measured; ResultKind needs the kind
    // that the caller passed in.
    const uint8_t rememberedKind = effort.GetEffortTypeID();
    if (row->staged)
    {
        effort.SetEffortTypeID(QVXPFEffort::KindMeasured);
        // The new effort goes before the stage's best-of effort.
        QVXPFEffort* previous = position > 0 ? efforts->GetItem(position - 1) : nullptr;
        // The best-of effort stays one second behind the newest effort of its stage. With an
        // effort at 10:00:00 and its best-of at 10:00:01, a new effort at 10:05:00 first gets
        // position 2. The best-of moves to 10:05:01 and position drops to 1, which gives the order
        // 10:00:00, 10:05:00, 10:05:01.
        if (previous != nullptr && previous->GetEffortArtificial() != 0 &&
            previous->GetProtocolStage().GetIndex() == stage.GetIndex())
        {
            previous->SetEffortTime(effortTime.SecondsLater(1));
            --position;
        }
    }

    // Dose and stage are set before the two computations and the insertion, so that all three work
    // on an effort that already carries them.
    effort.SetEffortCDUs(CDUs);
    effort.SetProtocolStage(stage);
    effort.ComputeFlowsAtVolumes(true, this);
    effort.ComputeCrossTestVariables(this);
    efforts->SetCurrentIndex(position);
    efforts->Insert(effort);
    // Also set for a blank diffusion manoeuvre, although that gets no log entry.
    SetTestFlag(row->flag, 1);

    if (row->staged)
    {
        const QVXPFEffort* next =
            position + 1 < efforts->GetCount() ? efforts->GetItem(position + 1) : nullptr;
        // The new effort is now at position, so its follower is at position + 1. Any follower of
        // the same stage counts, because the best-of effort stands behind the stage's other
        // efforts: one inserted early in a stage may be followed by a measured effort first.
        const bool stageHasBestOf =
            next != nullptr && next->GetProtocolStage().GetIndex() == stage.GetIndex();
        // A blank manoeuvre does not start a best-of effort; a later effort that is not blank
        // does.
        if (!stageHasBestOf && logged)
        {
            std::unique_ptr<QVXPFEffort> bestOf = row->newEffort();
            bestOf->SetEffortTime(effortTime.SecondsLater(1));
            bestOf->SetEffortArtificial(1);
            bestOf->SetEffortManual(false);
            bestOf->SetEffortRpLp(0);
            bestOf->SetProtocolStage(stage);
            bestOf->SetEffortCDUs(CDUs);
            const uint8_t kind = ResultKind(rememberedKind, stageCount, stage);
            // A best-of effort is not left as measured. In a stage between the first and the last
            // it becomes a stage result, a kind that IsLungVolumeKind accepts.
            bestOf->SetEffortTypeID(kind != QVXPFEffort::KindMeasured ? kind : QVXPFEffort::KindStage);
            efforts->SetCurrentIndex(position + 1);
            efforts->Insert(*bestOf);
        }
    }
    else if (effort.GetEffortManual())
    {
        // Tests without best-of efforts give the result kind to the manual effort itself. For
        // ExFVL and NICO SelectStageEffort returns at once, so this has an effect for MVV and
        // Blood.
        const uint8_t kind = ResultKind(rememberedKind, stageCount, stage);
        if (kind != QVXPFEffort::KindMeasured)
        {
            int first = -1;
            int second = -1;
            SelectStageEffort(test, position, kind, first, second);
        }
    }

    // The effort's own flag decides the state of every flag set below. SelectEffort is called for
    // a false value as well, since the call also recomputes the dependent tests.
    const bool select = effort.IsSelected(OWN_FLAG);
    int changed = -1;
    switch (test)
    {
    // One static effort can supply up to three results, each with its own flag. A variable of 0.0
    // leaves its flag untouched, so an effort with only an inspiratory value does not affect the
    // expiratory or recoil choice.
    case PF_TEST_TYPE_Static:
        if (effort.GetVariable(STATIC_CST_I) != 0.0)
            SelectEffort(test, position, changed, select, STATIC_INSPIRATORY_FLAG);
        if (effort.GetVariable(STATIC_CST_E) != 0.0)
            SelectEffort(test, position, changed, select, STATIC_EXPIRATORY_FLAG);
        if (effort.GetVariable(STATIC_PTP_MAX) != 0.0)
            SelectEffort(test, position, changed, select, STATIC_RECOIL_FLAG);
        break;
    // Resistance and gas volume are selected separately, so an effort that has both variables goes
    // through SelectEffort twice.
    case PF_TEST_TYPE_Pleth:
        if (effort.GetVariable(PLETH_RAW) != 0.0)
            SelectEffort(test, position, changed, select, PLETH_RAW_FLAG);
        if (effort.GetVariable(PLETH_TGV) != 0.0)
            SelectEffort(test, position, changed, select, PLETH_TGV_FLAG);
        break;
    default:
        SelectEffort(test, position, changed, select, OWN_FLAG);
        break;
    }
    return true;
}

// Changes the flag first and recomputes afterwards, so that the dependent tests see the new
// selection. The changed argument is handed through to SetEffortSelected. When a test starts to
// use values of another one, the case of the test that supplies them has to name its collection.
void QVXVisit::SelectEffort(PF_TEST_TYPE test, int effortIndex, int& changed, bool select, int flagIndex)
{
    if (test == PF_TEST_TYPE_ExFVL || test == PF_TEST_TYPE_NICO)
    {
        // The gas-exchange test's efforts have only their own flag.
        GetFilingCollection(test)->SetEffortSelected(effortIndex, changed, select, this, OWN_FLAG);
        return;
    }
    QVXPFEffortsCollection* efforts = GetEffortsCollection(test);
    if (efforts == nullptr)
    {
        QVX_REPORT("Invalid test type %d.", static_cast<int>(test));
        return;
    }
    efforts->SetEffortSelected(effortIndex, changed, select, this, flagIndex);

    switch (test)
    {
    case PF_TEST_TYPE_FVC:
        ComputeBestFVCFlows();
        ComputeGXTestCrossTestVariables();
        m_DLCOEfforts.ComputeCrossTestVariables(this);
        m_SBN2Efforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_SVC:
        // The FRC, diffusion and plethysmography efforts come before ComputeLungVolumes, which
        // reads TLC and RV from them; the other way round it would use their old values.
        m_FRCEfforts.ComputeCrossTestVariables(this);
        m_DLCOEfforts.ComputeCrossTestVariables(this);
        m_plethEfforts.ComputeCrossTestVariables(this);
        m_FVCEfforts.ComputeCrossTestVariables(this);
        ComputeGXTestCrossTestVariables();
        ComputeLungVolumes();
        m_MIPMEPEfforts.ComputeCrossTestVariables(this);
        m_dynamicEfforts.ComputeCrossTestVariables(this);
        m_staticEfforts.ComputeCrossTestVariables(this);
        m_SBN2Efforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_DLCO:
        m_FVCEfforts.ComputeCrossTestVariables(this);
        ComputeLungVolumes();
        m_MIPMEPEfforts.ComputeCrossTestVariables(this);
        m_dynamicEfforts.ComputeCrossTestVariables(this);
        m_staticEfforts.ComputeCrossTestVariables(this);
        m_SBN2Efforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_FRC:
        m_plethEfforts.ComputeCrossTestVariables(this);
        m_FVCEfforts.ComputeCrossTestVariables(this);
        ComputeLungVolumes();
        m_MIPMEPEfforts.ComputeCrossTestVariables(this);
        m_dynamicEfforts.ComputeCrossTestVariables(this);
        m_staticEfforts.ComputeCrossTestVariables(this);
        m_SBN2Efforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_Pleth:
        // Recomputed ahead of ComputeLungVolumes, which falls back on FRC when plethysmography has
        // no TLC.
        m_FRCEfforts.ComputeCrossTestVariables(this);
        m_FVCEfforts.ComputeCrossTestVariables(this);
        ComputeLungVolumes();
        m_MIPMEPEfforts.ComputeCrossTestVariables(this);
        m_dynamicEfforts.ComputeCrossTestVariables(this);
        m_staticEfforts.ComputeCrossTestVariables(this);
        m_SBN2Efforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_SBN2:
        m_FVCEfforts.ComputeCrossTestVariables(this);
        ComputeLungVolumes();
        m_MIPMEPEfforts.ComputeCrossTestVariables(this);
        m_dynamicEfforts.ComputeCrossTestVariables(this);
        m_staticEfforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_Static:
        m_dynamicEfforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_Blood:
        m_DLCOEfforts.ComputeCrossTestVariables(this);
        break;
    default:
        break;
    }
}

// Unlike SelectEffort, this changes the result kind of an effort and not a flag, and refreshes a
// smaller set of tests. The kind matters to ComputeLungVolumes, which picks SVC efforts by it. The
// arguments first and second are passed on to SetEffortType; AddEffort does not read them
// afterwards.
void QVXVisit::SelectStageEffort(PF_TEST_TYPE test, int effortIndex, uint8_t kind, int& first, int& second)
{
    // The gas-exchange test's efforts take no result kind.
    if (test == PF_TEST_TYPE_ExFVL || test == PF_TEST_TYPE_NICO)
        return;
    QVXPFEffortsCollection* efforts = GetEffortsCollection(test);
    if (efforts == nullptr)
    {
        QVX_REPORT("Invalid test type %d.", static_cast<int>(test));
        return;
    }
    efforts->SetEffortType(effortIndex, kind, first, second, this);

    switch (test)
    {
    case PF_TEST_TYPE_FVC:
        ComputeBestFVCFlows();
        ComputeGXTestCrossTestVariables();
        m_SBN2Efforts.ComputeCrossTestVariables(this);
        m_DLCOEfforts.ComputeCrossTestVariables(this);
        ComputeLungVolumes();
        break;
    case PF_TEST_TYPE_SVC:
        ComputeGXTestCrossTestVariables();
        ComputeLungVolumes();
        m_SBN2Efforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_DLCO:
    case PF_TEST_TYPE_FRC:
    case PF_TEST_TYPE_Pleth:
        ComputeLungVolumes();
        m_SBN2Efforts.ComputeCrossTestVariables(this);
        break;
    case PF_TEST_TYPE_SBN2:
        ComputeLungVolumes();
        break;
    default:
        break;
    }
}

// Stores the three figures under the same variable id in three separate rows of the test's
// collection, creating missing rows as needed. It calls none of the Compute methods itself.
void QVXVisit::SetPredictedValue(PF_TEST_TYPE test, int variableId, double predicted,
                                 double standardDeviation, double lmsPower)
{
    switch (test)
    {
    // Tests whose predicted values are kept elsewhere.
    case PF_TEST_TYPE_None:
    case PF_TEST_TYPE_TransData:
    case PF_TEST_TYPE_WorkData:
    case PF_TEST_TYPE_GX:
    case PF_TEST_TYPE_ExFVL:
    case PF_TEST_TYPE_NICO:
    case PF_TEST_TYPE_Kinora:
        return;
    default:
        break;
    }
    QVXPFEffortsCollection* efforts = GetEffortsCollection(test);
    if (efforts == nullptr)
    {
        QVX_REPORT("Invalid test type %d.", static_cast<int>(test));
        return;
    }
    // The row is fetched again after the insertion and checked once more, so a row that could not
    // be made is skipped and the other figures are still stored.
    if (efforts->GetPredEffort() == nullptr)
        efforts->InsertEmptyPredEffort();
    if (QVXPFEffort* predictedRow = efforts->GetPredEffort())
        predictedRow->SetVariable(variableId, predicted);
    if (efforts->GetSDEffort() == nullptr)
        efforts->InsertEmptySDEffort();
    if (QVXPFEffort* SDRow = efforts->GetSDEffort())
        SDRow->SetVariable(variableId, standardDeviation);
    // A row of powers exists only once some variable has one; a variable
    // whose equation changed to another kind loses its power.
    if (lmsPower != 0.0 && efforts->GetLMSPowerEffort() == nullptr)
        efforts->InsertEmptyLMSPowerEffort();
    // An existing row also takes a power of 0.0, which is how an old power is cleared; without a
    // row, 0.0 creates nothing.
    if (QVXPFEffort* powerRow = efforts->GetLMSPowerEffort())
        powerRow->SetVariable(variableId, lmsPower);
    efforts->SetModified(true);
}

// Rebuilds the whole list, one entry for each SVC effort of an accepted kind and in the same
// order. It needs to run again after a change to the SVC efforts or to the TLC and RV of the tests
// it matches, because the entries hold copied numbers.
void QVXVisit::ComputeLungVolumes()
{
    m_lungVolumeEfforts.clear();
    for (int index = 0; index < m_SVCEfforts.GetCount(); ++index)
    {
        const QVXSVCEffort* SVCEffort = m_SVCEfforts.GetItemAs(index);
        const uint8_t kind = SVCEffort->GetEffortTypeID();
        if (!IsLungVolumeKind(kind))
            continue;
        QVXPFEffort::LUNG_VOLUME_EFFORT lungVolumes;
        lungVolumes.kind = kind;
        lungVolumes.IC = SVCEffort->GetVariable(SVC_IC);
        lungVolumes.stageIndex = SVCEffort->GetProtocolStage().GetIndex();

        struct Source
        {
            double TLC = 0.0;
            double RV = 0.0;
        };
        // The order is the priority: plethysmography, FRC, diffusion, SBN2. A test without a
        // matching effort keeps a TLC of 0.0 and is passed over.
        Source sources[4];
        if (const QVXPFEffort* match = m_plethEfforts.GetStageBestValues(SVCEffort, MATCH_TIME_THEN_STAGE))
            sources[0] = {match->GetVariable(PLETH_TLC), match->GetVariable(PLETH_RV)};
        if (const QVXPFEffort* match = m_FRCEfforts.GetStageBestValues(SVCEffort, MATCH_TIME_THEN_STAGE))
            sources[1] = {match->GetVariable(FRC_TLC), match->GetVariable(FRC_RV)};
        if (const QVXPFEffort* match = m_DLCOEfforts.GetStageBestValues(SVCEffort, MATCH_TIME_THEN_STAGE))
            sources[2] = {match->GetVariable(DLCO_TLC), match->GetVariable(DLCO_RV)};
        if (const QVXPFEffort* match = m_SBN2Efforts.GetStageBestValues(SVCEffort, MATCH_TIME_THEN_STAGE))
        {
            const double TLC = match->GetVariable(SBN2_TLC);
            // This test's RV is derived: a TLC of 6.0 and an SVC of 4.5 give 1.5.
            sources[3] = {TLC, TLC - match->GetVariable(SBN2_SVC)};
        }
        for (const Source& source : sources)
        {
            // TLC and RV are taken together from the first test with a TLC, so they do not mix two
            // methods. If that test has no RV, later tests are not asked for one.
            if (source.TLC != 0.0)
            {
                lungVolumes.TLC = source.TLC;
                lungVolumes.RV = source.RV;
                break;
            }
        }

        // With TLC 6.0, RV 1.5 and IC 3.0, ERV is 6.0 - 3.0 - 1.5 = 1.5 and FRC is 1.5 + 1.5 =
        // 3.0. Zero means no value here, so if one of the three is missing, ERV and FRC keep their
        // initial values.
        if (lungVolumes.TLC != 0.0 && lungVolumes.RV != 0.0 && lungVolumes.IC != 0.0)
        {
            lungVolumes.ERV = lungVolumes.TLC - lungVolumes.IC - lungVolumes.RV;
            lungVolumes.FRC = lungVolumes.ERV != 0.0 ? lungVolumes.ERV + lungVolumes.RV : 0.0;
        }
        // Incomplete entries are added too, so readers have to expect missing volumes.
        m_lungVolumeEfforts.push_back(lungVolumes);

        // Passes the predicted TLC on to the FVC predicted row if there is one; no row is created
        // for it.
        if (kind == QVXPFEffort::KindPredicted)
            if (QVXPFEffort* FVCPredictedRow = m_FVCEfforts.GetPredEffort())
                FVCPredictedRow->SetVariable(FVC_TLC, lungVolumes.TLC);
    }
}

// Returns a pointer into the visit's own protocol, or null when the label is null or unknown. If
// two stages share a label, the first one is found.
QVXPFProtocolStage* QVXVisit::FindProtocolStage(const char* label)
{
    if (label == nullptr)
        return nullptr;
    QVXPFProtocolStagesCollection& stages = m_protocol.GetStages();
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        QVXPFProtocolStage* stage = stages.GetItemAs(index);
        if (stage->GetLabel() == label)
            return stage;
    }
    return nullptr;
}

// Returns how many log entries lie at or before the time, which is also the index for a new entry
// of that time. The stage is that of the last start entry, and the dose is summed over all started
// stages: 2 breaths of 0.5 and then 4 breaths of 0.5 give 1.0 + 2.0 = 3.0.
int QVXVisit::ScanVisitLog(const QVXOleDateTime& time, int& stageCount, double& CDUs,
                           QVXPFProtocolStage*& stage)
{
    stageCount = 0;
    CDUs = 0.0;
    stage = nullptr;
    int position = 0;
    for (const QVXVisitLogEntry& entry : m_visitLog.GetItems())
    {
        if (entry.GetTime() > time)
            break;
        ++position;
        if (entry.GetType() != QVXVisitLogEntry::ProtocolStageStarted)
            continue;
        ++stageCount;
        // An unknown label resets the stage to null even after a known one, and AddEffort then
        // refuses the effort. The start still counts in stageCount but adds no dose.
        stage = FindProtocolStage(entry.GetText().c_str());
        // The breath count is a byte wherever doses are summed.
        if (stage != nullptr)
            CDUs += static_cast<uint8_t>(stage->GetBreaths()) * stage->GetDosage();
    }
    return position;
}

// ExFVL and NICO efforts belong to the gas-exchange test, not to the visit's own collections, so
// code that handles every test has to ask here.
QVXPFEffortsCollection* QVXVisit::GetFilingCollection(PF_TEST_TYPE test)
{
    if (test == PF_TEST_TYPE_ExFVL)
        return &m_GXTest.GetExFVLEfforts();
    if (test == PF_TEST_TYPE_NICO)
        return &m_GXTest.GetNICOEfforts();
    return GetEffortsCollection(test);
}

void QVXVisit::TakeGXTestWorkstation(const QVXWorkstation& workstation, const QVXOleDateTime& effortTime)
{
    if (MayChangeGXTestSetting(GXTestSetting::Workstation))
    {
        m_GXTest.SetWorkstation(workstation);
        m_GXTest.SetExternalDeadspace(workstation.GetExternalDeadSpace());
        m_GXTest.SetExternalResistance(workstation.GetExternalResistance());
    }
    // The start time only moves back, to the earliest effort: with a start of 10:05 an effort at
    // 10:00 changes it, one at 10:10 does not. This happens even when the workstation may not be
    // changed.
    const QVXOleDateTime& startTime = m_GXTest.GetStartTime();
    if (startTime.GetStatus() != QVXOleDateTime::Status::Valid || startTime > effortTime)
        m_GXTest.SetStartTime(effortTime);
}

// A kind other than measured is kept. Otherwise the first started stage gives pre and the
// protocol's last stage gives post; with three stages, index 3 is post and a second started stage
// of index 2 stays measured. The first check wins, so a protocol of one stage gives pre.
uint8_t QVXVisit::ResultKind(uint8_t rememberedKind, int stageCount, const QVXPFProtocolStage& stage) const
{
    if (rememberedKind != QVXPFEffort::KindMeasured)
        return rememberedKind;
    if (stageCount == 1)
        return QVXPFEffort::KindPre;
    if (stage.GetIndex() == m_protocol.GetStages().GetCount())
        return QVXPFEffort::KindPost;
    return QVXPFEffort::KindMeasured;
}

void QVXVisit::ComputeBestFVCFlows()
{
    // Flows depend on the best FVC only under this setting, so without it a new selection leaves
    // them as they are.
    if (QVXFVCEffort::GetUseBestFVCForFlows())
        m_FVCEfforts.ComputeFlowsAtVolumes(false, this);
}

// Needed besides the visit's own collections because the gas-exchange test holds these two itself.
void QVXVisit::ComputeGXTestCrossTestVariables()
{
    m_GXTest.GetExFVLEfforts().ComputeCrossTestVariables(this);
    m_GXTest.GetNICOEfforts().ComputeCrossTestVariables(this);
}
