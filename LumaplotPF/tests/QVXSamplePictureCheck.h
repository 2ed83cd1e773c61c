#pragma once

#include "QVXGraphFactory.h"
#include "QVXPictureRecord.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

inline QString QVXSampleLabel()
{
    return QStringLiteral("Sample Data Only!!");
}

// How often a recorded picture writes the sample label.
inline int QVXSampleLabelCount(const QStringList& picture)
{
    const QString drawn = QString::number(int(QVXRecordedCommand::Text)) + " \"" + QVXSampleLabel() + "\"";
    int count = 0;
    for (const QString& line : picture)
        count += line.startsWith(drawn) ? 1 : 0;
    return count;
}

// Whether a recorded picture is a graph: every graph writes its axes' or
// its cells' texts; a blank cell or a child's incentive picture writes none.
inline bool QVXDrawsAGraph(const QStringList& picture)
{
    const QString text = QString::number(int(QVXRecordedCommand::Text)) + " ";
    for (const QString& line : picture)
        if (line.startsWith(text))
            return true;
    return false;
}

// Whether the chart's last drawing showed measured points: a shown set of
// three usable points or more, not all at one height (a level line is a
// reference or the zero line of an empty trace, not data).
inline bool QVXChartShowsMeasuredData(const QVXChart& chart)
{
    for (int group : {1, 2})
    {
        const QVXChartDataPtr data = chart.GetData(group);
        for (int set = 0; data && set < data->GetNumSets(); ++set)
        {
            if (!data->IsShown(set))
                continue;
            std::vector<double> heights;
            const int last = std::min(data->GetLastPoint(set), data->GetNumPoints(set) - 1);
            for (int point = std::max(0, data->GetFirstPoint(set)); point <= last; ++point)
            {
                const double x = data->GetXElement(set, point);
                const double y = data->GetYElement(set, point);
                if (!data->IsHole(x, y) && std::isfinite(x) && std::isfinite(y))
                    heights.push_back(y);
            }
            if (heights.size() >= 3 && *std::min_element(heights.begin(), heights.end()) <
                                           *std::max_element(heights.begin(), heights.end()))
                return true;
        }
    }
    return false;
}

// Values a host's kept image may hold instead of `value`: for a number
// the next two (a draw mode's neighbours are modes of their own), and
// either end of its range where it has one.
inline std::vector<QVariant> QVXOtherKeptValues(const QVXPropertyInfo& info, const QVariant& value)
{
    std::vector<QVariant> others;
    switch (info.type)
    {
    case QVXPropertyType::Bool:
        others.push_back(QVariant::fromValue(!value.toBool()));
        break;
    case QVXPropertyType::Short:
    case QVXPropertyType::Long:
    {
        std::vector<qlonglong> numbers{value.toLongLong() + 1, value.toLongLong() + 2};
        if (info.minimum.isValid() && info.maximum.isValid())
            numbers.insert(numbers.end(), {info.minimum.toLongLong(), info.maximum.toLongLong()});
        for (qlonglong number : numbers)
        {
            if (number == value.toLongLong())
                continue;
            QVariant other = value;
            other.setValue(number);
            other.convert(value.metaType());
            others.push_back(other);
        }
        break;
    }
    case QVXPropertyType::Float:
        others.push_back(QVariant::fromValue(value.toFloat() == 0.0f ? 1.0f : value.toFloat() * 1.5f));
        break;
    case QVXPropertyType::Double:
        others.push_back(QVariant::fromValue(value.toDouble() == 0.0 ? 1.0 : value.toDouble() * 1.5));
        break;
    case QVXPropertyType::Colour:
    {
        QVariant other = value;
        other.setValue(value.toUInt() ^ 0x00FFFFFFu);
        other.convert(value.metaType());
        others.push_back(other);
        break;
    }
    case QVXPropertyType::String:
        others.push_back(QVariant::fromValue(value.toString() + QStringLiteral(" kept")));
        break;
    }
    return others;
}

// A new control of the class, before any host's Draw, loads a kept image
// of its own defaults that differs in one kept value, for every kept value
// in turn, its draw mode among them. Whatever it then draws of its sample's
// data is labelled as a sample. In the normal draw mode a control that first
// shows its sample keeps showing one, and one that first shows empty axes
// shows no data; the other draw modes may show no sample at all (a blank
// cell, the live graph's empty axes). Either way, loading its own defaults
// back gives the picture a new control shows: the changed value altered how
// the first picture is drawn, not what it is.
inline void QVXExpectEveryKeptValueKeepsTheSample(const QString& className)
{
    SCOPED_TRACE(className.toStdString());
    std::unique_ptr<QVXGraphControl> fresh = QVXGraphFactory::Create(className);
    ASSERT_NE(fresh, nullptr);
    QVXRecordPicture(*fresh);
    const QStringList freshPicture = QVXRecordPicture(*fresh);
    const bool sample = fresh->Model().sampleMode && QVXSampleLabelCount(freshPicture) > 0;
    QByteArray defaults;
    ASSERT_TRUE(fresh->ExchangeProperties(defaults, true));

    for (const QVXPropertyInfo& info : fresh->PropertyTable().Properties())
    {
        if (!info.persisted)
            continue;
        for (const QVariant& value : QVXOtherKeptValues(info, info.read(fresh->Model())))
        {
            SCOPED_TRACE(info.name.toStdString() + " = " + value.toString().toStdString());
            std::unique_ptr<QVXGraphControl> source = QVXGraphFactory::Create(className);
            info.store(source->Model(), value);
            QByteArray image;
            ASSERT_TRUE(source->ExchangeProperties(image, true));

            std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(className);
            ASSERT_TRUE(control->ExchangeProperties(image, false));
            QVXRecordPicture(*control);
            const QStringList picture = QVXRecordPicture(*control);
            EXPECT_EQ(control->Model().sampleMode, fresh->Model().sampleMode);
            if (control->Model().sampleMode && QVXDrawsAGraph(picture) &&
                QVXChartShowsMeasuredData(control->Model().chart))
                EXPECT_GT(QVXSampleLabelCount(picture), 0) << "the sample's data are drawn unlabelled";
            else if (control->Model().drawMode != QVX_DRAW_NORMAL)
                ; // no sample data drawn: nothing to say
            else if (sample)
                EXPECT_TRUE(QVXSampleLabelCount(picture) > 0 || !QVXDrawsAGraph(picture))
                    << "the sample is not labelled";
            else
                EXPECT_EQ(QVXSampleLabelCount(picture), 0);

            QByteArray back = defaults;
            ASSERT_TRUE(control->ExchangeProperties(back, false));
            QVXRecordPicture(*control);
            const QStringList again = QVXRecordPicture(*control);
            EXPECT_TRUE(again == freshPicture)
                << "not a new control's picture: " << QVXFirstPictureDifference(freshPicture, again);
        }
    }
}
