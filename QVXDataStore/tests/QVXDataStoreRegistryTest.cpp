/*
 * Checks how the data store's settings object loads, stores and copies its values. The tests write
 * through one object and read through another or straight from the settings keys, so values that
 * merely stayed in memory do not pass. Together they fix one order of calls: Load must come before
 * Store.
 */
#include "QVXDataStoreRegistry.h"

#include "QVXCapturedMessages.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

namespace
{
const char* const dataStoreKey = "SoftWare\\Velorant\\DataStore";
const char* const commonKey = "SoftWare\\Velorant\\Common";

// GoogleTest builds a new fixture for each test, so the settings and the captured messages of one
// test do not carry over to the next.
class QVXDataStoreRegistryTest : public testing::Test
{
protected:
    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
};
} // namespace

TEST_F(QVXDataStoreRegistryTest, LoadWritesTheSharedServerDefaultsBesideTheCommonOnes)
{
    QVXDataStoreRegistry registry;
    registry.Load();
    EXPECT_TRUE(registry.IsLoaded());
    EXPECT_FALSE(registry.IsOpened());
    EXPECT_EQ(registry.bSharedDatabaseValid, 0);
    EXPECT_EQ(registry.strLocalServerPath, QVXDataHome());
    EXPECT_EQ(registry.strSharedServerHost, "");
    EXPECT_EQ(registry.nSharedServerPort, 0);
    EXPECT_EQ(registry.strSharedDatabasePrefix, "qvx");
    EXPECT_EQ(registry.strSharedServerUser, "");
    EXPECT_EQ(registry.nPatientLockTimeout, 600);

    const std::vector<std::string> names = {"strSharedServerHost", "nSharedServerPort",
                                            "strSharedDatabasePrefix", "strSharedServerUser",
                                            "nPatientLockTimeout"};
    // Compares the complete list in order, so an additional value under this key fails too.
    // bSharedDatabaseValid and strLocalServerPath are absent, so a first Load must not write them
    // here.
    EXPECT_EQ(QVXMachineSettings()->ValueNames(dataStoreKey), names);
    EXPECT_TRUE(QVXMachineSettings()->KeyExists(commonKey));
    // No password in the settings, ever.
    for (const std::string& name : QVXMachineSettings()->ValueNames(dataStoreKey))
        EXPECT_EQ(name.find("Password"), std::string::npos) << name;
}

TEST_F(QVXDataStoreRegistryTest, StoreBeforeAnyLoadWritesNothing)
{
    QVXDataStoreRegistry registry;
    registry.strSharedServerHost = "db.example.org";
    EXPECT_EQ(registry.Store(), 0);
    // The zero alone would not show that nothing was written; the missing keys do.
    EXPECT_FALSE(QVXMachineSettings()->KeyExists(dataStoreKey));
    EXPECT_FALSE(QVXMachineSettings()->KeyExists(commonKey));
}

TEST_F(QVXDataStoreRegistryTest, StoredSettingsAreReadBackAndCopiesCarryThem)
{
    QVXDataStoreRegistry registry;
    registry.Load();
    registry.bSharedDatabaseValid = 1;
    registry.strSharedServerHost = "db.example.org";
    registry.nSharedServerPort = 5433;
    registry.strSharedDatabasePrefix = "site2_";
    registry.strSharedServerUser = "cart7";
    EXPECT_EQ(registry.Store(), 1);

    // A second object has only the settings to read from, so these values must have been written.
    QVXDataStoreRegistry reread;
    reread.Load();
    EXPECT_EQ(reread.bSharedDatabaseValid, 1);
    EXPECT_EQ(reread.strSharedServerHost, "db.example.org");
    EXPECT_EQ(reread.nSharedServerPort, 5433);
    EXPECT_EQ(reread.strSharedDatabasePrefix, "site2_");
    EXPECT_EQ(reread.strSharedServerUser, "cart7");

    QVXDataStoreRegistry copy(reread);
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_EQ(copy.strSharedServerHost, "db.example.org");
    EXPECT_EQ(copy.nSharedServerPort, 5433);
    QVXDataStoreRegistry assigned;
    assigned = reread;
    EXPECT_EQ(assigned.strSharedDatabasePrefix, "site2_");
    EXPECT_EQ(assigned.bSharedDatabaseValid, 1);
    // This object was never loaded itself. Store answers 0 before a load, so the 1 shows that
    // assignment carried the loaded state along.
    EXPECT_EQ(assigned.Store(), 1);
}

TEST_F(QVXDataStoreRegistryTest, AStoreTheBaseRefusesAnswersZeroAndWritesNoServerSettings)
{
    QVXDataStoreRegistry registry;
    registry.Load();
    // A zero unit makes the common part refuse the store, which must stop the server settings as
    // well.
    registry.WeightUnit = 0;
    registry.strSharedServerHost = "db.example.org";
    EXPECT_EQ(registry.Store(), 0);
    EXPECT_EQ(m_messages.BoxTexts(),
              std::vector<std::string>{"Common - Weight and/or height unit is zero indicating corrupt "
                                       "memory.  Store registry terminated."});
    QVXDataStoreRegistry reread;
    reread.Load();
    // Empty is the default the first Load wrote; the changed host must not have replaced it.
    EXPECT_EQ(reread.strSharedServerHost, "");
}
