// Draws every registered picture of the graph controls into a folder, for a
// person to look at.

#include "LumaplotGallery.h"

#include "QVXGraphControl.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSvgGenerator>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>

namespace
{
std::map<QString, LumaplotGalleryPicture>& Pictures()
{
    // Built on the first call. The registrars are static objects in several source files, whose
    // order of construction is not fixed, so a plain global map might be used before it exists.
    static std::map<QString, LumaplotGalleryPicture> pictures;
    return pictures;
}
} // namespace

LumaplotGalleryRegistrar::LumaplotGalleryRegistrar(const QString& name, LumaplotGalleryPicture picture)
{
    // A second picture under the same name replaces the first without a message, so names must
    // differ across all gallery files.
    Pictures()[name] = std::move(picture);
}

QImage LumaplotGalleryBlank(const QSize& sizeDots, double dotsPerInch)
{
    QImage image(sizeDots, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    image.fill(Qt::white);
    // An inch is 0.0254 m, so 96 dpi gives 3779.5, rounded to 3780 dots per metre.
    int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

bool LumaplotGallerySavePng(const QImage& image, const QString& outputFolder, const QString& name)
{
    QString path = QDir(outputFolder).filePath(name + ".png");
    if (image.save(path))
        return true;
    std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
    return false;
}

bool LumaplotGallerySaveSvg(const QSize& sizeDots, const QString& outputFolder, const QString& name,
                            const std::function<void(QPainter&, const QRectF&)>& paint)
{
    QString path = QDir(outputFolder).filePath(name + ".svg");
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(sizeDots);
    // View box and size agree, so one painter unit is one dot of the picture.
    generator.setViewBox(QRect(QPoint(0, 0), sizeDots));
    generator.setResolution(96);
    generator.setTitle(name);
    QPainter painter;
    // Begun by hand rather than in the constructor, so that a file that cannot be opened is
    // reported before anything is painted.
    if (!painter.begin(&generator))
    {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    paint(painter, QRectF(QPointF(0, 0), QSizeF(sizeDots)));
    return painter.end();
}

bool LumaplotGallerySaveGraph(QVXGraphControl& control, const QSize& sizeDots, const QString& outputFolder,
                              const QString& name, bool monochrome)
{
    QVXRenderTarget target;
    target.monochrome = monochrome;
    QImage image = LumaplotGalleryBlank(sizeDots);
    {
        QPainter painter(&image);
        // Goes straight to the renderer, with the same target for the PNG and the SVG, so both
        // files show the same state of the control.
        control.Renderer().Draw(painter, QRectF(QPointF(0, 0), QSizeF(sizeDots)), target);
    }
    bool written = LumaplotGallerySavePng(image, outputFolder, name);
    written &= LumaplotGallerySaveSvg(sizeDots, outputFolder, name,
                                      [&](QPainter& painter, const QRectF& bounds)
                                      { control.Renderer().Draw(painter, bounds, target); });
    return written;
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Has to follow the QApplication, whose constructor may take the locale from the environment.
    // A decimal comma would otherwise get into numbers formatted or read by the C library.
    std::setlocale(LC_NUMERIC, "C");
    QString outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // Also succeeds when the folder already exists, so a gallery can be drawn again over an old
    // one.
    if (!QDir().mkpath(outputFolder))
    {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(outputFolder));
        return 1;
    }
    int failures = 0;
    for (const auto& [name, picture] : Pictures())
    {
        // A failed picture is counted and the run goes on; the exit code turns 1 at the end.
        if (!picture(outputFolder))
        {
            std::fprintf(stderr, "Picture %s failed\n", qPrintable(name));
            ++failures;
        }
    }
    std::printf("%zu pictures into %s\n", Pictures().size(), qPrintable(outputFolder));
    return failures == 0 ? 0 : 1;
}
