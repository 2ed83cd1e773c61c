/*
 * Checks that the real-time picture loads from a Qt resource path, is drawn as an image in
 * real-time mode, and leaves the working folder's listing unchanged.
 */
#include "QVXLumaplotPFApp.h"

#include "LumaplotTestApp.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXTinyGraphControl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

TEST(QVXLumaplotPFAppTest, TheRealTimePictureComesFromTheLibraryNotTheWorkingFolder)
{
    LumaplotTestApp();
    QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
    QString file = QVXLumaplotPFApp::Instance().GetRealTimeBitmapFile();
    EXPECT_TRUE(file.startsWith(':'));
    QImage picture(file);
    // An image that fails to load has size 0 by 0, so this also proves the resource exists.
    EXPECT_EQ(picture.size(), QSize(17, 17));

    QVXTinyGraphControl control;
    control.SetDrawMode(QVX_DRAW_REALTIME);
    QVXRecordingPaintDevice device(400, 300, 96);
    {
        // The inner scope ends the painter before the recorded commands are read.
        QPainter painter(&device);
        control.Render(painter, QRectF(0, 0, 400, 300), {});
    }
    EXPECT_FALSE(device.OfKind(QVXRecordedCommand::Image).empty());
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), before);
}
