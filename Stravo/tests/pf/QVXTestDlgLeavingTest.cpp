// Every pulmonary-function test screen while an effort runs: Escape, the
// close box and a Back that would leave the screen ask first, No (the
// default) keeps the effort; Start (Stop) and Back never hold the focus.
#include "QVXPFScreenFixture.h"
#include "QVXStrapScreenFixture.h"

#include "QVXStravoScreens.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <type_traits>

using namespace pftests;

namespace
{
const char* const QUESTION = "An effort is running. Stop it and leave this screen?";

// A screen whose effort runs as its controller's reports set it running.
template <class Screen> class Running : public Screen
{
public:
    using Screen::Screen;
    void Run() { this->SetRunning(true); }
};

template <class Screen> class QVXTestDlgLeavingTest : public StrapScreenTest<Running<Screen>>
{
};

using Screens = ::testing::Types<FVCScreen, SVCScreen, MVVScreen, StrapRawScreen, StrapTGVScreen>;
TYPED_TEST_SUITE(QVXTestDlgLeavingTest, Screens);

enum class Leaving
{
    Escape,
    CloseBox,
    Back,
};

template <class Screen> void Leave(Screen& screen, Leaving leaving)
{
    switch (leaving)
    {
    case Leaving::Escape:
        QTest::keyClick(&screen, Qt::Key_Escape);
        break;
    case Leaving::CloseBox:
        screen.close();
        break;
    case Leaving::Back:
        QTest::mouseClick(screen.BackButton(), Qt::LeftButton);
        break;
    }
}
} // namespace

TYPED_TEST(QVXTestDlgLeavingTest, WhileAnEffortRunsWhateverWouldLeaveTheScreenAsksAndNoKeepsTheEffort)
{
    auto screen = this->Open();
    for (QPushButton* button : {screen->StartButton(), screen->BackButton()})
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->text().toStdString();
    screen->Run();
    // Back on the other screens ends the effort as Stop does and stays.
    std::vector<std::pair<Leaving, const char*>> leavings = {{Leaving::Escape, "Escape"},
                                                             {Leaving::CloseBox, "close box"}};
    if constexpr (std::is_base_of_v<QVXStrapRawDlg, TypeParam>)
        leavings.push_back({Leaving::Back, "Back"});
    size_t asked = 0;
    for (const auto& [leaving, name] : leavings)
    {
        Leave(*screen, leaving);
        ASSERT_EQ(this->messages.BoxTexts().size(), ++asked) << name;
        EXPECT_EQ(this->messages.BoxTexts().back(), QUESTION) << name;
        EXPECT_EQ(this->messages.Boxes().back().defaultAnswer, QVX_IDNO) << name;
        EXPECT_TRUE(screen->isVisible()) << name;
        EXPECT_TRUE(screen->IsRunning()) << name;
    }
    // Yes leaves.
    this->messages.AnswerNext(QVX_IDYES);
    Leave(*screen, Leaving::Escape);
    EXPECT_FALSE(screen->isVisible());

    // Idle, Escape leaves without a word.
    auto idle = this->Open();
    Leave(*idle, Leaving::Escape);
    EXPECT_FALSE(idle->isVisible());
    EXPECT_EQ(this->messages.BoxTexts().size(), asked + 1);
}
