/*
 * Tests how the fan speed screen draws readings, restarts its sweep, and answers Apply and a lost
 * connection, with no hardware behind it. A test first appends points to the screen's own list,
 * then calls OnDataReady with the index of the last one to take in. Nothing is drawn by the append
 * alone.
 */
#include "QVXFanSpeedDlg.h"

#include "QVXFanSpeedGraph.h"
#include "QVXPredSetupFixture.h"

#include <QPushButton>

namespace
{
using Point = QVXFanSpeedTestController::FAN_SPEED_PNT;

// The screen without an instrument: the test plays the worker, appending
// points and saying how far they go.
class QVXFanSpeedDlgTest : public QVXPredSetupFixture
{
protected:
    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_screen = std::make_unique<QVXFanSpeedDlg>(nullptr);
    }

    void TearDown() override
    {
        // The screen goes before the fixture it was opened on is torn down.
        m_screen.reset();
        QVXPredSetupFixture::TearDown();
    }

    void Append(double time, double o2, double co2) { m_screen->Points().push_back(Point{time, o2, co2}); }

    std::unique_ptr<QVXFanSpeedDlg> m_screen;
};
} // namespace

TEST_F(QVXFanSpeedDlgTest, NewReadingsAreDrawnAndShownAndApplyWithoutAnAveragedBlockSaysSo)
{
    m_screen->OnInitDialog();
    m_screen->show();
    EXPECT_EQ(m_screen->StatusText(), "Press Start To Set Ambient O2/CO2");
    // Fifty points, 0.04 s apart. CO2 climbs by 0.001 a point, so the value shown tells which
    // point it came from.
    for (int index = 0; index < 50; ++index)
        Append(index * 0.04, 20.93, 0.04 + index * 0.001);
    // The argument is an index, not a count: 24 takes in 25 points, though 50 are waiting. Point
    // 24 has CO2 0.04 + 0.024 = 0.064, shown as 0.06.
    m_screen->OnDataReady(24);
    EXPECT_EQ(m_screen->Graph()->PointCount(), 25);
    EXPECT_EQ(m_screen->Graph()->PointTime(0), 0.0);
    EXPECT_EQ(m_screen->ValuesText(), "O2/CO2\n20.93/0.06");
    // Only what is new is drawn again.
    m_screen->OnDataReady(49);
    EXPECT_EQ(m_screen->Graph()->PointCount(), 50);
    QVXSaveScreen(*m_screen, "setup-fan-speed");

    // The worker this test plays has averaged no block: Apply says so,
    // stores nothing and still waits for the reference.
    m_screen->ApplyButton()->click();
    EXPECT_EQ(ScreenBoxes(),
              std::vector<std::string>{"No complete O2/CO2 reading has come from the analyzer: "
                                       "the ambient reference is not set."});
    EXPECT_EQ(m_screen->StatusText(), "Press Start To Set Ambient O2/CO2");
    EXPECT_TRUE(m_screen->IsReferencePending());
    EXPECT_TRUE(m_screen->isVisible());
}

TEST_F(QVXFanSpeedDlgTest, APointAtThirtySecondsStartsTheSweepAgain)
{
    m_screen->OnInitDialog();
    // Half a second apart, so point 59 lies at 29.5 s and point 60 at exactly 30 s.
    for (int index = 0; index <= 60; ++index)
        Append(index * 0.5, 20.9, 0.05);
    m_screen->OnDataReady(59);
    EXPECT_EQ(m_screen->Graph()->PointCount(), 60);
    m_screen->OnDataReady(60);
    // The point at the limit is not dropped: it becomes the first of the new sweep, at time 0.
    EXPECT_EQ(m_screen->Graph()->PointCount(), 1);
    EXPECT_EQ(m_screen->Graph()->PointTime(0), 0.0);
}

TEST_F(QVXFanSpeedDlgTest, ACommunicationTimeOutIsSaidAndTheScreenStaysOpen)
{
    m_screen->OnInitDialog();
    m_screen->show();
    m_screen->OnControllerStatus(QVXTestController::STATUS_COMMUNICATION_TIMEOUT, 0);
    // The end of the effort follows the time-out; it must neither add a second box nor close the
    // screen.
    m_screen->OnControllerStatus(QVXTestController::STATUS_EFFORT_COMPLETE, 0);
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{"Communication Error:  Timed Out"});
    EXPECT_TRUE(m_screen->isVisible());
}
