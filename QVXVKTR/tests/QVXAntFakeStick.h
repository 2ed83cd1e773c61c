/*
 * Stands in for a radio stick in tests by recording commands and answering them through the
 * registered handler before SendMessage returns. Its whole condition lives in a shared State, so a
 * test can set up replies, read what was sent and inject messages while the code under test owns
 * the stick. One mutex guards that state and is always released before the handler runs.
 */
#pragma once

#include "QVXAntStick.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A stick that answers at once, on the caller's thread: every command with
// a channel response (code 0 unless told), a channel-id request with its
// sensor's id. Tests keep the state and inject what the stick receives.
class QVXAntFakeStick : public IQVXAntStick
{
public:
    struct State
    {
        std::mutex mutex;
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> sent;
        MessageHandler handler;
        // Response code by the id of the command it answers; ids not listed get RESPONSE_NO_ERROR.
        std::map<uint8_t, uint8_t> codes;
        bool reachable = true;
        bool silent = false;
        bool open = false;
        int deviceNumber = 0;
        // Counts failed attempts too. Being atomic, it can be read without the mutex.
        std::atomic<int> initCalls{0};

        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> Sent()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return sent;
        }
        // A message as the stick would hand it on.
        void Inject(uint8_t id, const std::vector<uint8_t>& payload)
        {
            // The handler is called on a copy, with the mutex released: it may send a command in
            // turn, and SendMessage locks the same non-recursive mutex.
            MessageHandler copy;
            {
                std::lock_guard<std::mutex> lock(mutex);
                copy = handler;
            }
            if (copy)
                copy(id, payload);
        }
        void InjectHeartRate(int beatCount, int heartRate)
        {
            // The channel number comes first, then eight data bytes with the beat count and the
            // rate last. Both are cut to a byte, so a beat count of 257 arrives as 1.
            Inject(QVXAnt::MSG_BROADCAST_DATA, {0, 4, 0, 0, 0, 0, 0, uint8_t(beatCount), uint8_t(heartRate)});
        }
    };

    explicit QVXAntFakeStick(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool Init(int, int) override
    {
        ++m_state->initCalls;
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->open = m_state->reachable;
        return m_state->open;
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // The handler stays registered, so Inject still reaches it after closing.
        m_state->open = false;
    }
    void SetMessageHandler(MessageHandler handler) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->handler = std::move(handler);
    }
    bool SendMessage(uint8_t id, const std::vector<uint8_t>& payload) override
    {
        // The answer's parts are gathered under the lock and sent after it, since Inject locks
        // again. A closed stick refuses the command unrecorded; a silent one records and accepts
        // it but never answers.
        uint8_t code = QVXAnt::RESPONSE_NO_ERROR;
        int deviceNumber = 0;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (!m_state->open)
                return false;
            m_state->sent.emplace_back(id, payload);
            if (m_state->silent)
                return true;
            if (auto found = m_state->codes.find(id); found != m_state->codes.end())
                code = found->second;
            deviceNumber = m_state->deviceNumber;
        }
        // The device number goes low byte first: 300 is sent as 44, 1. A code set for MSG_REQUEST
        // has no effect here. Other commands, except a reset, are answered with their channel,
        // their id and the code, so their payload must not be empty.
        if (id == QVXAnt::MSG_REQUEST)
            m_state->Inject(QVXAnt::MSG_CHANNEL_ID,
                            {payload[0], uint8_t(deviceNumber & 0xFF), uint8_t(deviceNumber >> 8), 120, 1});
        else if (id != QVXAnt::MSG_RESET_SYSTEM)
            m_state->Inject(QVXAnt::MSG_CHANNEL_RESPONSE, {payload[0], id, code});
        return true;
    }

private:
    std::shared_ptr<State> m_state;
};
