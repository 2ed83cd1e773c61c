#pragma once

#include "QVXDomainObject.h"

#include <cstdint>

// The breath averaging that gas-exchange derived data is computed with: the
// method and its two parameters (for the time average, span and step in
// seconds). Passed around by value; never validated or stored on its own.
class QVXAvgType : public QVXDomainObject
{
public:
    QVXAvgType();
    QVXAvgType(const QVXAvgType& other) = default;
    QVXAvgType& operator=(const QVXAvgType& other) = default;
    ~QVXAvgType() override = default;

    // Same method and parameters; the record flags are not compared.
    bool operator==(const QVXAvgType& other) const;

    // Type, X and Y 0.
    void Clear() override;
    // Nothing should ask these: both report and answer false.
    bool Validate(QVXValidationError& error) const override;
    bool IsModified() const override;

    int16_t GetType() const { return m_type; }
    void SetType(int16_t type) { m_type = type; }
    int32_t GetX() const { return m_x; }
    void SetX(int32_t x) { m_x = x; }
    int32_t GetY() const { return m_y; }
    void SetY(int32_t y) { m_y = y; }

private:
    int16_t m_type = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
};
