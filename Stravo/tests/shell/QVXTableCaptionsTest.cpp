// Every control a screen builds from its table must show the caption the
// table names: a string id shows the text of the one library table that
// holds the id, a fixed caption shows itself. The check watches every
// table-built control that any test of this program opens, so that a screen
// looking its ids up in another library's table fails whichever test opens it.

#include "QVXControlBuilder.h"

#include "QVXGXStrings.h"
#include "QVXPFStrings.h"
#include "QVXReportStrings.h"
#include "QVXStravoScreens.h"
#include "QVXStravoStrings.h"
#include "QVXVTKStrings.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace
{
// Every library's string table the program's screens draw on.
const QVXStringSource LIBRARY_TABLES[] = {QVXStravoLoadString, QVXPFLoadString, QVXReportLoadString,
                                          QVXGXLoadString, QVXVTKLoadString};

// The text shown as the control's caption; nothing for controls that have none.
std::optional<QString> ShownCaption(QVXControlKind kind, QWidget* control)
{
    switch (kind)
    {
    case QVXControlKind::Label:
    case QVXControlKind::WrappedLabel:
        return static_cast<QLabel*>(control)->text();
    case QVXControlKind::Edit:
        return static_cast<QLineEdit*>(control)->text();
    case QVXControlKind::TextBox:
        return static_cast<QPlainTextEdit*>(control)->toPlainText();
    case QVXControlKind::Button:
        return static_cast<QPushButton*>(control)->text();
    case QVXControlKind::BackButton:
        return control->toolTip();
    case QVXControlKind::GroupBox:
        return static_cast<QGroupBox*>(control)->title();
    case QVXControlKind::RichText:
        return static_cast<QTextEdit*>(control)->toPlainText();
    case QVXControlKind::PictureButton:
        return static_cast<QToolButton*>(control)->text();
    case QVXControlKind::ComboBox:
    case QVXControlKind::Calendar:
        return std::nullopt;
    }
    return std::nullopt;
}

void ExpectTheTablesCaption(const QVXControlEntry& entry, QWidget* control)
{
    const std::optional<QString> shown = ShownCaption(entry.kind, control);
    if (!shown)
        return;
    if (entry.stringId == 0)
    {
        const QString fixed = entry.caption != nullptr ? QString::fromUtf8(entry.caption) : QString();
        if (entry.kind == QVXControlKind::RichText && Qt::mightBeRichText(fixed))
            return;
        EXPECT_EQ(shown->toStdString(), fixed.toStdString()) << "control " << entry.id;
        return;
    }
    std::set<std::string> texts;
    for (QVXStringSource table : LIBRARY_TABLES)
        if (std::string text = table(entry.stringId); !text.empty())
            texts.insert(text);
    ASSERT_EQ(texts.size(), 1u) << "string id " << entry.stringId << " of control " << entry.id
                                << " is held by " << texts.size() << " different texts";
    EXPECT_EQ(shown->toStdString(), *texts.begin())
        << "control " << entry.id << " with string id " << entry.stringId;
}

// Watches the builders of every test in this program.
const bool WATCHING = []
{
    QVXControlBuilder::SetBuildObserver(ExpectTheTablesCaption);
    return true;
}();

const QVXControlEntry MIXED_TABLE[] = {
    {1, QVXControlKind::Button, IDS_RPT_BUTTON_SPIROMETRY, nullptr, {0, 0, 40, 12}},
    {2, QVXControlKind::GroupBox, IDS_RPT_REPORTED_VISIT, nullptr, {0, 20, 40, 40}},
    {3, QVXControlKind::Label, 0, "Fixed", {0, 70, 40, 12}},
};

void BuildTheSpirometryButtonFromTheWorkstationsTable()
{
    QWidget page;
    QVXControlBuilder builder(&page, 1.0);
    builder.Build(MIXED_TABLE[0], QVXStravoLoadString);
}
} // namespace

TEST(QVXTableCaptionsTest, AReportTableBuiltWithTheReportsStringsShowsTheReportsTexts)
{
    ASSERT_TRUE(WATCHING);
    QVXEnsureApplication();
    QWidget page;
    QVXControlBuilder builder(&page, 1.0);
    builder.Build(MIXED_TABLE, QVXReportLoadString);
    EXPECT_EQ(builder.ControlAs<QPushButton>(1)->text(), "Spirometry");
    EXPECT_EQ(builder.ControlAs<QGroupBox>(2)->title(), "Reported Visit");
    EXPECT_EQ(builder.ControlAs<QLabel>(3)->text(), "Fixed");
}

TEST(QVXTableCaptionsTest, TheCheckFailsAControlWhoseIdsAreLookedUpInAnotherLibrarysTable)
{
    QVXEnsureApplication();
    // The workstation's table holds none of the reports' ids.
    EXPECT_NONFATAL_FAILURE(BuildTheSpirometryButtonFromTheWorkstationsTable(), "string id");
}
