/*
 * Checks where the program, data and user configuration folders are found, and that each path ends
 * in a slash. The tests change process-wide environment variables, so they save the old value and
 * put it back at the end.
 */
#include "QVXPaths.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

TEST(QVXPaths, TheProgramFolderIsWhereTheTestRuns)
{
    std::string folder = QVXExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder.substr(folder.size() - 5), "/bin/");
    QVXOverrideExecutableFolder("/opt/elsewhere");
    EXPECT_EQ(QVXExecutableFolder(), "/opt/elsewhere/");
    QVXOverrideExecutableFolder("");
    EXPECT_EQ(QVXExecutableFolder(), folder);
}

TEST(QVXPaths, TheDataHomeIsCreatedOrTheErrorNamesQVXHOME)
{
    QVXTestFolder folder;
    // The variable must be set before the test starts, because a std::string cannot be built from
    // the null pointer that getenv returns for a missing one.
    std::string saved = getenv("QVX_HOME");
    setenv("QVX_HOME", (folder.Path() + "data/home").c_str(), 1);
    std::string error;
    EXPECT_TRUE(QVXEnsureDataHome(error)) << error;
    EXPECT_EQ(QVXDataHome(), folder.Path() + "data/home/");

    // /dev/null is a device and not a folder, so nothing can be created below it, whatever rights
    // the test runs with.
    setenv("QVX_HOME", "/dev/null/Velorant", 1);
    EXPECT_FALSE(QVXEnsureDataHome(error));
    EXPECT_NE(error.find("QVX_HOME"), std::string::npos);
    EXPECT_NE(error.find("/dev/null/Velorant/"), std::string::npos);

    unsetenv("QVX_HOME");
    EXPECT_EQ(QVXDataHome(), "/var/lib/Velorant/");
    setenv("QVX_HOME", saved.c_str(), 1);
}

TEST(QVXPaths, TheUserFolderFollowsXDG)
{
    std::string saved = getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", "/home/tech/.cfg", 1);
    EXPECT_EQ(QVXUserConfigFolder(), "/home/tech/.cfg/Velorant/");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/tech", 1);
    EXPECT_EQ(QVXUserConfigFolder(), "/home/tech/.config/Velorant/");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
