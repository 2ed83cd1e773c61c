/*
 * Holds the equations of one author for one variable and equation type as 24 texts in a single
 * array. Each named getter and setter pair is bound to one fixed array index, so callers pick a
 * race, sex and age group by method name and do not compute an index. The variable id, equation
 * type and author key say which row the texts belong to. Setters only store their value and leave
 * the record flags alone.
 */
#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <array>
#include <cstdint>
#include <string>

// The equations of one author for one variable and equation type (a row of
// PredVariable): one text per race, sex and age group. Its changes are
// tracked by the author's collection, never by the item itself.
class QVXPredVariable : public QVXDomainObject
{
public:
    // 4 races times 2 sexes times 3 age groups. The index is race * 6 + sex * 3 + age group, with
    // each part counted from 0 in the order of the accessors below.
    static constexpr int EquationCount = 24;

    // Runs Clear, so a new item and a cleared one are in the same state.
    QVXPredVariable();
    // Both copy the record flags and every member.
    QVXPredVariable(const QVXPredVariable& other) = default;
    // The array holds the strings by value, so a copy has its own equations and later edits to one
    // item do not reach the other.
    QVXPredVariable& operator=(const QVXPredVariable& other) = default;
    ~QVXPredVariable() override = default;

    // Numbers 0, key and equations empty.
    void Clear() override;
    // Always false.
    bool IsModified() const override;

    // ParamsDefID of the variable definition.
    int32_t GetVariableId() const { return m_variableId; }
    // Together with the type this forms the pair that the author's collection requires to be
    // unique, so changing either can turn a valid collection into one that fails validation.
    void SetVariableId(int32_t variableId) { m_variableId = variableId; }
    // PredVariableType: which of the author's equations for the variable.
    int32_t GetVariableType() const { return m_variableType; }
    void SetVariableType(int32_t variableType) { m_variableType = variableType; }
    // PredAuthorGUID of the owning author.
    QVXStoreKey& GetAuthorKey() { return m_authorKey; }
    // Read-only counterpart of the overload above, through which a caller can change the key in
    // place without SetAuthorKey.
    const QVXStoreKey& GetAuthorKey() const { return m_authorKey; }
    void SetAuthorKey(const QVXStoreKey& authorKey) { m_authorKey = authorKey; }

    // The equations by column: race, then sex, then age group.
    const std::string& GetCaucasianMalePediatric() const { return m_equations[0]; }
    // The text is stored as given, without parsing or checking; an empty string is the cleared
    // state.
    void SetCaucasianMalePediatric(const std::string& equation) { m_equations[0] = equation; }
    const std::string& GetCaucasianMaleAdolescent() const { return m_equations[1]; }
    void SetCaucasianMaleAdolescent(const std::string& equation) { m_equations[1] = equation; }
    const std::string& GetCaucasianMaleAdult() const { return m_equations[2]; }
    void SetCaucasianMaleAdult(const std::string& equation) { m_equations[2] = equation; }
    // Female equations start 3 after the male ones of the same race.
    const std::string& GetCaucasianFemalePediatric() const { return m_equations[3]; }
    void SetCaucasianFemalePediatric(const std::string& equation) { m_equations[3] = equation; }
    const std::string& GetCaucasianFemaleAdolescent() const { return m_equations[4]; }
    void SetCaucasianFemaleAdolescent(const std::string& equation) { m_equations[4] = equation; }
    const std::string& GetCaucasianFemaleAdult() const { return m_equations[5]; }
    void SetCaucasianFemaleAdult(const std::string& equation) { m_equations[5] = equation; }
    // Second race block, indexes 6 to 11.
    const std::string& GetBlackMalePediatric() const { return m_equations[6]; }
    void SetBlackMalePediatric(const std::string& equation) { m_equations[6] = equation; }
    const std::string& GetBlackMaleAdolescent() const { return m_equations[7]; }
    void SetBlackMaleAdolescent(const std::string& equation) { m_equations[7] = equation; }
    const std::string& GetBlackMaleAdult() const { return m_equations[8]; }
    void SetBlackMaleAdult(const std::string& equation) { m_equations[8] = equation; }
    const std::string& GetBlackFemalePediatric() const { return m_equations[9]; }
    void SetBlackFemalePediatric(const std::string& equation) { m_equations[9] = equation; }
    const std::string& GetBlackFemaleAdolescent() const { return m_equations[10]; }
    void SetBlackFemaleAdolescent(const std::string& equation) { m_equations[10] = equation; }
    const std::string& GetBlackFemaleAdult() const { return m_equations[11]; }
    void SetBlackFemaleAdult(const std::string& equation) { m_equations[11] = equation; }
    // Third race block, indexes 12 to 17. For example, the Hispanic female adolescent equation is
    // at 2 * 6 + 1 * 3 + 1 = 16.
    const std::string& GetHispanicMalePediatric() const { return m_equations[12]; }
    void SetHispanicMalePediatric(const std::string& equation) { m_equations[12] = equation; }
    const std::string& GetHispanicMaleAdolescent() const { return m_equations[13]; }
    void SetHispanicMaleAdolescent(const std::string& equation) { m_equations[13] = equation; }
    const std::string& GetHispanicMaleAdult() const { return m_equations[14]; }
    void SetHispanicMaleAdult(const std::string& equation) { m_equations[14] = equation; }
    const std::string& GetHispanicFemalePediatric() const { return m_equations[15]; }
    void SetHispanicFemalePediatric(const std::string& equation) { m_equations[15] = equation; }
    const std::string& GetHispanicFemaleAdolescent() const { return m_equations[16]; }
    void SetHispanicFemaleAdolescent(const std::string& equation) { m_equations[16] = equation; }
    const std::string& GetHispanicFemaleAdult() const { return m_equations[17]; }
    void SetHispanicFemaleAdult(const std::string& equation) { m_equations[17] = equation; }
    // Last race block, indexes 18 to 23, which ends exactly at EquationCount - 1.
    const std::string& GetAsianMalePediatric() const { return m_equations[18]; }
    void SetAsianMalePediatric(const std::string& equation) { m_equations[18] = equation; }
    const std::string& GetAsianMaleAdolescent() const { return m_equations[19]; }
    void SetAsianMaleAdolescent(const std::string& equation) { m_equations[19] = equation; }
    const std::string& GetAsianMaleAdult() const { return m_equations[20]; }
    void SetAsianMaleAdult(const std::string& equation) { m_equations[20] = equation; }
    const std::string& GetAsianFemalePediatric() const { return m_equations[21]; }
    void SetAsianFemalePediatric(const std::string& equation) { m_equations[21] = equation; }
    const std::string& GetAsianFemaleAdolescent() const { return m_equations[22]; }
    void SetAsianFemaleAdolescent(const std::string& equation) { m_equations[22] = equation; }
    // The getters return references into this item, so the text seen through one changes with the
    // next set or Clear, and the reference must not outlive the item.
    const std::string& GetAsianFemaleAdult() const { return m_equations[23]; }
    void SetAsianFemaleAdult(const std::string& equation) { m_equations[23] = equation; }

private:
    int32_t m_variableId = 0;
    int32_t m_variableType = 0;
    // Refers to the owning author by key only; the item holds no pointer to the author.
    QVXStoreKey m_authorKey;
    // In column order: CaucasianMalePediatric ... AsianFemaleAdult.
    std::array<std::string, EquationCount> m_equations;
};
