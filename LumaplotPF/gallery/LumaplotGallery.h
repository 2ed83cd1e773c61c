#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// One picture (or a family of them) written into the gallery folder; returns
// false when a file could not be written.
using LumaplotGalleryPicture = std::function<bool(const QString& outputFolder)>;

// Each gallery file registers its pictures with a static registrar:
//   static LumaplotGalleryRegistrar fvcLoop("fvc-loop", &DrawFvcLoop);
// The gallery's main runs every registered picture in name order.
struct LumaplotGalleryRegistrar
{
    LumaplotGalleryRegistrar(const QString& name, LumaplotGalleryPicture picture);
};

// A white image of the size in dots with the given resolution.
QImage LumaplotGalleryBlank(const QSize& sizeDots, double dotsPerInch = 96.0);

// Saves an image as <outputFolder>/<name>.png; false and a message when it cannot.
bool LumaplotGallerySavePng(const QImage& image, const QString& outputFolder, const QString& name);

// Records whatever `paint` draws into <outputFolder>/<name>.svg at 96 dpi.
bool LumaplotGallerySaveSvg(const QSize& sizeDots, const QString& outputFolder, const QString& name,
                            const std::function<void(class QPainter&, const QRectF&)>& paint);

class QVXGraphControl;

// Saves a control's graph, drawn through its renderer at the size (96 dpi),
// as <outputFolder>/<name>.png and .svg.
bool LumaplotGallerySaveGraph(QVXGraphControl& control, const QSize& sizeDots, const QString& outputFolder,
                              const QString& name, bool monochrome = false);
