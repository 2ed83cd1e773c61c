#pragma once

#include "QVXControllerTestRig.h"
#include "QVXTestController.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace controllertests
{
// An owner window a test can wait on: every post wakes the waiters. Waits
// are bounded in real time only so that a broken controller fails the test
// instead of hanging it; a working one answers long before.
class WaitingWindow : public RecordingWindow
{
public:
    using Status = std::pair<int, int>;
    static constexpr std::chrono::seconds LIMIT{60};

    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        RecordingWindow::PostMessage(message, wParam, lParam);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.notify_all();
    }

    // Posts before the mark are left out of what follows.
    void Mark() { m_mark = Posts().size(); }

    std::vector<Status> Statuses() const
    {
        std::vector<Status> statuses;
        for (const auto& [code, parameter] : Since(QVXTestController::MSG_STATUS))
            statuses.emplace_back(int(code), int(parameter));
        return statuses;
    }
    int Count(Status status) const
    {
        int count = 0;
        for (const Status& posted : Statuses())
            count += posted == status ? 1 : 0;
        return count;
    }
    std::vector<int> DataReadyCounts() const
    {
        std::vector<int> counts;
        for (const auto& post : Since(QVXTestController::MSG_DATA_READY))
            counts.push_back(int(post.first));
        return counts;
    }

    bool WaitFor(const std::function<bool()>& done)
    {
        // The posts have a lock of their own, never held with this one.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_posted.wait_for(lock, LIMIT, done);
    }
    // Until the status has been posted the given number of times.
    bool WaitForStatus(Status status, int times = 1)
    {
        return WaitFor([&] { return Count(status) >= times; });
    }
    // Until a data-ready post carries at least the count.
    bool WaitForDataReady(int count)
    {
        return WaitFor(
            [&]
            {
                const std::vector<int> counts = DataReadyCounts();
                return !counts.empty() && counts.back() >= count;
            });
    }

    // The thread posts nothing as it ends: its state is watched.
    static bool WaitForThreadEnd(const QVXTestController& controller)
    {
        const auto deadline = std::chrono::steady_clock::now() + LIMIT;
        while (controller.GetThreadState() != QVXTestController::THREAD_ENDED)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

private:
    std::vector<std::pair<uintptr_t, intptr_t>> Since(uint32_t message) const
    {
        const std::vector<Post> posts = Posts();
        std::vector<std::pair<uintptr_t, intptr_t>> found;
        for (size_t index = m_mark; index < posts.size(); ++index)
            if (posts[index].message == message)
                found.emplace_back(posts[index].wParam, posts[index].lParam);
        return found;
    }

    std::mutex m_mutex;
    std::condition_variable m_posted;
    size_t m_mark = 0;
};
} // namespace controllertests
