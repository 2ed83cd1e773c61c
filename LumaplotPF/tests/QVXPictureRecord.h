#pragma once

#include "QVXGraphControl.h"
#include "QVXRecordingPaintDevice.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QPainter>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A control's picture as a report draws it, one line per drawing command,
// so that two pictures compare as text and a difference reads as one.
inline QStringList QVXRecordPicture(QVXGraphControl& control, const QSize& size = QSize(800, 600))
{
    QVXRecordingPaintDevice device(size.width(), size.height(), 96);
    {
        QPainter painter(&device);
        control.Render(painter, QRectF(QPointF(0, 0), QSizeF(size)), QVXRenderTarget{});
    }
    auto number = [](qreal value) { return QString::number(value, 'f', 2); };
    auto rect = [&](const QRectF& r)
    { return number(r.x()) + "," + number(r.y()) + " " + number(r.width()) + "x" + number(r.height()); };
    QStringList lines;
    for (const QVXRecordedCommand& command : device.Commands())
    {
        QStringList dashes;
        for (qreal dash : command.penDashes)
            dashes << number(dash);
        lines << QString::number(int(command.kind)) + " \"" + command.text + "\" at " +
                     number(command.position.x()) + "," + number(command.position.y()) + " line " +
                     number(command.line.x1()) + "," + number(command.line.y1()) + "-" +
                     number(command.line.x2()) + "," + number(command.line.y2()) + " rect " +
                     rect(command.rect) + " pen " + command.pen.name(QColor::HexArgb) + " " +
                     number(command.penWidth) + (command.penCosmetic ? " cosmetic" : "") + " [" +
                     dashes.join(' ') + "] brush " + command.brush.name(QColor::HexArgb) + " font " +
                     command.font.toString() + " scale " + number(command.scale) + " clip " +
                     rect(command.clip);
    }
    return lines;
}

// The first line where two pictures differ, for a failure's message.
inline std::string QVXFirstPictureDifference(const QStringList& expected, const QStringList& actual)
{
    for (qsizetype line = 0; line < std::max(expected.size(), actual.size()); ++line)
    {
        const QString left = line < expected.size() ? expected[line] : QStringLiteral("(none)");
        const QString right = line < actual.size() ? actual[line] : QStringLiteral("(none)");
        if (left != right)
            return "command " + std::to_string(line) + " of " + std::to_string(expected.size()) + "/" +
                   std::to_string(actual.size()) + ":\n  was " + left.toStdString() + "\n  now " +
                   right.toStdString();
    }
    return {};
}

// Loads a control's own property image back into it: the picture, the
// modified flag and the property values stay as they were, and no signal
// of the control fires.
inline void QVXExpectOwnImageChangesNothing(QVXGraphControl& control, const std::string& name)
{
    SCOPED_TRACE(name);
    QVXRecordPicture(control); // the first paint may lay out what later ones reuse
    const QStringList before = QVXRecordPicture(control);
    const bool modified = control.IsModified();
    QByteArray image;
    ASSERT_TRUE(control.ExchangeProperties(image, true));

    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = control.metaObject();
    for (int index = 0; index < meta->methodCount(); ++index)
        if (meta->method(index).methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(&control, meta->method(index)));
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();

    EXPECT_EQ(control.IsModified(), modified);
    QByteArray again;
    ASSERT_TRUE(control.ExchangeProperties(again, true));
    EXPECT_EQ(again, image);
    const QStringList after = QVXRecordPicture(control);
    EXPECT_TRUE(after == before) << QVXFirstPictureDifference(before, after);
}
