#include "QVXVisitPage.h"

#include "QVXGlobalHelpers.h"
#include "QVXShellLayout.h"
#include "QVXUIHooks.h"

#include <QLabel>

#include <cstdlib>

namespace
{
constexpr int FIRST_ROW_TOP = 20;
// The template height of the pages' edits, in dialog units.
constexpr int EDIT_HEIGHT_UNITS = 12;
} // namespace

QWidget* QVXPlaceOnPage(QWidget* control, int left, int width)
{
    control->setGeometry(QVXDialogUnitsToPixels(left, 0, width, EDIT_HEIGHT_UNITS));
    return control;
}

QLabel* QVXPageLabel(const char* text, QWidget* page, int left, int width)
{
    return QVXPlaceOnPage(new QLabel(text, page), left, width);
}

void QVXLayOutPageRows(std::initializer_list<std::initializer_list<QWidget*>> rows)
{
    const int height = QVXDialogUnitsToPixels(0, 0, 0, EDIT_HEIGHT_UNITS).height() * 3 / 4;
    const int gap = height / 2;
    int top = FIRST_ROW_TOP;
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
