#include "QVXMVVCtrl.h"
#include "QVXSVCCtrl.h"
#include "pages/QVXControlPagesFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every property the SVC and MVV pages bind to is one the control has: a
// page bound to a missing property reports it.
TEST(SVCMVVPages, EveryPageFindsItsProperties)
{
    FVCTestApp();
    QVXSVCCtrl svc;
    QVXExpectEveryPageFindsItsProperties(svc, 6);
    QVXMVVCtrl mvv;
    QVXExpectEveryPageFindsItsProperties(mvv, 6);
}
} // namespace
