#include "QVXConnectTestSupport.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
const char* const errorValue = "QVXInstallUtility Error";
} // namespace

// "@" names a password file: a path that is no plain file (a pipe nobody
// writes to, a folder) is refused at once, never waited on.
TEST(QVXConnectPasswordFile, APathThatIsNoPlainFileIsRefusedAtOnce)
{
    QVXFreshSettings settings;
    QVXTestFolder folder;
    const std::string pipe = folder.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, folder.Path()})
    {
        SCOPED_TRACE(path);
        QVXScriptedPrompts prompts;
        EXPECT_EQ(QVXRunConnect("STRONGPWD||@" + path, prompts), QVX_CONNECT_BAD_COMMAND_LINE);
        EXPECT_EQ(QVXConnectResult(errorValue).text,
                  "STRONGPWD: The password file must be a file of yours that no one else can read or write.");
    }
}
