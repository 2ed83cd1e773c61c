#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <string>
#include <vector>

// For program tests: every message box the program shows is a real window;
// this reads each one as it opens and answers it by clicking a button, the
// next scripted answer or else the box's default button. Nothing of the
// program's own hooks is replaced.
class QVXMessageBoxAnswers : public QObject
{
public:
    QVXMessageBoxAnswers() { qApp->installEventFilter(this); }
    ~QVXMessageBoxAnswers() override { qApp->removeEventFilter(this); }
    QVXMessageBoxAnswers(const QVXMessageBoxAnswers&) = delete;
    QVXMessageBoxAnswers& operator=(const QVXMessageBoxAnswers&) = delete;

    // The button the next box is answered with.
    void AnswerNext(QMessageBox::StandardButton button) { m_answers.push_back(button); }

    // The texts of the boxes shown so far, in order.
    const std::vector<std::string>& Texts() const { return m_texts; }
    bool Shown(const std::string& text) const
    {
        for (const std::string& shown : m_texts)
            if (shown.find(text) != std::string::npos)
                return true;
        return false;
    }
    void Clear() { m_texts.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box)
            return false;
        m_texts.push_back(box->text().toStdString());
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        if (!m_answers.empty())
        {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        QPointer<QMessageBox> shown(box);
        QTimer::singleShot(0, box,
                           [shown, answer]
                           {
                               if (!shown)
                                   return;
                               QAbstractButton* button =
                                   answer != QMessageBox::NoButton ? shown->button(answer) : nullptr;
                               if (!button)
                                   button = shown->defaultButton();
                               if (!button && !shown->buttons().isEmpty())
                                   button = shown->buttons().first();
                               if (button)
                                   QTest::mouseClick(button, Qt::LeftButton);
                           });
        return false;
    }

private:
    std::deque<QMessageBox::StandardButton> m_answers;
    std::vector<std::string> m_texts;
};
