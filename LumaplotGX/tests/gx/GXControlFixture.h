#pragma once

#include "GXTestServer.h"
#include "LumaplotTestApp.h"
#include "QVXGXCtrl.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A gas-exchange graph of 800 x 600 on a ramp test: time in minutes along
// X, VO2 (Y1) and VCO2 (Y2), lines and symbols on, drawn once so that
// positions can be clicked.
class GXControlFixture : public testing::Test
{
protected:
    static constexpr int32_t minutes = 3021;
    static constexpr int32_t VO2 = 3190;
    static constexpr int32_t VCO2 = 3191;

    void SetUp() override
    {
        LumaplotTestApp();
        control = std::make_unique<QVXGXCtrl>();
        control->resize(800, 600);
        control->SetY1Variable(VO2);
        control->SetY2Variable(VCO2);
        control->SetConnectPoints(true);
        control->AttachCalcObject(&server);
        Draw();
    }

    void TearDown() override { control.reset(); }

    // The drawing pass and a full draw, as a repaint would do them.
    void Draw()
    {
        control->UpdatePlot();
        control->Renderer().DrawPicture(control->size(), 96);
    }

    // The widget point of a plot position.
    QPoint At(double x, double y = 0.5) const
    {
        return control->Renderer().FromPlot(QPointF(x, y)).toPoint();
    }
    // The plot X of a widget point, as the control reads it back.
    double PlotX(const QPoint& point) const { return control->Renderer().ToPlot(QPointF(point)).x(); }
    int32_t SecondsAt(const QPoint& point) const { return control->GX().SecondsAt(PlotX(point)); }

    void Press(const QPoint& point) { QTest::mousePress(control.get(), Qt::LeftButton, {}, point); }
    void Move(const QPoint& point)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), control->mapToGlobal(QPointF(point)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control.get(), &move);
    }
    void Release(const QPoint& point) { QTest::mouseRelease(control.get(), Qt::LeftButton, {}, point); }
    void Click(const QPoint& point)
    {
        Press(point);
        Release(point);
    }

    GXTestServer server;
    std::unique_ptr<QVXGXCtrl> control;
};
