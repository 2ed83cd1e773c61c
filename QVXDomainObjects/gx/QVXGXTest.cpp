/*
 * Resets a gas-exchange test, gathers its change flags and carries its raw data to and from a
 * blob. Clear restores the whole test and leaves the part belonging to a single run to
 * ResetRealTimeData, which can also be called alone to keep the settings for another run.
 * WriteRawDataBlob and ReadRawDataBlob are a pair: the raw-data value travels in a field of the
 * test record that both reach through one helper.
 */
#include "QVXGXTest.h"

#include "QVXAssert.h"
#include "QVXBlobData.h"
#include "QVXClock.h"

#include <algorithm>
#include <ctime>

namespace
{
QVXOleDateTime LocalNow()
{
    // The C library counts years from 1900 and months from 0, so 99 and 0 become 1999 and 1.
    const std::tm now = QVXGetWallClock().LocalNow();
    // A leap second reads as the last second of its minute.
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          std::min(now.tm_sec, 59));
}

// The 6-byte real of the raw data's test record that carries the raw-data
// value through the blob.
QVXPascalReal& RawDataValueField(QVXGXSourceData& rawData)
{
    // A reference, so that SetDouble in WriteRawDataBlob changes the record itself and not a copy.
    return rawData.GetTestRecord().RealAt193;
}
} // namespace

QVXGXTest::QVXGXTest()
{
    // In a constructor this runs the class's own Clear, even for a derived object. The start time
    // is therefore the moment of construction.
    Clear();
}

void QVXGXTest::Clear()
{
    QVXDomainObject::Clear();
    m_startTime = LocalNow();
    m_key.Clear();
    m_visitKey.Clear();
    m_workstation.Clear();
    m_stateFlag = 1;
    m_externalDeadspace = 0.0;
    m_externalResistance = 0.0;
    m_releasedForNewRun = false;
    // Reads the clock again for the end time, which can thus fall slightly after the start time.
    // The members set below are settings that a reset on its own leaves as they are.
    ResetRealTimeData();

    m_inputs.fill(false);
    m_scriptType = 0;
    m_borgScale = 0;
    m_mechDeadspace = 0.0;
    m_exRamp = false;
    m_exRampWatts = 0.0;
    m_exRampMETs = 0.0;
    m_exRampSpeed = 0.0;
    m_FICO2 = 0.0;
    m_rawDataValue = 0.0F;
    m_exRampTime = 0;
    m_exRampFreewheelTime = 0;
    m_FVL = false;
    m_NICO = false;
    m_BPFreq = 0;
    m_scriptName.clear();
    m_exProtocolName.clear();
    m_hardwareID = 0;
    m_portableCal = 0;
    m_portablePneumotachType = 0;
    m_exerScriptHiTrainingZone = DefaultHiTrainingZone;
    m_exerScriptLoFatZone = DefaultLoFatZone;
    m_exerScriptLoTrainingZone = DefaultLoTrainingZone;
    m_exerScriptHiFatZone = DefaultHiFatZone;
    m_zone1Lo = DefaultZone1Lo;
    m_zone1Hi = DefaultZone1Hi;
    m_flowTemperature = 0.0;
    m_breathDetectMode = DefaultBreathDetectMode;
    m_O2KBMarkerTime = 0.0;
    m_O2KAMarkerTime = 0.0;
    m_O2KCMarkerTime = 0.0;
    m_O2KDMarkerTime = 0.0;
    m_maxRER = DefaultMaxRER;
    m_minRER = DefaultMinRER;
    m_minTidalVol = DefaultMinTidalVol;
    m_minVCO2 = DefaultMinVCO2;
    m_minVO2 = DefaultMinVO2;
    m_BxBConfigGUID.Clear();
    m_summaryConfigGUID.Clear();
}

// Does not touch m_releasedForNewRun, the keys or the start time, so a release given before the
// reset is not ended by it.
void QVXGXTest::ResetRealTimeData()
{
    m_realTimeCounter1 = 0;
    m_realTimeCounter2 = 0;
    // Not 0, which would be a mark at the very start of the test.
    m_ATElapsedTime = NoElapsedTime;
    m_RCElapsedTime = NoElapsedTime;
    m_ATPlacedByHand = false;
    m_RCPlacedByHand = false;
    m_endTime = LocalNow();
    m_rawData.Clear();
    m_manuallyEnteredData.Clear();
    m_exConsult.clear();
    m_startExerciseTime = 0;
    m_startRecoveryTime = 0;
    m_reviewStatus.Clear();
    m_avgType.Clear();
    m_exConECGInterpExer.clear();
    m_exConECGInterpPost.clear();
    m_exConECGInterpPre.clear();
    m_exConExerStoppedReason.clear();
    m_exConExerStoppedBy = 0;
    m_exerScript.clear();
    m_dataWindows.clear();
    // The swap gives up the storage along with the elements, where clear would keep the capacity.
    std::vector<TimeWindow>().swap(m_exclusions);
    m_exFVLEfforts.Clear();
    m_NICOEfforts.Clear();
}

bool QVXGXTest::IsModified() const
{
    // The owned parts keep their own flags, so an edit made through a reference from one of the
    // getters counts without the test's own flag being set.
    return QVXDomainObject::IsModified() || m_rawData.IsModified() || m_exFVLEfforts.IsModified() ||
           m_NICOEfforts.IsModified() || m_manuallyEnteredData.IsModified();
}

void QVXGXTest::MarkAsNew()
{
    SetModified(true);
    SetExists(false);
    m_exFVLEfforts.MarkAsNew();
    m_NICOEfforts.MarkAsNew();
}

void QVXGXTest::ClearModified()
{
    // The flags of the raw and manually entered data are not cleared here, so IsModified can still
    // answer true afterwards on their account.
    SetModified(false);
    m_exFVLEfforts.ClearModifiedFlags();
    m_NICOEfforts.ClearModifiedFlags();
}

bool QVXGXTest::AssignEffortsToStages(QVXVisit* visit, std::span<const QVXPFProtocolStage> protocolStages,
                                      std::span<const QVXVisitLogEntry> visitLog)
{
    // Both collections are assigned, whatever the first answers.
    const bool exFVLChanged = m_exFVLEfforts.AssignEffortsToStages(visit, protocolStages, visitLog);
    const bool NICOChanged = m_NICOEfforts.AssignEffortsToStages(visit, protocolStages, visitLog);
    return exFVLChanged || NICOChanged;
}

uint8_t QVXGXTest::GetInput(int index) const
{
    // Checked as a signed number, before the cast would turn -1 into a huge index. GXInputCount
    // itself, 6, is already outside.
    if (index < 0 || index >= GXInputCount)
    {
        QVX_REPORT("Invalid GX input: %d.", index);
        return 0;
    }
    return m_inputs[static_cast<size_t>(index)] ? 1 : 0;
}

void QVXGXTest::SetInput(int index, bool present)
{
    if (index < 0 || index >= GXInputCount)
    {
        QVX_REPORT("Invalid GX input: %d.", index);
        return;
    }
    m_inputs[static_cast<size_t>(index)] = present;
}

bool QVXGXTest::WriteRawDataBlob(QVXBlobData& blob)
{
    // Done before ToBlob, which would otherwise write the record with the former value. The record
    // takes the value even when false is returned below.
    RawDataValueField(m_rawData).SetDouble(m_rawDataValue);
    // Raw data is kept whenever it holds breaths, whatever its data state
    // says.
    if (m_rawData.GetTracePointCount() <= 0)
        return false;
    return m_rawData.ToBlob(blob);
}

void QVXGXTest::ReadRawDataBlob(const QVXBlobData& blob)
{
    // FromBlob adds the blob's channels to those already there, so the old ones must go first. It
    // also means that a rejected blob falls back to cleared channels and not to those of the
    // previous run.
    m_rawData.Clear();
    m_rawData.FromBlob(blob);
    // Taken only after the load, since the test record comes out of the blob. The 6-byte real
    // holds more mantissa bits than a float, so narrowing it back costs no precision.
    m_rawDataValue = static_cast<float>(RawDataValueField(m_rawData).GetDouble());
}
