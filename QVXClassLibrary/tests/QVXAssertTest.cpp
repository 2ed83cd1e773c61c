/*
 * Checks what a failed assertion sets off: a dated record appended to a log, a helper program
 * started with the report, and a question whether to abort. The fixture points the process-wide
 * settings, clock and locale at known values, so that the log can be compared character by
 * character. The tests then change one circumstance at a time, such as a missing program, a log
 * that cannot be opened, a worker thread, a second process or a report raised from within a
 * report. Expected failures take a shorter path that ends at the log.
 */
#include "QVXAssert.h"

#include "QVXCapturedMessages.h"
#include "QVXExpectedFailure.h"
#include "QVXFixedLocale.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
const char* const commonKey = "SoftWare\\Velorant\\Common";
// The head of each expected record. Its time is the fixture clock's 14:05:09 on a twelve-hour
// dial, so the two have to be changed together.
const std::string recordAt1405 = "\n7/23/2013 2:05:09 PM\nVersion: S1.1\n";

// Builds the text one report should add to the log. A record begins and ends with a line break, so
// several reports in a row are expected as plain concatenation.
std::string Record(const std::string& module, int line, const std::string& message)
{
    return recordAt1405 + "Module Name: " + module + "\nLine Number: " + std::to_string(line) +
           "\nError Message: \n" + message + "\n";
}

// Counts matches, moving on by one character after each, so overlapping ones count too: "aa" is
// found twice in "aaa". Parts that begin and end with a line break can therefore share one.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Every report runs against fresh settings, a fixed clock and locale, and a
// log in a scratch folder (named in the settings, as a site may name it).
class QVXAssertTest : public testing::Test
{
protected:
    // The members are built before this body runs, so the log name is written to the fresh
    // settings and the scratch folder already has a path.
    QVXAssertTest()
    {
        QVXSetWallClock(m_clock);
        QVXSetLocale(std::make_shared<QVXFixedLocale>());
        SetLogFileName(m_logFolder.File("QVXAssertError.log"));
    }
    // Undoes the process-wide overrides here rather than in the tests, because the destructor also
    // runs when an ASSERT has ended a test early. The members are still alive at this point.
    ~QVXAssertTest() override
    {
        QVXOverrideExecutableFolder("");
        QVXSetLocale(nullptr);
        QVXSetWallClock(nullptr);
    }

    // Takes effect with the next report, also in the middle of a test; several tests use it to
    // redirect the log.
    void SetLogFileName(const std::string& name)
    {
        QVXMachineSettings()->SetValue(commonKey, "strAssertLogFileName", QVXSettingsValue::String(name));
    }
    void IgnoreAssertErrors()
    {
        QVXMachineSettings()->SetValue(commonKey, "bIgnoreAssertErrors", QVXSettingsValue::DWord(1));
    }
    // Reads the scratch log whatever name the settings hold at the moment, so a test that
    // redirects the log can show that nothing came here.
    std::string Log() const { return QVXReadWholeFile(m_logFolder.File("QVXAssertError.log")); }

    // Declared first, so it is in place before the other members are built and goes after they are
    // gone.
    QVXFreshSettings m_settings;
    std::shared_ptr<QVXTestWallClock> m_clock =
        std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2013, 7, 23, 14, 5, 9));
    QVXTestFolder m_logFolder;
    QVXCapturedMessages m_messages;
};
} // namespace

TEST_F(QVXAssertTest, AConditionThatHoldsDoesNothing)
{
    // The first argument is the condition: nonzero means it held. Not even an empty log may be
    // created then.
    ReportAssertFailure(1, "QVXWeight.cpp", 10, "Invalid weight unit: 9.");
    EXPECT_FALSE(std::filesystem::exists(m_logFolder.File("QVXAssertError.log")));
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(QVXAssertTest, RecordsAreAppendedWordForWord)
{
    IgnoreAssertErrors();
    ReportAssertFailure(0, "QVXWeight.cpp", 42, "Invalid weight unit: 9.");
    // The line break inside the message has to reach the log unchanged, neither escaped nor
    // joined.
    ReportAssertFailure(0, "b.cpp", 7, "two\nlines");
    EXPECT_EQ(Log(),
              Record("QVXWeight.cpp", 42, "Invalid weight unit: 9.") + Record("b.cpp", 7, "two\nlines"));
    // Ignoring errors: no program, no question.
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(QVXAssertTest, TheProgramRunsAndNoReturnsToTheCaller)
{
    // The test program's folder holds the real QVXAssert.
    ASSERT_TRUE(std::filesystem::exists(QVXExecutableFolder() + "QVXAssert"));
    ReportAssertFailure(0, "mod.cpp", 3, "Invalid open file type: 9.");
    // The single box has to be the question. Were the program not found, there would also be one
    // box, but with the text about the missing program, hence the check of the folder above.
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    const QVXMessageRequest question = m_messages.Boxes()[0];
    EXPECT_EQ(question.text, "Do you want to abort?");
    EXPECT_EQ(question.buttons, QVX_MB_YESNO);
    EXPECT_EQ(question.defaultAnswer, QVX_IDNO);
    EXPECT_EQ(Log(), Record("mod.cpp", 3, "Invalid open file type: 9."));
}

TEST_F(QVXAssertTest, YesEndsTheProcessAtOnce)
{
    // The block runs in a child process, so ending it does not end the tests. If the report came
    // back, the child would exit with 0 and the expected status 3 would not match.
    EXPECT_EXIT(
        {
            m_messages.AnswerNext(QVX_IDYES);
            ReportAssertFailure(0, "mod.cpp", 3, "Fatal.");
            std::fprintf(stdout, "still running\n");
            std::exit(0);
        },
        testing::ExitedWithCode(3), "");
    // The parent reads what the child wrote, which shows that the record is in the file before the
    // process ends.
    EXPECT_EQ(Log(), Record("mod.cpp", 3, "Fatal."));
}

TEST_F(QVXAssertTest, WithoutTheProgramTheMessageNamesItsPathAndNoQuestionFollows)
{
    QVXTestFolder emptyProgramFolder;
    // Moves the lookup to a folder without the program. The expected text joins Path() and the
    // file name directly, so Path() has to end in a separator.
    QVXOverrideExecutableFolder(emptyProgramFolder.Path());
    ReportAssertFailure(0, "mod.cpp", 3, "Boom.");
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(m_messages.Boxes()[0].text,
              "Can't find QVXAssert.\n\r" + emptyProgramFolder.Path() + "QVXAssert");
    EXPECT_EQ(m_messages.Boxes()[0].icon, QVX_MB_ICONEXCLAMATION);
    // The record does not depend on the program: it is written although nothing could be started.
    EXPECT_EQ(Log(), Record("mod.cpp", 3, "Boom."));
}

TEST_F(QVXAssertTest, AnUnopenableLogIsNamedAndTheProgramStillRuns)
{
    // The folder "missing" is not created, so opening the log fails. The report must not create it
    // either, as the last check of this test confirms.
    const std::string missing = m_logFolder.Path() + "missing/QVXAssertError.log";
    SetLogFileName(missing);
    ReportAssertFailure(0, "mod.cpp", 3, "Boom.");
    // The order counts: the log is tried first, and its failure stops neither the program nor the
    // question.
    EXPECT_EQ(m_messages.BoxTexts(), (std::vector<std::string>{"Can't open assert log file: " + missing + ".",
                                                               "Do you want to abort?"}));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(QVXAssertTest, TheUnopenableLogMessageHoldsNoOtherReportBack)
{
    IgnoreAssertErrors();
    const std::string missing = m_logFolder.Path() + "missing/QVXAssertError.log";
    SetLogFileName(missing);
    QVXUIHooks whileOnScreen;
    whileOnScreen.messageBox = [&](const QVXMessageRequest&)
    {
        // Another thread's report, to a log that opens, finishes while the
        // message is still up.
        SetLogFileName(m_logFolder.File("QVXAssertError.log"));
        // The join waits inside the message callback. If the outer report still held a lock that
        // reports share, the other thread would wait for it while this one waits for the thread,
        // and the test would hang. The guard against nested reports must also be per thread, or
        // this record would be dropped.
        std::thread other([] { ReportAssertFailure(0, "other.cpp", 8, "Meanwhile."); });
        other.join();
        return QVX_IDOK;
    };
    QVXUIHooks saved = QVXSetUIHooks(whileOnScreen);
    ReportAssertFailure(0, "mod.cpp", 3, "Boom.");
    // Put back before the test ends, because the callback refers to this fixture and must not
    // outlive it.
    QVXSetUIHooks(saved);
    // The outer report is not tried again once a usable name is set; only the other thread's
    // record is in the log.
    EXPECT_EQ(Log(), Record("other.cpp", 8, "Meanwhile."));
}

TEST_F(QVXAssertTest, TheProgramReceivesTheReportAsOneArgument)
{
    // A stand-in program that keeps its first argument beside itself.
    QVXTestFolder programFolder;
    const std::string standIn = programFolder.File("QVXAssert");
    {
        // The inner block closes the stream, so the script is complete and no longer open for
        // writing when it is started.
        std::ofstream script(standIn);
        // $0 is the script's own path, so the argument ends up in a file beside it. printf '%s'
        // writes it without adding a line break.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.arguments\"\n";
    }
    std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
    QVXOverrideExecutableFolder(programFolder.Path());
    ReportAssertFailure(0, "mod.cpp", 3, "Two words; and a semicolon.");
    // Read straight after the call, so this relies on the report waiting for the program to
    // finish. Split at blanks, $1 would be just "ASSERT;7/23/2013". The message comes last, so its
    // own semicolon does not disturb the fields before it.
    EXPECT_EQ(QVXReadWholeFile(standIn + ".arguments"),
              "ASSERT;7/23/2013 2:05:09 PM;S1.1;mod.cpp;3;Two words; and a semicolon.");
}

TEST_F(QVXAssertTest, TheDefaultLogLivesInTheDataFolderNeverBesideTheProgram)
{
    // The constructor has set a name; with the value gone the report has to fall back to its
    // default.
    QVXMachineSettings()->DeleteValue(commonKey, "strAssertLogFileName");
    // A program folder that could be written is still not used.
    QVXTestFolder programFolder;
    QVXOverrideExecutableFolder(programFolder.Path());
    const std::string dataLog = QVXDataHome() + "QVXAssertError.log";
    // Records are appended, so a log left in the data folder would spoil the comparison below.
    std::filesystem::remove(dataLog);
    ReportAssertFailure(0, "mod.cpp", 3, "Boom.");
    QVXSettingsValue value;
    // The default is stored in the settings as a bare file name; the data folder is added when the
    // log is opened.
    ASSERT_TRUE(QVXMachineSettings()->QueryValue(commonKey, "strAssertLogFileName", value));
    EXPECT_EQ(value, QVXSettingsValue::String("QVXAssertError.log"));
    EXPECT_EQ(QVXReadWholeFile(dataLog), Record("mod.cpp", 3, "Boom."));
    EXPECT_FALSE(std::filesystem::exists(programFolder.File("QVXAssertError.log")));
}

TEST_F(QVXAssertTest, ReportsNameTheSourceFileWithoutTheBuildMachinesFolders)
{
    IgnoreAssertErrors();
    ReportAssertFailure(0, "/home/build/src/QVXClassLibrary/QVXWeight.cpp", 42, "Invalid weight unit: 9.");
    ReportAssertFailure(0, "../../QVXVKTR/boss/QVXVKTRBoss.cpp", 7, "Main device not connected!");
    // A module name with no folder, as some reporters give, stays whole.
    ReportAssertFailure(0, "QVXDataStore\\QVXDataStore", 9, "Data Store not open.");
    ReportExpectedFailure("/home/build/src/QVXDomainObjects/calculations/QVXCurveFit.cpp", 5, "No fit.");
    EXPECT_EQ(Log(), Record("QVXWeight.cpp", 42, "Invalid weight unit: 9.") +
                         Record("QVXVKTRBoss.cpp", 7, "Main device not connected!") +
                         Record("QVXDataStore\\QVXDataStore", 9, "Data Store not open.") +
                         Record("QVXCurveFit.cpp", 5, "No fit."));
}

TEST_F(QVXAssertTest, AReportFromAWorkerThreadDoesNotWaitOnTheQuestion)
{
    std::thread worker([] { ReportAssertFailure(0, "worker.cpp", 5, "From a worker."); });
    // The worker can be joined without anyone answering, and the question appears as a notice
    // instead of a box.
    worker.join();
    EXPECT_TRUE(m_messages.Boxes().empty());
    ASSERT_EQ(m_messages.Notices().size(), 1u);
    EXPECT_EQ(m_messages.Notices()[0].text, "Do you want to abort?");
    EXPECT_EQ(Log(), Record("worker.cpp", 5, "From a worker."));
}

TEST_F(QVXAssertTest, ConcurrentReportsAllLand)
{
    IgnoreAssertErrors();
    const int reportsPerWriter = 20;
    // Forked before the threads start: a child gets only the calling thread, so a lock held by
    // another one at that moment would stay locked in it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        for (int i = 0; i < reportsPerWriter; ++i)
            ReportAssertFailure(0, "child.cpp", i, "From the other process.");
        // Leaves without exit handlers or destructors, and keeps the child from running on into
        // the rest of the tests.
        _exit(0);
    }
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 2; ++thread)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < reportsPerWriter; ++i)
                    ReportAssertFailure(0, "thread.cpp", i, "From a thread.");
            });
    for (std::thread& thread : threads)
        thread.join();
    int status = 0;
    // The child has to be finished before the log is read, or some of its records could still be
    // on their way.
    ASSERT_EQ(waitpid(child, &status, 0), child);

    std::string log = Log();
    // One child and two threads with 20 reports each make 60 records. The searched parts include
    // line breaks, so a message counts only where it stands on a line of its own, not mixed with
    // another record.
    EXPECT_EQ(CountOf(log, "Version: S1.1\n"), size_t(3 * reportsPerWriter));
    EXPECT_EQ(CountOf(log, "\nFrom the other process.\n"), size_t(reportsPerWriter));
    EXPECT_EQ(CountOf(log, "\nFrom a thread.\n"), size_t(2 * reportsPerWriter));
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(QVXAssertTest, AReportRaisedWhileReportingDoesNotRecurse)
{
    QVXTestFolder emptyProgramFolder;
    QVXOverrideExecutableFolder(emptyProgramFolder.Path());
    int boxes = 0;
    QVXUIHooks reentering;
    reentering.messageBox = [&](const QVXMessageRequest&)
    {
        ++boxes;
        // Without a guard this inner report would open the same box again and so call itself
        // without end. It is dropped: one box, and no record for inner.cpp.
        ReportAssertFailure(0, "inner.cpp", 1, "Raised while reporting.");
        return QVX_IDOK;
    };
    QVXUIHooks saved = QVXSetUIHooks(reentering);
    ReportAssertFailure(0, "outer.cpp", 2, "Outer.");
    QVXSetUIHooks(saved);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Log(), Record("outer.cpp", 2, "Outer."));
}

TEST_F(QVXAssertTest, TheMacroSuppliesFileAndLineAndFormats)
{
    std::string module;
    int line = 0;
    std::string message;
    // With a handler installed the report goes to it, with the text already formatted and the
    // folders cut from the file name. It writes to local variables, so the former handler has to
    // be back before they go out of scope.
    QVXAssertHandler saved = QVXSetAssertHandler(
        [&](const std::string& m, int l, const std::string& text)
        {
            module = m;
            line = l;
            message = text;
        });
    QVX_REPORT("Invalid weight unit: %d.", 9);
    // Has to stay directly below the macro, whose line it works out by subtracting 1.
    int expectedLine = __LINE__ - 1;
    QVXSetAssertHandler(saved);
    EXPECT_EQ(message, "Invalid weight unit: 9.");
    EXPECT_EQ(line, expectedLine);
    EXPECT_EQ(module, "QVXAssertTest.cpp");
}

TEST_F(QVXAssertTest, AnExpectedFailureIsLoggedAndNothingMore)
{
    // The real QVXAssert sits beside the test program and errors are not
    // ignored: a report would start it and ask the abort question.
    ASSERT_TRUE(std::filesystem::exists(QVXExecutableFolder() + "QVXAssert"));
    QVX_LOG_ONLY("Fit failed: %s", "negative base");
    const int expectedLine = __LINE__ - 1;
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_TRUE(m_messages.Notices().empty());
    EXPECT_EQ(Log(), Record("QVXAssertTest.cpp", expectedLine, "Fit failed: negative base"));

    // An installed handler takes reports, not expected failures.
    int handled = 0;
    QVXAssertHandler saved =
        QVXSetAssertHandler([&](const std::string&, int, const std::string&) { ++handled; });
    ReportExpectedFailure("fit.cpp", 9, "Again.");
    QVXSetAssertHandler(saved);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(Log(), Record("QVXAssertTest.cpp", expectedLine, "Fit failed: negative base") +
                         Record("fit.cpp", 9, "Again."));

    // A log that cannot be opened is not worth a box either.
    SetLogFileName(m_logFolder.Path() + "missing/QVXAssertError.log");
    ReportExpectedFailure("fit.cpp", 9, "Lost.");
    EXPECT_TRUE(m_messages.Boxes().empty());
}
