// The exercise screen opened for a metabolic configuration takes its
// script from the site's scripts: by the configuration's name first, then
// by its script type, never a deleted one; a stored test keeps its own.
#include "QVXGXScreenFixture.h"

#include "QVXBreathThreshold.h"
#include "QVXConfig.h"
#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXGXScript.h"

#include <tuple>

using namespace gxtests;

namespace
{
struct SiteScript
{
    const char* name;
    int type;
    bool available;
};

void StoreScript(QVXDataStore& store, const SiteScript& site)
{
    StoreGXScript(store, site.name, site.type, site.available);
}
} // namespace

TEST_F(GXScreenTest, AMetabolicConfigurationTakesItsScriptByNameThenByTypeAndNeverADeletedOne)
{
    QVXDataStore store;
    ASSERT_EQ(store.OpenPatientDatabase(), DS_OPEN_SUCCESS);
    context.dataStore = &store;
    context.newestVisit = true;
    context.hardwareType = QVXGXSettingsKinoraPanel::HARDWARE_METABOLIC_CART;
    struct Case
    {
        const char* what;
        std::vector<SiteScript> scripts;
        int mode;
        const char* chosenName;
        int chosenType;
        bool stored = false; // a test that ran keeps its script
    };
    const Case cases[] = {
        {"NICO as Metabolic", {{"Canopy/Face Tent", 2, true}, {"Metabolic", 1, true}}, 4, "Metabolic", 1},
        {"by type without the name", {{"Resting VO2", 1, true}}, 1, "Resting VO2", 1},
        {"the deleted namesake passed over", {{"Metabolic", 1, false}, {"REE", 1, true}}, 1, "REE", 1},
        {"canopy", {{"Metabolic", 1, true}, {"Canopy/Face Tent", 2, true}}, 2, "Canopy/Face Tent", 2},
        // Nothing of the type: the test keeps what it had.
        {"none", {{"Metabolic", 1, true}}, 3, "Kept", QVXGXDlg::SCRIPT_BIKE},
        {"stored", {{"Metabolic", 1, true}}, 1, "Kept", QVXGXDlg::SCRIPT_BIKE, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(store.GetPatientDatabase()->Execute("DELETE FROM GXScript"));
        for (const SiteScript& script : test.scripts)
            StoreScript(store, script);
        visit.GetGXTest().SetScriptName("Kept");
        visit.GetGXTest().SetScriptType(QVXGXDlg::SCRIPT_BIKE);
        visit.SetTestFlag(QVXVisit::BikeTest, test.stored ? 1 : 0);
        auto screen = std::make_unique<GXScreen>(context, test.mode);
        screen->variables = {Variable(3021, "Time", 2), Variable(3058, "VO2", 0)};
        screen->OnInitDialog();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(visit.GetGXTest().GetScriptName(), test.chosenName);
        EXPECT_EQ(visit.GetGXTest().GetScriptType(), test.chosenType);
        screen->OnBack();
    }
    visit.SetTestFlag(QVXVisit::BikeTest, 0);
}
