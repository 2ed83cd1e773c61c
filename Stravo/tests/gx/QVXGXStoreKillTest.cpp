// A running exercise test stores patient and visit every 50 breaths: when
// the program is killed in the middle of a test, the visit opened again
// holds every breath up to the last store.
#include "QVXGXScreenFixture.h"

#include "QVXDataStore.h"
#include "QVXPatientFile.h"
#include "QVXVisitsCollection.h"

#include <csignal>

using namespace gxtests;

namespace
{
constexpr int BREATHS_BEFORE_KILL = 73;

// Patient and visit as the visit hub stores them.
bool StoreBoth(QVXDataStore& store, QVXPatient& patient, QVXVisit& visit)
{
    if (patient.IsModified() && store.Store(&patient) != DS_STORE_SUCCESS)
        return false;
    visit.SetPatient(&patient);
    return !visit.IsModified() || store.Store(&visit) == DS_STORE_SUCCESS;
}
} // namespace

TEST_F(GXScreenTest, KillingTheProgramMidTestLosesAtMostTheBreathsSinceTheLastStore)
{
    {
        QVXDataStore store;
        ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
        patient.SetLastName("Kill");
        patient.SetIDNumber("GX-KILL");
        patient.SetModified(true);
        visit.SetModified(true);
        ASSERT_TRUE(StoreBoth(store, patient, visit));
    }
    const QVXStoreKey visitKey = visit.GetKey();

    // The killed program: its own connection, its own copy of the visit.
    EXPECT_EXIT(
        {
            QVXDataStore store;
            if (store.OpenPatientDatabase() != DS_OPEN_SUCCESS)
                std::_Exit(1);
            context.dataStore = &store;
            context.storePatientAndVisit = [&] { return StoreBoth(store, patient, visit); };
            std::unique_ptr<GXScreen> screen = Open();
            StartTest(*screen);
            for (int breath = 0; breath < BREATHS_BEFORE_KILL; ++breath)
                screen->Breathe(3.0 * (breath + 1));
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");

    QVXDataStore store;
    ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
    QVXVisit reopened;
    reopened.SetKey(visitKey);
    ASSERT_EQ(store.LoadFullVisit(&reopened, 1, 0), DS_LOAD_SUCCESS);
    EXPECT_EQ(reopened.GetTestFlag(QVXVisit::BikeTest), 1);
    // The 50th breath (the 51st record: the first only opens a breath) was
    // stored; the 22 after it were lost with the program.
    EXPECT_EQ(reopened.GetGXTest().GetRawData().GetTracePointCount(), 51);
}
