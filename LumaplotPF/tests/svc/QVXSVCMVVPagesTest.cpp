#include "QVXCapturedReports.h"
#include "QVXMVVCtrl.h"
#include "QVXPropertyFrame.h"
#include "QVXPropertyPageList.h"
#include "QVXSVCCtrl.h"
#include "fvc/FVCTestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every property the SVC and MVV pages bind to is one the control has: a
// page bound to a missing property reports it.
TEST(SVCMVVPages, EveryPageFindsItsProperties)
{
    FVCTestApp();
    QVXCapturedReports reports;
    QVXSVCCtrl svc;
    QVXMVVCtrl mvv;
    for (QVXGraphControl* control :
         {static_cast<QVXGraphControl*>(&svc), static_cast<QVXGraphControl*>(&mvv)})
    {
        std::unique_ptr<QVXPropertyFrame> frame(QVXPropertyPageList::MakeFrameFor(*control, nullptr));
        EXPECT_EQ(frame->PageCount(), 6) << control->metaObject()->className();
    }
    EXPECT_EQ(reports.Messages(), std::vector<std::string>());
}
} // namespace
