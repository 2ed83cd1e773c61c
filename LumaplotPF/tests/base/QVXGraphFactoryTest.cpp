#include "QVXGraphFactory.h"

#include "QVXControlTestFixture.h"
#include "QVXGraphControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every control of the library is made by its class name, its kind name
// and its program id; those with a code in the graph-type menu also by
// that code, and their menu checks it whatever graph they show.
TEST(QVXGraphFactoryTest, EveryControlIsMadeByItsNamesAndItsMenuChecksItsOwnCode)
{
    FVCTestApp();
    const struct
    {
        const char* className;
        const char* kindName;
        const char* progId;
        short graphType;
    } controls[] = {
        {"QVXFVCCtrl", "LumaplotFVC", "LUMAPLOTPF.QVXFVCCtrl.1", 0},
        {"QVXSVCCtrl", "LumaplotSVC", "LUMAPLOTPF.LumaplotSVCCtrl.1", 2},
        {"QVXMVVCtrl", "LumaplotMVV", "LUMAPLOTPF.LumaplotMVVCtrl.1", 3},
        {"QVXDLCOCtrl", "LumaplotDLCO", "LUMAPLOTPF.LumaplotDLCOCtrl.1", 4},
        {"QVXDLCODxCtrl", "LumaplotDLCODx", "QVXDLCODx.QVXDLCODxCtrl.1", 7},
        {"QVXDeltaCO2Ctrl", "LumaplotDeltaCO2", "LUMAPLOTPF.LumaplotDeltaCO2Ctrl.1", 14},
        {"QVX3dFVCCtrl", "Lumaplot3dFVC", "LUMAPLOTPF.Lumaplot3dFVCCtrl.1", 15},
        {"QVXFEV1LungAgeCtrl", "LumaplotFEV1LungAge", "QVXFEV1LungAge.QVXFEV1LungAgeCtrl.1", 16},
        {"QVXFlowCalCtrl", "LumaplotFlowCal", "LUMAPLOTPF.LumaplotFlowCalCtrl.1", -1},
    };
    for (const auto& expected : controls)
    {
        SCOPED_TRACE(expected.className);
        for (const char* name : {expected.className, expected.kindName, expected.progId})
        {
            std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_STREQ(control->metaObject()->className(), expected.className) << name;
        }
        if (expected.graphType < 0)
            continue;
        std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::CreateByGraphType(expected.graphType);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), expected.className);
        // The FVC control shows a flow-volume overlay here: still "FVC" is checked.
        control->setProperty("GraphType", 2);
        control->SetAllowGraphTypeChanges(true);
        int checked = -1;
        QVXMenuCommands(*control, QPoint(5, 5), &checked);
        EXPECT_EQ(checked, QVX_CMD_GRAPH_TYPE_FIRST + expected.graphType);
    }
}
} // namespace
