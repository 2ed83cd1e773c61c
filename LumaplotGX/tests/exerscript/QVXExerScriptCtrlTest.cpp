/*
 * Tests how the control turns four percentage limits and a threshold heart rate from a test server
 * into two heart rate zones, how it draws them, and how its zone colours are stored and edited.
 * The zone tests set up the server and then attach a control, which reads the server at once; the
 * colour tests use a bare control, since colours need no server. Drawing is checked on a paint
 * device that records commands, so texts and brushes can be looked up without comparing pixels.
 */
#include "KineticsTestServer.h"
#include "LumaplotTestApp.h"
#include "QVXExerScriptCtrl.h"
#include "QVXExerScriptPpgColors.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXPropertyImage.h"
#include "QVXRecordingPaintDevice.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
using M = QVXExerScriptModel;

class ExerScript : public testing::Test
{
protected:
    // Qt allows no widget to be constructed before the application object exists, so this has to
    // run ahead of each test body.
    void SetUp() override { LumaplotTestApp(); }
    // The control is given the address of the fixture's server. The tests hold the control in a
    // local variable, so it is gone before the server is. Limits must be set before this call,
    // because the zones are read right after it.
    std::unique_ptr<QVXExerScriptCtrl> Attach()
    {
        auto control = std::make_unique<QVXExerScriptCtrl>();
        control->resize(600, 300);
        control->AttachCalcObject(&server);
        return control;
    }
    KineticsTestServer server;
};

// The threshold is 150, so limits of 60, 80, 75 and 90 percent give 90, 120, 112.5 and 135. The
// first zone would end inside the second, so its end is pulled back to 112.5. With 70 percent it
// ends at 105 and the gap stays. With the second zone starting at 50 percent, or 75, below the
// start of the first, nothing is pulled back.
TEST_F(ExerScript, ZonesFollowTheThresholdHeartRateAndTouchWhereTheyOverlap)
{
    struct Case
    {
        const char* name;
        std::array<int16_t, 4> limits;
        std::array<double, 4> zones;
        std::array<long, 4> rounded;
    } cases[] = {
        {"overlapping", {60, 80, 75, 90}, {90, 112.5, 112.5, 135}, {90, 113, 113, 135}},
        {"apart", {60, 70, 75, 90}, {90, 105, 112.5, 135}, {90, 105, 113, 135}},
        {"fitness starts lower", {60, 80, 50, 90}, {90, 120, 75, 135}, {90, 120, 75, 135}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::copy(c.limits.begin(), c.limits.end(), server.limits);
        auto control = Attach();
        const M& m = control->ExerScript();
        EXPECT_EQ(server.lastAverageType, QVXExerScriptCtrl::MiddleFiveOfSeven);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(m.zoneHeartRate[i], c.zones[i]) << i;
        // The host gets whole rates with halves rounded up, so 112.5 becomes 113, while the model
        // keeps the fraction.
        long rates[4] = {};
        control->GetZoneHeartRates(&rates[0], &rates[1], &rates[2], &rates[3]);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(rates[i], c.rounded[i]) << i;
        EXPECT_DOUBLE_EQ(m.AxisMinimum(), c.zones[0] - 10);
        EXPECT_DOUBLE_EQ(m.AxisMaximum(), c.zones[3] + 10);
    }
}

TEST_F(ExerScript, TheChartShowsBothZonesTheirLabelsAndTheThreshold)
{
    auto control = Attach();
    QVXRecordingPaintDevice device(600, 300, 96);
    {
        // The inner scope ends the painting before the recorded commands are read.
        QPainter painter(&device);
        control->Render(painter, QRectF(0, 0, 600, 300), QVXRenderTarget());
    }
    std::vector<QString> texts;
    for (const QVXRecordedCommand& text : device.Texts())
        texts.push_back(text.text);
    // The limits' axis labels are "%.0f" texts (112.5 may read 112 there
    // while the host is told 113), and the threshold of 150 lies beyond the
    // axis (80..145) in this prescription, so only the whole limits inside it
    // are looked for.
    for (const char* expected :
         {"  Weight Loss ", "Fitness", "Anaerobic Threshold", "90", "135", "Heart Rate (BPM)", "45"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), QString(expected)), texts.end()) << expected;
    // The bars are filled in the zone colours.
    int zone1 = 0, zone2 = 0;
    // Each comparison adds 0 or 1. The two brushes are the default colours 0x8080FF and 0xFFFF00
    // with red taken from the low byte.
    for (const QVXRecordedCommand& command : device.Commands())
    {
        zone1 += command.brush == QColor(255, 128, 128);
        zone2 += command.brush == QColor(0, 255, 255);
    }
    EXPECT_GT(zone1, 0);
    EXPECT_GT(zone2, 0);
    const QVXChart& chart = control->ExerScript().chart;
    EXPECT_DOUBLE_EQ(chart.GetValue(QVX_CHART_XMin).toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(chart.GetValue(QVX_CHART_XMax).toDouble(), 145.0);
}

TEST_F(ExerScript, WithoutAThresholdTheEmptyViewKeepsTheLastZones)
{
    auto control = Attach();
    server.thresholdHeartRate = 0.0f;
    // The attached control learns of the changed threshold through this event. It then falls back
    // to an axis of 0 to 100 but does not clear the zones.
    server.Notify("OnVisitChange");
    const M& m = control->ExerScript();
    EXPECT_FALSE(m.zonesShown);
    EXPECT_EQ(m.AxisMinimum(), 0.0);
    EXPECT_EQ(m.AxisMaximum(), 100.0);
    long rates[4] = {};
    control->GetZoneHeartRates(&rates[0], &rates[1], &rates[2], &rates[3]);
    EXPECT_EQ(rates[3], 135) << "the zones keep their values";

    // A control that was never attached; the rates start at -1 so that a 0 proves the call wrote
    // it.
    QVXExerScriptCtrl bare;
    long none[4] = {-1, -1, -1, -1};
    bare.GetZoneHeartRates(&none[0], &none[1], &none[2], &none[3]);
    EXPECT_EQ(none[0], 0);
    QVXRecordingPaintDevice device(600, 300, 96);
    {
        QPainter painter(&device);
        bare.Render(painter, QRectF(0, 0, 600, 300), QVXRenderTarget());
    }
    // Asserted rather than expected, because the lines below index the first text.
    ASSERT_EQ(device.Texts().size(), 1u);
    EXPECT_EQ(device.Texts()[0].text, QVXExerScriptRenderer::NoCalcObjectText);
    EXPECT_GE(device.Texts()[0].position.y(), 150.0) << "its top at the middle";
}

TEST_F(ExerScript, ColoursFireOnTheirSettersAndOldStreamsLoadRedAndBlue)
{
    QVXExerScriptCtrl control;
    QSignalSpy changed(&control, &QVXExerScriptCtrl::ColorChanged);
    control.SetZone1Color(0x123456);
    EXPECT_EQ(changed.count(), 1);
    QByteArray image;
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    // Moves the colour away from the saved one, so a load that did nothing would be noticed; the
    // spy is then cleared of the signal this setter raised.
    control.SetZone1Color(0);
    changed.clear();
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetZone1Color(), 0x123456u);
    EXPECT_EQ(changed.count(), 0) << "loading fires nothing";

    // No property is appended to this table, so the image carries no colours. Loading it gives red
    // and blue, which differ from the defaults that ResetState() restores.
    QVXPropertyTable older(QStringLiteral("ExerScript"), QVXPropertyTable::MakeVersion(1, 9));
    QByteArray oldImage;
    ASSERT_EQ(QVXPropertyImage::Save(older, control.Model(), oldImage), QVXPropertyImage::Result::Done);
    ASSERT_TRUE(control.ExchangeProperties(oldImage, false));
    EXPECT_EQ(control.GetZone1Color(), 0x0000FFu); // red
    EXPECT_EQ(control.GetZone2Color(), 0xFF0000u); // blue
    control.ResetState();
    EXPECT_EQ(control.GetZone1Color(), 0x8080FFu);
    EXPECT_EQ(control.GetZone2Color(), 0xFFFF00u);
}

TEST_F(ExerScript, TheColorsPageWritesBothZones)
{
    QVXExerScriptCtrl control;
    QVXGraphControlPropertyAccess access(&control);
    QVXExerScriptPpgColors page;
    page.SetTargets({&access});
    page.LoadPage();
    // The edit shows the colour as a decimal number, here 8421631.
    EXPECT_EQ(page.ControlAs<QLineEdit>(QVXExerScriptPpgColors::Zone1Edit)->text(),
              QString::number(0x8080FF));
    page.ControlAs<QVXColorWell>(QVXExerScriptPpgColors::Zone2Well)->SetColor(0x00FF00);
    // Emitted by hand with the colour just set, in place of an operator's choice in the well.
    emit page.ControlAs<QVXColorWell>(QVXExerScriptPpgColors::Zone2Well)->ColorChanged(0x00FF00);
    ASSERT_TRUE(page.ApplyPage());
    EXPECT_EQ(control.GetZone2Color(), 0x00FF00u);
    EXPECT_EQ(control.GetZone1Color(), 0x8080FFu);
}
} // namespace
