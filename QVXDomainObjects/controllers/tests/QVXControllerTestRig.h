#pragma once

#include "QVXFVCEffort.h"
#include "QVXSimIOMan.h"
#include "QVXTestInterface.h"
#include "QVXTestWindow.h"
#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// What the controller tests share: devices on the simulated instrument, and
// a screen that keeps what a controller reports.
namespace controllertests
{
// The class name the simulated managers are registered under.
inline const char* const SIM_IOMAN = "QVXControllerTestIOMan";

// Connecting these device indexes fails, as an unplugged instrument does.
inline std::set<int>& UnpluggedDevices()
{
    static std::set<int> unplugged;
    return unplugged;
}

// A plain device on the simulated manager.
class TestVKTR : public QVXVKTR
{
public:
    TestVKTR(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) : QVXVKTR(type, port, index)
    {
        CreateIOMan(SIM_IOMAN);
    }
    ~TestVKTR() override { DeleteIOMan(); }
    bool Connect() override { return UnpluggedDevices().count(GetDeviceIndex()) == 0 && QVXVKTR::Connect(); }
};

inline std::unique_ptr<QVXVKTR> MakeTestDevice(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index)
{
    return std::make_unique<TestVKTR>(type, port, index);
}

// Flow and volume straight from two inputs; frames stream on demand.
inline QVXSimConfig FlowVolumeConfig()
{
    QVXSimConfig config;
    config.channelSlots = {{CHAN_Flow, 0}, {CHAN_Volume, 1}};
    config.autoFrames = 1;
    return config;
}

// The back-extrapolated time zero of a calculated FVC effort: the time of
// its peak-flow point less the time to the peak.
inline double FVCTimeZero(const QVXFVCEffort& effort)
{
    const QVXSourceData& trace = effort.GetFVLExpiratorySourceData();
    const std::vector<double>& flows = *trace.GetChannelData(CHAN_Flow);
    const size_t peak = size_t(std::max_element(flows.begin(), flows.end()) - flows.begin());
    return (*trace.GetChannelData(CHAN_Time))[peak] - effort.GetVariable(QVXFVCEffort::ToFEFMax);
}

// A screen that keeps every status pair and sample record and answers
// samples as the test decides.
class RecordingInterface : public QVXTestInterface
{
public:
    void OnStatus(int code, int parameter) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        statuses.emplace_back(code, parameter);
        if (onStatus)
            onStatus(code, parameter);
    }
    int OnSample(const std::vector<double>& record) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        samples.push_back(record);
        return answer ? answer(record) : SAMPLE_GO_ON;
    }
    int PumpMessages() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++pumps;
        return pumpAnswer ? pumpAnswer() : SAMPLE_GO_ON;
    }
    void OnAcquisitionEnded(bool result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ended.push_back(result);
        if (onEnded)
            onEnded(result);
    }

    std::vector<std::pair<int, int>> Statuses() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return statuses;
    }
    int Count(int code, int parameter) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int count = 0;
        for (const auto& status : statuses)
            count += status == std::make_pair(code, parameter) ? 1 : 0;
        return count;
    }
    bool Has(int code) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& status : statuses)
            if (status.first == code)
                return true;
        return false;
    }

    std::function<int(const std::vector<double>&)> answer;
    std::function<int()> pumpAnswer;
    std::function<void(int, int)> onStatus;
    std::function<void(bool)> onEnded;
    std::vector<std::pair<int, int>> statuses;
    std::vector<std::vector<double>> samples;
    std::vector<bool> ended;
    int pumps = 0;

private:
    mutable std::mutex m_mutex;
};

// An owner window that keeps every post.
class RecordingWindow : public QVXTestWindow
{
public:
    struct Post
    {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        bool operator==(const Post& other) const
        {
            return message == other.message && wParam == other.wParam && lParam == other.lParam;
        }
    };

    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posts.push_back({message, wParam, lParam});
    }
    std::vector<Post> Posts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posts;
    }
    // The parameters of the posts with the message, in order.
    std::vector<std::pair<uintptr_t, intptr_t>> Of(uint32_t message) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::pair<uintptr_t, intptr_t>> found;
        for (const Post& post : m_posts)
            if (post.message == message)
                found.emplace_back(post.wParam, post.lParam);
        return found;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Post> m_posts;
};
} // namespace controllertests
