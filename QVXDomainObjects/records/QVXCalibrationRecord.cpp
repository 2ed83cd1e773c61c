/*
 * Puts a calibration record into its blank state and steers each reference gas concentration to
 * one of two stored sets. The constructor runs the same Clear that callers use, so a new record
 * and a reused one start from equal values. The concentration accessors test m_gasConc2Flag at the
 * time of the call, so the flag has to be right before a concentration is read or written.
 */
#include "QVXCalibrationRecord.h"

QVXCalibrationRecord::QVXCalibrationRecord()
{
    Clear();
}

void QVXCalibrationRecord::Clear()
{
    m_key.Clear();
    m_flowCalSourceData.Clear();
    m_calibrationDateTime = QVXOleDateTime();
    m_environmentCalTime = QVXOleDateTime();
    m_pneumotachCalTime = QVXOleDateTime();
    m_boxPressureCalTime = QVXOleDateTime();
    m_mouthPressureCalTime = QVXOleDateTime();
    m_N2CalTime = QVXOleDateTime();
    m_O2CO2CalTime = QVXOleDateTime();
    m_mipMepCalTime = QVXOleDateTime();
    m_FOTCalTime = QVXOleDateTime();
    m_hardware.Clear();
    m_workstation.Clear();
    m_hwSerialNum.clear();
    m_temperature = 0.0;
    m_barPressure = 0.0;
    m_humidity = 0.0;
    m_syringe = 0.0;
    m_boxVolume = 0.0;
    m_pumpVolume = 0.0;
    m_spiroExpFactor = 0.0;
    m_spiroExpMean = 0.0;
    m_spiroExpRange = 0.0;
    m_spiroExpError = 0.0;
    m_spiroInsFactor = 0.0;
    m_spiroInsMean = 0.0;
    m_spiroInsRange = 0.0;
    m_spiroInsError = 0.0;
    m_mouthPressureGain = 0.0;
    m_mouthRefPressure = 0.0;
    m_mouthZeroOffset = 0.0;
    m_N2PhaseDelay = 0.0;
    m_N2Response = 0.0;
    // Blank is not zero here, so a gain of 0 can't serve as the sign of an unset record.
    m_N2Gain = 10.0;
    m_N2Offset = 0.0;
    m_mipPressureGain = 0.0;
    m_mipZeroOffset = 0.0;
    m_mipRefPressure = 0.0;
    m_boxFrequency = 0.0;
    m_boxPressureGain = 0.0;
    m_boxZeroOffset = 0.0;
    m_analyzerCalcType = 0;
    m_O2CO2SampPr = 0.0;
    m_CO2SerialNum.clear();
    m_CO2CalcGasConc = 0.0;
    m_CO2Gain = 0.0;
    m_CO2Offset = 0.0;
    m_CO2PhaseDelay = 0.0;
    m_CO2RefGasConcSet2 = NotMeasured;
    m_CO2Response = 0.0;
    m_CO2CalCount = 1.0;
    m_envCalcType = 0;
    m_flowCalcType = 0;
    // With 1 here the accessors address the Set2 members right after a Clear.
    m_gasConc2Flag = 1;
    m_O2SerialNum.clear();
    m_O2CalcGasConc = 0.0;
    m_O2Gain = 0.0;
    m_O2Offset = 0.0;
    m_O2PhaseDelay = 0.0;
    m_O2RefGasConcSet2 = NotMeasured;
    m_O2Response = 0.0;
    m_O2GroundV = 0.0;
    m_QRSPTCode.clear();
    // Swapping with an empty temporary gives up the buffer, while clear() would keep its capacity
    // in a reused record.
    std::vector<double>().swap(m_FOTCoheranceData);
    m_CO2RefGasConcSet1 = NotMeasured;
    m_O2RefGasConcSet1 = NotMeasured;
    m_studyGUID.Clear();
    QVXDomainObject::Clear();
}

double QVXCalibrationRecord::GetO2RefGasConc() const
{
    // With flag 1, Set2 at 16.0 and Set1 at -1.0 this returns 16.0; with flag 0 it returns -1.0.
    return m_gasConc2Flag != 0 ? m_O2RefGasConcSet2 : m_O2RefGasConcSet1;
}

void QVXCalibrationRecord::SetO2RefGasConc(double concentration)
{
    (m_gasConc2Flag != 0 ? m_O2RefGasConcSet2 : m_O2RefGasConcSet1) = concentration;
}

double QVXCalibrationRecord::GetCO2RefGasConc() const
{
    return m_gasConc2Flag != 0 ? m_CO2RefGasConcSet2 : m_CO2RefGasConcSet1;
}

void QVXCalibrationRecord::SetCO2RefGasConc(double concentration)
{
    (m_gasConc2Flag != 0 ? m_CO2RefGasConcSet2 : m_CO2RefGasConcSet1) = concentration;
}
