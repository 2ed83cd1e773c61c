/*
 * Covers a log buffer of fixed capacity that keeps the newest lines and writes them oldest first,
 * and the function that decides where a log file goes. The tests add lines to a ring, write it out
 * and compare the whole text of the file. Writing leaves the ring as it was, so it can be
 * repeated.
 */
#include "QVXLogRing.h"

#include "QVXPaths.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
bool FileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}
} // namespace

TEST(QVXLogRingTest, AFullRingWritesItsNewestLinesOldestFirst)
{
    QVXTestFolder folder;
    QVXLogRing ring;
    ring.SetCapacity(3);
    for (const char* line : {"a", "b", "c", "d"})
        ring.AddLine(line);
    // The fourth line takes the place of the first, so b is now the oldest and the file must begin
    // with it.
    EXPECT_EQ(ring.GetCount(), 3);
    ring.WriteToFile(folder.File("ring.txt"));
    EXPECT_EQ(QVXReadWholeFile(folder.File("ring.txt")), "b\nc\nd\n");

    // The ring keeps its lines, and the file is made anew.
    ring.WriteToFile(folder.File("ring.txt"));
    EXPECT_EQ(QVXReadWholeFile(folder.File("ring.txt")), "b\nc\nd\n");
}

TEST(QVXLogRingTest, ARingThatHasNotWrappedWritesWhatItHolds)
{
    QVXTestFolder folder;
    // The old text is longer than the new one, so leftovers would show if the file were not
    // replaced.
    QVXWriteWholeFile(folder.File("ring.txt"), "an older and much longer log\n");
    QVXLogRing ring;
    ring.SetCapacity(3);
    ring.AddLine("a");
    ring.AddLine("b");
    EXPECT_EQ(ring.GetCount(), 2);
    ring.WriteToFile(folder.File("ring.txt"));
    EXPECT_EQ(QVXReadWholeFile(folder.File("ring.txt")), "a\nb\n");

    ring.AddLine("c");
    EXPECT_EQ(ring.GetCount(), 3);
    ring.AddLine("d");
    // Clearing comes after a wrap, when the oldest line is no longer in the first place; the next
    // line must still stand alone.
    ring.Clear();
    EXPECT_EQ(ring.GetCount(), 0);
    ring.AddLine("e");
    ring.WriteToFile(folder.File("ring.txt"));
    EXPECT_EQ(QVXReadWholeFile(folder.File("ring.txt")), "e\n");
}

TEST(QVXLogRingTest, AnEmptyRingOrPathWritesNoFile)
{
    QVXTestFolder folder;
    QVXLogRing empty;
    EXPECT_EQ(empty.GetCount(), 0);
    empty.WriteToFile(folder.File("empty.txt"));
    EXPECT_FALSE(FileExists(folder.File("empty.txt")));

    QVXLogRing none;
    // Capacity 0, like a negative one, gives a ring that drops its lines and writes no file.
    none.SetCapacity(0);
    none.AddLine("a");
    none.AddLine("b");
    EXPECT_EQ(none.GetCount(), 0);
    none.WriteToFile(folder.File("none.txt"));
    EXPECT_FALSE(FileExists(folder.File("none.txt")));

    QVXLogRing negative;
    negative.SetCapacity(-5);
    negative.AddLine("a");
    EXPECT_EQ(negative.GetCount(), 0);

    QVXLogRing ring;
    ring.AddLine("a");
    ring.WriteToFile("");
    // Writing creates no folders, so a path inside a missing one simply yields no file.
    ring.WriteToFile(folder.File("missing/folder/ring.txt"));
    EXPECT_FALSE(FileExists(folder.File("missing/folder/ring.txt")));
}

TEST(QVXLogRingTest, ANewRingHoldsOneThousandAndTwentyFourLines)
{
    QVXLogRing ring;
    for (int i = 0; i < 1024; ++i)
        ring.AddLine("x");
    EXPECT_EQ(ring.GetCount(), 1024);
    ring.AddLine("y");
    EXPECT_EQ(ring.GetCount(), 1024);
}

TEST(QVXLogRingTest, LogFilesLiveInTheDataHomeUnderTheirOwnNameOnly)
{
    QVXFreshSettings fresh;
    const std::string home = QVXDataHome();
    // The name is what follows the last slash, backslash or colon, so C:/logs/../../etc/hosts
    // becomes hosts in the data home. A bare .. turns into an underscore, and a name with nothing
    // left gives an empty path.
    const struct
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"C:/VKTRLog.txt", home + "VKTRLog.txt"},
        {"C:\\VKTRBossDbg.txt", home + "VKTRBossDbg.txt"},
        {"c:VKTR2Dbg.txt", home + "VKTR2Dbg.txt"},
        {"plain.log", home + "plain.log"},
        {"C:/logs/../../etc/hosts", home + "hosts"},
        {"/var/tmp/x.txt", home + "x.txt"},
        {"..", home + "_"},
        {"C:/", ""},
        {"C:", ""},
        {"", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(QVXLogFilePath(test.name), test.path) << test.name;
}
