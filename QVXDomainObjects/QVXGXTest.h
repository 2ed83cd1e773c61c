#pragma once

#include "QVXDomainObject.h"
#include "QVXOleDateTime.h"

#include <cstdint>

// The exercise (gas-exchange) test of one visit. So far it holds what the
// visit's predicted values and log read of it: the script type, the start
// and end of the test and the test times of its markers.
class QVXGXTest : public QVXDomainObject
{
public:
    // An elapsed time that was not marked.
    static constexpr int32_t NoElapsedTime = -1;

    QVXGXTest();
    // Both copy the record flags and every member.
    QVXGXTest(const QVXGXTest& other) = default;
    QVXGXTest& operator=(const QVXGXTest& other) = default;
    ~QVXGXTest() override = default;

    // Start and end now, script type 0, exercise and recovery start 0,
    // neither threshold marked.
    void Clear() override;

    // GXTestScriptType.
    int32_t GetScriptType() const { return m_scriptType; }
    void SetScriptType(int32_t scriptType) { m_scriptType = scriptType; }
    // GXTestStartTime and GXTestEndTime.
    const QVXOleDateTime& GetStartTime() const { return m_startTime; }
    void SetStartTime(const QVXOleDateTime& time) { m_startTime = time; }
    const QVXOleDateTime& GetEndTime() const { return m_endTime; }
    void SetEndTime(const QVXOleDateTime& time) { m_endTime = time; }
    // Test times in seconds from the start.
    int32_t GetStartExerciseTime() const { return m_startExerciseTime; }
    void SetStartExerciseTime(int32_t seconds) { m_startExerciseTime = seconds; }
    int32_t GetStartRecoveryTime() const { return m_startRecoveryTime; }
    void SetStartRecoveryTime(int32_t seconds) { m_startRecoveryTime = seconds; }
    // Anaerobic threshold and respiratory compensation; NoElapsedTime when
    // not marked.
    int32_t GetATElapsedTime() const { return m_ATElapsedTime; }
    void SetATElapsedTime(int32_t seconds) { m_ATElapsedTime = seconds; }
    int32_t GetRCElapsedTime() const { return m_RCElapsedTime; }
    void SetRCElapsedTime(int32_t seconds) { m_RCElapsedTime = seconds; }

private:
    int32_t m_scriptType = 0;
    QVXOleDateTime m_endTime;
    int32_t m_startExerciseTime = 0;
    int32_t m_startRecoveryTime = 0;
    int32_t m_ATElapsedTime = NoElapsedTime;
    int32_t m_RCElapsedTime = NoElapsedTime;
    QVXOleDateTime m_startTime;
};
