/*
 * Gives the controls of a visit page their places, turns numbers into text and back, and shows
 * failures. Placement takes two steps: QVXPlaceOnPage sets the left edge and width with a
 * provisional top of 0, then QVXLayOutPageRows reads these two back and sets top and height. Both
 * scale through PageBuilder, so a control needs its page as an ancestor before it is placed.
 */
#include "QVXVisitPage.h"

#include "QVXGlobalHelpers.h"
#include "QVXShellLayout.h"
#include "QVXTouchPage.h"
#include "QVXStravoStrings.h"
#include "QVXUIHooks.h"

#include <QLabel>

#include <cmath>
#include <cstdlib>

namespace
{
constexpr int FIRST_ROW_TOP = 20;
// The template height of the pages' edits, in dialog units.
constexpr int EDIT_HEIGHT_UNITS = 12;

// The pages are laid out at the scale of the touch page they are on.
QVXControlBuilder PageBuilder(QWidget* control)
{
    for (QWidget* widget = control; widget != nullptr; widget = widget->parentWidget())
        if (const auto* page = qobject_cast<const QVXTouchPage*>(widget))
            return QVXControlBuilder(control->parentWidget(), page->Scale());
    // Without a touch page above it a control is laid out at scale 1.0. Null is accepted, since an
    // empty first row passes it.
    return QVXControlBuilder(control != nullptr ? control->parentWidget() : nullptr, 1.0);
}
} // namespace

QWidget* QVXPlaceOnPage(QWidget* control, int left, int width)
{
    control->setGeometry(PageBuilder(control).Pixels(QRect(left, 0, width, EDIT_HEIGHT_UNITS)));
    return control;
}

QLabel* QVXPageLabel(int stringId, QWidget* page, int left, int width)
{
    const QString text = stringId != 0 ? QString::fromStdString(QVXStravoLoadString(stringId)) : QString();
    return QVXPlaceOnPage(new QLabel(text, page), left, width);
}

void QVXLayOutPageRows(std::initializer_list<std::initializer_list<QWidget*>> rows)
{
    QWidget* first = rows.size() > 0 && rows.begin()->size() > 0 ? *rows.begin()->begin() : nullptr;
    const QVXControlBuilder builder = PageBuilder(first);
    // Integer division rounds down: an edit 24 pixels high gives rows of 18 with a gap of 9, so
    // tops lie 27 apart.
    const int height = builder.Pixels(QRect(0, 0, 0, EDIT_HEIGHT_UNITS)).height() * 3 / 4;
    const int gap = height / 2;
    int top = int(std::lround(FIRST_ROW_TOP * builder.Scale()));
    for (const auto& row : rows)
    {
        for (QWidget* control : row)
            control->setGeometry(control->x(), top, control->width(), height);
        top += height + gap;
    }
}

double QVXPageNumber(const QString& text)
{
    std::string number = text.trimmed().toStdString();
    ConvertDecimalSeparator(number, true);
    // strtod stops at the first character that does not fit, so trailing text is ignored.
    return std::strtod(number.c_str(), nullptr);
}

QString QVXPageText(double value, int decimals)
{
    return QString::fromStdString(FormatLocaleDecimal(decimals, RoundedToDecimals(value, decimals), false));
}

void QVXReportFailure(const QVXVisitHubContext& context, const std::string& message, const std::string& cause)
{
    if (context.reportException)
    {
        context.reportException(message, cause);
        return;
    }
    QVXMessageBox(cause.empty() ? message : message + "\n\n" + cause, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}
