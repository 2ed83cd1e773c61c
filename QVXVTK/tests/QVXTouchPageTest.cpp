/*
 * Checks touch pages from the bottom up: where a page is placed on a screen, how a control table
 * becomes scaled and captioned widgets, and how a whole page is built, closed and typed into.
 * Expected rectangles are written out as numbers, so a change in rounding or centring shows as a
 * failed row. TwoPageScreen is the sample page for the last two cases and records the order of its
 * own building steps. The program's string source is global state, which init and cleanup swap
 * around each case.
 */
#include "QVXTouchPage.h"

#include "QVXQtTestRegistry.h"
#include "QVXVTKKeyboardPnl.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace
{
constexpr QSize DESIGN(800, 600);

// IDC_ values identify controls and IDS_ values identify strings. 999 must stay unused, as a
// lookup of it is expected to find nothing.
enum
{
    IDC_TITLE = 10,
    IDC_NAME = 11,
    IDC_BACK = 12,
    IDC_FIRST_FIELD = 20,
    IDC_SECOND_FIELD = 21,
    IDS_TEST_TITLE = 29990,
    IDS_TEST_BACK = 29991,
};

// The test program's own string table, and another library's.
std::string ProgramStrings(int id)
{
    switch (id)
    {
    case IDS_TEST_TITLE:
        return "Título";
    case IDS_TEST_BACK:
        return "Back";
    }
    return std::string();
}

// Knows just the title, with a text that differs from the program's, so a caption shows which of
// the two sources it came from.
std::string OtherLibraryStrings(int id)
{
    return id == IDS_TEST_TITLE ? "Other title" : std::string();
}

// Each row gives control id, kind, string id, fixed caption and a rectangle as left, top, width
// and height in layout units, not pixels. The edit has string id 0 and carries its fixed caption
// instead.
const QVXControlEntry CONTROLS[] = {
    {IDC_TITLE, QVXControlKind::Label, IDS_TEST_TITLE, nullptr, {4, 8, 40, 12}},
    {IDC_NAME, QVXControlKind::Edit, 0, "fixed", {48, 8, 100, 12}},
    {IDC_BACK, QVXControlKind::BackButton, IDS_TEST_BACK, nullptr, {5, 165, 30, 25}},
};

// A screen with two pages of one field each, below which the keyboard sits.
class TwoPageScreen : public QVXTouchPage
{
public:
    using QVXTouchPage::QVXTouchPage;

    // The building steps in the order they ran; the public members let a test look inside after
    // OnInitDialog.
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
        // Hidden explicitly, so showing the screen later does not show this page with it and the
        // first page's field gets the keys.
        secondPage->hide();
        AttachKeyboard({0, 91, 254, 72});
    }
    void LoadSettings() override { steps.push_back("settings"); }
    void FillFromDomain() override
    {
        // The controls exist, and nothing is on the screen yet.
        steps.push_back(Control(IDC_NAME) != nullptr && !isVisible() ? "fill" : "fill too early");
    }

private:
    // Makes a child page with one edit and registers both for the keyboard: the field as a place
    // to type, the page so that typing can follow which page shows. The screen, as Qt parent, owns
    // the page.
    QWidget* AddPage(int fieldId)
    {
        auto* page = new QWidget(this);
        page->setGeometry(Builder().Pixels({1, 30, 253, 50}));
        const QVXControlEntry field{fieldId, QVXControlKind::Edit, 0, nullptr, {4, 4, 80, 9}};
        // A builder of its own makes the field a child of the page, placed relative to it, while
        // the shared scale shrinks it along with the rest of the screen.
        QVXControlBuilder pageBuilder(page, Scale());
        AddKeyboardField(pageBuilder.Build(field), QVXVTKKeyboardPnl::Text);
        AddKeyboardPage(page);
        return page;
    }
};

QLineEdit* FieldOf(QWidget* page)
{
    // Finds by type alone, so it relies on each page holding a single line edit.
    return page->findChild<QLineEdit*>();
}

void Type(QVXVTKKeyboardPnl& keyboard, int key)
{
    // Events are processed after the press so that anything it queued has been handled before the
    // caller compares texts.
    keyboard.PressKey(key);
    QCoreApplication::processEvents();
}
} // namespace

class QVXTouchPageTest : public QObject
{
    Q_OBJECT

    QVXStringSource m_programStrings = nullptr;

private slots:
    // Qt Test runs init before and cleanup after each test function and each data row. The source
    // found here is put back even when a check fails early or a test has set it to null.
    void init()
    {
        m_programStrings = QVXProgramStrings();
        QVXSetProgramStrings(ProgramStrings);
    }
    void cleanup() { QVXSetProgramStrings(m_programStrings); }

    void APageIsCentredOnALargeScreenAndShrunkToFillASmallOne_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("page");
        QTest::addColumn<double>("scale");
        QTest::newRow("its own size") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600) << 1.0;
        // Centred by half the spare room: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240. The
        // page is not enlarged.
        QTest::newRow("larger") << QRect(0, 0, 1920, 1080) << QRect(560, 240, 800, 600) << 1.0;
        // The offset is added to the screen's own origin: 1920 + (1024 - 800) / 2 = 2032.
        QTest::newRow("a second screen to the right of the first")
            << QRect(1920, 0, 1024, 768) << QRect(2032, 84, 800, 600) << 1.0;
        // The scale is the smaller of the width and height ratios, here 640 / 800 = 480 / 600 =
        // 0.8.
        QTest::newRow("smaller") << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480) << 0.8;
        // The height limits, the page is centred across.
        QTest::newRow("wide and small") << QRect(0, 0, 1024, 480) << QRect(192, 0, 640, 480) << 0.8;
        // The width limits.
        QTest::newRow("tall and small") << QRect(0, 0, 400, 600) << QRect(0, 150, 400, 300) << 0.5;
        // The design size where it is.
        QTest::newRow("no screen known") << QRect() << QRect(0, 0, 800, 600) << 1.0;
    }
    void APageIsCentredOnALargeScreenAndShrunkToFillASmallOne()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, page);
        QFETCH(double, scale);
        const QVXPagePlacement placement = QVXPlacePage(available, DESIGN);
        QCOMPARE(placement.geometry, page);
        QCOMPARE(placement.scale, scale);
    }

    void TheBuilderMakesTheTablesControlsAtTheScaledRectangles_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("title");
        QTest::addColumn<QRect>("name");
        // 3.125 pixels per unit; edges are rounded, then scaled.
        QTest::newRow("1.0") << 1.0 << QRect(13, 25, 125, 38) << QRect(150, 25, 313, 38);
        // The title's left edge, 4 * 3.125 = 12.5, rounds to 13, and its right edge is 13 + 125 =
        // 138. Times 0.8 these give 10 and 110, hence the width of 100. Scaling edges rather than
        // widths keeps neighbours aligned.
        QTest::newRow("0.8") << 0.8 << QRect(10, 20, 100, 30) << QRect(120, 20, 250, 30);
    }
    void TheBuilderMakesTheTablesControlsAtTheScaledRectangles()
    {
        QFETCH(double, scale);
        QFETCH(QRect, title);
        QFETCH(QRect, name);
        QWidget page;
        QVXControlBuilder builder(&page, scale);
        builder.Build(CONTROLS);

        auto* titleLabel = builder.ControlAs<QLabel>(IDC_TITLE);
        QVERIFY(titleLabel != nullptr);
        QCOMPARE(titleLabel->text(), QStringLiteral("Título"));
        QCOMPARE(titleLabel->geometry(), title);
        auto* nameEdit = builder.ControlAs<QLineEdit>(IDC_NAME);
        QVERIFY(nameEdit != nullptr);
        QCOMPARE(nameEdit->text(), QStringLiteral("fixed"));
        QCOMPARE(nameEdit->geometry(), name);
        // The back button is its picture, with its caption as the tip.
        auto* back = builder.ControlAs<QPushButton>(IDC_BACK);
        QVERIFY(back != nullptr);
        QVERIFY(back->text().isEmpty());
        QVERIFY(!back->icon().isNull());
        QCOMPARE(back->toolTip(), QStringLiteral("Back"));
        QVERIFY(builder.Control(999) == nullptr);
    }

    void StringIdsAreTheProgramsUnlessATableNamesAnotherLibrarys()
    {
        QWidget page;
        QVXControlBuilder builder(&page, 1.0);
        QCOMPARE(builder.Caption(CONTROLS[0]), QStringLiteral("Título"));
        // A source passed in replaces the program's for this call, yet the fixed caption in the
        // next check still wins over it.
        QCOMPARE(builder.Caption(CONTROLS[0], OtherLibraryStrings), QStringLiteral("Other title"));
        QCOMPARE(builder.Caption(CONTROLS[1], OtherLibraryStrings), QStringLiteral("fixed"));
        // A program that registered no table: ids have no text, fixed captions stay.
        QVXSetProgramStrings(nullptr);
        // Built only after the source is cleared, as captions are looked up during the build. The
        // label must still exist, with no text.
        builder.Build(CONTROLS);
        QCOMPARE(builder.ControlAs<QLabel>(IDC_TITLE)->text(), QString());
        QCOMPARE(builder.ControlAs<QLineEdit>(IDC_NAME)->text(), QStringLiteral("fixed"));
    }

    void APageIsBuiltInOrderPlacedForItsScreenAndClosedByBack_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("page");
        QTest::addColumn<QRect>("back");
        // The button's rectangle is relative to the page, so centring does not shift it. Its left
        // is 5 * 3.125 = 15.625, rounded to 16, and its width 30 * 3.125 = 93.75, rounded to 94.
        QTest::newRow("1280") << QRect(0, 0, 1280, 1024) << QRect(240, 212, 800, 600)
                              << QRect(16, 516, 94, 78);
        // The edges 16 and 110 times 0.8 give 13 and 88, so the width is 75.
        QTest::newRow("640") << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480) << QRect(13, 413, 75, 62);
    }
    void APageIsBuiltInOrderPlacedForItsScreenAndClosedByBack()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, page);
        QFETCH(QRect, back);
        TwoPageScreen screen;
        // The area is set before OnInitDialog, which builds the controls at the scale that area
        // gives. It also keeps the result independent of the display the test runs on.
        screen.SetAvailableArea(available);
        screen.OnInitDialog();
        // The inner parentheses keep the commas in the braces from splitting the macro's argument.
        QVERIFY(screen.steps == (std::vector<std::string>{"create", "settings", "fill"}));
        QCOMPARE(screen.geometry(), page);
        QVERIFY(screen.BackButton() != nullptr);
        QCOMPARE(screen.BackButton()->geometry(), back);

        screen.show();
        screen.BackButton()->click();
        QVERIFY(!screen.isVisible());
        QCOMPARE(screen.result(), int(QDialog::Rejected));
    }

    void TheKeysFollowThePageThatShows()
    {
        TwoPageScreen screen;
        screen.SetAvailableArea({0, 0, 800, 600});
        screen.OnInitDialog();
        screen.show();
        QVXVTKKeyboardPnl& keyboard = *screen.Keyboard();
        QLineEdit* first = FieldOf(screen.firstPage);
        QLineEdit* second = FieldOf(screen.secondPage);
        // No field was clicked: showing the screen with its first page visible is enough to choose
        // the target.
        QVERIFY(keyboard.Target() == first);
        Type(keyboard, QVXVTKKeyboardPnl::IDC_VTK_1);
        QCOMPARE(first->text(), QStringLiteral("1"));

        // Turning the page: the next key goes to the page now shown.
        screen.firstPage->hide();
        screen.secondPage->show();
        QVERIFY(keyboard.Target() == second);
        // Digit key ids are consecutive, so IDC_VTK_1 + 1 types 2. The first field must keep its
        // 1.
        Type(keyboard, QVXVTKKeyboardPnl::IDC_VTK_1 + 1);
        QCOMPARE(first->text(), QStringLiteral("1"));
        QCOMPARE(second->text(), QStringLiteral("2"));

        // And back, to where the operator left the field.
        screen.secondPage->hide();
        screen.firstPage->show();
        Type(keyboard, QVXVTKKeyboardPnl::IDC_VTK_1 + 2);
        // The 3 lands after the 1 typed earlier, so neither the text nor the cursor position was
        // lost while the page was hidden.
        QCOMPARE(first->text(), QStringLiteral("13"));
        QCOMPARE(second->text(), QStringLiteral("2"));

        // With no page of fields shown the keys go nowhere.
        screen.firstPage->hide();
        QVERIFY(keyboard.Target() == nullptr);
        Type(keyboard, QVXVTKKeyboardPnl::IDC_VTK_1 + 3);
        QCOMPARE(first->text(), QStringLiteral("13"));
        QCOMPARE(second->text(), QStringLiteral("2"));

        // A page that closes and opens again types into its field again.
        screen.firstPage->show();
        // The page itself is not hidden here, only its parent, so the target must depend on
        // whether the page is really visible on screen.
        screen.hide();
        QVERIFY(keyboard.Target() == nullptr);
        screen.show();
        QVERIFY(keyboard.Target() == first);
    }
};

QVX_REGISTER_QTEST(QVXTouchPageTest);
#include "QVXTouchPageTest.moc"
