#pragma once

#include "QVXAvgType.h"
#include "QVXDomainObject.h"
#include "QVXExFVLEffortsCollection.h"
#include "QVXGXSourceData.h"
#include "QVXMenSourceData.h"
#include "QVXNICOEffortsCollection.h"
#include "QVXOleDateTime.h"
#include "QVXPFProtocolStage.h"
#include "QVXReviewStatus.h"
#include "QVXStoreKey.h"
#include "QVXVisitLogEntry.h"
#include "QVXWorkstation.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

class QVXBlobData;
class QVXVisit;

// The exercise (gas-exchange) test of one visit: its settings (protocol,
// script, ramp, inputs, dead spaces, breath acceptance limits, training
// zones), its times and markers, the breath-by-breath raw data, the readings
// entered by hand, the exercise flow-volume and NICO efforts recorded during
// the test, the interpretation texts, the data windows and exclusions, and
// the workstation it ran on. Validate always passes.
class QVXGXTest : public QVXDomainObject
{
public:
    // An elapsed time that was not marked.
    static constexpr int32_t NoElapsedTime = -1;
    // An inspired CO2 fraction that was not given; stored as NULL.
    static constexpr double NoFICO2 = std::numeric_limits<double>::max();

    // The inputs present, by index.
    enum GXInput : int
    {
        BikeInput = 0,
        TreadmillInput = 1,
        BPInput = 2,
        HRInput = 3,
        PulseOxInput = 4,
        ECGInput = 5,
        GXInputCount = 6
    };

    // Start and end of a data window or an exclusion, in seconds of test time.
    struct TimeWindow
    {
        int32_t start = 0;
        int32_t end = 0;
        friend bool operator==(const TimeWindow&, const TimeWindow&) = default;
    };

    static constexpr int32_t DefaultHiTrainingZone = 105;
    static constexpr int32_t DefaultLoFatZone = 95;
    static constexpr int32_t DefaultLoTrainingZone = 95;
    static constexpr int32_t DefaultHiFatZone = 105;
    static constexpr int32_t DefaultZone1Lo = 70;
    static constexpr int32_t DefaultZone1Hi = 85;
    static constexpr int16_t DefaultBreathDetectMode = 2;
    static constexpr double DefaultMaxRER = 2.6;
    static constexpr double DefaultMinRER = 0.5;
    static constexpr double DefaultMinTidalVol = 200.0;
    static constexpr double DefaultMinVCO2 = 50.0;
    static constexpr double DefaultMinVO2 = 50.0;

    QVXGXTest();
    // Both copy the record flags and every member: keys, times, workstation,
    // values, texts, raw and manually entered data, both efforts
    // collections, review status, averaging type and both window arrays.
    QVXGXTest(const QVXGXTest& other) = default;
    QVXGXTest& operator=(const QVXGXTest& other) = default;
    ~QVXGXTest() override = default;

    // Start time now, keys empty, workstation cleared, state flag 1, the
    // real-time data reset, then every other member to its default.
    void Clear() override;
    // The own flag, or a change in the raw data, either efforts collection
    // or the manually entered data.
    bool IsModified() const override;
    // Modified and not existing; both efforts collections marked new (the
    // raw and manually entered data are left alone).
    void MarkAsNew() override;

    // What a real-time test starts from: counters 0, neither threshold
    // marked, end time now, raw and manually entered data cleared, consult,
    // interpretation, stopping and script texts empty, exercise and recovery
    // start 0, review status and averaging cleared, no windows or
    // exclusions, both efforts collections cleared.
    void ResetRealTimeData();
    // The technician gave up the stored run for a new one: until the new
    // run records a breath, the test takes settings as a new test does.
    // Not stored; Clear ends it.
    void ReleaseForNewRun() { m_releasedForNewRun = true; }
    bool IsReleasedForNewRun() const { return m_releasedForNewRun && m_rawData.GetTracePointCount() == 0; }
    // The own modified flag and those of both efforts collections and every
    // effort in them are cleared.
    void ClearModified();
    void ClearModifiedFlags() { ClearModified(); }
    int32_t GetStateFlag() const { return m_stateFlag; }
    // Sets the state flag to 1.
    void SetStateFlag() { m_stateFlag = 1; }
    void SetLoadedMark() { SetStateFlag(); }
    // Both efforts collections assign their efforts to the protocol stages
    // of the visit; true when either reports true.
    bool AssignEffortsToStages(QVXVisit* visit, std::span<const QVXPFProtocolStage> protocolStages,
                               std::span<const QVXVisitLogEntry> visitLog);

    // Inputs present; an index outside 0..5 is reported and changes nothing
    // (reads 0).
    uint8_t GetInput(int index) const;
    void SetInput(int index, bool present);
    void SetGXInput(int index, bool present) { SetInput(index, present); }

    // The raw data's blob, written only when it holds trace points. The
    // raw-data value goes into the raw data's test record first, so it
    // travels inside the blob. False, with the blob untouched, when there is
    // nothing to write or the raw data must not be written over the stored
    // blob.
    bool WriteRawDataBlob(QVXBlobData& blob);
    // Rebuilds the raw data from its blob and takes the raw-data value back
    // from the raw data's test record.
    void ReadRawDataBlob(const QVXBlobData& blob);

    // GXTestID.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    // PatVisitID.
    QVXStoreKey& GetVisitKey() { return m_visitKey; }
    const QVXStoreKey& GetVisitKey() const { return m_visitKey; }
    void SetVisitKey(const QVXStoreKey& key) { m_visitKey = key; }

    // Data windows and exclusions, in test time.
    std::vector<TimeWindow>& GetDataWindows() { return m_dataWindows; }
    const std::vector<TimeWindow>& GetDataWindows() const { return m_dataWindows; }
    void SetDataWindows(const std::vector<TimeWindow>& windows) { m_dataWindows = windows; }
    void AddDataWindow(int32_t start, int32_t end) { m_dataWindows.push_back({start, end}); }
    std::vector<TimeWindow>& GetExclusions() { return m_exclusions; }
    const std::vector<TimeWindow>& GetExclusions() const { return m_exclusions; }
    void SetExclusions(const std::vector<TimeWindow>& exclusions) { m_exclusions = exclusions; }
    void AddExclusion(int32_t start, int32_t end) { m_exclusions.push_back({start, end}); }

    // GXTestScriptType.
    int32_t GetScriptType() const { return m_scriptType; }
    void SetScriptType(int32_t scriptType) { m_scriptType = scriptType; }
    int32_t GetBorgScale() const { return m_borgScale; }
    void SetBorgScale(int32_t borgScale) { m_borgScale = borgScale; }
    double GetMechDeadspace() const { return m_mechDeadspace; }
    void SetMechDeadspace(double deadspace) { m_mechDeadspace = deadspace; }
    bool GetExRamp() const { return m_exRamp; }
    void SetExRamp(bool ramp) { m_exRamp = ramp; }
    double GetExRampWatts() const { return m_exRampWatts; }
    void SetExRampWatts(double watts) { m_exRampWatts = watts; }
    double GetExRampMETs() const { return m_exRampMETs; }
    void SetExRampMETs(double mets) { m_exRampMETs = mets; }
    double GetExRampSpeed() const { return m_exRampSpeed; }
    void SetExRampSpeed(double speed) { m_exRampSpeed = speed; }
    // NoFICO2 when not given.
    double GetFICO2() const { return m_FICO2; }
    void SetFICO2(double fraction) { m_FICO2 = fraction; }
    // Travels in the raw data's test record (see WriteRawDataBlob).
    float GetRawDataValue() const { return m_rawDataValue; }
    void SetRawDataValue(float value) { m_rawDataValue = value; }
    int32_t GetExRampTime() const { return m_exRampTime; }
    void SetExRampTime(int32_t seconds) { m_exRampTime = seconds; }
    int32_t GetExRampFreewheelTime() const { return m_exRampFreewheelTime; }
    void SetExRampFreewheelTime(int32_t seconds) { m_exRampFreewheelTime = seconds; }
    // Flow-volume loops and NICO recorded during the test.
    bool GetFVL() const { return m_FVL; }
    void SetFVL(bool recorded) { m_FVL = recorded; }
    bool GetNICO() const { return m_NICO; }
    void SetNICO(bool recorded) { m_NICO = recorded; }
    int32_t GetBPFreq() const { return m_BPFreq; }
    void SetBPFreq(int32_t frequency) { m_BPFreq = frequency; }
    // GXTestStartTime and GXTestEndTime.
    const QVXOleDateTime& GetStartTime() const { return m_startTime; }
    void SetStartTime(const QVXOleDateTime& time) { m_startTime = time; }
    const QVXOleDateTime& GetEndTime() const { return m_endTime; }
    void SetEndTime(const QVXOleDateTime& time) { m_endTime = time; }
    const std::string& GetExConsult() const { return m_exConsult; }
    void SetExConsult(const std::string& text) { m_exConsult = text; }
    // Counters kept during a real-time test; not stored.
    int32_t GetRealTimeCounter1() const { return m_realTimeCounter1; }
    void SetRealTimeCounter1(int32_t count) { m_realTimeCounter1 = count; }
    int32_t GetRealTimeCounter2() const { return m_realTimeCounter2; }
    void SetRealTimeCounter2(int32_t count) { m_realTimeCounter2 = count; }
    // Test times in seconds from the start.
    int32_t GetStartExerciseTime() const { return m_startExerciseTime; }
    void SetStartExerciseTime(int32_t seconds) { m_startExerciseTime = seconds; }
    int32_t GetStartRecoveryTime() const { return m_startRecoveryTime; }
    void SetStartRecoveryTime(int32_t seconds) { m_startRecoveryTime = seconds; }

    // GXTestRawData.
    QVXGXSourceData& GetRawData() { return m_rawData; }
    const QVXGXSourceData& GetRawData() const { return m_rawData; }
    void SetRawData(const QVXGXSourceData& rawData) { m_rawData = rawData; }
    // ManuallyEnteredData.
    QVXMenSourceData& GetManuallyEnteredData() { return m_manuallyEnteredData; }
    const QVXMenSourceData& GetManuallyEnteredData() const { return m_manuallyEnteredData; }
    void SetManuallyEnteredData(const QVXMenSourceData& data) { m_manuallyEnteredData = data; }
    QVXExFVLEffortsCollection& GetExFVLEfforts() { return m_exFVLEfforts; }
    const QVXExFVLEffortsCollection& GetExFVLEfforts() const { return m_exFVLEfforts; }
    void SetExFVLEfforts(const QVXExFVLEffortsCollection& efforts) { m_exFVLEfforts = efforts; }
    QVXNICOEffortsCollection& GetNICOEfforts() { return m_NICOEfforts; }
    const QVXNICOEffortsCollection& GetNICOEfforts() const { return m_NICOEfforts; }
    void SetNICOEfforts(const QVXNICOEffortsCollection& efforts) { m_NICOEfforts = efforts; }
    QVXReviewStatus& GetReviewStatus() { return m_reviewStatus; }
    const QVXReviewStatus& GetReviewStatus() const { return m_reviewStatus; }
    void SetReviewStatus(const QVXReviewStatus& status) { m_reviewStatus = status; }
    QVXAvgType& GetAvgType() { return m_avgType; }
    const QVXAvgType& GetAvgType() const { return m_avgType; }
    void SetAvgType(const QVXAvgType& avgType) { m_avgType = avgType; }

    // GXTestScriptName and GXTestExProtocolName.
    const std::string& GetScriptName() const { return m_scriptName; }
    void SetScriptName(const std::string& name) { m_scriptName = name; }
    const std::string& GetProtocolName() const { return m_exProtocolName; }
    void SetProtocolName(const std::string& name) { m_exProtocolName = name; }
    // ECG interpretation during exercise, after it and before it.
    const std::string& GetExConECGInterpExer() const { return m_exConECGInterpExer; }
    void SetExConECGInterpExer(const std::string& text) { m_exConECGInterpExer = text; }
    const std::string& GetExConECGInterpPost() const { return m_exConECGInterpPost; }
    void SetExConECGInterpPost(const std::string& text) { m_exConECGInterpPost = text; }
    const std::string& GetExConECGInterpPre() const { return m_exConECGInterpPre; }
    void SetExConECGInterpPre(const std::string& text) { m_exConECGInterpPre = text; }
    const std::string& GetExConExerStoppedReason() const { return m_exConExerStoppedReason; }
    void SetExConExerStoppedReason(const std::string& text) { m_exConExerStoppedReason = text; }
    uint8_t GetExConExerStoppedBy() const { return m_exConExerStoppedBy; }
    void SetExConExerStoppedBy(uint8_t stoppedBy) { m_exConExerStoppedBy = stoppedBy; }
    uint8_t GetHardwareID() const { return m_hardwareID; }
    void SetHardwareID(uint8_t id) { m_hardwareID = id; }
    uint8_t GetPortableCal() const { return m_portableCal; }
    void SetPortableCal(uint8_t calibration) { m_portableCal = calibration; }
    uint8_t GetPortablePneumotachType() const { return m_portablePneumotachType; }
    void SetPortablePneumotachType(uint8_t type) { m_portablePneumotachType = type; }
    const std::string& GetExerScript() const { return m_exerScript; }
    void SetExerScript(const std::string& text) { m_exerScript = text; }
    int32_t GetExerScriptHiTrainingZone() const { return m_exerScriptHiTrainingZone; }
    void SetExerScriptHiTrainingZone(int32_t zone) { m_exerScriptHiTrainingZone = zone; }
    int32_t GetExerScriptLoFatZone() const { return m_exerScriptLoFatZone; }
    void SetExerScriptLoFatZone(int32_t zone) { m_exerScriptLoFatZone = zone; }
    int32_t GetExerScriptLoTrainingZone() const { return m_exerScriptLoTrainingZone; }
    void SetExerScriptLoTrainingZone(int32_t zone) { m_exerScriptLoTrainingZone = zone; }
    int32_t GetExerScriptHiFatZone() const { return m_exerScriptHiFatZone; }
    void SetExerScriptHiFatZone(int32_t zone) { m_exerScriptHiFatZone = zone; }
    int32_t GetZone1Lo() const { return m_zone1Lo; }
    void SetZone1Lo(int32_t limit) { m_zone1Lo = limit; }
    int32_t GetZone1Hi() const { return m_zone1Hi; }
    void SetZone1Hi(int32_t limit) { m_zone1Hi = limit; }
    // Anaerobic threshold and respiratory compensation; NoElapsedTime when
    // not marked.
    int32_t GetATElapsedTime() const { return m_ATElapsedTime; }
    void SetATElapsedTime(int32_t seconds) { m_ATElapsedTime = seconds; }
    int32_t GetRCElapsedTime() const { return m_RCElapsedTime; }
    void SetRCElapsedTime(int32_t seconds) { m_RCElapsedTime = seconds; }
    // Whether the clinician placed the threshold: a mark moved later finds a
    // detected threshold again, never one placed by hand.
    bool IsATPlacedByHand() const { return m_ATPlacedByHand; }
    void SetATPlacedByHand(bool byHand) { m_ATPlacedByHand = byHand; }
    bool IsRCPlacedByHand() const { return m_RCPlacedByHand; }
    void SetRCPlacedByHand(bool byHand) { m_RCPlacedByHand = byHand; }
    double GetFlowTemperature() const { return m_flowTemperature; }
    void SetFlowTemperature(double temperature) { m_flowTemperature = temperature; }
    int16_t GetBreathDetectMode() const { return m_breathDetectMode; }
    void SetBreathDetectMode(int16_t mode) { m_breathDetectMode = mode; }
    // Oxygen-kinetics marker times.
    double GetO2KBMarkerTime() const { return m_O2KBMarkerTime; }
    void SetO2KBMarkerTime(double time) { m_O2KBMarkerTime = time; }
    double GetO2KAMarkerTime() const { return m_O2KAMarkerTime; }
    void SetO2KAMarkerTime(double time) { m_O2KAMarkerTime = time; }
    double GetO2KCMarkerTime() const { return m_O2KCMarkerTime; }
    void SetO2KCMarkerTime(double time) { m_O2KCMarkerTime = time; }
    double GetO2KDMarkerTime() const { return m_O2KDMarkerTime; }
    void SetO2KDMarkerTime(double time) { m_O2KDMarkerTime = time; }
    // Breath acceptance limits.
    double GetMaxRER() const { return m_maxRER; }
    void SetMaxRER(double rer) { m_maxRER = rer; }
    double GetMinRER() const { return m_minRER; }
    void SetMinRER(double rer) { m_minRER = rer; }
    double GetMinTidalVol() const { return m_minTidalVol; }
    void SetMinTidalVol(double volume) { m_minTidalVol = volume; }
    double GetMinVCO2() const { return m_minVCO2; }
    void SetMinVCO2(double vco2) { m_minVCO2 = vco2; }
    double GetMinVO2() const { return m_minVO2; }
    void SetMinVO2(double vo2) { m_minVO2 = vo2; }
    // GXTestBxBConfigGUID and GXTestSummaryConfigGUID.
    QVXStoreKey& GetBxBConfigGUID() { return m_BxBConfigGUID; }
    const QVXStoreKey& GetBxBConfigGUID() const { return m_BxBConfigGUID; }
    void SetBxBConfigGUID(const QVXStoreKey& key) { m_BxBConfigGUID = key; }
    QVXStoreKey& GetSummaryConfigGUID() { return m_summaryConfigGUID; }
    const QVXStoreKey& GetSummaryConfigGUID() const { return m_summaryConfigGUID; }
    void SetSummaryConfigGUID(const QVXStoreKey& key) { m_summaryConfigGUID = key; }
    // The workstation the test ran on; its key is WorkstationGUID.
    QVXWorkstation& GetWorkstation() { return m_workstation; }
    const QVXWorkstation& GetWorkstation() const { return m_workstation; }
    void SetWorkstation(const QVXWorkstation& workstation) { m_workstation = workstation; }
    double GetExternalDeadspace() const { return m_externalDeadspace; }
    void SetExternalDeadspace(double deadspace) { m_externalDeadspace = deadspace; }
    // Taken from the workstation with the first exercise effort.
    double GetExternalResistance() const { return m_externalResistance; }
    void SetExternalResistance(double resistance) { m_externalResistance = resistance; }

private:
    std::vector<TimeWindow> m_dataWindows;
    std::vector<TimeWindow> m_exclusions;
    std::array<bool, GXInputCount> m_inputs{};
    int32_t m_scriptType = 0;
    int32_t m_borgScale = 0;
    double m_mechDeadspace = 0.0;
    bool m_exRamp = false;
    double m_exRampWatts = 0.0;
    double m_exRampMETs = 0.0;
    double m_exRampSpeed = 0.0;
    double m_FICO2 = 0.0;
    float m_rawDataValue = 0.0F;
    int32_t m_exRampTime = 0;
    int32_t m_exRampFreewheelTime = 0;
    bool m_FVL = false;
    bool m_NICO = false;
    int32_t m_BPFreq = 0;
    QVXOleDateTime m_endTime;
    std::string m_exConsult;
    int32_t m_realTimeCounter1 = 0;
    int32_t m_realTimeCounter2 = 0;
    int32_t m_startExerciseTime = 0;
    int32_t m_startRecoveryTime = 0;
    QVXGXSourceData m_rawData;
    QVXMenSourceData m_manuallyEnteredData;
    QVXExFVLEffortsCollection m_exFVLEfforts;
    QVXNICOEffortsCollection m_NICOEfforts;
    QVXReviewStatus m_reviewStatus;
    QVXAvgType m_avgType;
    std::string m_scriptName;
    std::string m_exProtocolName;
    std::string m_exConECGInterpExer;
    std::string m_exConECGInterpPost;
    std::string m_exConECGInterpPre;
    std::string m_exConExerStoppedReason;
    uint8_t m_exConExerStoppedBy = 0;
    uint8_t m_hardwareID = 0;
    uint8_t m_portableCal = 0;
    uint8_t m_portablePneumotachType = 0;
    std::string m_exerScript;
    int32_t m_exerScriptHiTrainingZone = DefaultHiTrainingZone;
    int32_t m_exerScriptLoFatZone = DefaultLoFatZone;
    int32_t m_exerScriptLoTrainingZone = DefaultLoTrainingZone;
    int32_t m_exerScriptHiFatZone = DefaultHiFatZone;
    int32_t m_zone1Lo = DefaultZone1Lo;
    int32_t m_zone1Hi = DefaultZone1Hi;
    int32_t m_ATElapsedTime = NoElapsedTime;
    int32_t m_RCElapsedTime = NoElapsedTime;
    bool m_ATPlacedByHand = false;
    bool m_RCPlacedByHand = false;
    double m_flowTemperature = 0.0;
    int16_t m_breathDetectMode = DefaultBreathDetectMode;
    double m_O2KBMarkerTime = 0.0;
    double m_O2KAMarkerTime = 0.0;
    double m_O2KCMarkerTime = 0.0;
    double m_O2KDMarkerTime = 0.0;
    double m_maxRER = DefaultMaxRER;
    double m_minRER = DefaultMinRER;
    double m_minTidalVol = DefaultMinTidalVol;
    double m_minVCO2 = DefaultMinVCO2;
    double m_minVO2 = DefaultMinVO2;
    QVXStoreKey m_BxBConfigGUID;
    QVXStoreKey m_summaryConfigGUID;
    QVXWorkstation m_workstation;
    QVXStoreKey m_key;
    QVXOleDateTime m_startTime;
    QVXStoreKey m_visitKey;
    int32_t m_stateFlag = 1;
    double m_externalDeadspace = 0.0;
    double m_externalResistance = 0.0;
    bool m_releasedForNewRun = false;
};
