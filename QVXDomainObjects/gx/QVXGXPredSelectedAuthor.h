#pragma once

#include "QVXDomainObject.h"
#include "QVXGXPredAuthor.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// The gas-exchange author chosen for one variable, one sex and one group,
// with that author's equation for them. The author is held without its
// equations.
class QVXGXPredSelectedAuthor : public QVXDomainObject
{
public:
    // Sexes.
    static constexpr int32_t Male = 1;
    static constexpr int32_t Female = 2;
    // Groups.
    static constexpr int32_t Pediatric = 0;
    static constexpr int32_t Adult = 1;
    static constexpr int32_t Senior = 2;
    static constexpr int32_t Obese = 3;

    QVXGXPredSelectedAuthor();
    // Both copy the record flags and every member, the author with its own
    // assignment.
    QVXGXPredSelectedAuthor(const QVXGXPredSelectedAuthor& other) = default;
    QVXGXPredSelectedAuthor& operator=(const QVXGXPredSelectedAuthor& other) = default;
    ~QVXGXPredSelectedAuthor() override = default;

    // Author cleared, no key, variable 0, male, pediatric, no equation.
    void Clear() override;
    // The own flag, else whether the embedded author changed.
    bool IsModified() const override;

    QVXGXPredAuthor& GetAuthor() { return m_author; }
    const QVXGXPredAuthor& GetAuthor() const { return m_author; }
    void SetAuthor(const QVXGXPredAuthor& author) { m_author = author; }
    // The item's own identity; the data store does not fill it.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    // GXVariableID.
    int32_t GetGXVariableId() const { return m_GXVariableId; }
    void SetGXVariableId(int32_t GXVariableId) { m_GXVariableId = GXVariableId; }
    // Male or Female.
    int32_t GetSex() const { return m_sex; }
    void SetSex(int32_t sex) { m_sex = sex; }
    // Pediatric, Adult, Senior or Obese.
    int32_t GetGroup() const { return m_group; }
    void SetGroup(int32_t group) { m_group = group; }
    // The chosen author's equation for this variable, sex and group.
    const std::string& GetEquation() const { return m_equation; }
    void SetEquation(const std::string& equation) { m_equation = equation; }

private:
    QVXGXPredAuthor m_author;
    QVXStoreKey m_key;
    int32_t m_GXVariableId = 0;
    int32_t m_sex = Male;
    int32_t m_group = Pediatric;
    std::string m_equation;
};
