/*
 * Swaps in UI hooks that record each request and take answers from a queue, under one mutex
 * because notices come from worker threads. The hooks refer to this object, so it must outlive any
 * call through them. Captures that overlap must end in reverse order, since each one puts back the
 * table it found.
 */
#include "QVXCapturedMessages.h"

QVXCapturedMessages::QVXCapturedMessages()
{
    QVXUIHooks hooks;
    hooks.messageBox = [this](const QVXMessageRequest& request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_boxes.push_back(request);
        // With one QVX_IDNO queued, the first box gets that answer and the second gets its own
        // default.
        if (m_answers.empty())
            return request.defaultAnswer;
        QVX_MB_ANSWER answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    };
    // Notices leave the queue alone, so a worker's message never uses up an answer meant for a
    // box.
    hooks.postNotice = [this](const QVXMessageRequest& request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notices.push_back(request);
    };
    m_previous = QVXSetUIHooks(hooks);
}

QVXCapturedMessages::~QVXCapturedMessages()
{
    QVXSetUIHooks(m_previous);
}

void QVXCapturedMessages::AnswerNext(QVX_MB_ANSWER answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<QVXMessageRequest> QVXCapturedMessages::Boxes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

std::vector<QVXMessageRequest> QVXCapturedMessages::Notices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices;
}

std::vector<std::string> QVXCapturedMessages::BoxTexts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    for (const QVXMessageRequest& request : m_boxes)
        texts.push_back(request.text);
    return texts;
}
