/*
 * Returns an external device calibration to its blank state, both for a new record and for one
 * that is reused.
 */
#include "QVXExtDeviceCalRecord.h"

QVXExtDeviceCalRecord::QVXExtDeviceCalRecord()
{
    Clear();
}

void QVXExtDeviceCalRecord::Clear()
{
    m_key.Clear();
    m_calibrationDateTime = QVXOleDateTime();
    m_hardware.Clear();
    m_workstation.Clear();
    m_treadmillExternalDeviceID = 0;
    // Assigning a default-constructed channel resets its date, gain, offset and targets in one
    // step.
    m_speed = ChannelCalibration();
    m_grade = ChannelCalibration();
    m_bikeExternalDeviceID = 0;
    m_watts = ChannelCalibration();
    m_RPM = ChannelCalibration();
    m_HRExternalDeviceID = 0;
    m_HR = ChannelCalibration();
    m_BPExternalDeviceID = 0;
    m_BPsys = ChannelCalibration();
    m_BPdia = ChannelCalibration();
    m_SpO2ExternalDeviceID = 0;
    m_SpO2 = ChannelCalibration();
    QVXDomainObject::Clear();
}
