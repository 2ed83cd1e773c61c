#pragma once

#include "QVXCardioContBikeController.h"
#include "QVXCardioContController.h"
#include "QVXErgometerDriverLibrary.h"
#include "QVXExternalDevice.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <sstream>
#include <string>
#include <vector>

// Opens a simulated driver beside the controller under test (the same
// loaded copy) to set its options and read the calls it received, and
// stands in for the screen that receives the driver's notifications.
class QVXErgometerSimProbe
{
public:
    QVXErgometerSimProbe(const std::string& programFolder, const std::string& fileName)
    {
        m_handle = dlopen(QVXErgometerDriverLibrary::DriverPath(programFolder, fileName).c_str(), RTLD_NOW);
        EXPECT_NE(m_handle, nullptr) << dlerror();
        if (m_handle == nullptr)
            return;
        m_control = reinterpret_cast<ControlProc>(dlsym(m_handle, "QVXErgometerSimControl"));
        m_calls = reinterpret_cast<CallsProc>(dlsym(m_handle, "QVXErgometerSimCalls"));
        Control("reset", 0);
    }
    ~QVXErgometerSimProbe()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }

    void Control(const char* option, int32_t value)
    {
        if (m_control != nullptr)
            m_control(option, value);
    }

    // The calls since the last look.
    std::vector<std::string> NewCalls()
    {
        std::vector<std::string> all = AllCalls();
        std::vector<std::string> fresh(all.begin() + long(std::min(m_seen, all.size())), all.end());
        m_seen = all.size();
        return fresh;
    }

    std::vector<std::string> AllCalls() const
    {
        std::vector<std::string> lines;
        if (m_calls == nullptr)
            return lines;
        std::string text(size_t(m_calls(nullptr, 0)) + 1, '\0');
        m_calls(text.data(), int32_t(text.size()));
        std::istringstream stream(text.c_str());
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }

    // The screen: hands readings to its ergometer while it runs.
    static void Notify(void* context, uint32_t message, int32_t wParam, int32_t lParam)
    {
        auto* probe = static_cast<QVXErgometerSimProbe*>(context);
        bool stopped = false;
        const std::string error = QVXCardioContController::HandleNotification(
            probe->ergometer, probe->running, message, wParam, lParam, stopped);
        probe->notifications.push_back(message);
        if (!error.empty())
            probe->errors.push_back(error);
        if (stopped)
            probe->running = false;
    }

    QVXErgometerController* ergometer = nullptr;
    bool running = true;
    std::vector<uint32_t> notifications;
    std::vector<std::string> errors;

private:
    using ControlProc = void (*)(const char*, int32_t);
    using CallsProc = int32_t (*)(char*, int32_t);

    void* m_handle = nullptr;
    ControlProc m_control = nullptr;
    CallsProc m_calls = nullptr;
    size_t m_seen = 0;
};

// The simulated bike driver, and a bike external device on it whose power
// runs up to the maximum.
inline const char* const SIM_BIKE_DRIVER = "QVXErgometerSimBike.so";
inline QVXExternalDevice SimulatedDriverBike(double maximumWatts)
{
    QVXExternalDevice device;
    device.SetID(4);
    device.SetDLL(SIM_BIKE_DRIVER);
    device.SetBaudRate(9600);
    QVXExternalDeviceChannel power;
    power.SetParamsDefID(QVXCardioContBikeController::POWER_VARIABLE);
    power.SetMin(0.0);
    power.SetMax(maximumWatts);
    device.GetChannels().Append(power);
    return device;
}
