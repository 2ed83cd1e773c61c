/*
 * Holds the results of one calibration as plain values that callers fill in and read back one by
 * one. The setters store what they are given without checking ranges, converting units or deriving
 * one value from another, so consistency between fields is up to the caller. The exception to this
 * direct access is the reference gas concentrations: their accessors pick one of two stored sets
 * by the gas set flag, which makes the order of calls matter. Clear returns the whole record to
 * its defaults, and copies are independent of their source.
 */
#pragma once

#include "QVXDomainObject.h"
#include "QVXFlowCalSourceData.h"
#include "QVXHardware.h"
#include "QVXOleDateTime.h"
#include "QVXStoreKey.h"
#include "QVXWorkstation.h"

#include <cstdint>
#include <string>
#include <vector>

// One completed calibration of a workstation's measuring hardware (a row of
// Calibration): when each part was calibrated, on which workstation and
// hardware, the environment, the spirometer calibration with its traces, the
// pressure and gas-analyzer results, serial numbers and the
// forced-oscillation coherence data. The program keeps the latest one and
// sends its constants to the hardware.
//
// The analyzers are calibrated against one of two sets of reference gases;
// GasConc2Flag says which set is active, and the stored reference
// concentrations are those of the active set.
class QVXCalibrationRecord : public QVXDomainObject
{
public:
    // A reference concentration that has not been measured.
    static constexpr double NotMeasured = -1.0;

    // Calls Clear after the member initializers have run, so the values in Clear win. A changed
    // default has to be entered in both places to keep them in step.
    QVXCalibrationRecord();
    // Both copy the record flags and every member by value: the traces, the
    // workstation, the hardware and the coherence data.
    QVXCalibrationRecord(const QVXCalibrationRecord& other) = default;
    // Being memberwise, this picks up a newly added member by itself; Clear does not, and needs a
    // line for it, or a reused record keeps the old value.
    QVXCalibrationRecord& operator=(const QVXCalibrationRecord& other) = default;
    // The override compiles only because the base destructor is virtual, so deleting a record
    // through a base pointer also frees its texts and vectors.
    ~QVXCalibrationRecord() override = default;

    // Null times, traces, workstation and hardware cleared, empty texts and
    // coherence data, values 0
    // except N2Gain 10, CO2CalCount 1, the second gas set active and every
    // reference concentration not measured.
    void Clear() override;

    // CalibrationID.
    QVXStoreKey& GetKey() { return m_key; }
    // Chosen for a const record. Both overloads return a reference to the member, which is valid
    // only as long as the record lives.
    const QVXStoreKey& GetKey() const { return m_key; }
    // Changes the record's own key only; the study GUID is a separate key with its own setter.
    void SetKey(const QVXStoreKey& key) { m_key = key; }

    // The reference concentrations of the active gas set (the second when
    // GasConc2Flag is non-zero); setting one leaves the other set alone.
    double GetO2RefGasConc() const;
    // Writes to the set that is active now. With the flag at 1, storing 16.0 fills the second set;
    // after SetGasConc2Flag(0) the getter returns the first set, which is still -1 if nothing was
    // stored there.
    void SetO2RefGasConc(double concentration);
    // Returns NotMeasured, -1, while the active set has no value, so compare with that constant
    // before using the result in a calculation.
    double GetCO2RefGasConc() const;
    // Follows the same flag as the O2 setter, so both gases always refer to the same set number.
    void SetCO2RefGasConc(double concentration);

    // The flow-sensor calibration's traces (column FlowCalSourceData).
    QVXFlowCalSourceData& GetFlowCalSourceData() { return m_flowCalSourceData; }
    // The overload above lets a caller edit the traces in place; this one gives read access
    // without copying them.
    const QVXFlowCalSourceData& GetFlowCalSourceData() const { return m_flowCalSourceData; }
    // Replaces all traces at once with a copy, so later changes to the argument don't reach the
    // record.
    void SetFlowCalSourceData(const QVXFlowCalSourceData& sourceData) { m_flowCalSourceData = sourceData; }

    const QVXOleDateTime& GetCalibrationDateTime() const { return m_calibrationDateTime; }
    // Stands apart from the times of the single parts below: setting it leaves them as they are,
    // and setting one of them does not move this one.
    void SetCalibrationDateTime(const QVXOleDateTime& value) { m_calibrationDateTime = value; }
    // A part's time stays null after Clear until its setter is called. The getter returns a
    // reference, so one that is held on to shows later changes as well.
    const QVXOleDateTime& GetEnvironmentCalTime() const { return m_environmentCalTime; }
    void SetEnvironmentCalTime(const QVXOleDateTime& value) { m_environmentCalTime = value; }
    const QVXOleDateTime& GetPneumotachCalTime() const { return m_pneumotachCalTime; }
    void SetPneumotachCalTime(const QVXOleDateTime& value) { m_pneumotachCalTime = value; }
    const QVXOleDateTime& GetBoxPressureCalTime() const { return m_boxPressureCalTime; }
    void SetBoxPressureCalTime(const QVXOleDateTime& value) { m_boxPressureCalTime = value; }
    const QVXOleDateTime& GetMouthPressureCalTime() const { return m_mouthPressureCalTime; }
    void SetMouthPressureCalTime(const QVXOleDateTime& value) { m_mouthPressureCalTime = value; }
    const QVXOleDateTime& GetN2CalTime() const { return m_N2CalTime; }
    void SetN2CalTime(const QVXOleDateTime& value) { m_N2CalTime = value; }
    const QVXOleDateTime& GetO2CO2CalTime() const { return m_O2CO2CalTime; }
    void SetO2CO2CalTime(const QVXOleDateTime& value) { m_O2CO2CalTime = value; }
    const QVXOleDateTime& GetMipMepCalTime() const { return m_mipMepCalTime; }
    void SetMipMepCalTime(const QVXOleDateTime& value) { m_mipMepCalTime = value; }
    const QVXOleDateTime& GetFOTCalTime() const { return m_FOTCalTime; }
    void SetFOTCalTime(const QVXOleDateTime& value) { m_FOTCalTime = value; }
    // The hardware the calibration was made on; its id is the HardwareID column.
    QVXHardware& GetHardware() { return m_hardware; }
    const QVXHardware& GetHardware() const { return m_hardware; }
    // Overwrites the embedded hardware as a whole. To change a single property, go through the
    // non-const getter instead.
    void SetHardware(const QVXHardware& hardware) { m_hardware = hardware; }
    // The workstation the calibration was made on; its key is the row's
    // WorkstationGUID.
    QVXWorkstation& GetWorkstation() { return m_workstation; }
    const QVXWorkstation& GetWorkstation() const { return m_workstation; }
    // Copies the workstation in, so the record keeps its own state of it even when the caller's
    // object changes later.
    void SetWorkstation(const QVXWorkstation& workstation) { m_workstation = workstation; }
    const std::string& GetHwSerialNum() const { return m_hwSerialNum; }
    // Kept separately from the embedded hardware; SetHardware does not update this text.
    void SetHwSerialNum(const std::string& value) { m_hwSerialNum = value; }
    double GetTemperature() const { return m_temperature; }
    void SetTemperature(double value) { m_temperature = value; }
    double GetBarPressure() const { return m_barPressure; }
    void SetBarPressure(double value) { m_barPressure = value; }
    double GetHumidity() const { return m_humidity; }
    void SetHumidity(double value) { m_humidity = value; }
    double GetSyringe() const { return m_syringe; }
    void SetSyringe(double value) { m_syringe = value; }
    double GetBoxVolume() const { return m_boxVolume; }
    void SetBoxVolume(double value) { m_boxVolume = value; }
    double GetPumpVolume() const { return m_pumpVolume; }
    void SetPumpVolume(double value) { m_pumpVolume = value; }
    double GetSpiroExpFactor() const { return m_spiroExpFactor; }
    // Factor, mean, range and error are independent values for each breathing direction. Nothing
    // here recomputes the others when one changes, so set them together after a calibration.
    void SetSpiroExpFactor(double value) { m_spiroExpFactor = value; }
    double GetSpiroExpMean() const { return m_spiroExpMean; }
    void SetSpiroExpMean(double value) { m_spiroExpMean = value; }
    double GetSpiroExpRange() const { return m_spiroExpRange; }
    void SetSpiroExpRange(double value) { m_spiroExpRange = value; }
    double GetSpiroExpError() const { return m_spiroExpError; }
    void SetSpiroExpError(double value) { m_spiroExpError = value; }
    double GetSpiroInsFactor() const { return m_spiroInsFactor; }
    void SetSpiroInsFactor(double value) { m_spiroInsFactor = value; }
    double GetSpiroInsMean() const { return m_spiroInsMean; }
    void SetSpiroInsMean(double value) { m_spiroInsMean = value; }
    double GetSpiroInsRange() const { return m_spiroInsRange; }
    void SetSpiroInsRange(double value) { m_spiroInsRange = value; }
    double GetSpiroInsError() const { return m_spiroInsError; }
    void SetSpiroInsError(double value) { m_spiroInsError = value; }
    double GetMouthPressureGain() const { return m_mouthPressureGain; }
    void SetMouthPressureGain(double value) { m_mouthPressureGain = value; }
    double GetMouthRefPressure() const { return m_mouthRefPressure; }
    void SetMouthRefPressure(double value) { m_mouthRefPressure = value; }
    double GetMouthZeroOffset() const { return m_mouthZeroOffset; }
    void SetMouthZeroOffset(double value) { m_mouthZeroOffset = value; }
    double GetN2PhaseDelay() const { return m_N2PhaseDelay; }
    void SetN2PhaseDelay(double value) { m_N2PhaseDelay = value; }
    double GetN2Response() const { return m_N2Response; }
    void SetN2Response(double value) { m_N2Response = value; }
    double GetN2Gain() const { return m_N2Gain; }
    // The only gain that is 10 rather than 0 after Clear.
    void SetN2Gain(double value) { m_N2Gain = value; }
    double GetN2Offset() const { return m_N2Offset; }
    void SetN2Offset(double value) { m_N2Offset = value; }
    double GetMipPressureGain() const { return m_mipPressureGain; }
    // The mip values are stored apart from the mouth pressure values above; setting one group
    // leaves the other alone.
    void SetMipPressureGain(double value) { m_mipPressureGain = value; }
    double GetMipZeroOffset() const { return m_mipZeroOffset; }
    void SetMipZeroOffset(double value) { m_mipZeroOffset = value; }
    double GetMipRefPressure() const { return m_mipRefPressure; }
    void SetMipRefPressure(double value) { m_mipRefPressure = value; }
    double GetBoxFrequency() const { return m_boxFrequency; }
    void SetBoxFrequency(double value) { m_boxFrequency = value; }
    double GetBoxPressureGain() const { return m_boxPressureGain; }
    void SetBoxPressureGain(double value) { m_boxPressureGain = value; }
    double GetBoxZeroOffset() const { return m_boxZeroOffset; }
    void SetBoxZeroOffset(double value) { m_boxZeroOffset = value; }
    int16_t GetAnalyzerCalcType() const { return m_analyzerCalcType; }
    // The parameter is 16 bits wide, so a larger integer is narrowed at the call before it gets
    // here.
    void SetAnalyzerCalcType(int16_t value) { m_analyzerCalcType = value; }
    double GetO2CO2SampPr() const { return m_O2CO2SampPr; }
    void SetO2CO2SampPr(double value) { m_O2CO2SampPr = value; }
    const std::string& GetCO2SerialNum() const { return m_CO2SerialNum; }
    void SetCO2SerialNum(const std::string& value) { m_CO2SerialNum = value; }
    double GetCO2CalcGasConc() const { return m_CO2CalcGasConc; }
    void SetCO2CalcGasConc(double value) { m_CO2CalcGasConc = value; }
    double GetCO2Gain() const { return m_CO2Gain; }
    void SetCO2Gain(double value) { m_CO2Gain = value; }
    double GetCO2Offset() const { return m_CO2Offset; }
    void SetCO2Offset(double value) { m_CO2Offset = value; }
    double GetCO2PhaseDelay() const { return m_CO2PhaseDelay; }
    void SetCO2PhaseDelay(double value) { m_CO2PhaseDelay = value; }
    double GetCO2Response() const { return m_CO2Response; }
    void SetCO2Response(double value) { m_CO2Response = value; }
    double GetCO2CalCount() const { return m_CO2CalCount; }
    // A double that starts at 1, not 0, after Clear.
    void SetCO2CalCount(double value) { m_CO2CalCount = value; }
    int16_t GetEnvCalcType() const { return m_envCalcType; }
    void SetEnvCalcType(int16_t value) { m_envCalcType = value; }
    int16_t GetFlowCalcType() const { return m_flowCalcType; }
    void SetFlowCalcType(int16_t value) { m_flowCalcType = value; }
    // Non-zero: the second gas set is the active one.
    int32_t GetGasConc2Flag() const { return m_gasConc2Flag; }
    // Switches the set for O2 and CO2 together and moves no concentrations between the sets. When
    // filling a record, call this before the concentration setters, or the values land in the set
    // that was active before.
    void SetGasConc2Flag(int32_t value) { m_gasConc2Flag = value; }
    const std::string& GetO2SerialNum() const { return m_O2SerialNum; }
    void SetO2SerialNum(const std::string& value) { m_O2SerialNum = value; }
    double GetO2CalcGasConc() const { return m_O2CalcGasConc; }
    void SetO2CalcGasConc(double value) { m_O2CalcGasConc = value; }
    double GetO2Gain() const { return m_O2Gain; }
    void SetO2Gain(double value) { m_O2Gain = value; }
    double GetO2Offset() const { return m_O2Offset; }
    void SetO2Offset(double value) { m_O2Offset = value; }
    double GetO2PhaseDelay() const { return m_O2PhaseDelay; }
    void SetO2PhaseDelay(double value) { m_O2PhaseDelay = value; }
    double GetO2Response() const { return m_O2Response; }
    void SetO2Response(double value) { m_O2Response = value; }
    double GetO2GroundV() const { return m_O2GroundV; }
    void SetO2GroundV(double value) { m_O2GroundV = value; }
    const std::string& GetQRSPTCode() const { return m_QRSPTCode; }
    void SetQRSPTCode(const std::string& value) { m_QRSPTCode = value; }
    // Coherence values of the forced-oscillation calibration.
    std::vector<double>& GetFOTCoheranceData() { return m_FOTCoheranceData; }
    const std::vector<double>& GetFOTCoheranceData() const { return m_FOTCoheranceData; }
    // Copies the whole vector, including its length; an empty argument leaves the record without
    // coherence values.
    void SetFOTCoheranceData(const std::vector<double>& value) { m_FOTCoheranceData = value; }
    QVXStoreKey& GetStudyGUID() { return m_studyGUID; }
    const QVXStoreKey& GetStudyGUID() const { return m_studyGUID; }
    // Refers to a study and takes no part in the record's own key; Clear empties both.
    void SetStudyGUID(const QVXStoreKey& key) { m_studyGUID = key; }

private:
    QVXStoreKey m_key;
    QVXFlowCalSourceData m_flowCalSourceData;
    QVXOleDateTime m_calibrationDateTime;
    QVXOleDateTime m_environmentCalTime;
    QVXOleDateTime m_pneumotachCalTime;
    QVXOleDateTime m_boxPressureCalTime;
    QVXOleDateTime m_mouthPressureCalTime;
    QVXOleDateTime m_N2CalTime;
    QVXOleDateTime m_O2CO2CalTime;
    QVXOleDateTime m_mipMepCalTime;
    QVXOleDateTime m_FOTCalTime;
    QVXHardware m_hardware;
    QVXWorkstation m_workstation;
    std::string m_hwSerialNum;
    double m_temperature = 0.0;
    double m_barPressure = 0.0;
    double m_humidity = 0.0;
    double m_syringe = 0.0;
    double m_boxVolume = 0.0;
    double m_pumpVolume = 0.0;
    double m_spiroExpFactor = 0.0;
    double m_spiroExpMean = 0.0;
    double m_spiroExpRange = 0.0;
    double m_spiroExpError = 0.0;
    double m_spiroInsFactor = 0.0;
    double m_spiroInsMean = 0.0;
    double m_spiroInsRange = 0.0;
    double m_spiroInsError = 0.0;
    double m_mouthPressureGain = 0.0;
    double m_mouthRefPressure = 0.0;
    double m_mouthZeroOffset = 0.0;
    double m_N2PhaseDelay = 0.0;
    double m_N2Response = 0.0;
    // Must match the value assigned in Clear.
    double m_N2Gain = 10.0;
    double m_N2Offset = 0.0;
    double m_mipPressureGain = 0.0;
    double m_mipZeroOffset = 0.0;
    double m_mipRefPressure = 0.0;
    double m_boxFrequency = 0.0;
    double m_boxPressureGain = 0.0;
    double m_boxZeroOffset = 0.0;
    int16_t m_analyzerCalcType = 0;
    double m_O2CO2SampPr = 0.0;
    std::string m_CO2SerialNum;
    double m_CO2CalcGasConc = 0.0;
    double m_CO2Gain = 0.0;
    double m_CO2Offset = 0.0;
    double m_CO2PhaseDelay = 0.0;
    // The set used while m_gasConc2Flag is non-zero. No accessor names a set directly, so this
    // value is reached only through the flag.
    double m_CO2RefGasConcSet2 = NotMeasured;
    double m_CO2Response = 0.0;
    double m_CO2CalCount = 1.0;
    int16_t m_envCalcType = 0;
    int16_t m_flowCalcType = 0;
    // Tested only for zero or non-zero, so 1 and 2 select the same set.
    int32_t m_gasConc2Flag = 1;
    std::string m_O2SerialNum;
    double m_O2CalcGasConc = 0.0;
    double m_O2Gain = 0.0;
    double m_O2Offset = 0.0;
    double m_O2PhaseDelay = 0.0;
    double m_O2RefGasConcSet2 = NotMeasured;
    double m_O2Response = 0.0;
    double m_O2GroundV = 0.0;
    std::string m_QRSPTCode;
    std::vector<double> m_FOTCoheranceData;
    // The set used while the flag is 0. It keeps its value while the second set is active and
    // shows up again when the flag goes back to 0.
    double m_CO2RefGasConcSet1 = NotMeasured;
    double m_O2RefGasConcSet1 = NotMeasured;
    QVXStoreKey m_studyGUID;
};
