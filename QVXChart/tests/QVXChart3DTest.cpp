/*
 * Checks the projection and drawing of a 3D chart. The projection tests compare Rotate and ToPixel
 * with worked numbers; the chart tests draw through a QPainter onto a recording device, then
 * search its records for lines by pen colour and for texts by content. Expected trace points come
 * from the ToPixel of the layout that Draw returns, so they follow the margins and axis ranges the
 * chart chose.
 */
#include "QVXChart3D.h"
#include "QVXQtTestRegistry.h"
#include "QVXRecordingPaintDevice.h"

#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

namespace
{
// The trace is told from other lines by this colour alone, so counting blue lines relies on
// nothing else being drawn in it.
constexpr QVXColorRef BLUE = QVXRGB(0, 0, 255);

bool Near(const QPointF& a, const QPointF& b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

std::vector<QLineF> LinesIn(QVXRecordingPaintDevice& device, const QColor& colour)
{
    std::vector<QLineF> lines;
    for (const QVXRecordedCommand& command : device.OfKind(QVXRecordedCommand::Line))
        if (command.pen == colour)
            lines.push_back(command.line);
    return lines;
}

// An invalid colour, the default, matches text in any colour; the text itself must match exactly.
bool HasText(QVXRecordingPaintDevice& device, const QString& text, const QColor& colour = QColor())
{
    for (const QVXRecordedCommand& command : device.Texts())
        if (command.text == text && (!colour.isValid() || command.pen == colour))
            return true;
    return false;
}
} // namespace

// Because this Q_OBJECT class sits in a source file, the .moc include at the end is needed to
// compile its meta-object code, through which QTest finds the private slots.
class QVXChart3DTest : public QObject
{
    Q_OBJECT

private slots:
    void KnownAnglesGiveKnownPoints()
    {
        struct Case
        {
            double xDeg, yDeg, zDeg;
            double across, up, depth;
        };
        // The box point (0.5, 0.3, 0.2) seen from several sides.
        const Case cases[] = {
            {0, 0, 0, 0.5, 0.2, 0.3},     // straight on: x across, z up, y into the picture
            {0, 0, 90, -0.3, 0.2, 0.5},   // turned about the upright: y comes across
            {90, 0, 0, 0.5, 0.3, -0.2},   // tipped fully forward: seen from the top
            {0, 90, 0, 0.2, -0.5, 0.3},   // rolled: z across
            {90, 0, 90, -0.3, 0.5, -0.2}, // turned first about Z, then tipped about X
        };
        // The last row fixes the order of turns: turning about Z gives across -0.3, up 0.2, depth
        // 0.5, and tipping about X then moves depth into up and negated up into depth, giving up
        // 0.5 and depth -0.2.
        for (const Case& c : cases)
        {
            QVXChart3DProjection view(c.xDeg, c.yDeg, c.zDeg);
            QVXChart3DProjection::Rotated r = view.Rotate(0.5, 0.3, 0.2);
            QVERIFY2(std::abs(r.across - c.across) < 1e-12 && std::abs(r.up - c.up) < 1e-12 &&
                         std::abs(r.depth - c.depth) < 1e-12,
                     qPrintable(QString("angles %1 %2 %3").arg(c.xDeg).arg(c.yDeg).arg(c.zDeg)));
        }
    }

    void FittedBoxFillsTheRectangleCentred()
    {
        QVXChart3DProjection view(0, 0, 0);
        // The shorter side limits the square to 100, leaving 50 on the left and right, so x of
        // -0.5 and 0.5 lands at 50 and 150. Depth does not shift a point in this view, so the
        // differing y values below have no effect.
        view.FitInto(QRectF(0, 0, 200, 100));
        // The front face is a 100-pixel square centred in the rectangle; up is up.
        QVERIFY(Near(view.ToPixel(0.5, 0.0, 0.5), QPointF(150, 0)));
        QVERIFY(Near(view.ToPixel(-0.5, 0.4, -0.5), QPointF(50, 100)));
        // Any turn keeps every corner inside.
        QVXChart3DProjection turned(35, 0, -40);
        turned.FitInto(QRectF(10, 20, 300, 200));
        // The checked rectangle is 0.001 larger on each side to absorb rounding at corners that
        // touch the edge.
        for (double x : {-0.5, 0.5})
            for (double y : {-0.5, 0.5})
                for (double z : {-0.5, 0.5})
                    QVERIFY(QRectF(9.999, 19.999, 300.002, 200.002).contains(turned.ToPixel(x, y, z)));
    }

    void NonFiniteAnglesCountAsZero()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QVXChart3DProjection view(nan, std::numeric_limits<double>::infinity(), nan);
        QVXChart3DProjection::Rotated r = view.Rotate(0.5, 0.3, 0.2);
        QCOMPARE(r.across, 0.5);
        QCOMPARE(r.up, 0.2);
    }

    void TraceIsDrawnAtItsProjectedPointsAndBrokenAtHoles()
    {
        QVXChart3D chart;
        chart.SetRotation(35, 0, -40);
        chart.SetLineStyle(QVXChartStyle{QVXChartLine::Solid, 1, BLUE, 1, 1, 0, 5});
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The hole value in the third point and the NaN in the sixth split the eight points into
        // the runs 0-1, 3-4 and 6-7, hence three segments; an unbroken trace would give seven.
        chart.SetData({{0, 0, 0},
                       {1, 1, 2},
                       {2, 2, QVXChart3D::DEFAULT_HOLE},
                       {3, 3, 4},
                       {4, 4, 4},
                       {5, nan, 1},
                       {6, 5, 0},
                       {7, 5, 0}});
        chart.SetHeader({"FVC", "10:15:00"});
        chart.SetHeaderColour(BLUE);
        chart.Axis(QVXChart3D::XAxis).title = "Time (sec)";
        chart.Axis(QVXChart3D::ZAxis).title = "Flow (L / Sec)";

        QVXRecordingPaintDevice device(400, 300, 96);
        QVXChart3DLayout layout;
        {
            QPainter painter(&device);
            layout = chart.Draw(painter, QRectF(0, 0, 400, 300));
        }
        QVERIFY(layout.IsValid());
        std::vector<QLineF> trace = LinesIn(device, QVXToQColor(BLUE));
        // QCOMPARE leaves the slot on a mismatch, so the indexing below cannot run past the end.
        // It needs both sides to have the same type, hence size_t.
        QCOMPARE(trace.size(), size_t(3));
        QVERIFY(Near(trace[0].p1(), layout.ToPixel(0, 0, 0)));
        QVERIFY(Near(trace[0].p2(), layout.ToPixel(1, 1, 2)));
        QVERIFY(Near(trace[1].p1(), layout.ToPixel(3, 3, 4)));
        QVERIFY(Near(trace[2].p2(), layout.ToPixel(7, 5, 0)));
        // Data stay inside the box fitted into the plot area.
        for (const QLineF& line : trace)
            QVERIFY(layout.plotArea.adjusted(-1, -1, 1, 1).contains(line.p1()));
        QVERIFY(HasText(device, "FVC", QVXToQColor(BLUE)));
        QVERIFY(HasText(device, "10:15:00", QVXToQColor(BLUE)));
        QVERIFY(HasText(device, "Time (sec)"));
        QVERIFY(HasText(device, "Flow (L / Sec)"));
        // The axes span the data: time 0..7 is labelled at its ends.
        QCOMPARE(layout.axes[0].Min(), 0.0);
        // Only a lower bound is checked, which leaves the axis free to end on a value beyond the
        // last point.
        QVERIFY(layout.axes[0].Max() >= 7.0);
    }

    void MonochromeDrawsTheTraceAndHeaderBlack()
    {
        QVXChart3D chart;
        chart.SetLineStyle(QVXChartStyle{QVXChartLine::Solid, 1, BLUE, 1, 1, 0, 5});
        chart.SetData({{0, 0, 0}, {1, 1, 1}});
        chart.SetHeader({"FVC"});
        chart.SetHeaderColour(BLUE);
        QVXRecordingPaintDevice device(300, 300, 96);
        {
            QPainter painter(&device);
            chart.Draw(painter, QRectF(0, 0, 300, 300), true);
        }
        // Trace and header were both set to blue, so its absence here depends on the true passed
        // to Draw.
        QVERIFY(LinesIn(device, QVXToQColor(BLUE)).empty());
        QVERIFY(HasText(device, "FVC", Qt::black));
    }

    void EmptyOrTinyChartsDrawWithoutData()
    {
        QVXChart3D chart;
        chart.SetLineStyle(QVXChartStyle{QVXChartLine::Solid, 1, BLUE, 1, 1, 0, 5});
        QVXRecordingPaintDevice device(300, 300, 96);
        {
            QPainter painter(&device);
            QVXChart3DLayout layout = chart.Draw(painter, QRectF(0, 0, 300, 300));
            QVERIFY(layout.IsValid());
            // A rectangle too small for the margins gives no plot and no crash.
            QVERIFY(!chart.Draw(painter, QRectF(0, 0, 10, 10)).IsValid());
        }
        // Both Draw calls recorded into this device, so this covers the tiny rectangle too.
        QVERIFY(LinesIn(device, QVXToQColor(BLUE)).empty());
    }
};

QVX_REGISTER_QTEST(QVXChart3DTest);
#include "QVXChart3DTest.moc"
