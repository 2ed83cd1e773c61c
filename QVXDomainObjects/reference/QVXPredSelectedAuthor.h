#pragma once

#include "QVXDomainObject.h"
#include "QVXPredAuthor.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// The author chosen for one variable, one sex and one age band, with that
// author's equations for them, one per race.
class QVXPredSelectedAuthor : public QVXDomainObject
{
public:
    static constexpr int32_t Male = 1;
    static constexpr int32_t Female = 2;
    static constexpr int32_t Pediatric = 0;
    static constexpr int32_t Adolescent = 1;
    static constexpr int32_t Adult = 2;

    QVXPredSelectedAuthor();
    QVXPredSelectedAuthor(const QVXPredSelectedAuthor& other) = default;
    // Copies the author (with its own assignment), the key, the numbers and
    // the equations: the target keeps its own modified and exists flags.
    QVXPredSelectedAuthor& operator=(const QVXPredSelectedAuthor& other);
    // Moves relocate the whole record, flags included, so items keep their
    // flags when a collection's array shifts them.
    QVXPredSelectedAuthor(QVXPredSelectedAuthor&& other) = default;
    QVXPredSelectedAuthor& operator=(QVXPredSelectedAuthor&& other) = default;
    ~QVXPredSelectedAuthor() override = default;

    // Author cleared, no key, numbers 0 except sex 1 (male), no equations.
    void Clear() override;
    // The own flag, else whether the embedded author changed.
    bool IsModified() const override;

    QVXPredAuthor& GetAuthor() { return m_author; }
    const QVXPredAuthor& GetAuthor() const { return m_author; }
    void SetAuthor(const QVXPredAuthor& author) { m_author = author; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    // ParamsDefID of the variable.
    int32_t GetVariableId() const { return m_variableId; }
    void SetVariableId(int32_t variableId) { m_variableId = variableId; }
    // PredVariableType of the chosen equation.
    int32_t GetEquationType() const { return m_equationType; }
    void SetEquationType(int32_t equationType) { m_equationType = equationType; }
    // Male or Female.
    int32_t GetSex() const { return m_sex; }
    void SetSex(int32_t sex) { m_sex = sex; }
    // Pediatric, Adolescent or Adult.
    int32_t GetAgeBand() const { return m_ageBand; }
    void SetAgeBand(int32_t ageBand) { m_ageBand = ageBand; }
    const std::string& GetCaucasian() const { return m_caucasian; }
    void SetCaucasian(const std::string& equation) { m_caucasian = equation; }
    const std::string& GetBlack() const { return m_black; }
    void SetBlack(const std::string& equation) { m_black = equation; }
    const std::string& GetHispanic() const { return m_hispanic; }
    void SetHispanic(const std::string& equation) { m_hispanic = equation; }
    const std::string& GetAsian() const { return m_asian; }
    void SetAsian(const std::string& equation) { m_asian = equation; }

private:
    QVXPredAuthor m_author;
    QVXStoreKey m_key;
    int32_t m_variableId = 0;
    int32_t m_equationType = 0;
    int32_t m_sex = Male;
    int32_t m_ageBand = Pediatric;
    std::string m_caucasian;
    std::string m_black;
    std::string m_hispanic;
    std::string m_asian;
};
