/*
 * Exercises a file object on real files in a scratch folder: splitting and joining paths, opening
 * by type, reading and writing lines, exclusive use, renaming and deletion. A test names a file,
 * opens it and, where content matters, compares the bytes on disk through separate helpers, so the
 * class is not checked by its own reads. An open object keeps other objects out until it closes.
 * The wait for such a file runs on a replaceable steady clock, which lets a test decide when time
 * passes.
 */
#include "QVXFile.h"

#include "QVXCapturedReports.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
// F_OK asks only whether the path can be found, so a file that is held open or may not be read
// still counts as existing.
bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Installs a steady clock that only the test moves, for the length of a test.
class SteadyClockGuard
{
public:
    // The guard keeps its own shared pointer so that the test can move the clock after handing it
    // over. It must outlive a waiting thread, which is why the tests join before their end.
    SteadyClockGuard() : m_clock(std::make_shared<QVXTestSteadyClock>()) { QVXSetSteadyClock(m_clock); }
    ~SteadyClockGuard() { QVXSetSteadyClock(nullptr); }
    QVXTestSteadyClock& Clock() { return *m_clock; }

private:
    std::shared_ptr<QVXTestSteadyClock> m_clock;
};

class QVXFileTest : public testing::Test
{
protected:
    // A file object pointed at a file of the scratch folder.
    std::unique_ptr<QVXFile> FileAt(const std::string& name)
    {
        // Only the path is set here; nothing is opened or created on disk.
        auto file = std::make_unique<QVXFile>();
        file->SetPathName(m_folder.File(name));
        return file;
    }

    // File objects made in a test body are destroyed before the members of the fixture, so their
    // files are closed before this folder object goes.
    QVXTestFolder m_folder;
    QVXCapturedReports m_reports;
};
} // namespace

TEST_F(QVXFileTest, PathIsSplitAtTheLastSlashAndJoinedWithoutDoubling)
{
    // The last slash stays with the folder. When nothing follows it the name is empty, and
    // GetPathName then returns false and clears its output.
    struct Case
    {
        std::string path;
        std::string folder;
        std::string name;
        bool hasPath;
    };
    const std::vector<Case> cases = {
        {"/data/cfg/rules.txt", "/data/cfg/", "rules.txt", true},
        {"rules.txt", "", "rules.txt", true},
        {"/rules.txt", "/", "rules.txt", true},
        {"../up.txt", "../", "up.txt", true},
        {"/data/cfg/", "/data/cfg/", "", false},
        {"", "", "", false},
    };
    for (const Case& c : cases)
    {
        QVXFile file;
        // Old parts are set first, because SetPathName must replace both, even with empty strings.
        file.SetFolder("stale/");
        file.SetName("stale");
        file.SetPathName(c.path);
        std::string folder, name, path = "stale";
        EXPECT_TRUE(file.GetFolder(folder));
        EXPECT_TRUE(file.GetName(name));
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(file.GetPathName(path), c.hasPath) << c.path;
        EXPECT_EQ(path, c.hasPath ? c.path : "") << c.path;
    }

    QVXFile file;
    std::string path;
    // The slash is added only when the folder does not end in one, so both spellings give the same
    // path.
    for (const char* folder : {"/data/cfg", "/data/cfg/"})
    {
        file.SetFolder(folder);
        file.SetName("rules.txt");
        EXPECT_TRUE(file.GetPathName(path));
        EXPECT_EQ(path, "/data/cfg/rules.txt");
    }
}

TEST_F(QVXFileTest, NameEndingInSlashCannotBeOpened)
{
    QVXFile file;
    file.SetFolder(m_folder.Path());
    // SetName does not split its argument, so the slash stays in the name and no path can be
    // formed.
    file.SetName("sub/");
    std::string path;
    EXPECT_FALSE(file.GetPathName(path));
    EXPECT_FALSE(file.OpenFile(QVX_OPEN_TEXT_WRITE));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(m_reports.Messages().empty());

    // Opening for reading reports a missing file where opening for writing stayed silent. The path
    // in the message is empty, hence the two spaces.
    EXPECT_FALSE(file.OpenFile(QVX_OPEN_TEXT_READ));
    EXPECT_EQ(m_reports.Messages(), std::vector<std::string>{"File name:  does not exist."});
}

TEST_F(QVXFileTest, FolderCannotBeOpenedAsAFile)
{
    QVXFile file;
    std::string folder = m_folder.Path();
    // Without the final slash the folder's own name becomes the file name. The refusal then comes
    // from its being a directory and not from an empty name.
    folder.pop_back();
    file.SetPathName(folder);
    EXPECT_FALSE(file.OpenFile(QVX_OPEN_TEXT_READ));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(QVXFileTest, ReadingTypesReportAMissingFile)
{
    // The read-write types belong here as well: they need an existing file and do not create one.
    for (int type :
         {QVX_OPEN_TEXT_READ, QVX_OPEN_BINARY_READ, QVX_OPEN_TEXT_READ_WRITE, QVX_OPEN_BINARY_READ_WRITE})
    {
        QVXCapturedReports reports;
        auto file = FileAt("missing.txt");
        EXPECT_FALSE(file->OpenFile(type)) << type;
        EXPECT_FALSE(file->IsOpen()) << type;
        EXPECT_EQ(reports.Messages(),
                  std::vector<std::string>{"File name: " + m_folder.File("missing.txt") + " does not exist."})
            << type;
        EXPECT_FALSE(Exists(m_folder.File("missing.txt")));
    }
}

TEST_F(QVXFileTest, InvalidTypeIsReportedTwice)
{
    for (int type : {8, -1})
    {
        QVXCapturedReports reports;
        auto file = FileAt("any.txt");
        EXPECT_FALSE(file->OpenFile(type));
        std::string message = "Invalid open file type: " + std::to_string(type) + ".";
        // One call with an unknown type gives the same message twice, so code that counts reports
        // must expect the pair.
        EXPECT_EQ(reports.Messages(), (std::vector<std::string>{message, message}));
        EXPECT_FALSE(Exists(m_folder.File("any.txt")));
    }
}

TEST_F(QVXFileTest, WritingTypesCreateTruncateOrAppend)
{
    struct Case
    {
        int type;
        std::string expected; // after "old\n" was there and "new\n" is written
    };
    const std::vector<Case> cases = {
        {QVX_OPEN_TEXT_WRITE, "new\n"},
        {QVX_OPEN_BINARY_WRITE, "new\n"},
        {QVX_OPEN_TEXT_APPEND, "old\nnew\n"},
        {QVX_OPEN_BINARY_APPEND, "old\nnew\n"},
    };
    // Each type runs twice, on an existing file and on a missing one. With the file gone,
    // appending and writing give the same result.
    for (const Case& c : cases)
    {
        std::string path = m_folder.File("written.txt");
        QVXWriteWholeFile(path, "old\n");
        auto file = FileAt("written.txt");
        ASSERT_TRUE(file->OpenFile(c.type)) << c.type;
        // WriteLine gets the line end in the text itself; the file holds exactly one, so the call
        // adds none.
        EXPECT_TRUE(file->WriteLine("new\n"));
        EXPECT_TRUE(file->CloseFile());
        EXPECT_EQ(QVXReadWholeFile(path), c.expected) << c.type;

        unlink(path.c_str());
        // The same object opens again without a new path, so closing must leave its folder and
        // name in place.
        ASSERT_TRUE(file->OpenFile(c.type)) << c.type;
        EXPECT_TRUE(file->WriteLine("new\n"));
        EXPECT_TRUE(file->CloseFile());
        EXPECT_EQ(QVXReadWholeFile(path), "new\n") << c.type;
    }
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXFileTest, ReadWriteTypesSwitchBetweenReadingAndWriting)
{
    for (int type : {QVX_OPEN_TEXT_READ_WRITE, QVX_OPEN_BINARY_READ_WRITE})
    {
        std::string path = m_folder.File("both.txt");
        QVXWriteWholeFile(path, "first\nsecond\n");
        auto file = FileAt("both.txt");
        ASSERT_TRUE(file->OpenFile(type));
        std::string line;
        EXPECT_TRUE(file->ReadLine(line));
        EXPECT_EQ(line, "first");
        // The write must land at byte 6, right after the line just read, even if more was read
        // ahead. Both texts are seven bytes long, so no old bytes remain, and the next read finds
        // the end of the file.
        EXPECT_TRUE(file->WriteLine("SECOND\n"));
        EXPECT_FALSE(file->ReadLine(line));
        EXPECT_TRUE(file->CloseFile());
        EXPECT_EQ(QVXReadWholeFile(path), "first\nSECOND\n") << type;
    }
}

TEST_F(QVXFileTest, SecondOpenOnAnOpenObjectFailsAndKeepsTheFirstStream)
{
    auto file = FileAt("log.txt");
    ASSERT_TRUE(file->OpenFile(QVX_OPEN_TEXT_APPEND));
    EXPECT_TRUE(file->WriteLine("a\n"));
    // The refused open asks for a type that truncates. The line written before must survive, so
    // the check for an open stream has to come before the file is touched.
    EXPECT_FALSE(file->OpenFile(QVX_OPEN_TEXT_WRITE));
    EXPECT_TRUE(file->IsOpen());
    EXPECT_TRUE(file->WriteLine("b\n"));
    EXPECT_TRUE(file->CloseFile());
    EXPECT_EQ(QVXReadWholeFile(m_folder.File("log.txt")), "a\nb\n");
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXFileTest, ClosedObjectRefusesCloseReadAndWrite)
{
    auto file = FileAt("closed.txt");
    EXPECT_FALSE(file->CloseFile());
    ASSERT_TRUE(file->OpenFile(QVX_OPEN_TEXT_WRITE));
    EXPECT_TRUE(file->CloseFile());
    EXPECT_FALSE(file->CloseFile());
    // A failed ReadLine clears its output, so a caller that ignores the result does not work on
    // the previous line.
    std::string line = "stale";
    EXPECT_FALSE(file->ReadLine(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(file->ReadRawLine(line));
    EXPECT_FALSE(file->WriteLine("x\n"));
    EXPECT_FALSE(file->Flush());
}

TEST_F(QVXFileTest, ReadLineRemovesLineEndsAndFeedsTheTokenizer)
{
    // ReadRawLine hands out at most 259 characters at a time, so 600 in one piece show that
    // ReadLine joins the parts of a long line.
    std::string longLine(600, 'L');
    QVXWriteWholeFile(m_folder.File("rules.txt"), "first 'a b'\r\n\n" + longLine + "\nlast 7");
    auto file = FileAt("rules.txt");
    ASSERT_TRUE(file->OpenFile(QVX_OPEN_TEXT_READ));
    std::string line;
    const std::vector<std::string> expected = {"first 'a b'", "", longLine, "last 7"};
    for (const std::string& text : expected)
    {
        ASSERT_TRUE(file->ReadLine(line));
        EXPECT_EQ(line, text);
        // ReadLine also loads the object's tokenizer, which at the end of the loop holds the last
        // line. The first token is then "last" and the second "7".
        EXPECT_EQ(file->GetLine()->GetLineText(), text);
    }
    std::string token;
    file->GetLine()->GetToken(token);
    file->GetLine()->GetToken(token);
    EXPECT_EQ(token, "7");
    EXPECT_FALSE(file->ReadLine(line));
    EXPECT_EQ(line, "");
}

TEST_F(QVXFileTest, ReadRawLineKeepsLineEndsAndSplitsLongLines)
{
    std::string longLine(600, 'L');
    QVXWriteWholeFile(m_folder.File("raw.txt"), "short\r\n" + longLine + "\nend");
    auto file = FileAt("raw.txt");
    ASSERT_TRUE(file->OpenFile(QVX_OPEN_BINARY_READ));
    // Raw reading must leave the tokenizer alone, unlike ReadLine; the last check relies on this
    // text.
    file->GetLine()->SetLine("untouched");
    std::string line;
    // The 600 characters come out as 259 + 259 + 82, with the line end on the last piece. Binary
    // mode keeps the CR of the first line.
    const std::vector<std::string> expected = {"short\r\n", std::string(259, 'L'), std::string(259, 'L'),
                                               std::string(82, 'L') + "\n", "end"};
    for (const std::string& text : expected)
    {
        ASSERT_TRUE(file->ReadRawLine(line));
        EXPECT_EQ(line, text);
    }
    EXPECT_FALSE(file->ReadRawLine(line));
    EXPECT_EQ(line, "");
    EXPECT_EQ(file->GetLine()->GetLineText(), "untouched");
}

TEST_F(QVXFileTest, ReadRawLineInTextModeReadsCrLfAsLf)
{
    // The second line's CR is the 259th character: its LF comes with the
    // next read of the buffer.
    const std::string filled(258, 'L');
    QVXWriteWholeFile(m_folder.File("raw.txt"), "short\r\n" + filled + "\r\nlone\r cr\r\nend\r");
    auto file = FileAt("raw.txt");
    ASSERT_TRUE(file->OpenFile(QVX_OPEN_TEXT_READ));
    std::string line;
    // A CR is dropped only when an LF follows. The one inside the third line and the one at the
    // very end of the file stay.
    const std::vector<std::string> expected = {"short\n", filled + "\n", "lone\r cr\n", "end\r"};
    for (const std::string& text : expected)
    {
        ASSERT_TRUE(file->ReadRawLine(line));
        EXPECT_EQ(line, text);
    }
    EXPECT_FALSE(file->ReadRawLine(line));
}

TEST_F(QVXFileTest, FileHeldByAnotherObjectCannotBeOpenedAndIsNotTruncated)
{
    std::string path = m_folder.File("held.txt");
    QVXWriteWholeFile(path, "kept\n");
    auto holder = FileAt("held.txt");
    ASSERT_TRUE(holder->OpenFile(QVX_OPEN_TEXT_APPEND));
    ASSERT_TRUE(holder->WriteLine("more\n"));
    // The checks below read the file by another way, so the holder's text must have left its
    // buffer.
    ASSERT_TRUE(holder->Flush());

    for (int type : {QVX_OPEN_TEXT_READ, QVX_OPEN_TEXT_WRITE, QVX_OPEN_BINARY_WRITE, QVX_OPEN_TEXT_APPEND,
                     QVX_OPEN_BINARY_READ_WRITE})
    {
        auto other = FileAt("held.txt");
        EXPECT_FALSE(other->OpenFile(type)) << type;
        EXPECT_FALSE(other->IsOpen()) << type;
        // The writing types would empty the file, so the right to it must be gained before
        // anything is truncated.
        EXPECT_EQ(QVXReadWholeFile(path), "kept\nmore\n") << type;
    }
    EXPECT_TRUE(m_reports.Messages().empty());

    // CreateEmpty cannot take the held file either.
    auto other = FileAt("held.txt");
    // The result is true even though the file could not be emptied, so a caller cannot take true
    // as proof of an empty file.
    EXPECT_TRUE(other->CreateEmpty());
    EXPECT_EQ(QVXReadWholeFile(path), "kept\nmore\n");

    EXPECT_TRUE(holder->CloseFile());
    // The same object succeeds once the holder has closed: a refused open leaves it usable, and
    // this time the file is truncated.
    EXPECT_TRUE(other->OpenFile(QVX_OPEN_TEXT_WRITE));
    EXPECT_EQ(QVXReadWholeFile(path), "");
}

TEST_F(QVXFileTest, ExclusiveWaitTakesTheFileOnceTheHolderCloses)
{
    SteadyClockGuard steady; // stands still, so the wait cannot run out
    auto holder = FileAt("shared.txt");
    ASSERT_TRUE(holder->OpenFile(QVX_OPEN_TEXT_APPEND));
    ASSERT_TRUE(holder->WriteLine("from holder\n"));

    auto waiter = FileAt("shared.txt");
    waiter->SetExclusiveWait(1000);
    bool opened = false;
    // The thread may try before or after the holder closes, and both orders must end in an open
    // file. The plain bool is read only after join, which makes the write visible.
    std::thread waiting([&] { opened = waiter->OpenFile(QVX_OPEN_TEXT_APPEND); });
    EXPECT_TRUE(holder->CloseFile());
    waiting.join();

    ASSERT_TRUE(opened);
    EXPECT_TRUE(waiter->WriteLine("from waiter\n"));
    EXPECT_TRUE(waiter->CloseFile());
    EXPECT_EQ(QVXReadWholeFile(m_folder.File("shared.txt")), "from holder\nfrom waiter\n");
}

TEST_F(QVXFileTest, ExclusiveWaitGivesUpWhenTheTimeHasPassed)
{
    SteadyClockGuard steady;
    auto holder = FileAt("shared.txt");
    ASSERT_TRUE(holder->OpenFile(QVX_OPEN_TEXT_WRITE));

    auto waiter = FileAt("shared.txt");
    waiter->SetExclusiveWait(1000);
    // This flag is polled while the thread runs and must be atomic. The result itself is read only
    // after join, so a plain bool is enough there.
    std::atomic<bool> done{false};
    bool opened = true;
    std::thread waiting(
        [&]
        {
            opened = waiter->OpenFile(QVX_OPEN_TEXT_READ);
            done = true;
        });
    while (!done)
    {
        // The clock moves in repeated steps because the waiter may note its start time late. A
        // single jump made before that would not count toward its 1000 milliseconds, and the wait
        // would never end.
        steady.Clock().Advance(std::chrono::milliseconds(100));
        std::this_thread::yield();
    }
    waiting.join();

    EXPECT_FALSE(opened);
    EXPECT_FALSE(waiter->IsOpen());
    EXPECT_TRUE(holder->IsOpen());
    EXPECT_TRUE(m_reports.Messages().empty());
}

TEST_F(QVXFileTest, CreateEmptyLeavesAnEmptyClosedFile)
{
    std::string path = m_folder.File("empty.txt");
    auto file = FileAt("empty.txt");
    EXPECT_TRUE(file->CreateEmpty());
    EXPECT_TRUE(Exists(path));

    ASSERT_TRUE(file->OpenFile(QVX_OPEN_TEXT_APPEND));
    ASSERT_TRUE(file->WriteLine("text\n"));
    // Called on an open object, CreateEmpty closes the stream itself and discards the text just
    // written.
    EXPECT_TRUE(file->CreateEmpty());
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(QVXReadWholeFile(path), "");
}

TEST_F(QVXFileTest, RemoveFileClosesAndDeletes)
{
    std::string path = m_folder.File("gone.txt");
    auto file = FileAt("gone.txt");
    ASSERT_TRUE(file->OpenFile(QVX_OPEN_TEXT_WRITE));
    EXPECT_TRUE(file->RemoveFile());
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(Exists(path));
    // Success means that the file is not there afterwards, so a second removal, and one without
    // any name, also return true.
    EXPECT_TRUE(file->RemoveFile());

    QVXFile unnamed;
    EXPECT_TRUE(unnamed.RemoveFile());
}

TEST_F(QVXFileTest, RenameFileReplacesWithinTheFolder)
{
    QVXWriteWholeFile(m_folder.File("old.txt"), "content\n");
    QVXWriteWholeFile(m_folder.File("new.txt"), "replaced\n");
    auto file = FileAt("old.txt");
    // An existing file of the new name is overwritten without a message, and the object takes the
    // new name.
    file->RenameFile("new.txt");
    std::string name;
    file->GetName(name);
    EXPECT_EQ(name, "new.txt");
    EXPECT_FALSE(Exists(m_folder.File("old.txt")));
    EXPECT_EQ(QVXReadWholeFile(m_folder.File("new.txt")), "content\n");

    // A name that differs only in letter case changes the object's name but not the file on disk.
    // The last check needs a file system that tells the cases apart.
    file->RenameFile("NEW.TXT");
    file->GetName(name);
    EXPECT_EQ(name, "NEW.TXT");
    EXPECT_EQ(QVXReadWholeFile(m_folder.File("new.txt")), "content\n");
    EXPECT_FALSE(Exists(m_folder.File("NEW.TXT")));
}

TEST_F(QVXFileTest, DestructorClosesAndReleasesTheFile)
{
    {
        // The inner scope ends without CloseFile. The destructor must write out the buffered line
        // and give up the file, or the second object could not open it.
        auto file = FileAt("left.txt");
        ASSERT_TRUE(file->OpenFile(QVX_OPEN_TEXT_WRITE));
        ASSERT_TRUE(file->WriteLine("left open\n"));
    }
    EXPECT_EQ(QVXReadWholeFile(m_folder.File("left.txt")), "left open\n");
    auto again = FileAt("left.txt");
    EXPECT_TRUE(again->OpenFile(QVX_OPEN_TEXT_READ));
}
