/*
 * Builds a property page from a table of controls, adds a pair of arrow buttons to each of its two
 * edits and binds the edits and radio buttons to named properties. An arrow click goes through
 * Step(), which reads the edit's text, has SpinStep() work out the new value and writes it back as
 * text. The edit therefore holds the only copy of the value, and typing and clicking both mark the
 * page as modified.
 */
#include "QVXO2KineticsPpgGeneral.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <utility>

namespace
{
using Kind = QVXPageControlKind;
using P = QVXO2KineticsPpgGeneral;

const QVXPageControl Controls[] = {
    {0, Kind::Label, "Rest Average (Seconds):", {10, 12, 110, 9}},
    {P::RestAvgEdit, Kind::HiddenEdit, nullptr, {124, 10, 30, 12}},
    {0, Kind::Label, "Recovery Average (Seconds):", {10, 30, 110, 9}},
    {P::RecoveryAvgEdit, Kind::HiddenEdit, nullptr, {124, 28, 30, 12}},
    {0, Kind::GroupBox, "Start Calculation At:", {10, 48, 150, 44}},
    {P::StartOfExercise, Kind::RadioButton, "Start of Exercise", {18, 60, 120, 10}, 1},
    {P::StartOfWork, Kind::RadioButton, "Start of Work", {18, 76, 120, 10}, 1},
};
} // namespace

QVXO2KineticsPpgGeneral::QVXO2KineticsPpgGeneral(QWidget* parent)
    : QVXPropertyPage("General", HelpContext, parent)
{
    // Comes first because the loop below looks up the edits that this creates.
    Build(Controls);
    // Both edits take typed text; their arrows stand beside them.
    const std::pair<int, int> spinEdits[] = {{RestAvgEdit, RestAvgSpin}, {RecoveryAvgEdit, RecoveryAvgSpin}};
    for (const auto& spinEdit : spinEdits)
    {
        // Plain copies, since the click handler captures them by value and runs long after the
        // loop has ended.
        const int editId = spinEdit.first;
        const int spinId = spinEdit.second;
        auto* edit = ControlAs<QLineEdit>(editId);
        edit->setReadOnly(false);
        edit->show();
        // Qt emits textEdited for typing but not for text set by code, so filling the edit does
        // not mark the page; Step() has to do so itself.
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
        const QRect place = edit->geometry();
        const int half = place.height() / 2;
        for (int direction : {+1, -1})
        {
            auto* arrow = new QToolButton(this);
            arrow->setObjectName(QString("spin%1%2").arg(spinId).arg(direction > 0 ? "Up" : "Down"));
            arrow->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
            // The arrows share the edit's height: at 25 pixels half is 12, so each is 24 wide and
            // 12 high, the lower one starting 12 below the top.
            arrow->setGeometry(place.right() + 1, direction > 0 ? place.top() : place.top() + half, half * 2,
                               half);
            arrow->setAutoRepeat(true);
            auto held = std::make_shared<QElapsedTimer>();
            connect(arrow, &QToolButton::pressed, this, [held] { held->start(); });
            connect(arrow, &QToolButton::clicked, this,
                    [this, editId, direction, held] { Step(editId, direction, held->elapsed()); });
        }
    }
    // The spin ids are not bound, as the arrows act through the edits.
    Bind({
        {QVXExchange::Text, "RestAvgSeconds", {RestAvgEdit}},
        {QVXExchange::Text, "RecoveryAvgSeconds", {RecoveryAvgEdit}},
        {QVXExchange::Radio, "CalcStartPoint", {StartOfExercise, StartOfWork}},
    });
}

// The result is clamped after the step: 170 up by 15 gives 180 rather than 185, and 32 down by 5
// gives 30. A hold of exactly 2000 ms already counts as fast.
int QVXO2KineticsPpgGeneral::SpinStep(int value, int direction, qint64 heldMilliseconds)
{
    const int step = heldMilliseconds >= FastAfterMilliseconds ? FastStep : SlowStep;
    return std::clamp(value + direction * step, SpinMinimum, SpinMaximum);
}

void QVXO2KineticsPpgGeneral::Step(int editId, int direction, qint64 heldMilliseconds)
{
    // Text that is no whole number reads as 0, so either arrow then gives 30; a typed 400 goes to
    // 180 on the first click down.
    const int value = Text(editId).trimmed().toInt();
    SetText(editId, QString::number(SpinStep(value, direction, heldMilliseconds)));
    SetModified(true);
}
