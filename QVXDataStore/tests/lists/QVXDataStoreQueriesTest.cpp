/*
 * Checks the yes-or-no questions the data store answers from the database: whether a name or login
 * is free, whether a record is still referred to, and whether anyone else holds a right. The tests
 * store records or insert rows, ask, change the rows and ask again. Some end by renaming the table
 * in question so that the query fails. The answer is then the restrictive one, not unique, still
 * referenced or no other holder, and one message is reported.
 */
#include "QVXDataStore.h"

#include "QVXAlarmSet.h"
#include "QVXBreathThreshold.h"
#include "QVXConfig.h"
#include "QVXExProtocol.h"
#include "QVXGXScript.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXRole.h"
#include "QVXStaff.h"
#include "QVXStdEvent.h"
#include "QVXVariable.h"
#include "QVXWorkstation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class QVXDataStoreQueriesTest : public QVXPatientDataStoreTest
{
protected:
    // The returned object carries the key it was stored under. The tests rely on this, because a
    // record is told apart from others of the same name by its key.
    QVXAlarmSet StoreAlarmSet(const std::string& name)
    {
        QVXAlarmSet alarmSet;
        alarmSet.SetName(name);
        EXPECT_EQ(m_dataStore.Store(&alarmSet), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return alarmSet;
    }
};
} // namespace

TEST_P(QVXDataStoreQueriesTest, NamesAreUniqueUnlessAnotherRecordHoldsThemInAnyCase)
{
    // A record's own row does not count against it: stored is unique under its name, while fresh,
    // which has another identity, is blocked by the same row.
    const QVXAlarmSet stored = StoreAlarmSet("Exercise");
    QVXAlarmSet fresh;
    fresh.SetName("EXERCISE");
    EXPECT_FALSE(m_dataStore.IsUnique(fresh));
    EXPECT_TRUE(m_dataStore.IsUnique(stored));
    fresh.SetName("Rest");
    EXPECT_TRUE(m_dataStore.IsUnique(fresh));

    // A deleted set still blocks its name; of two holders, either blocks.
    QVXAlarmSet deleted = StoreAlarmSet("Old");
    deleted.SetActive(false);
    ASSERT_EQ(m_dataStore.Store(&deleted), DS_STORE_SUCCESS);
    fresh.SetName("old");
    EXPECT_FALSE(m_dataStore.IsUnique(fresh));
    // Until now stored was unique under this name. Two further rows with the name take that away,
    // whichever of them the query meets first.
    Run("INSERT INTO AlarmSet (AlarmSetGUID, AlarmSetName) VALUES ('{0}', 'Exercise'), ('{Z}', 'Exercise')");
    EXPECT_FALSE(m_dataStore.IsUnique(stored));

    // A record without a name, or a variable without an id, is refused with a message of its own
    // instead of being looked up.
    QVXCapturedReports reports;
    fresh.SetName("");
    EXPECT_FALSE(m_dataStore.IsUnique(fresh));
    QVXBreathThreshold threshold;
    EXPECT_FALSE(m_dataStore.IsUnique(threshold));
    QVXVariable noId;
    EXPECT_FALSE(m_dataStore.IsUnique(&noId));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Not AlarmSet name.", "No BreathThreshold name.",
                                                            "No variable ID."}));

    // A question the database cannot answer is answered cautiously.
    Run("ALTER TABLE AlarmSet RENAME TO AlarmSetAway");
    fresh.SetName("Rest");
    EXPECT_FALSE(m_dataStore.IsUnique(fresh));
    // Three messages from the unnamed records above and one from the failed query, all in the same
    // capture.
    EXPECT_EQ(reports.Messages().size(), 4u);
}

TEST_P(QVXDataStoreQueriesTest, NumericKeysCompareAsNumbers)
{
    QVXStdEvent event;
    event.SetText("Cough");
    ASSERT_EQ(m_dataStore.Store(&event), DS_STORE_SUCCESS);
    // The event's own row is left out by its numeric key; other has the same text in another
    // letter case and is blocked.
    EXPECT_TRUE(m_dataStore.IsUnique(event));
    QVXStdEvent other;
    other.SetText("cough");
    EXPECT_FALSE(m_dataStore.IsUnique(other));

    DefineVariable(12, "[GX]", "VO2");
    QVXVariable variable;
    // With id 12 the variable is the one already defined, so the matching user name is its own.
    // With id 13 the same name belongs to another variable.
    variable.SetVariableId(12);
    variable.SetUserName("vo2");
    EXPECT_TRUE(m_dataStore.IsUnique(&variable));
    variable.SetVariableId(13);
    EXPECT_FALSE(m_dataStore.IsUnique(&variable));
}

TEST_P(QVXDataStoreQueriesTest, ScriptsReferToTheirSetupRecords)
{
    const QVXAlarmSet alarmSet = StoreAlarmSet("Watched");
    QVXBreathThreshold threshold;
    threshold.SetName("Limits");
    ASSERT_EQ(m_dataStore.Store(&threshold), DS_STORE_SUCCESS);
    QVXExProtocol protocol;
    protocol.SetName("Ramp");
    ASSERT_EQ(m_dataStore.Store(&protocol), DS_STORE_SUCCESS);
    QVXConfig layout;
    ASSERT_EQ(m_dataStore.Store(&layout), DS_STORE_SUCCESS);

    QVXAlarmSet unusedSet = StoreAlarmSet("Unused");
    // Without a stored key there is nothing a script could refer to.
    QVXAlarmSet neverStored;
    EXPECT_FALSE(m_dataStore.IsReferenced(&neverStored));
    // The copy keeps the key of alarmSet. It is asked about before and after the scripts are
    // stored, so the change of answer comes from them alone.
    QVXAlarmSet usedSet = alarmSet;
    EXPECT_FALSE(m_dataStore.IsReferenced(&usedSet));

    // Two scripts with the same setup records, so the list of names below has more than one entry
    // to join.
    for (const char* name : {"Bike", "Treadmill"})
    {
        QVXGXScript script;
        script.SetName(name);
        script.GetAlarmSet() = alarmSet;
        script.GetBreathThreshold() = threshold;
        script.GetDefExProtocol() = protocol;
        script.GetDefSummaryConfig() = layout;
        ASSERT_EQ(m_dataStore.Store(&script), DS_STORE_SUCCESS);
    }
    EXPECT_TRUE(m_dataStore.IsReferenced(&usedSet));
    EXPECT_FALSE(m_dataStore.IsReferenced(&unusedSet));
    EXPECT_TRUE(m_dataStore.IsReferenced(&threshold));
    EXPECT_TRUE(m_dataStore.IsReferenced(&protocol));
    // The old content shows that the names replace what the string held and are not appended to
    // it.
    std::string names = "stale";
    EXPECT_TRUE(m_dataStore.IsReferencedByGXScript(&layout, names));
    EXPECT_EQ(names, "Bike, Treadmill");

    // Cautious when the question cannot be asked.
    QVXCapturedReports reports;
    Run("ALTER TABLE GXScript RENAME TO GXScriptAway");
    // This set was reported as not referenced a moment ago, so the answer now comes from the
    // failed query.
    EXPECT_TRUE(m_dataStore.IsReferenced(&unusedSet));
    EXPECT_EQ(reports.Messages().size(), 1u);
}

TEST_P(QVXDataStoreQueriesTest, RightsStillHeldByOthers)
{
    // Only Admin can make an answer true: the second role has the same rights but is marked
    // deleted below, and Tech has neither.
    Run("INSERT INTO Role (RoleGUID, RoleName, EditRole, DeleteRole) VALUES ('{A}', 'Admin', 1, 1), ('{B}', "
        "'Deleted admin', 1, 1), ('{C}', 'Tech', 0, 0)");
    Run("UPDATE Role SET RoleDeleted = 1 WHERE RoleGUID = '{B}'");
    Run("INSERT INTO Staff (StaffGUID, StaffIDNum, StaffLogin, RoleGUID) VALUES ('{S1}', '100', 'ann', "
        "'{A}'), "
        "('{S2}', '200', 'bob', '{C}')");
    EXPECT_TRUE(m_dataStore.AnyEditRole(""));
    // The argument names a role to leave out. Without Admin only the deleted role has the right,
    // and it does not count.
    EXPECT_FALSE(m_dataStore.AnyEditRole("{A}"));
    EXPECT_TRUE(m_dataStore.AnyDeleteRole("{C}"));
    // No role was given this right.
    EXPECT_FALSE(m_dataStore.AnyRunKelvraFromStudyRole(""));
    // Here a role and a staff member can each be left out. Ann holds Admin and Bob holds Tech, so
    // leaving out either Ann or Admin leaves nobody with the right.
    EXPECT_TRUE(m_dataStore.AnyStaffEditRole("", ""));
    EXPECT_FALSE(m_dataStore.AnyStaffEditRole("", "{S1}"));
    EXPECT_FALSE(m_dataStore.AnyStaffDeleteRole("{A}", ""));

    QVXStaff staff;
    staff.SetLogin("ANN");
    EXPECT_FALSE(m_dataStore.IsUniqueLogin(&staff));
    // Unlike an empty name, an empty login counts as unique.
    staff.SetLogin("");
    EXPECT_TRUE(m_dataStore.IsUniqueLogin(&staff));
    QVXRole role;
    role.SetKey(QVXStoreKey());
    // Bob's row refers to this role by its key.
    role.GetKey().SetKey("{C}");
    EXPECT_TRUE(m_dataStore.IsReferenced(&role));

    // An inactive workstation is always unique; an active one only among
    // active ones.
    Run("INSERT INTO Workstation (WorkstationGUID, WorkstationName, WorkstationActive) VALUES ('{W1}', "
        "'Cart', 0)");
    QVXWorkstation workstation;
    workstation.SetWorkstationName("cart");
    EXPECT_TRUE(m_dataStore.IsUnique(&workstation));
    Run("UPDATE Workstation SET WorkstationActive = 1");
    EXPECT_FALSE(m_dataStore.IsUnique(&workstation));
    workstation.SetInactive(true);
    EXPECT_TRUE(m_dataStore.IsUnique(&workstation));

    // Without an answer, nobody else holds the right.
    QVXCapturedReports reports;
    Run("ALTER TABLE Role RENAME TO RoleAway");
    // The same question was answered with true at the start of the test, so false shows the effect
    // of the failed query.
    EXPECT_FALSE(m_dataStore.AnyEditRole(""));
    EXPECT_EQ(reports.Messages().size(), 1u);
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreQueriesTest);
