#pragma once

#include "QVXDomainObject.h"

#include <array>
#include <cstdint>
#include <string>

// One analyzer model of table Hardware: which test families it can run and
// the timings of its diffusion, plethysmograph and nitrogen tests. A
// workstation and every calibration record hold one by value.
class QVXHardware : public QVXDomainObject
{
public:
    // The indexed settings.
    static constexpr int DLCOSettingCount = 5;
    static constexpr int EmptyChamberTimeIndex = 4;
    static constexpr int ValveDeadSpaceIndex = 5;
    static constexpr int PlethSettingCount = 4;
    static constexpr int N2SettingCount = 2;

    QVXHardware();
    // Both copy the record flags and every member.
    QVXHardware(const QVXHardware& other) = default;
    QVXHardware& operator=(const QVXHardware& other) = default;
    ~QVXHardware() override = default;

    // Every member 0 or empty.
    void Clear() override;

    uint8_t GetHardwareID() const { return m_hardwareID; }
    void SetHardwareID(uint8_t hardwareID) { m_hardwareID = hardwareID; }
    const std::string& GetHardwareDesc() const { return m_hardwareDesc; }
    void SetHardwareDesc(const std::string& hardwareDesc) { m_hardwareDesc = hardwareDesc; }

    // Capability flags, one per test family (non-zero: the model runs it).
    int32_t GetSpirometry() const { return m_spirometry; }
    void SetSpirometry(int32_t value) { m_spirometry = value; }
    int32_t GetPleth() const { return m_pleth; }
    void SetPleth(int32_t value) { m_pleth = value; }
    int32_t GetFRC() const { return m_FRC; }
    void SetFRC(int32_t value) { m_FRC = value; }
    int32_t GetDLCO() const { return m_DLCO; }
    void SetDLCO(int32_t value) { m_DLCO = value; }
    int32_t GetSBN2() const { return m_SBN2; }
    void SetSBN2(int32_t value) { m_SBN2 = value; }
    int32_t GetDeltaCO2() const { return m_deltaCO2; }
    void SetDeltaCO2(int32_t value) { m_deltaCO2 = value; }
    int32_t GetMipMep() const { return m_mipMep; }
    void SetMipMep(int32_t value) { m_mipMep = value; }
    int32_t GetCompliance() const { return m_compliance; }
    void SetCompliance(int32_t value) { m_compliance = value; }
    int32_t GetP100() const { return m_P100; }
    void SetP100(int32_t value) { m_P100 = value; }
    int32_t GetGX() const { return m_GX; }
    void SetGX(int32_t value) { m_GX = value; }
    int32_t GetFOT() const { return m_FOT; }
    void SetFOT(int32_t value) { m_FOT = value; }

    // 0 pre-line flush time, 1 relieve time, 2 flush-line time on entry,
    // 3 valve delay, 4 empty-chamber time.
    int32_t GetDLCOSetting(int index) const;
    void SetDLCOSetting(int index, int32_t value);
    // 4 reads the empty-chamber time, 5 the valve dead space; only the valve
    // dead space is written here.
    double GetDLCOValue(int index) const;
    void SetDLCOValue(int index, double value);
    // 0 mouth, 1 box and 2 flow delay in samples, 3 box calibration pump
    // volume.
    int32_t GetPlethSetting(int index) const;
    void SetPlethSetting(int index, int32_t value);
    // Nitrogen washout correction factor: 0 for people, 1 for the syringe.
    double GetN2Setting(int index) const;
    void SetN2Setting(int index, double value);

private:
    uint8_t m_hardwareID = 0;
    std::string m_hardwareDesc;
    int32_t m_spirometry = 0;
    int32_t m_pleth = 0;
    int32_t m_FRC = 0;
    int32_t m_DLCO = 0;
    int32_t m_SBN2 = 0;
    int32_t m_deltaCO2 = 0;
    int32_t m_mipMep = 0;
    int32_t m_compliance = 0;
    int32_t m_P100 = 0;
    int32_t m_GX = 0;
    int32_t m_FOT = 0;
    std::array<int32_t, DLCOSettingCount> m_DLCOSettings{};
    double m_valveDeadSpace = 0.0;
    std::array<int32_t, PlethSettingCount> m_plethSettings{};
    std::array<double, N2SettingCount> m_N2Settings{};
};
