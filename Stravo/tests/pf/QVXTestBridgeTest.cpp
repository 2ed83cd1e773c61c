/*
 * Checks that a worker thread's reports cross the bridge to the screen's thread in order, and that
 * the worker gets its answers while that thread is idle. The slots are connected as queued, so
 * they run only when the test sends the posted events. A second test covers looking up a channel's
 * value in a record.
 */
#include "QVXTestBridge.h"

#include "QVXStravoScreens.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(QVXTestBridgeTest, TheWorkersCallsReachTheScreenInOrderAndSamplesAreAnsweredWithoutWaiting)
{
    QVXEnsureApplication();
    QVXTestBridge bridge;
    bridge.SetChannelList({CHAN_Volume, CHAN_Time, CHAN_Flow});
    std::vector<std::string> seen;
    // Receiver of the connections: it lives in the test's thread, so queued slots run there and
    // may touch seen without a lock.
    QObject screen;
    QObject::connect(
        &bridge, &QVXTestBridge::Status, &screen,
        [&](int code, int parameter)
        { seen.push_back("status " + std::to_string(code) + "," + std::to_string(parameter)); },
        Qt::QueuedConnection);
    QObject::connect(
        &bridge, &QVXTestBridge::Sample, &screen,
        [&](const QList<double>& record)
        { seen.push_back("flow " + std::to_string(int(bridge.LookupPointValue(record, CHAN_Flow)))); },
        Qt::QueuedConnection);
    QObject::connect(
        &bridge, &QVXTestBridge::AcquisitionEnded, &screen,
        [&](bool result) { seen.push_back(result ? "ended" : "failed"); }, Qt::QueuedConnection);

    // The operator has pressed Stop; the worker runs to its end while the
    // screen's thread does nothing at all.
    bridge.SetAnswer(QVXTestInterface::SAMPLE_STOP);
    std::vector<int> answers;
    std::thread worker(
        [&]
        {
            bridge.OnStatus(1, 0);
            answers.push_back(bridge.OnSample({1.5, 0.02, 3.0}));
            answers.push_back(bridge.PumpMessages());
            bridge.OnStatus(9, 0);
            bridge.OnAcquisitionEnded(true);
        });
    // The join must come before answers is read, since the worker fills it without a lock. It also
    // shows that no call waited for this thread, or it would hang here.
    worker.join();
    EXPECT_EQ(answers, (std::vector<int>{QVXTestInterface::SAMPLE_STOP, QVXTestInterface::SAMPLE_STOP}));
    EXPECT_TRUE(seen.empty());

    QCoreApplication::sendPostedEvents();
    // Flow is third in the channel list, so the record 1.5, 0.02, 3.0 gives 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"status 1,0", "flow 3", "status 9,0", "ended"}));
}

TEST(QVXTestBridgeTest, AChannelTheRecordDoesNotCarryReadsZero)
{
    QVXTestBridge bridge;
    bridge.SetChannelList({CHAN_Volume, CHAN_Time});
    EXPECT_EQ(bridge.LookupPointValue({2.0, 0.5}, CHAN_Time), 0.5);
    EXPECT_EQ(bridge.LookupPointValue({2.0, 0.5}, CHAN_Flow), 0.0);
    // Time is second in the list but the record holds one value, so the lookup gives 0 instead of
    // reading past the end.
    EXPECT_EQ(bridge.LookupPointValue({2.0}, CHAN_Time), 0.0);
}
