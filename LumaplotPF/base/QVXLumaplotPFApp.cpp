/*
 * Gives the controls one shared object that holds the module's settings and carries out their
 * clipboard copies. The settings are loaded when Instance is first called and stay in memory until
 * ReloadSettings reads them again.
 */
#include "QVXLumaplotPFApp.h"

#include "QVXGraphControl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace
{
const char* const realTimePicture = ":/lumaplot-pf/RealTimeMode.xpm";
const char* const svgMimeType = "image/svg+xml";

QClipboard* Clipboard()
{
    // QGuiApplication::clipboard needs a GUI application; with a plain QCoreApplication, or none,
    // the cast gives null and both copies return early.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}
} // namespace

QVXLumaplotPFApp& QVXLumaplotPFApp::Instance()
{
    static QVXLumaplotPFApp app;
    return app;
}

QVXLumaplotPFApp::QVXLumaplotPFApp()
{
    m_registry.Load();
}

void QVXLumaplotPFApp::ReloadSettings()
{
    m_registry.Load();
}

QString QVXLumaplotPFApp::GetRealTimeBitmapFile() const
{
    return QString::fromLatin1(realTimePicture);
}

void QVXLumaplotPFApp::CopyTextToClipboard(const QString& text) const
{
    QClipboard* clipboard = Clipboard();
    if (clipboard == nullptr)
        return;
    clipboard->setText(text);
}

void QVXLumaplotPFApp::CopyControlImageToClipboard(QVXGraphControl& control) const
{
    QClipboard* clipboard = Clipboard();
    if (clipboard == nullptr)
        return;
    QVXGraphImage image = control.MakeImage(control.size());
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(svgMimeType), image.svg);
    data->setImageData(image.png);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    clipboard->setMimeData(data);
}
