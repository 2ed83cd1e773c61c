#pragma once

#include "QVXGraphControl.h"
#include "QVXRecordingPaintDevice.h"
#include "fvc/FVCTestApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QList>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// A control under test and a recording of its last drawing through the
// renderer (as a report draws it, not as the widget shows it).
template <class Control> class QVXControlTest : public ::testing::Test
{
protected:
    void Paint(int width = 800, int height = 600)
    {
        device = std::make_unique<QVXRecordingPaintDevice>(width, height, 96);
        QPainter painter(device.get());
        control.Renderer().Draw(painter, QRectF(0, 0, width, height), QVXRenderTarget{});
    }
    // How often the last drawing wrote exactly this text.
    int TextCount(const QString& text) const
    {
        auto texts = device->Texts();
        return int(std::count_if(texts.begin(), texts.end(),
                                 [&](const QVXRecordedCommand& c) { return c.text == text; }));
    }
    bool HasText(const QString& text) const { return TextCount(text) > 0; }

    QApplication& application = FVCTestApp();
    Control control;
    std::unique_ptr<QVXRecordingPaintDevice> device;
};

// The commands of the context menu a right click at the point opens, in
// order, separators left out; the checked one, -1 when none is.
inline QList<int> QVXMenuCommands(QVXGraphControl& control, const QPoint& point, int* checked = nullptr)
{
    std::unique_ptr<QMenu> menu(control.BuildContextMenu(point));
    QList<int> commands;
    if (checked != nullptr)
        *checked = -1;
    for (QAction* action : menu->actions())
    {
        if (action->isSeparator())
            continue;
        commands << action->data().toInt();
        if (checked != nullptr && action->isChecked())
            *checked = action->data().toInt();
    }
    return commands;
}

// A left double click at a point of the widget.
inline void QVXDoubleClick(QWidget& widget, const QPointF& point)
{
    QMouseEvent event(QEvent::MouseButtonDblClick, point, widget.mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// A value written to a property and what the control keeps of it (its
// setter's range rules and fallbacks apply).
struct QVXPropertyCase
{
    const char* name;
    QVariant value;
    QVariant stored;
};

// Writes each case's value through Qt's property system and reads it back;
// with writable, every write must be taken.
inline void QVXExpectStoredProperties(QObject& control, std::initializer_list<QVXPropertyCase> cases,
                                      bool writable = false)
{
    for (const QVXPropertyCase& c : cases)
    {
        const bool written = control.setProperty(c.name, c.value);
        EXPECT_TRUE(written || !writable) << c.name;
        EXPECT_EQ(control.property(c.name), c.stored) << c.name << " " << c.value.toString().toStdString();
    }
}
