#pragma once

#include "QVXDomainObject.h"
#include "QVXFOTFilterData.h"

#include <cstdint>
#include <string>

// One catalogued bacterial filter of the forced-oscillation test, with the
// frequency response that is subtracted from a measurement made through it.
class QVXFOTBacterialFilter : public QVXDomainObject
{
public:
    QVXFOTBacterialFilter();
    // Both copy the record flags and every member, the response by value.
    QVXFOTBacterialFilter(const QVXFOTBacterialFilter& other) = default;
    QVXFOTBacterialFilter& operator=(const QVXFOTBacterialFilter& other) = default;
    ~QVXFOTBacterialFilter() override = default;

    // Id -1, empty texts, the response cleared.
    void Clear() override;

    int32_t GetID() const { return m_ID; }
    void SetID(int32_t ID) { m_ID = ID; }
    const std::string& GetFilterName() const { return m_filterName; }
    void SetFilterName(const std::string& filterName) { m_filterName = filterName; }
    // Part number.
    const std::string& GetFilterPN() const { return m_filterPN; }
    void SetFilterPN(const std::string& filterPN) { m_filterPN = filterPN; }
    const QVXFOTFilterData& GetFilterData() const { return m_filterData; }
    void SetFilterData(const QVXFOTFilterData& filterData) { m_filterData = filterData; }

private:
    int32_t m_ID = -1;
    std::string m_filterName;
    std::string m_filterPN;
    QVXFOTFilterData m_filterData;
};
