#pragma once

#include "QVXCollectionOf.h"
#include "QVXVisitLogEntry.h"

#include <cstdint>

class QVXGXTest;

// The time-ordered log of one visit: protocol stages, test efforts and the
// events of the exercise test.
class QVXVisitLogEntriesCollection : public QVXCollectionOf<QVXVisitLogEntry>
{
public:
    // A validation error code: a test effort logged before any stage.
    static constexpr int32_t EffortBeforeStage = 4;
    // The entry type of an exercise-test event; its text is the event code.
    static constexpr int32_t GXTestEvent = 4;
    // The event codes.
    static constexpr int32_t GXTestStarted = 0;
    static constexpr int32_t GXTestEnded = 1;
    static constexpr int32_t ExerciseStarted = 2;
    static constexpr int32_t RecoveryStarted = 3;
    static constexpr int32_t ATReached = 4;
    static constexpr int32_t RCReached = 5;

    QVXVisitLogEntriesCollection();

    // A copy at the current index; at the end when the current index is at
    // or past the end.
    void Insert(const QVXDomainObject& item) override;
    // A copy before the first entry that is later than it, else at the end;
    // entries of equal time keep the order in which they were added.
    void InsertInTimeOrder(const QVXVisitLogEntry& entry);
    // A test effort logged before any protocol stage fails, naming the
    // effort's entry.
    bool ValidateCollection(QVXValidationError& error) const override;
    // Replaces the exercise-test events with those of the test: its start,
    // its end, and the exercise start, recovery start, AT and RC that fall
    // inside it.
    void AddGXTestEntries(const QVXGXTest& GXTest);
};
