/*
 * Checks the page on which up to four variables are chosen for plotting, using a fake property map
 * in place of a graph control. The fixture fills a small variable collection, and Control() wraps
 * it with four variable slots. A test hands that map to the page, loads it, moves entries between
 * the available list (301) and the plotted list (304) with the add (302) and remove (303) buttons
 * or their methods, and reads the lists or the saved slots. Targets must be set before loading.
 */
#include "QVXPpgVariables.h"

#include "QVXPagesTestSupport.h"
#include "QVXVariablesCollection.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
class VariablesPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsurePagesApplication();
        struct Definition
        {
            int id;
            int testType;
            const char* name;
            const char* unit;
        };
        // The order matters, since both lists are expected to follow it. Type 6 is there to be
        // left out of the available list. The id 301 of DLCO has nothing to do with the widget id
        // 301.
        const Definition definitions[] = {
            {2, 1, "FVC", "L"},         {4, 1, "FEV1", "L"},   {700, 6, "Hidden", ""},
            {1001, 17, "VO2", "L/min"}, {1002, 17, "RER", ""}, {301, 4, "DLCO", "ml/min/mmHg"},
        };
        for (const Definition& definition : definitions)
        {
            QVXVariable variable;
            variable.SetVariableId(definition.id);
            variable.SetTestType(definition.testType);
            variable.SetUserName(definition.name);
            variable.SetUnit(definition.unit);
            variables.Append(variable);
        }
    }

    // A slot of 0 means no variable. The map holds only a pointer to the fixture's collection,
    // which therefore has to outlive the page.
    QVXFakeProperties Control(int first, int second, int third = 0, int fourth = 0)
    {
        return QVXFakeProperties{
            {"AllVariablesCollection", QVariant::fromValue<const QVXVariablesCollection*>(&variables)},
            {"Variable1", first},
            {"Variable2", second},
            {"Variable3", third},
            {"Variable4", fourth}};
    }

    static std::vector<QString> Texts(const QListWidget* list)
    {
        std::vector<QString> texts;
        for (int row = 0; row < list->count(); ++row)
            texts.push_back(list->item(row)->text());
        return texts;
    }

    QVXVariablesCollection variables;
};
} // namespace

TEST_F(VariablesPageTest, ListsNamedTestTypesAndMovesTheChosenOnesInCollectionOrder)
{
    // The slots name 1001 before 2, but the plotted list below shows 2 first, because the
    // collection's order wins over the slot order.
    QVXFakeProperties control = Control(1001, 2);
    QVXPpgVariables page;
    page.SetTargets({&control});
    page.LoadPage();

    // The unit appears with VO2 but not with FVC or DLCO, although these have units too; RER has
    // an empty unit and gets no brackets.
    EXPECT_EQ(
        Texts(page.ControlAs<QListWidget>(301)),
        (std::vector<QString>{"FVC - FVC", "FVC - FEV1", "GX - VO2 (L/min)", "GX - RER", "DLCO - DLCO"}));
    EXPECT_EQ(Texts(page.ControlAs<QListWidget>(304)),
              (std::vector<QString>{"FVC - FVC", "GX - VO2 (L/min)"}));
    EXPECT_TRUE(page.Control(303)->isEnabled());
    // Filling the lists while loading must not count as a change by the user.
    EXPECT_FALSE(page.IsModified());
    QVXSavePageScreen(page, "trend-QVXPpgVariables");
}

TEST_F(VariablesPageTest, AddingTwiceKeepsOneAndAFifthCannotBeAdded)
{
    QVXFakeProperties control = Control(0, 0);
    QVXPpgVariables page;
    page.SetTargets({&control});
    page.LoadPage();
    auto* available = page.ControlAs<QListWidget>(301);
    auto* plotted = page.ControlAs<QListWidget>(304);
    EXPECT_FALSE(page.Control(303)->isEnabled());

    available->setCurrentRow(0);
    // The same row is still current, so the second call offers a variable that is already plotted.
    page.AddSelected();
    page.AddSelected();
    EXPECT_EQ(plotted->count(), 1);

    // With row 0 already plotted, rows 1 to 3 fill the four places and row 4, DLCO, would be the
    // fifth.
    for (int row = 1; row <= 4; ++row)
    {
        available->setCurrentRow(row);
        page.ControlAs<QPushButton>(302)->click();
    }
    EXPECT_EQ(Texts(plotted),
              (std::vector<QString>{"FVC - FVC", "FVC - FEV1", "GX - VO2 (L/min)", "GX - RER"}));
    EXPECT_FALSE(page.Control(302)->isEnabled());
}

TEST_F(VariablesPageTest, RemovingTheLastDisablesRemoveAndSavingFillsTheRestWithZero)
{
    QVXFakeProperties control = Control(2, 4, 1001);
    QVXPpgVariables page;
    page.SetTargets({&control});
    page.LoadPage();
    auto* plotted = page.ControlAs<QListWidget>(304);

    // Row 2 is the last of three; after its removal the selection has to move up to row 1, so that
    // removing can go on.
    plotted->setCurrentRow(2);
    page.RemoveSelected();
    EXPECT_EQ(plotted->currentRow(), 1);
    EXPECT_TRUE(page.Control(303)->isEnabled());
    // Two variables remain, so the slots become 2, 4, 0, 0. Without the zero, the removed 1001
    // would stay in the third slot.
    page.ApplyPage();
    EXPECT_EQ(control["Variable1"], QVariant(2));
    EXPECT_EQ(control["Variable2"], QVariant(4));
    EXPECT_EQ(control["Variable3"], QVariant(0));
    EXPECT_EQ(control["Variable4"], QVariant(0));

    // No row is chosen between these calls; they rely on the selection moving to a remaining entry
    // after each removal.
    page.RemoveSelected();
    page.RemoveSelected();
    EXPECT_EQ(plotted->count(), 0);
    EXPECT_FALSE(page.Control(303)->isEnabled());
    EXPECT_TRUE(page.Control(302)->isEnabled());
}
