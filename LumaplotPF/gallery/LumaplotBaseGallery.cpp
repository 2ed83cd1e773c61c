// Pictures of the control base: a graph at screen and at print resolution.

#include "LumaplotGallery.h"

#include "QVXGraphRenderer.h"

#include <QPainter>

namespace
{
// A frame with a diagonal, enough to see that both resolutions keep proportions.
class FrameRenderer : public QVXGraphRenderer
{
public:
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override
    {
        double penWidth = target.dotsPerInch / 96.0;
        painter.setPen(QPen(Qt::black, penWidth));
        QRectF inner = bounds.adjusted(bounds.width() / 10, bounds.height() / 10, -bounds.width() / 10,
                                       -bounds.height() / 10);
        painter.drawRect(inner);
        painter.setPen(QPen(Qt::blue, 2 * penWidth));
        painter.drawLine(inner.bottomLeft(), inner.topRight());
    }
};

bool DrawFrames(const QString& outputFolder)
{
    FrameRenderer renderer;
    bool written = true;
    for (double dotsPerInch : {96.0, 600.0})
    {
        QSize sizeDots(int(4 * dotsPerInch), int(3 * dotsPerInch));
        QImage image = LumaplotGalleryBlank(sizeDots, dotsPerInch);
        {
            QPainter painter(&image);
            renderer.Draw(painter, QRectF(QPointF(0, 0), QSizeF(sizeDots)), {dotsPerInch, false});
        }
        written &= LumaplotGallerySavePng(image, outputFolder,
                                          QStringLiteral("base-frame-%1dpi").arg(int(dotsPerInch)));
    }
    return written;
}

LumaplotGalleryRegistrar frames(QStringLiteral("base-frame"), &DrawFrames);
} // namespace
