/*
 * Checks how message boxes reach the user interface: through an installed hook on the user
 * interface thread, as a posted notice from other threads, and with the default button when no
 * hook is set. Hooks are process-wide, so tests that replace them put the previous ones back.
 */
#include "QVXUIHooks.h"

#include "QVXCapturedMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(QVXUIHooks, WithoutHooksTheDefaultButtonAnswers)
{
    QVXUIHooks previous = QVXSetUIHooks({});
    EXPECT_EQ(QVXMessageBox("Do you want to abort?", QVX_MB_YESNO, QVX_MB_ICONNONE, QVX_IDNO), QVX_IDNO);
    EXPECT_EQ(QVXMessageBox("Done."), QVX_IDOK);
    QVXSetUIHooks(previous);
}

TEST(QVXUIHooks, TheInstalledHookSeesTheRequestAndAnswers)
{
    QVXCapturedMessages messages;
    messages.AnswerNext(QVX_IDYES);
    // The prepared answer serves one box; the next box gets its default button again.
    EXPECT_EQ(QVXMessageBox("Question?", QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO), QVX_IDYES);
    EXPECT_EQ(QVXMessageBox("Again?", QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO), QVX_IDNO);
    ASSERT_EQ(messages.Boxes().size(), 2u);
    EXPECT_EQ(messages.Boxes()[0].text, "Question?");
    EXPECT_EQ(messages.Boxes()[0].buttons, QVX_MB_YESNO);
    EXPECT_EQ(messages.Boxes()[0].icon, QVX_MB_ICONQUESTION);
}

TEST(QVXUIHooks, AWorkerThreadNeverWaitsOnADialog)
{
    QVXCapturedMessages messages;
    // A box hook that would never return if it were called.
    std::atomic<bool> boxShown{false};
    QVXUIHooks blocking;
    blocking.messageBox = [&](const QVXMessageRequest&)
    {
        boxShown = true;
        // If the worker called this hook, the join below would never return.
        for (;;)
            std::this_thread::yield();
        return QVX_IDYES;
    };
    std::vector<QVXMessageRequest> notices;
    // The vector needs no lock: the worker fills it, and it is read after the join.
    blocking.postNotice = [&](const QVXMessageRequest& request) { notices.push_back(request); };
    QVXUIHooks saved = QVXSetUIHooks(blocking);

    // Starting from the other answer shows that the worker really received the default.
    QVX_MB_ANSWER answer = QVX_IDYES;
    std::thread worker(
        [&]
        {
            EXPECT_FALSE(QVXIsUIThread());
            answer = QVXMessageBox("Do you want to abort?", QVX_MB_YESNO, QVX_MB_ICONNONE, QVX_IDNO);
        });
    worker.join();
    QVXSetUIHooks(saved);

    EXPECT_EQ(answer, QVX_IDNO);
    EXPECT_FALSE(boxShown);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Do you want to abort?");
}

TEST(QVXUIHooks, TheMainThreadIsTheUserInterfaceThreadUntilAnotherIsNamed)
{
    EXPECT_TRUE(QVXIsUIThread());
    std::thread other(
        []
        {
            QVXSetUIThread();
            EXPECT_TRUE(QVXIsUIThread());
        });
    other.join();
    EXPECT_FALSE(QVXIsUIThread());
    // The role must return to the main thread, because later tests in the same process rely on it.
    QVXSetUIThread();
    EXPECT_TRUE(QVXIsUIThread());
}
