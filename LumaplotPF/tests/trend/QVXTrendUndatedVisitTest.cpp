#include "QVXTrendCtrl.h"

#include "LumaplotTestApp.h"
#include "QVXCapturedReports.h"
#include "trend/TrendTestServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int32_t FEV1 = 20;

// A visit whose stored time could not be read has no date: the visits that
// have one keep their places on a time axis.
TEST(TrendUndatedVisit, AVisitWithoutADateMovesNoOtherVisitOnTheTimeAxis)
{
    QApplication& application = LumaplotTestApp();
    (void)application;
    QVXCapturedReports reports;
    TrendTestServer server;
    QVXTrendCtrl control;
    server.variables = {{"FEV1", FEV1, "L", 1, 5.0, 2, ""}};
    control.SetSeriesBuilder(std::make_unique<TrendTestSeries>(control.Trend()));
    // Visit 1 is the oldest in the list: the list puts a visit without a
    // time last.
    server.AddVisit(1, 0);
    QVXVisitsCollection& visits = server.file.GetVisits();
    visits.GetItemAs(visits.GetCount() - 1)->SetVisitDateTime(QVXOleDateTime());
    server.AddVisit(2, 0);
    server.AddVisit(3, 7.5);
    server.AddVisit(4, 30);
    control.AttachCalcObject(&server);
    control.SetVariable4(FEV1);

    const QVXTrendModel& trend = control.Trend();
    ASSERT_EQ(trend.VisitIds, (std::vector<int32_t>{1, 2, 3, 4}));
    // One day is 0.144 units, as for dated visits alone.
    const std::vector<double>& at = trend.VisitDatePositions;
    EXPECT_NEAR(at[2] - at[1], 1.08, 1e-9);
    EXPECT_NEAR(at[3] - at[1], 4.32, 1e-9);
}
} // namespace
