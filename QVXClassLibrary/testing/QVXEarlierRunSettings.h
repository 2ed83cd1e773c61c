#pragma once

#include "QVXPaths.h"
#include "QVXSettingsHive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// How an earlier run left a value in the machine settings: recorded as the
// program's default it was then, recorded as a person's choice, or written
// by a version before the records existed.
enum class QVXWritten
{
    AsDefault,
    AsChoice,
    BeforeRecords
};

inline void QVXWriteAsEarlierRun(const std::string& keyPath, const std::string& name,
                                 const QVXSettingsValue& value, QVXWritten how)
{
    const std::shared_ptr<QVXSettingsHive> hive = QVXMachineSettings();
    ASSERT_TRUE(hive->SetValue(keyPath, name, value));
    hive->DeleteValue(keyPath + "\\ProgramDefaults", name);
    hive->DeleteValue(keyPath + "\\ProgramChoices", name);
    if (how == QVXWritten::AsDefault)
    {
        ASSERT_TRUE(hive->SetValue(keyPath + "\\ProgramDefaults", name, value));
    }
    else if (how == QVXWritten::AsChoice)
    {
        ASSERT_TRUE(hive->SetValue(keyPath + "\\ProgramChoices", name, QVXSettingsValue::DWord(1)));
    }
}

inline QVXSettingsValue QVXStoredSetting(const std::string& keyPath, const std::string& name)
{
    QVXSettingsValue value;
    QVXMachineSettings()->QueryValue(keyPath, name, value);
    return value;
}

inline bool QVXIsRecordedAsChoice(const std::string& keyPath, const std::string& name)
{
    QVXSettingsValue value;
    return QVXMachineSettings()->QueryValue(keyPath + "\\ProgramChoices", name, value) &&
           !QVXMachineSettings()->QueryValue(keyPath + "\\ProgramDefaults", name, value);
}

// One value of a settings segment a program writes back at exit.
struct QVXWrittenBackCase
{
    std::string keyPath;
    std::string name;
    // A value other than the program's present default.
    QVXSettingsValue other;
};

// For each case, in a fresh data home: a value an earlier run wrote back
// as its default reads as today's default after a start and stays so; a
// value chosen on a screen stays through start, exit and restart, also
// where it equals today's default; a value an earlier version wrote
// without records is a choice unless it is a default. run starts the
// program on the settings and exits it. Defaults must not depend on the
// data home, which each fresh settings changes.
template <class FreshSettings>
void QVXExpectDefaultsFollowAndChoicesStay(const std::vector<QVXWrittenBackCase>& cases,
                                           const std::function<void()>& run)
{
    for (const QVXWrittenBackCase& row : cases)
    {
        SCOPED_TRACE(row.keyPath + "\\" + row.name);
        QVXSettingsValue present;
        {
            FreshSettings settings;
            run();
            present = QVXStoredSetting(row.keyPath, row.name);
            ASSERT_NE(present.type, QVX_REG_NONE);
            ASSERT_FALSE(present == row.other);
        }
        for (QVXWritten how : {QVXWritten::AsDefault, QVXWritten::AsChoice, QVXWritten::BeforeRecords})
        {
            SCOPED_TRACE(int(how));
            const QVXSettingsValue expected = how == QVXWritten::AsDefault ? present : row.other;
            FreshSettings settings;
            QVXWriteAsEarlierRun(row.keyPath, row.name, row.other, how);
            run();
            EXPECT_TRUE(QVXStoredSetting(row.keyPath, row.name) == expected);
            run();
            EXPECT_TRUE(QVXStoredSetting(row.keyPath, row.name) == expected);
        }
        FreshSettings settings;
        QVXWriteAsEarlierRun(row.keyPath, row.name, present, QVXWritten::AsChoice);
        run();
        run();
        EXPECT_TRUE(QVXStoredSetting(row.keyPath, row.name) == present);
        EXPECT_TRUE(QVXIsRecordedAsChoice(row.keyPath, row.name));
    }
}
