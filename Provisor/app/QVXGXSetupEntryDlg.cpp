/*
 * Builds a page of two serial-number edits in a group box with an on-screen keyboard below it. The
 * constructor places the edits and installs this widget as their event filter; when either gains
 * the focus, the filter makes it the keyboard's target. The getters and setters pass the text
 * through as it is, so checking a number is up to the caller.
 */
#include "QVXGXSetupEntryDlg.h"

#include "QVXVTKEdit.h"
#include "QVXVTKKeyboardPnl.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>

namespace
{
constexpr int MARGIN = 5;
constexpr int ROW_HEIGHT = 26;
constexpr int LABEL_WIDTH = 110;
constexpr int EDIT_WIDTH = 180;
// 20 pixels for the group's title, two rows and a margin below: 20 + 2 x 26 + 5 = 77.
constexpr int GROUP_HEIGHT = 20 + 2 * ROW_HEIGHT + MARGIN;
constexpr int KEYBOARD_RIGHT_MARGIN = 15;
// Every key of the keyboard: serial numbers hold letters too.
constexpr int INPUT_ALL_KEYS = 0;
} // namespace

QVXGXSetupEntryDlg::QVXGXSetupEntryDlg(QWidget* parent)
    : QWidget(parent), m_group(new QGroupBox(this)), m_o2(new QVXVTKEdit(m_group)),
      m_co2(new QVXVTKEdit(m_group)), m_keyboard(new QVXVTKKeyboardPnl(this))
{
    QVXVTKEdit* edits[] = {m_o2, m_co2};
    const char* const labels[] = {"O2 Serial #", "CO2 Serial #"};
    for (int row = 0; row < 2; ++row)
    {
        auto* label = new QLabel(labels[row], m_group);
        label->setGeometry(MARGIN, 20 + row * ROW_HEIGHT, LABEL_WIDTH, ROW_HEIGHT - 4);
        edits[row]->setGeometry(MARGIN + LABEL_WIDTH, 20 + row * ROW_HEIGHT, EDIT_WIDTH, ROW_HEIGHT - 4);
        edits[row]->installEventFilter(this);
    }
    m_keyboard->CreatePanel(this);
}

bool QVXGXSetupEntryDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and then passed on, because returning true would keep the edit
    // from seeing its own focus change.
    if (event->type() == QEvent::FocusIn && (watched == m_o2 || watched == m_co2))
        m_keyboard->SetInputFocus(static_cast<QWidget*>(watched), INPUT_ALL_KEYS);
    return QWidget::eventFilter(watched, event);
}

std::string QVXGXSetupEntryDlg::O2Serial() const
{
    return m_o2->text().toStdString();
}

std::string QVXGXSetupEntryDlg::CO2Serial() const
{
    return m_co2->text().toStdString();
}

void QVXGXSetupEntryDlg::SetO2Serial(const std::string& text)
{
    m_o2->setText(QString::fromStdString(text));
}

void QVXGXSetupEntryDlg::SetCO2Serial(const std::string& text)
{
    m_co2->setText(QString::fromStdString(text));
}

void QVXGXSetupEntryDlg::FocusCO2()
{
    // Gaining the focus also runs the event filter, so the keyboard follows; with the text
    // selected, the next character typed replaces it.
    m_co2->setFocus();
    m_co2->selectAll();
}

void QVXGXSetupEntryDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    m_group->setGeometry(MARGIN, MARGIN, width - 2 * MARGIN, GROUP_HEIGHT);
    // QRect::bottom() is the last row inside the group, 5 + 77 - 1 = 81, so the keyboard starts at
    // 86.
    const int top = m_group->geometry().bottom() + MARGIN;
    m_keyboard->setGeometry(MARGIN, top, width - KEYBOARD_RIGHT_MARGIN, event->size().height() - top);
}
