#include "QVXGXPropertyPageList.h"
#include "QVXCapturedReports.h"
#include "QVXGraphControl.h"
#include "QVXGraphFactory.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXRecordingPaintDevice.h"
#include "fvc/FVCTestApp.h"
#include "pages/QVXPagesTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Room a group box's frame takes beside its title, and a button's edge
// beside its caption (pixels).
constexpr int GROUP_TITLE_ROOM = 4;
constexpr int BUTTON_CAPTION_ROOM = 6;

QString NameOf(const QWidget& widget)
{
    QString caption;
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        caption = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        caption = button->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(&widget))
        caption = group->title();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget.metaObject()->className()))
        .arg(widget.property("controlId").toInt())
        .arg(caption.replace('\n', QStringLiteral("\\n")));
}

// The widest line of a caption, in the widget's font.
int CaptionWidth(const QWidget& widget, const QString& caption)
{
    int widest = 0;
    for (const QString& line : caption.split('\n'))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(QString(line).remove('&')));
    return widest;
}

// Why a caption does not fit its widget; empty when it does.
QString CaptionProblem(const QWidget& widget)
{
    const QRect place = widget.geometry();
    if (auto* label = qobject_cast<const QLabel*>(&widget))
    {
        if (label->text().isEmpty())
            return QString();
        if (label->wordWrap())
            return label->heightForWidth(place.width()) > place.height()
                       ? QStringLiteral("wrapped caption cut")
                       : QString();
        const int lines = int(label->text().count('\n')) + 1;
        if (CaptionWidth(widget, label->text()) > place.width())
            return QStringLiteral("caption wider than its label (%1 of %2 pixels)")
                .arg(place.width())
                .arg(CaptionWidth(widget, label->text()));
        if (lines * widget.fontMetrics().height() > place.height() + 2)
            return QStringLiteral("caption taller than its label");
        return QString();
    }
    if (qobject_cast<const QCheckBox*>(&widget) != nullptr ||
        qobject_cast<const QRadioButton*>(&widget) != nullptr)
    {
        const auto& button = static_cast<const QAbstractButton&>(widget);
        if (button.text().isEmpty())
            return QString();
        return button.sizeHint().width() > place.width() ? QStringLiteral("caption cut (%1 of %2 pixels)")
                                                               .arg(place.width())
                                                               .arg(button.sizeHint().width())
                                                         : QString();
    }
    if (auto* button = qobject_cast<const QPushButton*>(&widget))
        return CaptionWidth(widget, button->text()) + BUTTON_CAPTION_ROOM > place.width()
                   ? QStringLiteral("caption cut (%1 of %2 pixels)")
                         .arg(place.width())
                         .arg(CaptionWidth(widget, button->text()) + BUTTON_CAPTION_ROOM)
                   : QString();
    if (auto* group = qobject_cast<const QGroupBox*>(&widget))
        return CaptionWidth(widget, group->title()) + GROUP_TITLE_ROOM > place.width()
                   ? QStringLiteral("title cut (%1 of %2 pixels)")
                         .arg(place.width())
                         .arg(CaptionWidth(widget, group->title()) + GROUP_TITLE_ROOM)
                   : QString();
    return QString();
}

// The box a group's frame is drawn round, in its parent's coordinates:
// everything the group draws but its title.
QRect FrameOf(QGroupBox& group)
{
    QVXRecordingPaintDevice device(group.width(), group.height(), 96);
    group.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    QRectF drawn;
    for (const QVXRecordedCommand& command : device.Commands())
    {
        if (command.kind == QVXRecordedCommand::Text)
            continue;
        const QRectF place =
            command.kind == QVXRecordedCommand::Line
                ? QRectF(command.line.p1(), command.line.p2()).normalized().adjusted(0, 0, 1, 1)
                : command.rect;
        drawn = drawn.isNull() ? place : drawn.united(place);
    }
    return drawn.toAlignedRect().translated(group.pos());
}

// What is wrong with the layout of a page as it opens: a control that
// covers another (a group box may only hold controls wholly), one that
// lies on the frame line of the group holding it, one that leaves the
// page, a caption its control cuts, a closed drop list taller than one
// line.
std::vector<QString> LayoutProblems(QWidget& page)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->property("controlId").isValid() && child->isVisibleTo(&page))
            controls.push_back(child);
    std::vector<QString> problems;
    const QRect pageRect = page.rect();
    for (QWidget* control : controls)
    {
        if (!pageRect.contains(control->geometry()))
            problems.push_back(NameOf(*control) + ": leaves the page");
        const QString caption = CaptionProblem(*control);
        if (!caption.isEmpty())
            problems.push_back(NameOf(*control) + ": " + caption);
        if (auto* list = qobject_cast<QComboBox*>(control);
            list != nullptr && list->height() > 2 * list->fontMetrics().height())
            problems.push_back(NameOf(*control) + ": closed drop list taller than one line");
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            const QRect a = controls[i]->geometry();
            const QRect b = controls[j]->geometry();
            if (!a.intersects(b))
                continue;
            const bool aGroup = qobject_cast<QGroupBox*>(controls[i]) != nullptr;
            const bool bGroup = qobject_cast<QGroupBox*>(controls[j]) != nullptr;
            if ((aGroup && a.contains(b)) || (bGroup && b.contains(a)))
            {
                QWidget* group = aGroup && a.contains(b) ? controls[i] : controls[j];
                QWidget* inside = group == controls[i] ? controls[j] : controls[i];
                const QRect frame = FrameOf(*static_cast<QGroupBox*>(group));
                // Inside the frame, and clear of its top line, which the title
                // stands on (a control's edge is a pixel from what it draws).
                if (!frame.adjusted(0, 2, 0, 0).contains(inside->geometry()))
                    problems.push_back(NameOf(*inside) + " lies on the frame line of " + NameOf(*group));
                continue;
            }
            problems.push_back(NameOf(*controls[i]) + " covers " + NameOf(*controls[j]));
        }
    return problems;
}

// Every page of every control of both modules, opened as its frame opens
// it, and again after each of its radio buttons is clicked (a radio may
// show another group of controls in the same place).
TEST(QVXPageGeometryTest, EveryPageOfEveryControlKeepsItsControlsApartAndItsCaptionsWhole)
{
    FVCTestApp();
    int pages = 0;
    for (const QString& className : QVXGraphFactory::ClassNames())
    {
        std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(className);
        ASSERT_TRUE(control) << className.toStdString();
        QVXCapturedReports reports;
        std::unique_ptr<QVXPropertyFrame> frame(QVXGXPropertyPageList::MakeFrameFor(*control));
        if (!frame)
            frame.reset(QVXPropertyPageList::MakeFrameFor(*control));
        ASSERT_TRUE(frame) << className.toStdString();
        EXPECT_EQ(reports.Messages(), std::vector<std::string>()) << className.toStdString();
        for (int index = 0; index < frame->PageCount(); ++index)
        {
            QVXPropertyPage& page = *frame->Page(index);
            frame->SetCurrentPage(index);
            ++pages;
            std::set<QString> problems;
            auto check = [&]
            {
                for (const QString& problem : LayoutProblems(page))
                    problems.insert(problem);
            };
            check();
            QVXSavePageScreen(page, (className + "-" + page.Caption()).toStdString());
            for (QRadioButton* radio : page.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (radio->isVisibleTo(&page) && radio->isEnabled())
                {
                    radio->click();
                    check();
                }
            std::string text;
            for (const QString& problem : problems)
                text += "\n  " + problem.toStdString();
            EXPECT_TRUE(problems.empty())
                << className.toStdString() << ", page \"" << page.Caption().toStdString() << "\":" << text;
        }
    }
    EXPECT_GT(pages, 100);
}
} // namespace
