/*
 * Checks the settings hive, a registry-like tree of keys and typed values kept in a text file. The
 * tests usually write through one hive object and read through a second one on the same path, so
 * that the file and not the memory of the first is checked. They also cover several writers,
 * batches, files that fail to parse or cannot be read, and the messages shown for them. Each works
 * in its own temporary folder or on a path that cannot exist, and captured message boxes stand in
 * for the user interface.
 */
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"

#include "QVXCapturedMessages.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace
{
const char* const common = "SoftWare\\Velorant\\Common";

// Damaged files are set aside under a name containing ".corrupt-", so the number of names found
// tells how often that happened.
std::vector<std::string> CorruptCopies(const QVXTestFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}
} // namespace

TEST(QVXSettingsHive, ValuesRoundTripThroughTheFileWithTheirTypes)
{
    QVXTestFolder folder;
    {
        // The inner block ends the writing hive before the file is compared and read again.
        QVXSettingsHive hive(folder.File("machine.reg"));
        ASSERT_TRUE(hive.SetValue(common, "nLimitCalculations", QVXSettingsValue::DWord(0xFFFFFFFE)));
        ASSERT_TRUE(
            hive.SetValue(common, "Executable Path", QVXSettingsValue::String("C:\\App \"x\"\nline2\t!")));
        ASSERT_TRUE(hive.SetValue(common, "blob", QVXSettingsValue::Binary({0x00, 0xAB, 0xFF})));
        ASSERT_TRUE(hive.SetValue(common, "empty", QVXSettingsValue::Binary({})));
    }
    // The whole text is compared, which fixes the format: a parent key gets its own header before
    // its child, a dword has eight lower-case digits, and quotes, backslashes, line feeds and tabs
    // in strings are escaped.
    EXPECT_EQ(QVXReadWholeFile(folder.File("machine.reg")),
              "QVX Settings Hive 1\n"
              "\n[SoftWare]\n"
              "\n[SoftWare\\Velorant]\n"
              "\n[SoftWare\\Velorant\\Common]\n"
              "\"nLimitCalculations\"=dword:fffffffe\n"
              "\"Executable Path\"=\"C:\\\\App \\\"x\\\"\\nline2\\t!\"\n"
              "\"blob\"=hex:00,ab,ff\n"
              "\"empty\"=hex:\n");

    QVXSettingsHive reread(folder.File("machine.reg"));
    QVXSettingsValue value;
    ASSERT_TRUE(reread.QueryValue(common, "nlimitcalculations", value));
    EXPECT_EQ(value, QVXSettingsValue::DWord(0xFFFFFFFE));
    ASSERT_TRUE(reread.QueryValue("software\\velorant\\COMMON", "EXECUTABLE PATH", value));
    EXPECT_EQ(value, QVXSettingsValue::String("C:\\App \"x\"\nline2\t!"));
    ASSERT_TRUE(reread.QueryValue(common, "blob", value));
    EXPECT_EQ(value, QVXSettingsValue::Binary({0x00, 0xAB, 0xFF}));
    ASSERT_TRUE(reread.QueryValue(common, "empty", value));
    EXPECT_EQ(value, QVXSettingsValue::Binary({}));
    EXPECT_FALSE(reread.QueryValue(common, "missing", value));
}

TEST(QVXSettingsHive, NamesMatchWithoutCaseAndKeepTheirFirstCase)
{
    QVXTestFolder folder;
    QVXSettingsHive hive(folder.File("machine.reg"));
    hive.SetValue("SoftWare\\Velorant", "Height Unit", QVXSettingsValue::DWord(1));
    // Writing under another spelling replaces both the value and its type, here a dword by a
    // string, but the names listed later keep the spelling of the first write.
    hive.SetValue("SOFTWARE\\VELORANT", "HEIGHT UNIT", QVXSettingsValue::String("2"));
    EXPECT_EQ(hive.ValueNames("software\\velorant"), std::vector<std::string>{"Height Unit"});
    QVXSettingsValue value;
    ASSERT_TRUE(hive.QueryValue("SoftWare\\Velorant", "height unit", value));
    EXPECT_EQ(value, QVXSettingsValue::String("2"));
    EXPECT_EQ(hive.SubKeyNames("software"), std::vector<std::string>{"Velorant"});
}

TEST(QVXSettingsHive, KeysAreCreatedOpenedAndDeleted)
{
    QVXTestFolder folder;
    auto hive = std::make_shared<QVXSettingsHive>(folder.File("machine.reg"));
    // Open does not create a missing key, unlike Create below.
    EXPECT_FALSE(QVXSettingsKey::Open(hive, "SoftWare\\Velorant").IsValid());
    QVXSettingsKey root = QVXSettingsKey::Create(hive, "SoftWare\\Velorant");
    ASSERT_TRUE(root.IsValid());
    QVXSettingsKey his = root.CreateSubKey("HIS");
    EXPECT_TRUE(his.SetValue("nDefaultUnit", QVXSettingsValue::DWord(3)));
    EXPECT_TRUE(QVXSettingsKey::Open(hive, "software\\velorant\\his").IsValid());

    // Deleting a key takes its subkeys with it and leaves its parent in place.
    EXPECT_TRUE(hive->DeleteKey("SoftWare\\Velorant"));
    EXPECT_FALSE(hive->KeyExists("SoftWare\\Velorant\\HIS"));
    EXPECT_TRUE(hive->KeyExists("SoftWare"));

    // A key object that was never opened must refuse reads and writes instead of failing on a
    // missing hive.
    QVXSettingsKey closed;
    QVXSettingsValue value;
    EXPECT_FALSE(closed.SetValue("x", QVXSettingsValue::DWord(1)));
    EXPECT_FALSE(closed.QueryValue("x", value));
}

TEST(QVXSettingsHive, ChangesFromAnotherWriterAreSeenAndKept)
{
    QVXTestFolder folder;
    QVXSettingsHive first(folder.File("machine.reg"));
    QVXSettingsHive second(folder.File("machine.reg"));
    // The two hives write in turn to one file. If the first wrote "c" from what it remembered,
    // without taking in the change of the second, "b" would be lost.
    first.SetValue(common, "a", QVXSettingsValue::DWord(1));
    second.SetValue(common, "b", QVXSettingsValue::DWord(2));
    first.SetValue(common, "c", QVXSettingsValue::DWord(3));
    QVXSettingsValue value;
    EXPECT_TRUE(second.QueryValue(common, "c", value));
    EXPECT_EQ(first.ValueNames(common), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(QVXSettingsHive, TwoProcessesWritingAtOnceLoseNothing)
{
    QVXTestFolder folder;
    const std::string path = folder.File("machine.reg");
    const int writesPerProcess = 40;
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process)
    {
        // Separate processes share no memory, so the hive has to keep the writes apart through the
        // file system alone.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            QVXSettingsHive hive(path);
            for (int i = 0; i < writesPerProcess; ++i)
                if (!hive.SetValue(common, "p" + std::to_string(process) + "_" + std::to_string(i),
                                   QVXSettingsValue::DWord(uint32_t(i))))
                    _exit(1);
            // _exit ends the child without the parent's exit handlers and without flushing copied
            // output buffers, so the child does not act as a second test run.
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QVXSettingsHive hive(path);
    // The names differ by process and index, so 2 times 40 writes must leave 80 values; a smaller
    // number means that one process overwrote the other's.
    EXPECT_EQ(hive.ValueNames(common).size(), size_t(2 * writesPerProcess));
    QVXSettingsValue value;
    EXPECT_TRUE(hive.QueryValue(common, "p1_39", value));
    EXPECT_EQ(value.dword, 39u);
    // A leftover temporary file would mean that a write was not carried through to its end.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(QVXSettingsHive, AFileThatFailsToParseIsMovedAsideReportedAndReadAsEmpty)
{
    // Each text breaks a different rule of the format. The first fails at the header line, the
    // others have a good header and fail further down.
    const std::vector<std::string> brokenFiles = {
        "not a settings file\n",
        "QVX Settings Hive 1\n\"value\"=dword:00000001\n",        // value outside a key
        "QVX Settings Hive 1\n[Key]\n\"n\"=dword:1\n",            // short dword
        "QVX Settings Hive 1\n[Key]\n\"n\"=\"unterminated\n",     // open quote
        "QVX Settings Hive 1\n[Key]\n\"n\"=\"bad \\q escape\"\n", // unknown escape
        "QVX Settings Hive 1\n[Key]\n\"n\"=hex:0g\n",             // bad hex
    };
    for (const std::string& text : brokenFiles)
    {
        SCOPED_TRACE(text);
        QVXTestFolder folder;
        QVXWriteWholeFile(folder.File("machine.reg"), text);
        QVXCapturedMessages messages;
        QVXSettingsHive hive(folder.File("machine.reg"));
        QVXSettingsValue value;
        EXPECT_FALSE(hive.QueryValue("Key", "n", value));
        ASSERT_EQ(messages.Boxes().size(), 1u);
        EXPECT_NE(messages.Boxes()[0].text.find("could not be read"), std::string::npos);
        std::vector<std::string> copies = CorruptCopies(folder);
        ASSERT_EQ(copies.size(), 1u);
        // The copy must hold the refused text unchanged, so that settings can still be recovered
        // by hand.
        EXPECT_EQ(QVXReadWholeFile(folder.File(copies[0])), text);

        // After the damaged file is moved away the hive must work as a new one, and neither this
        // write nor the second hive may raise another message.
        EXPECT_TRUE(hive.SetValue("Key", "n", QVXSettingsValue::DWord(5)));
        QVXSettingsHive reread(folder.File("machine.reg"));
        EXPECT_TRUE(reread.QueryValue("Key", "n", value));
        EXPECT_EQ(messages.Boxes().size(), 1u);
    }
}

// What the reader accepts, the writer writes and the reader reads back:
// the next change never turns an accepted file into a refused one.
TEST(QVXSettingsHive, AnAcceptedFileIsWrittenBackReadable)
{
    // These are odd but accepted inputs: key paths of separators alone or of nothing, carriage
    // returns before the line feeds, a trailing backslash, and one name given twice in different
    // case.
    const std::vector<std::string> acceptedFiles = {
        "QVX Settings Hive 1\n[\\]\n\"lost\"=dword:00000001\n[Key]\n\"n\"=dword:00000002\n",
        "QVX Settings Hive 1\n[/]\n[Key]\n\"n\"=dword:00000002\n",
        "QVX Settings Hive 1\n[]\n[Key]\n\"n\"=dword:00000002\n",
        "QVX Settings Hive 1\r\n[Key\\]\r\n\"n\"=dword:00000002\r\n\"N\"=dword:00000002\r\n",
    };
    for (const std::string& text : acceptedFiles)
    {
        SCOPED_TRACE(text);
        QVXTestFolder folder;
        QVXWriteWholeFile(folder.File("machine.reg"), text);
        QVXCapturedMessages messages;
        {
            QVXSettingsHive hive(folder.File("machine.reg"));
            // Changing an unrelated key makes the hive write its file again, along with everything
            // it accepted on reading.
            ASSERT_TRUE(hive.SetValue("Other", "m", QVXSettingsValue::DWord(3)));
        }
        QVXSettingsHive reread(folder.File("machine.reg"));
        QVXSettingsValue value;
        EXPECT_TRUE(reread.QueryValue("Key", "n", value));
        EXPECT_EQ(value, QVXSettingsValue::DWord(2));
        EXPECT_TRUE(reread.QueryValue("Other", "m", value));
        EXPECT_TRUE(messages.Boxes().empty());
        EXPECT_TRUE(CorruptCopies(folder).empty());
    }
}

TEST(QVXSettingsHive, ABatchWritesOnceWhenItEnds)
{
    QVXTestFolder folder;
    QVXSettingsHive hive(folder.File("machine.reg"));
    hive.SetValue(common, "before", QVXSettingsValue::DWord(1));
    {
        // The batch object holds the writes back until its destructor runs at the end of the
        // block. Meanwhile this hive already answers with the new values, while a second hive on
        // the file does not see them.
        QVXSettingsHive::Batch batch(hive);
        hive.SetValue(common, "inside1", QVXSettingsValue::DWord(2));
        hive.SetValue(common, "inside2", QVXSettingsValue::DWord(3));
        QVXSettingsValue value;
        EXPECT_TRUE(hive.QueryValue(common, "inside2", value));
        QVXSettingsHive other(folder.File("machine.reg"));
        EXPECT_FALSE(other.QueryValue(common, "inside1", value));
    }
    QVXSettingsHive other(folder.File("machine.reg"));
    EXPECT_EQ(other.ValueNames(common), (std::vector<std::string>{"before", "inside1", "inside2"}));
}

TEST(QVXSettingsHive, AFolderThatCannotBeWrittenIsReportedOnceNamingTheSetting)
{
    QVXCapturedMessages messages;
    QVXSettingsHive hive("/dev/null/Velorant/machine.reg", "QVX_HOME");
    EXPECT_FALSE(hive.SetValue(common, "a", QVXSettingsValue::DWord(1)));
    // The second failure has the same cause and must stay silent; the return value still reports
    // it.
    EXPECT_FALSE(hive.SetValue(common, "b", QVXSettingsValue::DWord(1)));
    ASSERT_EQ(messages.Boxes().size(), 1u);
    EXPECT_NE(messages.Boxes()[0].text.find("QVX_HOME"), std::string::npos);
    EXPECT_NE(hive.LastError().find("/dev/null/Velorant/machine.reg"), std::string::npos);
    QVXSettingsValue value;
    // A value that could not be written must not remain in memory, or it would seem saved until
    // the program ends.
    EXPECT_FALSE(hive.QueryValue(common, "a", value));
}

TEST(QVXSettingsHive, MachineAndUserHivesFollowTheEnvironment)
{
    QVXFreshSettings settings;
    EXPECT_EQ(QVXMachineSettings()->FilePath(), settings.Home() + "machine.reg");
    EXPECT_EQ(QVXUserSettings()->FilePath(), settings.ConfigHome() + "Velorant/user.reg");
    // Both calls must return the same hive object, so that the program's parts share one view of
    // the file.
    EXPECT_EQ(QVXMachineSettings(), QVXMachineSettings());
}

TEST(QVXSettingsHive, AFileThatCannotBeReadIsNeitherEmptiedNorOverwritten)
{
    QVXTestFolder folder;
    const std::string path = folder.File("machine.reg");
    QVXSettingsHive hive(path);
    ASSERT_TRUE(hive.SetValue(common, "kept", QVXSettingsValue::DWord(7)));

    // Something that exists but cannot be read as a file stands in the way.
    std::filesystem::remove(path);
    // A folder under the file's name exists but cannot be read as a file. That must be told apart
    // from a missing file, which may be created, and from a damaged one, which is moved aside.
    std::filesystem::create_directory(path);
    QVXCapturedMessages messages;
    QVXSettingsValue value;
    EXPECT_TRUE(hive.QueryValue(common, "kept", value)); // what was read before stays
    EXPECT_FALSE(hive.SetValue(common, "new", QVXSettingsValue::DWord(1)));
    {
        // The batch ends with a failed write as well, yet the query, the single write and the
        // batch together may show one message.
        QVXSettingsHive::Batch batch(hive);
        hive.SetValue(common, "inBatch", QVXSettingsValue::DWord(2));
    }
    EXPECT_TRUE(std::filesystem::is_directory(path));
    ASSERT_EQ(messages.Boxes().size(), 1u);
    EXPECT_NE(messages.Boxes()[0].text.find("cannot be read"), std::string::npos);
    EXPECT_TRUE(CorruptCopies(folder).empty());

    // A hive that never read anything has no earlier values to go by, and it too must refuse to
    // write.
    QVXSettingsHive fresh(path);
    EXPECT_FALSE(fresh.SetValue(common, "new", QVXSettingsValue::DWord(1)));
}

TEST(QVXSettingsHive, MessagesAreShownOnlyOnceTheLockIsReleased)
{
    QVXTestFolder folder;
    const std::string path = folder.File("machine.reg");
    QVXWriteWholeFile(path, "garbage\n");
    // This stays false if no message is shown at all, so the check at the end also proves that the
    // hook was called.
    bool lockWasFree = false;
    QVXUIHooks probing;
    probing.messageBox = [&](const QVXMessageRequest&)
    {
        int descriptor = open((path + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        // An flock belongs to the opened file, so this second descriptor conflicts with a lock
        // held by the hive even within one process. LOCK_NB makes the attempt fail at once instead
        // of waiting forever.
        lockWasFree = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        if (descriptor >= 0)
            close(descriptor);
        return QVX_IDOK;
    };
    QVXUIHooks saved = QVXSetUIHooks(probing);
    {
        QVXSettingsHive hive(path);
        hive.SetValue(common, "a", QVXSettingsValue::DWord(1));
    }
    QVXSetUIHooks(saved);
    EXPECT_TRUE(lockWasFree);
}

TEST(QVXSettingsHive, AKeyPathMustFitOnOneLine)
{
    QVXTestFolder folder;
    QVXSettingsHive hive(folder.File("machine.reg"));
    // A key is stored as one bracketed line, so a line feed or carriage return in its path would
    // break the file for the next reader.
    EXPECT_FALSE(hive.SetValue("Devices\\Bike\n2", "a", QVXSettingsValue::DWord(1)));
    EXPECT_FALSE(hive.CreateKey("Devices\\Bike\r"));
    EXPECT_TRUE(hive.SetValue("Devices\\Bike 2", "a", QVXSettingsValue::DWord(1)));
    QVXSettingsHive reread(folder.File("machine.reg"));
    QVXSettingsValue value;
    EXPECT_TRUE(reread.QueryValue("Devices\\Bike 2", "a", value));
}
