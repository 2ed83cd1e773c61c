// Pictures of the control base: the montage of a small control at screen
// and at print resolution (the cells keep their proportions), in colour and
// on a monochrome page.

#include "LumaplotGallery.h"

#include "QVXTinyGraphControl.h"

#include <QPainter>

#include <cmath>

namespace
{
// Three loops of different size, like efforts of one patient.
void AddLoops(QVXTinyGraphControl& control)
{
    for (double size : {3.0, 3.6, 4.2})
    {
        std::vector<QPointF> loop;
        for (int step = 0; step <= 60; ++step)
        {
            // Step 60 comes back to the angle of step 0, so the 61 points close the loop.
            double angle = 2 * M_PI * step / 60.0;
            // The first half turn is stretched to twice the height of the second. For size 3, x
            // runs from 0 to 3 and back, while y peaks at 6 at step 15 and dips to -3 at step 45.
            loop.emplace_back(size / 2 * (1 - std::cos(angle)),
                              size * std::sin(angle) * (angle < M_PI ? 2.0 : 1.0));
        }
        control.AddCurve(loop);
    }
    control.SetShowTitle(true);
    control.SetCaption(QStringLiteral("Montage"));
    control.SetTargetAspectRatio(0.75f);
    control.Draw();
}

bool DrawMontage(const QString& outputFolder)
{
    QVXTinyGraphControl control;
    AddLoops(control);
    bool written = true;
    for (double dotsPerInch : {96.0, 600.0})
    {
        // A page of 8 by 4 inches: 768 x 384 dots at 96 dpi, 4800 x 2400 at 600.
        QSize sizeDots(int(8 * dotsPerInch), int(4 * dotsPerInch));
        QImage image = LumaplotGalleryBlank(sizeDots, dotsPerInch);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            control.Render(painter, QRectF(QPointF(0, 0), QSizeF(sizeDots)), {dotsPerInch, false, 0.0});
        }
        // The &= still evaluates its right side after a failure, so one unwritable file does not
        // keep the remaining pictures from being tried.
        written &= LumaplotGallerySavePng(image, outputFolder,
                                          QStringLiteral("base-montage-%1dpi").arg(int(dotsPerInch)));
    }
    QSize screen(768, 384);
    QImage mono = LumaplotGalleryBlank(screen);
    {
        QPainter painter(&mono);
        control.Render(painter, QRectF(QPointF(0, 0), QSizeF(screen)), {96.0, true, 0.0});
    }
    written &= LumaplotGallerySavePng(mono, outputFolder, QStringLiteral("base-montage-monochrome"));
    written &= LumaplotGallerySaveSvg(screen, outputFolder, QStringLiteral("base-montage"),
                                      [&control](QPainter& painter, const QRectF& bounds) {
                                          // Capturing the control by reference is sound because
                                          // the SVG is painted before LumaplotGallerySaveSvg
                                          // returns.
                                          control.Render(painter, bounds, {96.0, false, 0.0});
                                      });
    return written;
}

LumaplotGalleryRegistrar montage(QStringLiteral("base-montage"), &DrawMontage);
} // namespace
