#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>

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

// One picture of a control: its file name, size, colour or monochrome, and
// the settings it is drawn with.
template <class Control> struct LumaplotGalleryShot
{
    const char* name;
    QSize size;
    bool monochrome;
    std::function<void(Control&)> options;
};

// Draws each shot on a fresh control that `load` fills and saves it as PNG
// and SVG; false when a file could not be written.
template <class Control>
bool LumaplotGallerySaveShots(const QString& outputFolder, const std::function<void(Control&)>& load,
                              std::initializer_list<LumaplotGalleryShot<Control>> shots)
{
    bool written = true;
    for (const LumaplotGalleryShot<Control>& shot : shots)
    {
        Control control;
        load(control);
        shot.options(control);
        written &= LumaplotGallerySaveGraph(control, shot.size, outputFolder, QString::fromLatin1(shot.name),
                                            shot.monochrome);
    }
    return written;
}

// Saves the picture of a new control that loads the layout a control set up
// by `keep` keeps: what a view shows when it opens on a kept layout before
// its host feeds it.
template <class Control>
bool LumaplotGallerySaveKeptLayout(const std::function<void(Control&)>& keep, const QSize& sizeDots,
                                   const QString& outputFolder, const QString& name, bool monochrome = false)
{
    Control kept;
    keep(kept);
    QByteArray layout;
    kept.ExchangeProperties(layout, true);
    Control loaded;
    loaded.resize(sizeDots);
    loaded.ExchangeProperties(layout, false);
    return LumaplotGallerySaveGraph(loaded, sizeDots, outputFolder, name, monochrome);
}
