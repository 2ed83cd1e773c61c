/*
 * Lets the user pick an averaging type and two numbers. A spin change runs KeepOrder, which limits
 * each spin by the other's value; a list change runs ShowSecondsFor, which shows the spins for one
 * type only. InitPage calls both directly, because loading a value equal to the current one sends
 * no signal.
 */
#include "QVXPpgAveraging.h"

#include "QVXPropertyPageHelp.h"
#include "QVXWrappingSpinBox.h"

#include <QComboBox>

#include <array>

namespace
{
using Kind = QVXPageControlKind;

constexpr int SecondsMinimum = 5;
constexpr int SecondsMaximum = 180;
constexpr int SecondsStep = 5;

const std::array<QVXPageControl, 6> Controls = {{
    {0, Kind::Label, "Averaging:", {10, 12, 50, 9}},
    {404, Kind::DropList, nullptr, {62, 10, 110, 12}},
    {405, Kind::Label, "X:", {62, 32, 10, 9}},
    {398, Kind::SpinEdit, nullptr, {74, 30, 34, 12}, 399},
    {406, Kind::Label, "Y:", {118, 32, 10, 9}},
    {400, Kind::SpinEdit, nullptr, {130, 30, 34, 12}, 401},
}};

// The order matters: the list index is what is exchanged as AverageType, and LastXOfYSeconds must
// stay the index of its text.
const char* const AverageTypes[] = {
    "Unaveraged",  "8 - Breath Mean",           "Mid 5 of 7", "Median of 7", "Last X of Y Seconds",
    "Window Mean", "10 - Second Interpolation",
};
} // namespace

QVXPpgAveraging::QVXPpgAveraging(QWidget* parent) : QVXPpgAveraging("GX Averaging", 0, parent) {}

QVXPpgAveraging::QVXPpgAveraging(const QString& caption, int helpContext, QWidget* parent)
    : QVXPropertyPage(caption, helpContext, parent)
{
    Build(Controls);
    auto* list = ControlAs<QComboBox>(404);
    for (const char* type : AverageTypes)
        list->addItem(QString::fromLatin1(type));
    for (int id : {398, 400})
    {
        auto* spin = ControlAs<QVXWrappingSpinBox>(id);
        spin->setRange(SecondsMinimum, SecondsMaximum);
        spin->setSingleStep(SecondsStep);
        connect(spin, &QSpinBox::valueChanged, this, [this] { KeepOrder(); });
    }
    connect(list, &QComboBox::currentIndexChanged, this, [this](int index) { ShowSecondsFor(index); });
    Bind({
        {QVXExchange::ComboIndex, "AverageType", {404}},
        {QVXExchange::SpinValue, "AverageX", {398}},
        {QVXExchange::SpinValue, "AverageY", {400}},
    });
}

bool QVXPpgAveraging::OnHelp()
{
    // A page given a help context is handled by the base; a page with context 0 is answered here.
    if (HelpContext() != 0)
        return QVXPropertyPage::OnHelp();
    QVXPropertyPageHelp::Show(0);
    return true;
}

void QVXPpgAveraging::InitPage()
{
    KeepOrder();
    ShowSecondsFor(ControlAs<QComboBox>(404)->currentIndex());
}

void QVXPpgAveraging::KeepOrder()
{
    auto* x = ControlAs<QVXWrappingSpinBox>(398);
    auto* y = ControlAs<QVXWrappingSpinBox>(400);
    // Each spin wraps within the range the other one leaves it.
    const QSignalBlocker quietX(x);
    const QSignalBlocker quietY(y);
    // With X at 20 and Y at 60, X may run 5..60 and Y 20..180. X is limited first, so an X of 90
    // with that Y comes down to 60, and Y's lower limit is then taken from the new X.
    x->setRange(SecondsMinimum, y->value());
    y->setRange(x->value(), SecondsMaximum);
}

void QVXPpgAveraging::ShowSecondsFor(int averageType)
{
    // The two labels are shown and hidden along with their spins.
    ShowControls({398, 400, 405, 406}, averageType == LastXOfYSeconds);
}
