#pragma once

#include "QVXVKTR.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An instrument that answers without hardware: it connects, keeps switch
// states and reports the type it was made as.
class QVXFakeInstrument : public QVXVKTR
{
public:
    QVXFakeInstrument(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) : QVXVKTR(type, port, index) {}

    bool Connect() override { return opens; }
    bool IsConnected() const override { return opens; }
    bool Disconnect() override { return true; }
    // With a room, the instrument measures it as an analyzer with room
    // sensors does.
    bool HasEnvSensor(int) const override { return room.has_value(); }
    bool ReadEnvironment(double& temperature, double& pressure, double& humidity) override
    {
        if (onMeasure && *onMeasure)
            (*onMeasure)();
        if (!room)
            return false;
        temperature = room->temperature;
        pressure = room->pressure;
        humidity = room->humidity;
        return true;
    }
    int GetDeviceSampleRate() const override { return 100; }
    int GetSampleFrequency() const override { return 100; }
    void SetSampleFrequency(int) override {}
    bool IsSampling() const override { return false; }
    void StopSampling() override {}
    void DeactivateChannels() override {}
    bool HasSwitch(int switchId) const override
    {
        return switchId == IOSW_GXVacuum || switchId == IOSW_ZeroFlow;
    }
    bool GetSwitchState(int switchId) override { return switchId < 64 && switches[size_t(switchId)]; }
    bool SetSwitch(int switchId, bool on) override
    {
        if (switchId >= 64)
            return false;
        if (switchId == IOSW_ZeroFlow && on && onMeasure && *onMeasure)
            (*onMeasure)();
        switches[size_t(switchId)] = on;
        return true;
    }

    struct Room
    {
        double temperature;
        double pressure;
        double humidity;
    };
    std::optional<Room> room;
    std::array<bool, 64> switches{};
    // False: its port cannot be opened.
    bool opens = true;
    // Called as a room read or a flow zero begins.
    std::shared_ptr<std::function<void()>> onMeasure;
};

// Makes fake instruments and records what was asked for; the main
// instrument can report another type than the settings name.
struct QVXFakeInstrumentMaker
{
    struct Request
    {
        int type;
        int port;
    };
    std::shared_ptr<std::vector<Request>> requests = std::make_shared<std::vector<Request>>();
    int reportedMainType = 0;
    // The room the main instrument measures; none: it has no room sensors.
    std::optional<QVXFakeInstrument::Room> mainInstrumentRoom;
    // Ports whose instruments cannot be opened.
    std::shared_ptr<std::vector<int>> deadPorts = std::make_shared<std::vector<int>>();
    // Called as the main instrument begins a room read or a flow zero.
    std::shared_ptr<std::function<void()>> onMeasure = std::make_shared<std::function<void()>>();

    QVXVKTRMaker Maker() const
    {
        auto log = requests;
        const int mainType = reportedMainType;
        const std::optional<QVXFakeInstrument::Room> room = mainInstrumentRoom;
        auto dead = deadPorts;
        auto measure = onMeasure;
        return [log, mainType, room, dead, measure](HARDWARE_TYPE type, HARDWARE_COM_PORT port,
                                                    int index) -> std::unique_ptr<QVXVKTR>
        {
            log->push_back({int(type), int(port)});
            if (int(type) == 0)
                return nullptr;
            const bool reportsOtherType = index == 0 && mainType != 0;
            auto instrument = std::make_unique<QVXFakeInstrument>(
                reportsOtherType ? HARDWARE_TYPE(mainType) : type, port, index);
            if (index == 0)
            {
                instrument->room = room;
                instrument->onMeasure = measure;
            }
            instrument->opens = std::find(dead->begin(), dead->end(), int(port)) == dead->end();
            return instrument;
        };
    }
};
