#pragma once

#include "QVXBlobData.h"
#include "QVXBloodEffortsCollection.h"
#include "QVXCalibrationRecord.h"
#include "QVXDLCOEffortsCollection.h"
#include "QVXDeltaCO2EffortsCollection.h"
#include "QVXDomainObject.h"
#include "QVXDynamicEffortsCollection.h"
#include "QVXFOTEffortsCollection.h"
#include "QVXFRCEffortsCollection.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXGXPredicteds.h"
#include "QVXGXTest.h"
#include "QVXMIPMEPEffortsCollection.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXOleDateTime.h"
#include "QVXP100EffortsCollection.h"
#include "QVXPFDataType.h"
#include "QVXPFEffort.h"
#include "QVXPFProtocol.h"
#include "QVXPFTestType.h"
#include "QVXPlethEffortsCollection.h"
#include "QVXReviewStatus.h"
#include "QVXSBN2EffortsCollection.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXSite.h"
#include "QVXStaff.h"
#include "QVXStaticEffortsCollection.h"
#include "QVXStoreKey.h"
#include "QVXStrapRawEffortsCollection.h"
#include "QVXStrapTGVEffortsCollection.h"
#include "QVXVisitLogEntriesCollection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class QVXPatient;
class QVXVariable;
class QVXWorkstation;

// One visit of a patient: its demographics and environment at test time,
// its protocol and log, copies of the records it refers to, one efforts
// collection per pulmonary-function test and the gas-exchange test (which
// holds the exercise flow-volume and NICO efforts). The test screens add
// and select efforts through it; reports and calculations read its values.
class QVXVisit : public QVXDomainObject
{
public:
    // Validation error codes (the visit log adds 4, the visits collection 30).
    static constexpr int32_t StageOutOfOrder = 2;
    static constexpr int32_t ArmSpanAndHeightMissing = 11;
    static constexpr int32_t ArmSpanNegative = 12;
    static constexpr int32_t HeightOutOfRange = 13;
    static constexpr int32_t WeightOutOfRange = 14;
    static constexpr int32_t YearsSmokedOutOfRange = 18;
    static constexpr int32_t QuitYearsOutOfRange = 19;
    static constexpr int32_t PacksADayOutOfRange = 20;
    static constexpr int32_t YearsSmokedMissing = 21;
    static constexpr int32_t PacksADayMissing = 22;
    static constexpr int32_t QRSPTCodeInvalid = 24;
    static constexpr int32_t QRSPTLotNumberInvalid = 26;
    static constexpr int32_t LeanBodyMassNegative = 31;

    // The QRSPT check mode that switches on the QRSPT rules of Validate.
    static constexpr uint8_t QRSPTChecksOn = 12;
    // Tobacco answers.
    static constexpr uint8_t TobaccoCurrentSmoker = 2;

    // The tests a visit contains, in the order of their flag columns.
    enum TestFlag
    {
        FVLTest,
        SVCTest,
        MVVTest,
        TreadmillTest,
        BikeTest,
        NKTVentTest,
        NKTCanopyTest,
        NKTStandardTest,
        FRCTest,
        DLCOTest,
        PlethTest,
        SBN2Test,
        DeltaCO2Test,
        FOTTest,
        StrapRawTest,
        StrapTGVTest,
        MipMepTest,
        BloodTest,
        StaticTest,
        DynamicTest,
        P100Test,
        NICOTest,
        ExFVLTest,
        TestFlagCount
    };
    static constexpr int AuxDataCount = 20;

    // Cleared, with the predicted values pointing at this visit's test.
    QVXVisit();
    // A deep copy of every member but the QRSPT check mode; the patient is
    // shared, and the predicted values point at the copy's own test.
    QVXVisit(const QVXVisit& other);
    QVXVisit& operator=(const QVXVisit& other) = default;
    ~QVXVisit() override = default;

    // Every member to its default except the user data and the QRSPT check
    // mode: 22 °C, 740 mmHg, 30 %, the questionnaire answers 1, QRSPT code
    // "B1111111", trend on, no patient, empty collections and log.
    void Clear() override;
    // The log, the stage order of its stage entries, the body measurements
    // (not for a syringe), the QRSPT texts (when checked), the smoking
    // history, then every efforts collection and the gas-exchange test.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, the log, every efforts collection or the gas-exchange
    // test; a change also asks for a copy to the query database.
    bool IsModified() const override;
    // Also marks the log, the efforts collections, the gas-exchange test and
    // its predicted values as new; the referenced records stay as they are.
    void MarkAsNew() override;

    // Whole years from the patient's birthday to the visit time; 1 when the
    // birthday or the visit time is not valid, or there is no patient.
    double GetAge() const;
    // BMI from weight and height, BSA by the DuBois formula; 0 for either
    // when the measurements do not allow it.
    void CalculateBMIAndBSA();
    // The Kinora texts kept in the third, fourth and fifth auxiliary texts.
    std::string GetBodyFatPct() const { return m_auxData[2]; }
    std::string GetSupineBP() const { return m_auxData[3]; }
    std::string GetStandingBP() const { return m_auxData[4]; }

    // Files a copy of a calculated, time-stamped effort: logs it, ties it to
    // the protocol stage running at its time, keeps the stage's best-of
    // effort after it, selects it and recalculates the dependent tests. The
    // effort itself takes the kind, stage and dose it was filed with. False,
    // with nothing changed, when no protocol stage ran at the effort's time.
    bool AddEffort(QVXPFEffort& effort, const QVXWorkstation& workstation);
    // Selects or deselects an effort (with the flag index), then
    // recalculates the tests that depend on the test.
    void SelectEffort(PF_TEST_TYPE test, int effortIndex, int& changed, bool select, int flagIndex);
    // Gives an effort a result kind (2, 3, 4 or 8), then recalculates.
    void SelectStageEffort(PF_TEST_TYPE test, int effortIndex, uint8_t kind, int& first, int& second);
    // Writes a predicted value and its SD into the predicted and SD rows,
    // creating them when missing. An LMS equation (power not 0) gives its
    // median, coefficient of variation and power instead; the power goes
    // into the LMS power row, which is created only when needed.
    void SetPredictedValue(PF_TEST_TYPE test, int variableId, double predicted, double standardDeviation,
                           double lmsPower = 0.0);
    // One lung-volume record per SVC effort of an evaluated or predicted
    // kind, with TLC and RV from the first volume test that has them.
    void ComputeLungVolumes();
    void UpdateLungVolumeEfforts() { ComputeLungVolumes(); }
    // The first protocol stage with exactly this label; null when none.
    QVXPFProtocolStage* FindProtocolStage(const char* label);
    // Walks the log up to the time: the stage entries passed, the dose they
    // add up to and the stage of the last one. Answers the position where a
    // log entry for that time belongs.
    int ScanVisitLog(const QVXOleDateTime& time, int& stageCount, double& CDUs, QVXPFProtocolStage*& stage);

    // One form of a variable of a test's efforts.
    double GetPFValue(PF_TEST_TYPE test, int variableId, PF_DATA_TYPE dataType, double limitFactor);
    // True when the value lies between the limits of normal, or when no
    // limit is known; for a variable abnormal only when low, when it lies
    // at or above the lower limit.
    bool IsWithinNormalRange(PF_TEST_TYPE test, int variableId, double limitFactor, double value);
    // Spirometry (forced and slow) whose limits are LMS limits, GLI's or
    // NHANES III's alike: only a value below the lower limit is abnormal.
    bool IsAbnormalOnlyWhenLow(PF_TEST_TYPE test, int variableId);
    // Whether the visit's value of the variable in that form lies outside
    // the normal range; never for predicted values, percentages and changes.
    bool IsOutsideNormalRange(const QVXVariable* variable, PF_DATA_TYPE dataType);
    // The value of the variable at the result effort of the labelled stage,
    // with the Pre value beside it; id 999 asks the blood test for its
    // supplemental-oxygen device instead.
    bool GetVariableReportText(PF_TEST_TYPE test, int variableId, const std::string& stageLabel,
                               double& value, double& baselineValue, std::string& text);

    // How the limits of normal are calculated, one setting for the whole
    // program: 1 percent of predicted, 2 standard deviations. A variable
    // with an LMS power always takes its LMS limits and z-score, the
    // limit factor counting standard scores.
    static void SetLLULNCalcAlgorithm(int32_t algorithm);
    static int32_t GetLLULNCalcAlgorithm();

    // Members.
    std::vector<QVXPFEffort::LUNG_VOLUME_EFFORT>& GetLungVolumeEfforts() { return m_lungVolumeEfforts; }
    const std::vector<QVXPFEffort::LUNG_VOLUME_EFFORT>& GetLungVolumeEfforts() const
    {
        return m_lungVolumeEfforts;
    }
    QVXCalibrationRecord& GetCalibrationRecord() { return m_calibrationRecord; }
    const QVXCalibrationRecord& GetCalibrationRecord() const { return m_calibrationRecord; }
    void SetCalibrationRecord(const QVXCalibrationRecord& record) { m_calibrationRecord = record; }
    QVXStoreKey& GetCalibrationWorkstationKey() { return m_calibrationWorkstationKey; }
    const QVXStoreKey& GetCalibrationWorkstationKey() const { return m_calibrationWorkstationKey; }
    void SetCalibrationWorkstationKey(const QVXStoreKey& key) { m_calibrationWorkstationKey = key; }
    const QVXOleDateTime& GetCalibrationDateTime() const { return m_calibrationDateTime; }
    void SetCalibrationDateTime(const QVXOleDateTime& time) { m_calibrationDateTime = time; }
    QVXBlobData& GetGraphs() { return m_graphs; }
    const QVXBlobData& GetGraphs() const { return m_graphs; }
    QVXGXPredicteds& GetGXPredicteds() { return m_GXPredicteds; }
    const QVXGXPredicteds& GetGXPredicteds() const { return m_GXPredicteds; }
    const std::string& GetQRSPTCode() const { return m_QRSPTCode; }
    void SetQRSPTCode(const std::string& code) { m_QRSPTCode = code; }
    const std::string& GetQRSPTLotNumber() const { return m_QRSPTLotNumber; }
    void SetQRSPTLotNumber(const std::string& lotNumber) { m_QRSPTLotNumber = lotNumber; }
    const std::string& GetDTXName() const { return m_DTXName; }
    void SetDTXName(const std::string& name) { m_DTXName = name; }
    const std::string& GetPFConsult() const { return m_PFConsult; }
    void SetPFConsult(const std::string& consult) { m_PFConsult = consult; }
    // The QRSPT rules apply only while this is QRSPTChecksOn; it is 0 for a
    // new visit and neither cleared nor copied.
    uint8_t GetQRSPTCheckMode() const { return m_QRSPTCheckMode.value; }
    void SetQRSPTCheckMode(uint8_t mode) { m_QRSPTCheckMode.value = mode; }
    QVXStaff& GetDoctor() { return m_doctor; }
    const QVXStaff& GetDoctor() const { return m_doctor; }
    void SetDoctor(const QVXStaff& doctor) { m_doctor = doctor; }
    QVXStaff& GetDoctor2() { return m_doctor2; }
    const QVXStaff& GetDoctor2() const { return m_doctor2; }
    void SetDoctor2(const QVXStaff& doctor) { m_doctor2 = doctor; }
    QVXStaff& GetDoctor3() { return m_doctor3; }
    const QVXStaff& GetDoctor3() const { return m_doctor3; }
    void SetDoctor3(const QVXStaff& doctor) { m_doctor3 = doctor; }
    QVXStaff& GetTechnician() { return m_technician; }
    const QVXStaff& GetTechnician() const { return m_technician; }
    void SetTechnician(const QVXStaff& technician) { m_technician = technician; }
    QVXSite& GetSite() { return m_site; }
    const QVXSite& GetSite() const { return m_site; }
    void SetSite(const QVXSite& site) { m_site = site; }
    QVXPFProtocol& GetProtocol() { return m_protocol; }
    const QVXPFProtocol& GetProtocol() const { return m_protocol; }
    void SetProtocol(const QVXPFProtocol& protocol) { m_protocol = protocol; }
    // Numbers 1 to 20 (VisitAuxData, VisitAuxData2 .. VisitAuxData20);
    // another number is reported, reads empty and changes nothing.
    std::string GetVisitAuxData(int number) const;
    void SetVisitAuxData(int number, const std::string& text);
    QVXVisitLogEntriesCollection& GetVisitLog() { return m_visitLog; }
    const QVXVisitLogEntriesCollection& GetVisitLog() const { return m_visitLog; }
    const QVXOleDateTime& GetVisitDateTime() const { return m_visitDateTime; }
    void SetVisitDateTime(const QVXOleDateTime& time) { m_visitDateTime = time; }
    const QVXOleDateTime& GetRequestDateTime() const { return m_requestDateTime; }
    void SetRequestDateTime(const QVXOleDateTime& time) { m_requestDateTime = time; }
    const QVXOleDateTime& GetPostedDateTime() const { return m_postedDateTime; }
    void SetPostedDateTime(const QVXOleDateTime& time) { m_postedDateTime = time; }
    // PatVisitID.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    const std::string& GetRoom() const { return m_room; }
    void SetRoom(const std::string& text) { m_room = text; }
    const std::string& GetDiagnosis() const { return m_diagnosis; }
    void SetDiagnosis(const std::string& text) { m_diagnosis = text; }
    const std::string& GetComments() const { return m_comments; }
    void SetComments(const std::string& text) { m_comments = text; }
    const std::string& GetPostComm() const { return m_postComm; }
    void SetPostComm(const std::string& text) { m_postComm = text; }
    const std::string& GetMedication() const { return m_medication; }
    void SetMedication(const std::string& text) { m_medication = text; }
    const std::string& GetOccuExpos() const { return m_occuExpos; }
    void SetOccuExpos(const std::string& text) { m_occuExpos = text; }
    const std::string& GetIllness() const { return m_illness; }
    void SetIllness(const std::string& text) { m_illness = text; }
    const std::string& GetUserData() const { return m_userData; }
    void SetUserData(const std::string& text) { m_userData = text; }
    const std::string& GetAccount() const { return m_account; }
    void SetAccount(const std::string& text) { m_account = text; }
    // Kilograms.
    float GetWeight() const { return m_weight; }
    void SetWeight(float weight) { m_weight = weight; }
    // Centimetres.
    float GetHeight() const { return m_height; }
    void SetHeight(float height) { m_height = height; }
    float GetArmSpan() const { return m_armSpan; }
    void SetArmSpan(float armSpan) { m_armSpan = armSpan; }
    // Square metres.
    float GetBSA() const { return m_BSA; }
    void SetBSA(float BSA) { m_BSA = BSA; }
    // kg/m².
    float GetBMI() const { return m_BMI; }
    void SetBMI(float BMI) { m_BMI = BMI; }
    // The stored age (column Age), which the visit screen takes from GetAge.
    float GetAgeAtVisit() const { return m_age; }
    void SetAgeAtVisit(float age) { m_age = age; }
    float GetYearsSmoke() const { return m_yearsSmoke; }
    void SetYearsSmoke(float years) { m_yearsSmoke = years; }
    float GetQuitYears() const { return m_quitYears; }
    void SetQuitYears(float years) { m_quitYears = years; }
    float GetPackaDay() const { return m_packaDay; }
    void SetPackaDay(float packs) { m_packaDay = packs; }
    float GetPackYears() const { return m_packYears; }
    void SetPackYears(float packYears) { m_packYears = packYears; }
    // °C.
    float GetTemperature() const { return m_temperature; }
    void SetTemperature(float temperature) { m_temperature = temperature; }
    // mmHg.
    float GetBarPress() const { return m_barPress; }
    void SetBarPress(float pressure) { m_barPress = pressure; }
    // Percent.
    float GetHumidity() const { return m_humidity; }
    void SetHumidity(float humidity) { m_humidity = humidity; }
    float GetLeanBodyMass() const { return m_leanBodyMass; }
    void SetLeanBodyMass(float mass) { m_leanBodyMass = mass; }

    QVXFVCEffortsCollection& GetFVCEfforts() { return m_FVCEfforts; }
    const QVXFVCEffortsCollection& GetFVCEfforts() const { return m_FVCEfforts; }
    QVXPlethEffortsCollection& GetPlethEfforts() { return m_plethEfforts; }
    const QVXPlethEffortsCollection& GetPlethEfforts() const { return m_plethEfforts; }
    QVXSVCEffortsCollection& GetSVCEfforts() { return m_SVCEfforts; }
    const QVXSVCEffortsCollection& GetSVCEfforts() const { return m_SVCEfforts; }
    QVXMVVEffortsCollection& GetMVVEfforts() { return m_MVVEfforts; }
    const QVXMVVEffortsCollection& GetMVVEfforts() const { return m_MVVEfforts; }
    QVXMIPMEPEffortsCollection& GetMIPMEPEfforts() { return m_MIPMEPEfforts; }
    const QVXMIPMEPEffortsCollection& GetMIPMEPEfforts() const { return m_MIPMEPEfforts; }
    QVXDynamicEffortsCollection& GetDynamicEfforts() { return m_dynamicEfforts; }
    const QVXDynamicEffortsCollection& GetDynamicEfforts() const { return m_dynamicEfforts; }
    QVXP100EffortsCollection& GetP100Efforts() { return m_P100Efforts; }
    const QVXP100EffortsCollection& GetP100Efforts() const { return m_P100Efforts; }
    QVXStaticEffortsCollection& GetStaticEfforts() { return m_staticEfforts; }
    const QVXStaticEffortsCollection& GetStaticEfforts() const { return m_staticEfforts; }
    QVXFRCEffortsCollection& GetFRCEfforts() { return m_FRCEfforts; }
    const QVXFRCEffortsCollection& GetFRCEfforts() const { return m_FRCEfforts; }
    QVXDLCOEffortsCollection& GetDLCOEfforts() { return m_DLCOEfforts; }
    const QVXDLCOEffortsCollection& GetDLCOEfforts() const { return m_DLCOEfforts; }
    QVXSBN2EffortsCollection& GetSBN2Efforts() { return m_SBN2Efforts; }
    const QVXSBN2EffortsCollection& GetSBN2Efforts() const { return m_SBN2Efforts; }
    QVXDeltaCO2EffortsCollection& GetDeltaCO2Efforts() { return m_deltaCO2Efforts; }
    const QVXDeltaCO2EffortsCollection& GetDeltaCO2Efforts() const { return m_deltaCO2Efforts; }
    QVXFOTEffortsCollection& GetFOTEfforts() { return m_FOTEfforts; }
    const QVXFOTEffortsCollection& GetFOTEfforts() const { return m_FOTEfforts; }
    QVXStrapRawEffortsCollection& GetStrapRawEfforts() { return m_strapRawEfforts; }
    const QVXStrapRawEffortsCollection& GetStrapRawEfforts() const { return m_strapRawEfforts; }
    QVXStrapTGVEffortsCollection& GetStrapTGVEfforts() { return m_strapTGVEfforts; }
    const QVXStrapTGVEffortsCollection& GetStrapTGVEfforts() const { return m_strapTGVEfforts; }
    QVXBloodEffortsCollection& GetBloodEfforts() { return m_bloodEfforts; }
    const QVXBloodEffortsCollection& GetBloodEfforts() const { return m_bloodEfforts; }
    QVXGXTest& GetGXTest() { return m_GXTest; }
    const QVXGXTest& GetGXTest() const { return m_GXTest; }

    // Questionnaire answers as list ids.
    uint8_t GetCoughID() const { return m_coughID; }
    void SetCoughID(uint8_t id) { m_coughID = id; }
    uint8_t GetWheezeID() const { return m_wheezeID; }
    void SetWheezeID(uint8_t id) { m_wheezeID = id; }
    uint8_t GetDyspneaID() const { return m_dyspneaID; }
    void SetDyspneaID(uint8_t id) { m_dyspneaID = id; }
    uint8_t GetTobaccoID() const { return m_tobaccoID; }
    void SetTobaccoID(uint8_t id) { m_tobaccoID = id; }
    uint8_t GetLastPFProtocolStageIndex() const { return m_lastPFProtocolStageIndex; }
    void SetLastPFProtocolStageIndex(uint8_t index) { m_lastPFProtocolStageIndex = index; }
    // Borrowed; the owner of the visit sets it and keeps it alive.
    QVXPatient* GetPatient() const { return m_patient; }
    void SetPatient(QVXPatient* patient) { m_patient = patient; }
    int32_t GetPosted() const { return m_posted; }
    void SetPosted(int32_t posted) { m_posted = posted; }
    QVXReviewStatus& GetReviewStatus() { return m_reviewStatus; }
    const QVXReviewStatus& GetReviewStatus() const { return m_reviewStatus; }
    void SetReviewStatus(const QVXReviewStatus& status) { m_reviewStatus = status; }
    // A flag outside the list is reported, reads 0 and changes nothing.
    int32_t GetTestFlag(TestFlag flag) const;
    void SetTestFlag(TestFlag flag, int32_t value);
    // Whether a bike, treadmill or one of the three NKT tests belongs to
    // the visit, by its test flags.
    bool HasExerciseTestFlag() const;

    // What the exercise settings pages and the filing of exercise efforts
    // write into the visit and its exercise test.
    enum class GXTestSetting
    {
        Script,         // script name and type
        Protocol,       // protocol name and ramp flag
        Ramp,           // freewheel, work rate, ramp time, speed and METs
        ScriptSettings, // Borg scale, inputs, inspired CO2, breath detection
        BreathLimits,
        DeadSpaces,  // external and mechanical
        Workstation, // the workstation, its external dead space and resistance
        BodyFat,
        BloodPressures,
    };
    // The one guard over the exercise test: a stored test is what it ran
    // with, so of these only the patient's data, which every calculation
    // reads afresh, may change; a test still to be run takes them all.
    bool MayChangeGXTestSetting(GXTestSetting setting) const;
    // An exercise test ran on this visit and is kept: its test flags say
    // so, and the technician has not given it up for a new run.
    bool HoldsStoredGXTest() const;
    // 1 when the loaded visit has an exercise test; set by the data store.
    int32_t GetExerciseTest() const { return m_exerciseTest; }
    void SetExerciseTest(int32_t exerciseTest) { m_exerciseTest = exerciseTest; }
    int32_t GetTrend() const { return m_trend; }
    void SetTrend(int32_t trend) { m_trend = trend; }
    int32_t GetCopyToQueryDB() const { return m_copyToQueryDB; }
    void SetCopyToQueryDB(int32_t copy) { m_copyToQueryDB = copy; }
    const std::string& GetPatVisitGUID() const { return m_patVisitGUID; }
    void SetPatVisitGUID(const std::string& guid) { m_patVisitGUID = guid; }
    QVXStoreKey& GetStudyKey() { return m_studyKey; }
    const QVXStoreKey& GetStudyKey() const { return m_studyKey; }
    void SetStudyKey(const QVXStoreKey& key) { m_studyKey = key; }
    // While set, a stage's new best-of effort keeps kind 8 on the FVC
    // screen; while clear (the default, and after Clear) the screen makes
    // it a further result (kind 4). Not stored.
    bool GetKeepStageKind() const { return m_keepStageKind; }
    void SetKeepStageKind(bool keep) { m_keepStageKind = keep; }

private:
    // A byte that a copy leaves as it was: the copied visit keeps its own.
    struct UncopiedByte
    {
        uint8_t value = 0;
        UncopiedByte() = default;
        UncopiedByte(const UncopiedByte&) {}
        UncopiedByte& operator=(const UncopiedByte&) { return *this; }
    };

    // The efforts collection of a test held by the visit itself; null for
    // any other test type, ExFVL and NICO included.
    QVXPFEffortsCollection* GetEffortsCollection(PF_TEST_TYPE test);
    // Also the gas-exchange test's collections of ExFVL and NICO efforts.
    QVXPFEffortsCollection* GetFilingCollection(PF_TEST_TYPE test);
    // The gas-exchange test runs on the workstation of its first effort; a
    // stored one keeps the workstation it ran on.
    void TakeGXTestWorkstation(const QVXWorkstation& workstation, const QVXOleDateTime& effortTime);
    // The FVC flows of later stages follow the Pre effort when the FVC
    // option asks for it.
    void ComputeBestFVCFlows();
    void ComputeGXTestCrossTestVariables();
    // The result kind of an effort of the scanned stage: the kind it came
    // with, else 2 in the first stage entered, 3 in the protocol's last
    // stage, else 0.
    uint8_t ResultKind(uint8_t rememberedKind, int stageCount, const QVXPFProtocolStage& stage) const;
    double GetLimitOfNormal(QVXPFEffortsCollection& efforts, int variableId, bool upper, double limitFactor);
    double GetStageVariability(QVXPFEffortsCollection& efforts, int variableId,
                               const QVXPFEffort* resultEffort);

    std::vector<QVXPFEffort::LUNG_VOLUME_EFFORT> m_lungVolumeEfforts;
    QVXCalibrationRecord m_calibrationRecord;
    QVXStoreKey m_calibrationWorkstationKey;
    QVXOleDateTime m_calibrationDateTime;
    QVXBlobData m_graphs;
    QVXGXPredicteds m_GXPredicteds;
    std::string m_QRSPTCode;
    std::string m_QRSPTLotNumber;
    std::string m_DTXName;
    std::string m_PFConsult;
    UncopiedByte m_QRSPTCheckMode;
    QVXStaff m_doctor;
    QVXStaff m_doctor2;
    QVXStaff m_doctor3;
    QVXStaff m_technician;
    QVXSite m_site;
    QVXPFProtocol m_protocol;
    std::array<std::string, AuxDataCount> m_auxData;
    QVXVisitLogEntriesCollection m_visitLog;
    QVXOleDateTime m_visitDateTime;
    QVXOleDateTime m_requestDateTime;
    QVXOleDateTime m_postedDateTime;
    QVXStoreKey m_key;
    std::string m_room;
    std::string m_diagnosis;
    std::string m_comments;
    std::string m_postComm;
    std::string m_medication;
    std::string m_occuExpos;
    std::string m_illness;
    std::string m_userData;
    std::string m_account;
    float m_weight = 0.0f;
    float m_height = 0.0f;
    float m_armSpan = 0.0f;
    float m_BSA = 0.0f;
    float m_BMI = 0.0f;
    float m_age = 0.0f;
    float m_yearsSmoke = 0.0f;
    float m_quitYears = 0.0f;
    float m_packaDay = 0.0f;
    float m_packYears = 0.0f;
    float m_temperature = 0.0f;
    float m_barPress = 0.0f;
    float m_humidity = 0.0f;
    float m_leanBodyMass = 0.0f;
    QVXFVCEffortsCollection m_FVCEfforts;
    QVXPlethEffortsCollection m_plethEfforts;
    QVXSVCEffortsCollection m_SVCEfforts;
    QVXMVVEffortsCollection m_MVVEfforts;
    QVXMIPMEPEffortsCollection m_MIPMEPEfforts;
    QVXDynamicEffortsCollection m_dynamicEfforts;
    QVXP100EffortsCollection m_P100Efforts;
    QVXStaticEffortsCollection m_staticEfforts;
    QVXFRCEffortsCollection m_FRCEfforts;
    QVXDLCOEffortsCollection m_DLCOEfforts;
    QVXSBN2EffortsCollection m_SBN2Efforts;
    QVXDeltaCO2EffortsCollection m_deltaCO2Efforts;
    QVXFOTEffortsCollection m_FOTEfforts;
    QVXStrapRawEffortsCollection m_strapRawEfforts;
    QVXStrapTGVEffortsCollection m_strapTGVEfforts;
    QVXBloodEffortsCollection m_bloodEfforts;
    QVXGXTest m_GXTest;
    uint8_t m_coughID = 1;
    uint8_t m_wheezeID = 1;
    uint8_t m_dyspneaID = 1;
    uint8_t m_tobaccoID = 1;
    uint8_t m_lastPFProtocolStageIndex = 0;
    QVXPatient* m_patient = nullptr;
    int32_t m_posted = 0;
    QVXReviewStatus m_reviewStatus;
    std::array<int32_t, TestFlagCount> m_testFlags{};
    int32_t m_exerciseTest = 0;
    int32_t m_trend = 1;
    // IsModified, a read, sets it.
    mutable int32_t m_copyToQueryDB = 0;
    std::string m_patVisitGUID;
    QVXStoreKey m_studyKey;
    bool m_keepStageKind = false;

    static std::atomic<int32_t> s_LLULNCalcAlgorithm;
};
