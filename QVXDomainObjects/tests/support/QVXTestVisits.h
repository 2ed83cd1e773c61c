#pragma once

#include "QVXPFProtocolStage.h"
#include "QVXVisit.h"
#include "QVXVisitLogEntry.h"

#include <cstdint>
#include <string>

// A visit of the tests: a protocol of three stages (a baseline, a dose and
// a post-drug stage) and a log to which stage entries are added, all on one
// morning.
namespace testvisits
{
inline QVXOleDateTime At(int hour, int minute, int second = 0)
{
    return QVXOleDateTime(2024, 3, 1, hour, minute, second);
}

inline QVXPFProtocolStage ProtocolStage(const std::string& label, uint8_t index, int32_t breaths,
                                        double dosage)
{
    QVXPFProtocolStage stage;
    stage.SetLabel(label);
    stage.SetIndex(index);
    stage.SetBreaths(breaths);
    stage.SetDosage(dosage);
    return stage;
}

inline const std::string BASELINE_LABEL = "Baseline";
inline const std::string DOSE_LABEL = "Dose 1";
inline const std::string POST_LABEL = "Post";

// Breaths × dosage: 2 × 0.5 and 4 × 1.0.
inline void SetThreeStageProtocol(QVXVisit& visit)
{
    QVXPFProtocolStagesCollection& stages = visit.GetProtocol().GetStages();
    stages.Append(ProtocolStage(BASELINE_LABEL, 1, 2, 0.5));
    stages.Append(ProtocolStage(DOSE_LABEL, 2, 4, 1.0));
    stages.Append(ProtocolStage(POST_LABEL, 3, 0, 0.0));
}

inline QVXVisitLogEntry LogEntry(int32_t type, const std::string& text, const QVXOleDateTime& time)
{
    QVXVisitLogEntry entry;
    entry.SetType(type);
    entry.SetText(text);
    entry.SetTime(time);
    return entry;
}

inline void LogStage(QVXVisit& visit, const std::string& label, const QVXOleDateTime& time)
{
    visit.GetVisitLog().Append(LogEntry(QVXVisitLogEntry::ProtocolStageStarted, label, time));
}

// Body measurements and answers that pass every rule of Validate.
inline void SetValidDemographics(QVXVisit& visit)
{
    visit.SetHeight(170.0f);
    visit.SetWeight(70.0f);
    visit.SetArmSpan(172.0f);
}

// An effort of the test's class at a time, selected as the test screen
// hands it over.
template <typename Effort> Effort EffortAt(const QVXOleDateTime& time, bool selected = true)
{
    Effort effort;
    effort.SetEffortTime(time);
    effort.SetSelected(selected, 0);
    return effort;
}
} // namespace testvisits
