// A flow calibration whose strokes stop before the sixth, by the Stop
// button or a lost instrument: the screen says so, never "successful" or
// "failed" on the strokes it has, and leaving stores no calibration record
// and puts back the gains it opened with. Stop asks first, No the default.
#include "QVXFlowCalDlg.h"

#include "QVXPredSetupFixture.h"

#include "QVXCalibrationDefaultsRecord.h"
#include "QVXCalibrationRecord.h"

#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Point = QVXFlowCalTestController::FLOW_CAL_PNT;
// Serves both as samples per second and as the index of a one-second stroke's last point.
constexpr int RATE_HZ = 200;
const char* const STOP_QUESTION = "A calibration is running. Stop it?";

class QVXFlowCalCutShortTest : public QVXPredSetupFixture
{
protected:
    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Errors may run from -3 to 3 and factors from 0.5 to 2, the same for both directions.
        m_defaults.SpiroInsErrorL = m_defaults.SpiroExpErrorL = -3.0;
        m_defaults.SpiroInsErrorU = m_defaults.SpiroExpErrorU = 3.0;
        m_defaults.SpiroInsFactorL = m_defaults.SpiroExpFactorL = 0.5;
        m_defaults.SpiroInsFactorU = m_defaults.SpiroExpFactorU = 2.0;
        m_defaults.SpiroInsFactorDflt = m_defaults.SpiroExpFactorDflt = 1.0;
        // The fixture works on its own record, not the application's; the check at the end of each
        // run reads this one.
        m_record = m_app->GetCalibrationRecord();
        m_record.SetSyringe(3.0);
        m_record.SetSpiroInsFactor(1.0);
        m_record.SetSpiroExpFactor(1.0);
        // The context holds pointers to the fixture's members, so they have to outlive each page
        // opened on it.
        m_context.dataStore = &DataStore();
        m_context.record = &m_record;
        m_context.defaults = &m_defaults;
        m_context.settings = &Settings();
    }

    std::unique_ptr<QVXFlowCalDlg> OpenPage()
    {
        auto page = std::make_unique<QVXFlowCalDlg>(m_context);
        // Set before the page is initialised; the test then sends its strokes back to back, with
        // no wait between them.
        page->SetStrokePause({});
        page->OnInitDialog();
        page->show();
        return page;
    }

    // A stroke of the volume (negative: withdrawn) over a second, ended.
    static void Stroke(QVXFlowCalDlg& page, double litres)
    {
        {
            // The inner block frees the lock before the page is called below. A std::mutex cannot
            // be taken twice by one thread, so holding it there would be wrong if the page locks
            // it to read the points.
            std::lock_guard<std::mutex> locked(page.PointsLock());
            page.Points().clear();
            // The end is included: 201 points from 0 to 1 s, so the last carries the full volume.
            // For -3 litres, point 100 holds -1.5 and point 200 holds -3.
            for (int index = 0; index <= RATE_HZ; ++index)
            {
                Point point;
                // Without the cast the integer division would give 0 for each point but the last.
                point.time = double(index) / RATE_HZ;
                point.volume = litres * index / RATE_HZ;
                page.Points().push_back(point);
            }
        }
        page.OnDataReady(RATE_HZ);
        page.OnControllerStatus(9, 0);
    }

    QVXCalibrationDefaultsRecord m_defaults;
    QVXCalibrationRecord m_record;
    QVXCalibrationContext m_context;
};

// The button goes through a question first; the other two reach the page as a controller status,
// with nothing asked.
enum class Ending
{
    StopButton,
    InstrumentLost,
    TimedOut,
};
} // namespace

TEST_F(QVXFlowCalCutShortTest, StrokesStoppedBeforeTheLastAreNeitherJudgedNorStored)
{
    const struct
    {
        Ending ending;
        const char* name;
    } endings[] = {
        {Ending::StopButton, "Stop"},
        {Ending::InstrumentLost, "instrument lost"},
        {Ending::TimedOut, "timed out"},
    };
    // Each stroke matches the 3 litre syringe exactly, so a verdict would have nothing to complain
    // of: its absence comes from the early end alone. There are five, so the sixth is never
    // reached.
    const double clean[] = {-3.0, 3.0, -3.0, 3.0, -3.0};
    for (const auto& ending : endings)
        for (int strokes : {2, 3, 5})
        {
            const std::string name = std::string(ending.name) + " after " + std::to_string(strokes);
            std::unique_ptr<QVXFlowCalDlg> page = OpenPage();
            QTest::mouseClick(page->Button(QVXFlowCalDlg::IDC_START), Qt::LeftButton);
            for (int stroke = 0; stroke < strokes; ++stroke)
                Stroke(*page, clean[stroke]);
            // The index equals the number of strokes finished. Fatal, since an ending after the
            // wrong number of strokes would prove nothing.
            ASSERT_EQ(page->StrokeIndex(), strokes) << name;
            // Boxes pile up over the nine runs in one fixture, so each run compares with its own
            // start.
            const size_t before = m_messages.BoxTexts().size();
            switch (ending.ending)
            {
            case Ending::StopButton:
            {
                // No, the default, strokes on; Yes stops.
                QTest::mouseClick(page->Button(QVXFlowCalDlg::IDC_START), Qt::LeftButton);
                const std::vector<QVXMessageRequest> boxes = m_messages.Boxes();
                EXPECT_EQ(boxes.size(), before + 1) << name;
                // The check above does not stop the test, so the last box is read only if the
                // question really came.
                if (boxes.size() == before + 1)
                {
                    EXPECT_EQ(boxes.back().text, STOP_QUESTION) << name;
                    EXPECT_EQ(boxes.back().defaultAnswer, QVX_IDNO) << name;
                    EXPECT_EQ(page->StrokeIndex(), strokes) << name;
                    // Queued before the click, because the question is asked and answered while
                    // the click is handled.
                    m_messages.AnswerNext(QVX_IDYES);
                    QTest::mouseClick(page->Button(QVXFlowCalDlg::IDC_START), Qt::LeftButton);
                }
                break;
            }
            case Ending::InstrumentLost:
                page->OnControllerStatus(4, 0);
                break;
            case Ending::TimedOut:
                page->OnControllerStatus(24, 0);
                break;
            }
            // All three endings meet here and must leave the same state: -1, no stroke under way.
            EXPECT_EQ(page->StrokeIndex(), -1) << name;
            EXPECT_NE(page->StatusText(), "Calibration successful.") << name;
            EXPECT_NE(page->StatusText(), "Calibration failed!") << name;
            EXPECT_TRUE(page->StatusText().contains("stopped"))
                << name << ": " << page->StatusText().toStdString();
            // With nothing unsaved, OnBack below closes the page straight away.
            EXPECT_FALSE(page->IsUnsaved()) << name;
            page->OnBack();
            EXPECT_FALSE(page->isVisible()) << name;
            // The syringe and factors put in during SetUp do not make the record exist, so a
            // stored calibration would show here.
            EXPECT_FALSE(m_record.Exists()) << name;
        }
}
