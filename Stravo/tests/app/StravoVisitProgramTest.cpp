// `QVX_SIM_TYPE=<type> make run`, New Patient: on each cart type every test
// button the visit screen shows lies clear of the keyboard and of the other
// buttons, and pressing it opens its test screen.
#include "StravoProgramRun.h"

#include "QVXGXDlg.h"
#include "QVXMVVDlg.h"
#include "QVXSVCDlg.h"
#include "QVXVTKKeyboardPnl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The parameter is the cart type. It goes to the simulator, and it decides which buttons the
// closing comparison expects.
class StravoVisitProgramTest : public StravoProgramRun, public testing::WithParamInterface<int>
{
};
} // namespace

TEST_P(StravoVisitProgramTest, EveryTestButtonShownOpensItsTestScreen)
{
    const int type = GetParam();
    // The simulator takes the cart type before RunProgram starts, because the visit screen built
    // inside the run shows its buttons by that type.
    StartSimulator(QVXAnalyzerScenario::Kind::TidalBreathing, type);
    const NewPatient patient{"Turner",     "Grace", "F-2001", QVXVisitInfoAPnl::Female,
                             "04/22/1968", "66",    "141"};
    using Hub = QVXVisitDlg;
    const Hub::ButtonId tests[] = {
        Hub::IDC_STRAP,     Hub::IDC_FVC,     Hub::IDC_SVC,    Hub::IDC_MVV,
        Hub::IDC_STRAP_TGV, Hub::IDC_GX_TEST, Hub::IDC_CANOPY, Hub::IDC_DIRECT_CONNECT,
        Hub::IDC_NICO};
    // Declared outside the run because the lambdas that fill it work inside RunProgram; it is
    // compared once the program has returned.
    std::vector<std::string> opened;
    RunProgram(
        [&](QVXVisitListDlg& visitList)
        {
            OnNewPatient(visitList, patient,
                         [&](Hub& hub)
                         {
                             QVXSaveScreen(hub, "StravoVisit-hardware" + std::to_string(type));
                             const QRect keyboard = hub.Keyboard()->geometry();
                             // Holds only the visible buttons already checked, so each pair is
                             // compared once: with three buttons shown, the second is held against
                             // one and the third against two.
                             std::vector<QRect> placed;
                             for (Hub::ButtonId id : tests)
                             {
                                 QPushButton* button = hub.Button(id);
                                 // A hidden button is passed over without a failure here. If it
                                 // should have been shown, its caption is missing from opened and
                                 // the last comparison fails.
                                 if (!button->isVisible())
                                     continue;
                                 SCOPED_TRACE(button->toolTip().toStdString());
                                 EXPECT_TRUE(hub.rect().contains(button->geometry()));
                                 EXPECT_FALSE(button->geometry().intersects(keyboard));
                                 for (const QRect& other : placed)
                                     EXPECT_FALSE(button->geometry().intersects(other));
                                 placed.push_back(button->geometry());
                                 const std::string caption = button->toolTip().toStdString();
                                 // The caption is copied and opened is referenced, so the note
                                 // stands for this button alone. The auto& parameter lets one
                                 // lambda serve all four screen classes.
                                 const auto note = [&opened, caption](auto&) { opened.push_back(caption); };
                                 if (id == Hub::IDC_FVC)
                                     OpenFromHub<QVXFVCDlg>(hub, id, note);
                                 else if (id == Hub::IDC_SVC)
                                     OpenFromHub<QVXSVCDlg>(hub, id, note);
                                 else if (id == Hub::IDC_MVV)
                                     OpenFromHub<QVXMVVDlg>(hub, id, note);
                                 else if (id == Hub::IDC_GX_TEST)
                                     OpenFromHub<QVXGXDlg>(hub, id, note);
                                 else
                                     ADD_FAILURE() << "a test this cart cannot run";
                             }
                         });
        });
    const std::vector<std::string> spirometry = {"FVC", "SVC", "MVV"};
    const std::vector<std::string> exercise = {"FVC", "SVC", "MVV", "GX Test"};
    // The order counts too, and it is that of the tests array, not of the places on the screen.
    // Types 43 and 57 must add GX Test after MVV; types 24 and 23 must stop at MVV.
    EXPECT_EQ(opened, type == 43 || type == 57 ? exercise : spirometry);
}

// The spirometer, the two gas carts that hid their exercise test under the
// keyboard, and a cart of the diffusion family without a CO2 analyzer.
INSTANTIATE_TEST_SUITE_P(CartTypes, StravoVisitProgramTest, testing::Values(24, 43, 57, 23),
                         [](const testing::TestParamInfo<int>& info)
                         { return "Type" + std::to_string(info.param); });
