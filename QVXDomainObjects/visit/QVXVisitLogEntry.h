#pragma once

#include "QVXDomainObject.h"
#include "QVXOleDateTime.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One entry of a visit's log: a protocol stage that started or a test effort
// that was made, in time order, with the challenge dose reached by then.
class QVXVisitLogEntry : public QVXDomainObject
{
public:
    // Entry types.
    static constexpr int32_t ProtocolStageStarted = 1;
    static constexpr int32_t TestEffortMade = 3;

    QVXVisitLogEntry();
    // Both copy the record flags and every member.
    QVXVisitLogEntry(const QVXVisitLogEntry& other) = default;
    QVXVisitLogEntry& operator=(const QVXVisitLogEntry& other) = default;
    ~QVXVisitLogEntry() override = default;

    // Empty text, null time, no key, type 0, dose 0.
    void Clear() override;
    // Never modified on its own: the log collection tracks its changes.
    bool IsModified() const override;

    // The stage's label for a stage entry; the test's log text for an effort.
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    const QVXOleDateTime& GetTime() const { return m_time; }
    void SetTime(const QVXOleDateTime& time) { m_time = time; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    // Cumulative challenge dose units reached at the entry.
    double GetCDUs() const { return m_challengeDoseUnits; }
    void SetCDUs(double CDUs) { m_challengeDoseUnits = CDUs; }

private:
    std::string m_text;
    QVXOleDateTime m_time;
    QVXStoreKey m_key;
    int32_t m_type = 0;
    double m_challengeDoseUnits = 0.0;
};
