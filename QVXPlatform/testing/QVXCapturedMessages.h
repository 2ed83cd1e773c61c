#pragma once

#include "QVXUIHooks.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

// Installs UI hooks that record every message box and notice and answer
// with scripted answers (the default button when none is left). Restores the
// previous hooks when it goes.
class QVXCapturedMessages
{
public:
    QVXCapturedMessages();
    ~QVXCapturedMessages();
    QVXCapturedMessages(const QVXCapturedMessages&) = delete;
    QVXCapturedMessages& operator=(const QVXCapturedMessages&) = delete;

    void AnswerNext(QVX_MB_ANSWER answer);

    std::vector<QVXMessageRequest> Boxes() const;
    std::vector<QVXMessageRequest> Notices() const;
    std::vector<std::string> BoxTexts() const;

private:
    mutable std::mutex m_mutex;
    std::vector<QVXMessageRequest> m_boxes;
    std::vector<QVXMessageRequest> m_notices;
    std::deque<QVX_MB_ANSWER> m_answers;
    QVXUIHooks m_previous;
};
