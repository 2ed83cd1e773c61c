#pragma once

#include "QVXAssert.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Takes over the assertion reporter for one test and keeps the messages.
// A report runs its handler outside the reporter's lock, so a thread may
// still be inside it when the test ends: the handler shares the messages
// rather than pointing into this object.
class QVXCapturedReports
{
public:
    QVXCapturedReports() : m_captured(std::make_shared<Captured>())
    {
        m_previous = QVXSetAssertHandler(
            [captured = m_captured](const std::string&, int, const std::string& message)
            {
                std::lock_guard<std::mutex> lock(captured->mutex);
                captured->messages.push_back(message);
            });
    }
    ~QVXCapturedReports() { QVXSetAssertHandler(m_previous); }
    QVXCapturedReports(const QVXCapturedReports&) = delete;
    QVXCapturedReports& operator=(const QVXCapturedReports&) = delete;

    std::vector<std::string> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_captured->mutex);
        return m_captured->messages;
    }

private:
    struct Captured
    {
        std::mutex mutex;
        std::vector<std::string> messages;
    };

    std::shared_ptr<Captured> m_captured;
    QVXAssertHandler m_previous;
};
