/*
 * Exercises the touch-screen base page through a small screen with two one-field pages above a
 * shared keyboard. Some tests call the placement function and the control builder directly and
 * compare with literal rectangles. The others drive a whole screen: the available area is set
 * first, then OnInitDialog creates the controls, loads the settings and fills the fields, and only
 * then is the screen shown. The keyboard finds its target through page visibility, so turning a
 * page here means hiding one and showing the other.
 */
#include "QVXTouchPage.h"

#include "QVXStravoScreens.h"
#include "QVXStravoStrings.h"
#include "QVXStringTable.h"
#include "QVXVTKKeyboardPnl.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr QSize DESIGN(800, 600);

enum
{
    IDC_TITLE = 10,
    IDC_NAME = 11,
    IDC_BACK = 12,
    IDC_FIRST_FIELD = 20,
    IDC_SECOND_FIELD = 21,
    IDS_TEST_TITLE = 29990,
};

// Rectangles are x, y, width and height in dialog units, which become 3.125 pixels each at full
// scale, so 48 units across is pixel 150. The entry with a literal text has string ID 0, and the
// entries with a string ID have a null text.
const QVXControlEntry CONTROLS[] = {
    {IDC_TITLE, QVXControlKind::Label, IDS_TEST_TITLE, nullptr, {4, 8, 40, 12}},
    {IDC_NAME, QVXControlKind::Edit, 0, "fixed", {48, 8, 100, 12}},
    {IDC_BACK, QVXControlKind::BackButton, IDS_BACK, nullptr, {5, 165, 30, 25}},
};

// A screen with two pages of one field each, below which the keyboard sits.
class TwoPageScreen : public QVXTouchPage
{
public:
    using QVXTouchPage::QVXTouchPage;

    std::vector<std::string> steps;
    QWidget* firstPage = nullptr;
    QWidget* secondPage = nullptr;

protected:
    void CreateControls() override
    {
        steps.push_back("create");
        BuildControls(CONTROLS);
        firstPage = AddPage(IDC_FIRST_FIELD);
        secondPage = AddPage(IDC_SECOND_FIELD);
        // Both pages take the same rectangle, and a child widget appears with its parent unless it
        // was hidden. Without this line the two pages would lie on top of each other.
        secondPage->hide();
        // The keyboard covers units 91 to 163 down the screen, clear of the pages, which end at
        // 80, and of Back, which starts at 165.
        AttachKeyboard({0, 91, 254, 72});
    }
    void LoadSettings() override { steps.push_back("settings"); }
    void FillFromDomain() override
    {
        // The controls exist, and nothing is on the screen yet.
        steps.push_back(Control(IDC_NAME) != nullptr && !isVisible() ? "fill" : "fill too early");
    }

private:
    // Places the page with the screen's builder but builds the field with a builder of the page
    // itself, so the field's rectangle counts from the page's corner. Both the field and the page
    // are then made known to the keyboard.
    QWidget* AddPage(int fieldId)
    {
        auto* page = new QWidget(this);
        page->setGeometry(Builder().Pixels({1, 30, 253, 50}));
        const QVXControlEntry field{fieldId, QVXControlKind::Edit, 0, nullptr, {4, 4, 80, 9}};
        QVXControlBuilder pageBuilder(page, Scale());
        AddKeyboardField(pageBuilder.Build(field), QVXVTKKeyboardPnl::Text);
        AddKeyboardPage(page);
        return page;
    }
};

QLineEdit* FieldOf(QWidget* page)
{
    return page->findChild<QLineEdit*>();
}

// Runs pending events after the press, so that a key delivered through the event queue has changed
// the text before the caller reads it.
void Type(QVXVTKKeyboardPnl& keyboard, int key)
{
    keyboard.PressKey(key);
    QCoreApplication::processEvents();
}

class QVXTouchPageTest : public testing::Test
{
protected:
    void SetUp() override { QVXEnsureApplication(); }
};
} // namespace

TEST_F(QVXTouchPageTest, APageIsCentredOnALargeScreenAndShrunkToFillASmallOne)
{
    // The scale is the smaller of width / 800 and height / 600, but at most 1. For 400x600 that is
    // 0.5, giving a 400x300 page, and half of the 300 pixels left over puts it at y 150. Offsets
    // count from the screen's own corner: 1920 + (1024 - 800) / 2 is 2032.
    const struct
    {
        QRect available;
        QRect page;
        double scale;
    } cases[] = {
        {{0, 0, 800, 600}, {0, 0, 800, 600}, 1.0},
        {{0, 0, 1920, 1080}, {560, 240, 800, 600}, 1.0},
        // A second screen to the right of the first.
        {{1920, 0, 1024, 768}, {2032, 84, 800, 600}, 1.0},
        {{0, 0, 640, 480}, {0, 0, 640, 480}, 0.8},
        // A wide small screen: the height limits, the page is centred across.
        {{0, 0, 1024, 480}, {192, 0, 640, 480}, 0.8},
        // A tall small screen: the width limits.
        {{0, 0, 400, 600}, {0, 150, 400, 300}, 0.5},
        // No screen known: the design size where it is.
        {{}, {0, 0, 800, 600}, 1.0},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << entry.available.width() << "x" << entry.available.height());
        const QVXPagePlacement placement = QVXPlacePage(entry.available, DESIGN);
        EXPECT_EQ(placement.geometry, entry.page);
        EXPECT_DOUBLE_EQ(placement.scale, entry.scale);
    }
}

TEST_F(QVXTouchPageTest, TheBuilderMakesTheTablesControlsAtTheScaledRectangles)
{
    QVXStringTable::Register(IDS_TEST_TITLE, "Título");
    const struct
    {
        double scale;
        QRect title;
        QRect name;
    } cases[] = {
        // 3.125 pixels per unit; edges are rounded, then scaled.
        {1.0, {13, 25, 125, 38}, {150, 25, 313, 38}},
        {0.8, {10, 20, 100, 30}, {120, 20, 250, 30}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.scale);
        QWidget page;
        QVXControlBuilder builder(&page, entry.scale);
        builder.Build(CONTROLS);

        auto* title = builder.ControlAs<QLabel>(IDC_TITLE);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), "Título");
        EXPECT_EQ(title->geometry(), entry.title);
        auto* name = builder.ControlAs<QLineEdit>(IDC_NAME);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "fixed");
        EXPECT_EQ(name->geometry(), entry.name);
        // The back button is its picture, with its caption as the tip.
        auto* back = builder.ControlAs<QPushButton>(IDC_BACK);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->text().isEmpty());
        EXPECT_FALSE(back->icon().isNull());
        EXPECT_EQ(back->toolTip(), "Back");
        EXPECT_EQ(builder.Control(999), nullptr);
    }
}

// Back's 5 units from the left are 15.625 pixels, rounded to 16, and its 30 units of width are
// 93.75, rounded to 94. At scale 0.8 these become 13 and 75.
TEST_F(QVXTouchPageTest, APageIsBuiltInOrderPlacedForItsScreenAndClosedByBack)
{
    const struct
    {
        QRect available;
        QRect page;
        QRect back;
    } cases[] = {
        {{0, 0, 1280, 1024}, {240, 212, 800, 600}, {16, 516, 94, 78}},
        {{0, 0, 640, 480}, {0, 0, 640, 480}, {13, 413, 75, 62}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.available.width());
        TwoPageScreen screen;
        screen.SetAvailableArea(entry.available);
        screen.OnInitDialog();
        EXPECT_EQ(screen.steps, (std::vector<std::string>{"create", "settings", "fill"}));
        EXPECT_EQ(screen.geometry(), entry.page);
        ASSERT_NE(screen.BackButton(), nullptr);
        EXPECT_EQ(screen.BackButton()->geometry(), entry.back);

        screen.show();
        screen.BackButton()->click();
        EXPECT_FALSE(screen.isVisible());
        EXPECT_EQ(screen.result(), QDialog::Rejected);
    }
}

TEST_F(QVXTouchPageTest, TheKeysFollowThePageThatShows)
{
    TwoPageScreen screen;
    screen.SetAvailableArea({0, 0, 800, 600});
    screen.OnInitDialog();
    screen.show();
    QVXVTKKeyboardPnl& keyboard = *screen.Keyboard();
    QLineEdit* first = FieldOf(screen.firstPage);
    QLineEdit* second = FieldOf(screen.secondPage);
    EXPECT_EQ(keyboard.Target(), first);
    Type(keyboard, QVXVTKKeyboardPnl::IDC_VTK_1);
    EXPECT_EQ(first->text(), "1");

    // Turning the page: the next key goes to the page now shown.
    screen.firstPage->hide();
    screen.secondPage->show();
    EXPECT_EQ(keyboard.Target(), second);
    Type(keyboard, QVXVTKKeyboardPnl::IDC_VTK_1 + 1);
    EXPECT_EQ(first->text(), "1");
    EXPECT_EQ(second->text(), "2");

    // And back, to where the operator left the field.
    screen.secondPage->hide();
    screen.firstPage->show();
    Type(keyboard, QVXVTKKeyboardPnl::IDC_VTK_1 + 2);
    EXPECT_EQ(first->text(), "13");
    EXPECT_EQ(second->text(), "2");

    // With no page of fields shown the keys go nowhere.
    screen.firstPage->hide();
    EXPECT_EQ(keyboard.Target(), nullptr);
    Type(keyboard, QVXVTKKeyboardPnl::IDC_VTK_1 + 3);
    EXPECT_EQ(first->text(), "13");
    EXPECT_EQ(second->text(), "2");

    // A page that closes and opens again types into its field again.
    screen.firstPage->show();
    // The first page is not hidden itself here. Hiding its parent is enough to leave the keyboard
    // without a target, since a child counts as visible only while its ancestors are.
    screen.hide();
    EXPECT_EQ(keyboard.Target(), nullptr);
    screen.show();
    EXPECT_EQ(keyboard.Target(), first);
}
