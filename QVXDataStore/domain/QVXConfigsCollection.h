#pragma once

#include "QVXCollectionOf.h"
#include "QVXConfig.h"

#include <cstdint>

// The stored configurations of one type; the load takes the rows of the
// type this collection names.
class QVXConfigsCollection : public QVXCollectionOf<QVXConfig>
{
public:
    QVXConfigsCollection() : QVXCollectionOf("config") {}

    // A byte value.
    int32_t GetConfigType() const { return m_configType; }
    void SetConfigType(int32_t configType) { m_configType = configType; }

private:
    int32_t m_configType = 0;
};
