#pragma once

#include "QVXDomainObject.h"

#include <array>
#include <cstdint>
#include <string>

// One analyzer model: which test families it can run and the timings of
// its diffusion, plethysmograph and nitrogen tests. A workstation embeds
// the record of its analyzer.
class QVXHardware : public QVXDomainObject
{
public:
    static constexpr int32_t DLCOSettingCount = 5;
    static constexpr int32_t EmptyChamberTimeIndex = 4;
    static constexpr int32_t ValveDeadSpaceIndex = 5;
    static constexpr int32_t PlethSettingCount = 4;
    static constexpr int32_t N2SettingCount = 2;

    QVXHardware();
    QVXHardware(const QVXHardware& other) = default;
    QVXHardware& operator=(const QVXHardware& other) = default;
    ~QVXHardware() override = default;

    // Every member 0 or empty.
    void Clear() override;

    uint8_t GetHardwareID() const { return m_hardwareID; }
    void SetHardwareID(uint8_t hardwareID) { m_hardwareID = hardwareID; }
    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }

    // What the analyzer can do, one flag per test family.
    bool GetSpirometry() const { return m_spirometry; }
    void SetSpirometry(bool capable) { m_spirometry = capable; }
    bool GetPleth() const { return m_pleth; }
    void SetPleth(bool capable) { m_pleth = capable; }
    bool GetFRC() const { return m_FRC; }
    void SetFRC(bool capable) { m_FRC = capable; }
    bool GetDLCO() const { return m_DLCO; }
    void SetDLCO(bool capable) { m_DLCO = capable; }
    bool GetSBN2() const { return m_SBN2; }
    void SetSBN2(bool capable) { m_SBN2 = capable; }
    bool GetDeltaCO2() const { return m_deltaCO2; }
    void SetDeltaCO2(bool capable) { m_deltaCO2 = capable; }
    bool GetMipMep() const { return m_mipMep; }
    void SetMipMep(bool capable) { m_mipMep = capable; }
    bool GetCompliance() const { return m_compliance; }
    void SetCompliance(bool capable) { m_compliance = capable; }
    bool GetP100() const { return m_P100; }
    void SetP100(bool capable) { m_P100 = capable; }
    bool GetGX() const { return m_GX; }
    void SetGX(bool capable) { m_GX = capable; }
    bool GetFOT() const { return m_FOT; }
    void SetFOT(bool capable) { m_FOT = capable; }

    // DLCO settings 0 to 4: pre-line flush time, relieve time, flush-line
    // time on entry, valve delay, empty-chamber time. Another index is
    // reported; it reads 0 and changes nothing.
    int32_t GetDLCOSetting(int index) const;
    void SetDLCOSetting(int index, int32_t value);
    // DLCO value 4 is the empty-chamber time as a double, value 5 the valve
    // dead space; only the dead space is set this way.
    double GetDLCOValue(int index) const;
    void SetDLCOValue(int index, double value);
    // Pleth settings 0 to 3: mouth, box and flow delay in samples, box
    // calibration pump volume.
    int32_t GetPlethSetting(int index) const;
    void SetPlethSetting(int index, int32_t value);
    // N2 settings 0 and 1: washout correction factor for people, for the
    // syringe.
    double GetN2Setting(int index) const;
    void SetN2Setting(int index, double value);

private:
    uint8_t m_hardwareID = 0;
    std::string m_description;
    bool m_spirometry = false;
    bool m_pleth = false;
    bool m_FRC = false;
    bool m_DLCO = false;
    bool m_SBN2 = false;
    bool m_deltaCO2 = false;
    bool m_mipMep = false;
    bool m_compliance = false;
    bool m_P100 = false;
    bool m_GX = false;
    bool m_FOT = false;
    std::array<int32_t, DLCOSettingCount> m_DLCOSettings{};
    double m_valveDeadSpace = 0.0;
    std::array<int32_t, PlethSettingCount> m_plethSettings{};
    std::array<double, N2SettingCount> m_N2Settings{};
};
