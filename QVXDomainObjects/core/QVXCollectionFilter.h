#pragma once

#include <cstdint>

// Which rows the data store loads into a collection.
class QVXCollectionFilter
{
public:
    // Load into an efforts collection only the rows that reports use (the
    // selected or artificial results and the predicted row). Any other mode
    // loads every row.
    static constexpr int32_t ReportEffortsOnly = 1;

    QVXCollectionFilter() = default;

    // Mode 0: every row.
    void Clear();

    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    // Set by a load that left the traces out: storing such a collection
    // would write the efforts without them.
    bool IsLoadedLight() const { return m_loadedLight; }
    void SetLoadedLight(bool light) { m_loadedLight = light; }

private:
    int32_t m_mode = 0;
    bool m_loadedLight = false;
};
