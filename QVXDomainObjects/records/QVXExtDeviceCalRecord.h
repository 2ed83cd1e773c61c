#pragma once

#include "QVXDomainObject.h"
#include "QVXHardware.h"
#include "QVXOleDateTime.h"
#include "QVXStoreKey.h"
#include "QVXWorkstation.h"

#include <cstdint>

// One stored calibration of a workstation's external devices: for each
// device the id of the device calibrated and, per calibrated channel, gain,
// offset and the two targets it was calibrated against. Always valid; the
// embedded hardware and workstation are not checked here.
class QVXExtDeviceCalRecord : public QVXDomainObject
{
public:
    // The calibration of one channel.
    struct ChannelCalibration
    {
        // Null when the channel was never calibrated.
        QVXOleDateTime date;
        double gain = 0.0;
        double offset = 0.0;
        double target1 = 0.0;
        double target2 = 0.0;

        friend bool operator==(const ChannelCalibration&, const ChannelCalibration&) = default;
    };

    QVXExtDeviceCalRecord();
    // Both copy the record flags and every member.
    QVXExtDeviceCalRecord(const QVXExtDeviceCalRecord& other) = default;
    QVXExtDeviceCalRecord& operator=(const QVXExtDeviceCalRecord& other) = default;
    ~QVXExtDeviceCalRecord() override = default;

    // No key, null times, the hardware and the workstation cleared, every id
    // and value 0.
    void Clear() override;

    // The row id as decimal text.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    const QVXOleDateTime& GetCalibrationDateTime() const { return m_calibrationDateTime; }
    void SetCalibrationDateTime(const QVXOleDateTime& time) { m_calibrationDateTime = time; }
    QVXHardware& GetHardware() { return m_hardware; }
    const QVXHardware& GetHardware() const { return m_hardware; }
    void SetHardware(const QVXHardware& hardware) { m_hardware = hardware; }
    // The workstation calibrated; its key is the row's WorkstationGUID.
    QVXWorkstation& GetWorkstation() { return m_workstation; }
    const QVXWorkstation& GetWorkstation() const { return m_workstation; }
    void SetWorkstation(const QVXWorkstation& workstation) { m_workstation = workstation; }

    int32_t GetTreadmillExternalDeviceID() const { return m_treadmillExternalDeviceID; }
    void SetTreadmillExternalDeviceID(int32_t ID) { m_treadmillExternalDeviceID = ID; }
    ChannelCalibration& GetSpeed() { return m_speed; }
    const ChannelCalibration& GetSpeed() const { return m_speed; }
    void SetSpeed(const ChannelCalibration& calibration) { m_speed = calibration; }
    ChannelCalibration& GetGrade() { return m_grade; }
    const ChannelCalibration& GetGrade() const { return m_grade; }
    void SetGrade(const ChannelCalibration& calibration) { m_grade = calibration; }

    int32_t GetBikeExternalDeviceID() const { return m_bikeExternalDeviceID; }
    void SetBikeExternalDeviceID(int32_t ID) { m_bikeExternalDeviceID = ID; }
    ChannelCalibration& GetWatts() { return m_watts; }
    const ChannelCalibration& GetWatts() const { return m_watts; }
    void SetWatts(const ChannelCalibration& calibration) { m_watts = calibration; }
    ChannelCalibration& GetRPM() { return m_RPM; }
    const ChannelCalibration& GetRPM() const { return m_RPM; }
    void SetRPM(const ChannelCalibration& calibration) { m_RPM = calibration; }

    int32_t GetHRExternalDeviceID() const { return m_HRExternalDeviceID; }
    void SetHRExternalDeviceID(int32_t ID) { m_HRExternalDeviceID = ID; }
    ChannelCalibration& GetHR() { return m_HR; }
    const ChannelCalibration& GetHR() const { return m_HR; }
    void SetHR(const ChannelCalibration& calibration) { m_HR = calibration; }

    int32_t GetBPExternalDeviceID() const { return m_BPExternalDeviceID; }
    void SetBPExternalDeviceID(int32_t ID) { m_BPExternalDeviceID = ID; }
    ChannelCalibration& GetBPsys() { return m_BPsys; }
    const ChannelCalibration& GetBPsys() const { return m_BPsys; }
    void SetBPsys(const ChannelCalibration& calibration) { m_BPsys = calibration; }
    ChannelCalibration& GetBPdia() { return m_BPdia; }
    const ChannelCalibration& GetBPdia() const { return m_BPdia; }
    void SetBPdia(const ChannelCalibration& calibration) { m_BPdia = calibration; }

    int32_t GetSpO2ExternalDeviceID() const { return m_SpO2ExternalDeviceID; }
    void SetSpO2ExternalDeviceID(int32_t ID) { m_SpO2ExternalDeviceID = ID; }
    ChannelCalibration& GetSpO2() { return m_SpO2; }
    const ChannelCalibration& GetSpO2() const { return m_SpO2; }
    void SetSpO2(const ChannelCalibration& calibration) { m_SpO2 = calibration; }

private:
    QVXStoreKey m_key;
    QVXOleDateTime m_calibrationDateTime;
    QVXHardware m_hardware;
    QVXWorkstation m_workstation;
    int32_t m_treadmillExternalDeviceID = 0;
    ChannelCalibration m_speed;
    ChannelCalibration m_grade;
    int32_t m_bikeExternalDeviceID = 0;
    ChannelCalibration m_watts;
    ChannelCalibration m_RPM;
    int32_t m_HRExternalDeviceID = 0;
    ChannelCalibration m_HR;
    int32_t m_BPExternalDeviceID = 0;
    ChannelCalibration m_BPsys;
    ChannelCalibration m_BPdia;
    int32_t m_SpO2ExternalDeviceID = 0;
    ChannelCalibration m_SpO2;
};
