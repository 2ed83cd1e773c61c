#include "QVXPtyInstrument.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

TEST(QVXPtyInstrumentTest, ALineNobodyReadsLosesWhatDoesNotFitAndTheInstrumentGoesOn)
{
    QVXPtyInstrument instrument;
    ASSERT_TRUE(instrument.IsReady());
    instrument.SetFullLineWaitMs(0);
    // Far more than a line holds, with nobody reading: the sender is not
    // held up for ever (it may hold its instrument's lock).
    const std::vector<uint8_t> lots(1 << 20, 'x');
    instrument.Send(lots);
    EXPECT_GT(instrument.GetDroppedBytes(), 0u);
    EXPECT_LT(instrument.GetDroppedBytes(), lots.size());

    // A command still reaches the instrument.
    const int port = ::open(instrument.GetPortPath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port, 0);
    ASSERT_EQ(::write(port, "QST\r", 4), 4);
    const std::vector<uint8_t> received = instrument.WaitForReceived(4);
    ::close(port);
    EXPECT_EQ(std::string(received.begin(), received.end()), "QST\r");
}
