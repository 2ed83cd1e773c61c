/*
 * Checks how the FVC control loads efforts from a calculation server. The fake server keeps
 * efforts by test type, with their traces turned into blobs, and answers the control's count,
 * time, mode, blob and parameter calls from that store. Attaching the control starts a load, and a
 * visit change sent through the notify list starts another. Filters are recorded but not applied,
 * so what a test adds to the store decides what can be loaded. The fixture puts in three FVC
 * efforts, and tests add more before the load that should see them.
 */
#include "QVXFVCCtrl.h"

#include "FVCStubExCalc.h"
#include "FVCSyntheticEfforts.h"
#include "FVCTestApp.h"
#include "QVXBlobData.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// A server whose current visit holds the given FVC and exercise efforts;
// it remembers the filters it was given.
class FakeServer : public FVCStubExCalc
{
public:
    struct Stored
    {
        QVXFVCEffort effort;
        std::vector<uint8_t> blobs[3];
    };

    // The traces are stored in the order inspiratory, expiratory, tidal, which the size and blob
    // calls below repeat. A trace without points leaves its blob empty, so its size is reported as
    // 0.
    void Add(int32_t testType, const QVXFVCEffort& effort)
    {
        Stored stored{effort, {}};
        const QVXSourceData* traces[3] = {&effort.GetFVLInspiratorySourceData(),
                                          &effort.GetFVLExpiratorySourceData(),
                                          &effort.GetFVLTidalSourceData()};
        for (int blob = 0; blob < 3; ++blob)
        {
            QVXBlobData data;
            if (traces[blob]->GetTracePointCount() > 0 && traces[blob]->ToBlob(data))
                stored.blobs[blob].assign(data.Lock(), data.Lock() + data.GetLength());
        }
        efforts[testType].push_back(stored);
    }

    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client) override
    {
        clients.push_back(client);
        return S_OK;
    }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient* client) override
    {
        // The caller passes a plain pointer while the list holds shared pointers, so entries are
        // matched by address. Erasing one also gives up the server's share in the client.
        std::erase_if(clients, [&](const auto& held) { return held.get() == client; });
        return S_OK;
    }
    HRESULT HasVisitData(int32_t* b) override
    {
        *b = hasVisit;
        return S_OK;
    }
    HRESULT SetEffortFilter(int32_t testType, int32_t pred, int32_t pre, int32_t, int32_t, int32_t,
                            int32_t allSelected, int32_t, int32_t allSelectedPre, int32_t) override
    {
        // Calls are kept in order: front() is the first filter the control sent, back() the
        // latest.
        filters.push_back({testType, pred, pre, allSelected, allSelectedPre});
        return S_OK;
    }
    // Indexing the map creates an empty list for a test type that was not added, so its count is
    // 0.
    HRESULT GetFilteredEffortCount(int32_t testType, int32_t* count) override
    {
        *count = int32_t(efforts[testType].size());
        return S_OK;
    }
    HRESULT GetFilteredEffortTime(int32_t testType, int32_t index, QVXOleDateTime* date) override
    {
        *date = efforts[testType][size_t(index)].effort.GetEffortTime();
        return S_OK;
    }
    HRESULT GetFilteredEffortTestMode(int32_t testType, int32_t index, int32_t* mode) override
    {
        *mode = efforts[testType][size_t(index)].effort.GetEffortTypeID();
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobSizes(int32_t testType, int32_t index, int32_t* size1, int32_t* size2,
                                       int32_t* size3) override
    {
        const Stored& stored = efforts[testType][size_t(index)];
        *size1 = int32_t(stored.blobs[0].size());
        *size2 = int32_t(stored.blobs[1].size());
        *size3 = int32_t(stored.blobs[2].size());
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobs(int32_t testType, int32_t index, std::vector<uint8_t>* blob1,
                                   std::vector<uint8_t>* blob2, std::vector<uint8_t>* blob3) override
    {
        const Stored& stored = efforts[testType][size_t(index)];
        std::vector<uint8_t>* targets[3] = {blob1, blob2, blob3};
        // The targets are not resized here: the caller must first size them from
        // GetFilteredEffortBlobSizes. The smaller of the two sizes is copied, so a short target
        // gets a cut blob rather than an overrun.
        for (int blob = 0; blob < 3; ++blob)
            std::copy_n(stored.blobs[blob].begin(),
                        std::min(stored.blobs[blob].size(), targets[blob]->size()), targets[blob]->begin());
        return S_OK;
    }
    HRESULT GetFilteredEffortPFParam(int32_t testType, int32_t id, int32_t index, double* value) override
    {
        // Test type 18 is asked with its own ids: 177 is looked up and answered with the FVC
        // variable. Other types use the id unchanged. An exercise id outside the table makes at()
        // throw.
        const QVXFVCEffort& effort = efforts[testType][size_t(index)].effort;
        // The exercise test's own ids.
        static const std::map<int32_t, int32_t> exerciseIds = {
            {177, QVXFVCEffort::FVC}, {173, QVXFVCEffort::FEV1},   {171, QVXFVCEffort::FEFMax},
            {56, QVXFVCEffort::PEF},  {172, QVXFVCEffort::FIFMax}, {53, QVXFVCEffort::ICSVC}};
        *value = effort.GetVariable(testType == 18 ? exerciseIds.at(id) : id);
        return S_OK;
    }

    struct FilterCall
    {
        int32_t testType, pred, pre, allSelected, allSelectedPre;
    };
    std::map<int32_t, std::vector<Stored>> efforts;
    std::vector<std::shared_ptr<IQVXExCalcClient>> clients;
    std::vector<FilterCall> filters;
    int32_t hasVisit = 1;
};

class FVCServerLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVCTestApp();
        // The order of adding is the server index: 0 predicted, 1 the 09:00 pre effort, 2 the
        // measured 09:05 effort.
        server.Add(1, FVCSynthetic::MakePredictedEffort());
        server.Add(1, FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 0, 0));
        server.Add(1, FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 5, 0));
    }

    // Declared before the control, so it is destroyed after it. The control is given only the
    // address of this member.
    FakeServer server;
    // Made before the control: widgets need the application.
    QApplication& application = FVCTestApp();
    QVXFVCCtrl control;
};

TEST_F(FVCServerLoad, AttachingLoadsTheVisitAndVisitChangesReload)
{
    // Set before attaching, because the load during attaching passes the filter to the server.
    control.SetPredFilter(true);
    control.AttachCalcObject(&server);
    EXPECT_TRUE(control.GetCalcObjectAttached());
    ASSERT_EQ(server.clients.size(), 1u);
    ASSERT_EQ(control.CountEfforts(), 3);
    EXPECT_EQ(server.filters.back().pred, 1);
    const QVXFVCEffort* pre = control.FVC().Efforts().GetItemAs(1);
    EXPECT_GT(pre->GetFVLExpiratorySourceData().GetTracePointCount(), 500);
    EXPECT_EQ(pre->GetGraphColorIndex(), 1);
    EXPECT_DOUBLE_EQ(control.FVC().Efforts().GetItemAs(0)->GetVariable(QVXFVCEffort::FEF50), 5.2);
    EXPECT_FALSE(control.FVC().ChartData().IsSample());

    // The server tells the graph about a new visit by name.
    server.Add(1, FVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 40, 0));
    server.clients.front()->Invoke("OnVisitChange");
    EXPECT_EQ(control.CountEfforts(), 4);

    control.DetachCalcObject();
    EXPECT_TRUE(server.clients.empty());
    EXPECT_EQ(control.CountEfforts(), 4);
    // The server still holds four efforts, so a reload after this would show as a count of 4
    // instead of 0.
    control.ClearEfforts();
    control.OnVisitChange(); // detached: nothing happens
    EXPECT_EQ(control.CountEfforts(), 0);
}

TEST_F(FVCServerLoad, ExerciseLoopsComeWithoutTidalBreathsAndNumberedColours)
{
    FVCSynthetic::Shape exercise;
    // Without breaths the tidal trace has no points, its blob stays empty, and the loaded loop
    // must end up with 0 tidal points.
    exercise.tidalBreaths = 0;
    server.Add(18, FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 10, 0, 0, exercise));
    // Switched on first, so that the checks below can show the exercise filter switching it off
    // before the first filter call.
    control.SetAllSelectedPreFilter(true);
    control.SetExFVLFilter(true);
    control.AttachCalcObject(&server);
    EXPECT_FALSE(control.GetAllSelectedPreFilter());
    EXPECT_EQ(server.filters.front().allSelectedPre, 0);
    // Three efforts of type 1 and one of type 18, which comes last.
    ASSERT_EQ(control.CountEfforts(), 4);
    const QVXFVCEffort* loop = control.FVC().Efforts().GetItemAs(3);
    EXPECT_EQ(loop->GetGraphColorIndex(), 7); // 6 went to the 09:05 effort
    EXPECT_EQ(loop->GetFVLTidalSourceData().GetTracePointCount(), 0);
    EXPECT_GT(loop->GetVariable(QVXFVCEffort::FVC), 4.0);
}

TEST_F(FVCServerLoad, ServerWithoutVisitLoadsNothing)
{
    // The three efforts stay in the store, so only the visit flag can keep them from loading. The
    // chart then goes on showing its sample.
    server.hasVisit = 0;
    control.AttachCalcObject(&server);
    EXPECT_EQ(control.CountEfforts(), 0);
    EXPECT_TRUE(control.FVC().ChartData().IsSample());
}
} // namespace
