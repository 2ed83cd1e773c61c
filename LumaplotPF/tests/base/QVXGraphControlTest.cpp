#include "QVXGraphControl.h"

#include "LumaplotTestApp.h"
#include "QVXRecordingPaintDevice.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace
{
class LineRenderer : public QVXGraphRenderer
{
public:
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&) override
    {
        painter.drawLine(bounds.topLeft(), bounds.bottomRight());
    }
};

class LineControl : public QVXGraphControl
{
public:
    QVXGraphRenderer& Renderer() override { return m_renderer; }

private:
    LineRenderer m_renderer;
};
} // namespace

TEST(QVXGraphControlTest, DrawsThroughItsRendererOnAnyPainter)
{
    LumaplotTestApp();
    LineControl control;
    QVXRecordingPaintDevice device(200, 100, 96);
    {
        QPainter painter(&device);
        control.Draw(painter, QRectF(0, 0, 200, 100), {});
    }
    ASSERT_EQ(device.OfKind(QVXRecordedCommand::Line).size(), 1u);
    EXPECT_EQ(device.OfKind(QVXRecordedCommand::Line)[0].line, QLineF(0, 0, 200, 100));
}
