#pragma once

#include "QVXAssert.h"

#include <mutex>
#include <string>
#include <vector>

// Takes over the assertion reporter for one test and keeps the messages.
class QVXCapturedReports
{
public:
    QVXCapturedReports()
    {
        m_previous = QVXSetAssertHandler(
            [this](const std::string&, int, const std::string& message)
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_messages.push_back(message);
            });
    }
    ~QVXCapturedReports() { QVXSetAssertHandler(m_previous); }

    std::vector<std::string> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
    QVXAssertHandler m_previous;
};
