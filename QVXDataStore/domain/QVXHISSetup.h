#pragma once

#include "QVXAvgType.h"
#include "QVXDomainObject.h"
#include "QVXHISDemographicCollection.h"
#include "QVXHISGXBxBCollection.h"
#include "QVXHISGXTestCollection.h"
#include "QVXHISInfoCollection.h"
#include "QVXHISPFTestCollection.h"

#include <array>
#include <cstdint>
#include <string>

// What the suite hands to a hospital information system: the folder it
// writes to, which loops and events go along, the gas-exchange averaging,
// and five lists of the codes and names under which values are passed on.
class QVXHISSetup : public QVXDomainObject
{
public:
    // The include flags, in the order of their columns.
    enum Include
    {
        Loops,
        PreLoops,
        PreInspiratoryLoops,
        PreExpiratoryLoops,
        PreTidalLoops,
        ChallengeLoops,
        ChallengeInspiratoryLoops,
        ChallengeExpiratoryLoops,
        ChallengeTidalLoops,
        PostLoops,
        PostInspiratoryLoops,
        PostExpiratoryLoops,
        PostTidalLoops,
        Events,
        StageMarkerEvents,
        GXAutoEvents,
        CustomEvents,
        OtherEvents,
        IncludeCount
    };

    QVXHISSetup();
    QVXHISSetup(const QVXHISSetup& other) = default;
    QVXHISSetup& operator=(const QVXHISSetup& other) = default;
    ~QVXHISSetup() override = default;

    // Id 0, not active, no folder, every include flag clear, the five lists
    // empty; the averaging stays as it is.
    void Clear() override;

    // 0 means none.
    uint8_t GetSetupID() const { return m_setupID; }
    void SetSetupID(uint8_t setupID) { m_setupID = setupID; }
    bool GetActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    const std::string& GetHISDirectory() const { return m_HISDirectory; }
    void SetHISDirectory(const std::string& directory) { m_HISDirectory = directory; }
    // Reported, and false, for a flag outside the enumeration.
    bool GetInclude(int flag) const;
    void SetInclude(int flag, bool include);

    QVXHISInfoCollection& GetInfo() { return m_info; }
    const QVXHISInfoCollection& GetInfo() const { return m_info; }
    QVXHISDemographicCollection& GetDemographics() { return m_demographics; }
    const QVXHISDemographicCollection& GetDemographics() const { return m_demographics; }
    QVXHISPFTestCollection& GetPFTests() { return m_PFTests; }
    const QVXHISPFTestCollection& GetPFTests() const { return m_PFTests; }
    QVXHISGXTestCollection& GetGXTests() { return m_GXTests; }
    const QVXHISGXTestCollection& GetGXTests() const { return m_GXTests; }
    QVXHISGXBxBCollection& GetGXBxB() { return m_GXBxB; }
    const QVXHISGXBxBCollection& GetGXBxB() const { return m_GXBxB; }
    QVXAvgType& GetAverageType() { return m_averageType; }
    const QVXAvgType& GetAverageType() const { return m_averageType; }

private:
    static bool IsIncludeFlag(int flag) { return flag >= 0 && flag < IncludeCount; }

    uint8_t m_setupID = 0;
    bool m_active = false;
    std::string m_HISDirectory;
    std::array<bool, IncludeCount> m_include{};
    QVXHISInfoCollection m_info;
    QVXHISDemographicCollection m_demographics;
    QVXHISPFTestCollection m_PFTests;
    QVXHISGXTestCollection m_GXTests;
    QVXHISGXBxBCollection m_GXBxB;
    QVXAvgType m_averageType;
};
