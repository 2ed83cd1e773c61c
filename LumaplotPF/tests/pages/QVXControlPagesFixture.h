#pragma once

#include "QVXCapturedReports.h"
#include "QVXGraphControl.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "fvc/FVCTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A page loaded from a control's properties, as the frame loads it.
template <typename Page> std::unique_ptr<Page> QVXLoadedPage(IQVXPropertyAccess& control)
{
    auto page = std::make_unique<Page>();
    page->SetTargets({&control});
    page->LoadPage();
    return page;
}

// Whether the page shows the widget (hidden widgets are the axis choices not taken).
inline bool QVXShown(const QVXPropertyPage& page, int id)
{
    return !page.Control(id)->isHidden();
}

// The control's frame shows `pageCount` pages, and no page is bound to a
// property the control lacks (such a page reports it).
inline void QVXExpectEveryPageFindsItsProperties(QVXGraphControl& control, int pageCount)
{
    QVXCapturedReports reports;
    std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(control, nullptr));
    EXPECT_EQ(frame->PageCount(), pageCount) << control.metaObject()->className();
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}

// The pages of one control: the control and its properties as the pages reach them.
template <class Control> class QVXControlPagesTest : public ::testing::Test
{
protected:
    QApplication& application = FVCTestApp();
    Control control;
    QVXGraphControlPropertyAccess access{&control};
};
