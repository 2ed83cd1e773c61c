#pragma once

#include "QVXDomainObject.h"

#include <cstdint>

// The race factors of one variable (a row of RaceCorrection).
class QVXRaceCorrection : public QVXDomainObject
{
public:
    QVXRaceCorrection();
    QVXRaceCorrection(const QVXRaceCorrection& other) = default;
    // Copies the variable id and the factors only: the target keeps its
    // own modified and exists flags.
    QVXRaceCorrection& operator=(const QVXRaceCorrection& other);
    // Moves relocate the whole record, flags included, so items keep their
    // flags when a collection's array shifts them.
    QVXRaceCorrection(QVXRaceCorrection&& other) = default;
    QVXRaceCorrection& operator=(QVXRaceCorrection&& other) = default;
    ~QVXRaceCorrection() override = default;

    // Variable id 0 and every factor 1.0, which changes nothing.
    void Clear() override;

    // ParamsDefID of the variable the factors apply to.
    int32_t GetVariableId() const { return m_variableId; }
    void SetVariableId(int32_t variableId) { m_variableId = variableId; }
    double GetCaucasian() const { return m_caucasian; }
    void SetCaucasian(double factor) { m_caucasian = factor; }
    double GetBlack() const { return m_black; }
    void SetBlack(double factor) { m_black = factor; }
    double GetHispanic() const { return m_hispanic; }
    void SetHispanic(double factor) { m_hispanic = factor; }
    double GetAsian() const { return m_asian; }
    void SetAsian(double factor) { m_asian = factor; }

private:
    int32_t m_variableId = 0;
    double m_caucasian = 1.0;
    double m_black = 1.0;
    double m_hispanic = 1.0;
    double m_asian = 1.0;
};
