#pragma once

#include "QVXVisitHubContext.h"

#include <QString>
#include <QWidget>

#include <initializer_list>
#include <string>

class QLabel;

// Helpers that both pages of the visit screen use.

// A control at its template column (dialog units); QVXLayOutPageRows then
// gives it its top and height.
QWidget* QVXPlaceOnPage(QWidget* control, int left, int width);
template <typename Control> Control* QVXPlaceOnPage(Control* control, int left, int width)
{
    QVXPlaceOnPage(static_cast<QWidget*>(control), left, width);
    return control;
}
// A label with the text of a string id (none for 0).
QLabel* QVXPageLabel(int stringId, QWidget* page, int left, int width);

// The pages stack their controls in rows of equal height: three quarters of
// the template height of their edits, with half a row between rows,
// starting 20 pixels from the top. Every control keeps its left edge and
// width.
void QVXLayOutPageRows(std::initializer_list<std::initializer_list<QWidget*>> rows);

// A number as shown, with the user's decimal separator; a text that is no
// number gives 0.
double QVXPageNumber(const QString& text);
// The value rounded to the decimals and shown with the user's separator.
QString QVXPageText(double value, int decimals);

// A failure with its cause, through the application's report when it has one.
void QVXReportFailure(const QVXVisitHubContext& context, const std::string& message,
                      const std::string& cause);
