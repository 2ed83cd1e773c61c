#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// The equations of one gas-exchange author for one variable (a row of
// GXPredVariable): one text per sex and group. Its changes are tracked by
// the author's collection, never by the item itself.
class QVXGXPredVariable : public QVXDomainObject
{
public:
    QVXGXPredVariable();
    // Both copy the record flags and every member.
    QVXGXPredVariable(const QVXGXPredVariable& other) = default;
    QVXGXPredVariable& operator=(const QVXGXPredVariable& other) = default;
    ~QVXGXPredVariable() override = default;

    // Id 0, key unset, equations empty.
    void Clear() override;
    // Always false.
    bool IsModified() const override;

    // GXVariableID.
    int32_t GetGXVariableId() const { return m_GXVariableId; }
    void SetGXVariableId(int32_t GXVariableId) { m_GXVariableId = GXVariableId; }
    // GXPredAuthorGUID of the owning author.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }

    // The equations by column; held with senior before adult.
    const std::string& GetMalePediatric() const { return m_malePediatric; }
    void SetMalePediatric(const std::string& equation) { m_malePediatric = equation; }
    const std::string& GetMaleSenior() const { return m_maleSenior; }
    void SetMaleSenior(const std::string& equation) { m_maleSenior = equation; }
    const std::string& GetMaleAdult() const { return m_maleAdult; }
    void SetMaleAdult(const std::string& equation) { m_maleAdult = equation; }
    const std::string& GetMaleObese() const { return m_maleObese; }
    void SetMaleObese(const std::string& equation) { m_maleObese = equation; }
    const std::string& GetFemalePediatric() const { return m_femalePediatric; }
    void SetFemalePediatric(const std::string& equation) { m_femalePediatric = equation; }
    const std::string& GetFemaleSenior() const { return m_femaleSenior; }
    void SetFemaleSenior(const std::string& equation) { m_femaleSenior = equation; }
    const std::string& GetFemaleAdult() const { return m_femaleAdult; }
    void SetFemaleAdult(const std::string& equation) { m_femaleAdult = equation; }
    const std::string& GetFemaleObese() const { return m_femaleObese; }
    void SetFemaleObese(const std::string& equation) { m_femaleObese = equation; }

private:
    int32_t m_GXVariableId = 0;
    QVXStoreKey m_key;
    std::string m_malePediatric;
    std::string m_maleSenior;
    std::string m_maleAdult;
    std::string m_maleObese;
    std::string m_femalePediatric;
    std::string m_femaleSenior;
    std::string m_femaleAdult;
    std::string m_femaleObese;
};
