#pragma once

#include "QVXBlobData.h"
#include "QVXDomainObject.h"
#include "QVXRole.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// A person who works with the system: technician, doctor or other staff,
// with the login, password and role that the calculation server checks.
//
// The password itself is never kept: the record carries the stored one-way
// hash of it, loaded and stored as it is. The password and confirmation
// members hold only a password newly typed in a dialog; a store replaces the
// hash with the hash of that password when there is one and otherwise
// keeps the stored hash.
class QVXStaff : public QVXDomainObject
{
public:
    // Staff types.
    static constexpr int32_t Technician = 0;
    static constexpr int32_t Doctor = 1;
    static constexpr int32_t OtherStaff = 2;
    static constexpr int32_t NoTypeChosen = 3;

    // Validation codes, in the order the rules are checked.
    static constexpr int32_t LastNameMissing = 1;
    static constexpr int32_t TypeMissing = 11;
    static constexpr int32_t PFInterpDoctorMissing = 12;
    static constexpr int32_t EXInterpDoctorMissing = 13;
    static constexpr int32_t NBGInterpDoctorMissing = 14;
    static constexpr int32_t IDNumMissing = 2;
    static constexpr int32_t LoginMissing = 5;
    static constexpr int32_t LoginTooShort = 6;
    static constexpr int32_t RoleNameMissing = 7;
    static constexpr int32_t PasswordsDiffer = 16;

    // Logins shorter than this are refused.
    static constexpr size_t MinimumLoginLength = 5;

    QVXStaff();
    QVXStaff(const QVXStaff& other) = default;
    QVXStaff& operator=(const QVXStaff& other) = default;
    ~QVXStaff() override = default;

    // Empty texts and hash, no key, not deleted, role cleared, no type
    // chosen, no interpreting doctors, empty configuration.
    void Clear() override;
    // The first rule that fails sets its code:
    //  1 no last name; 11 no type chosen; a doctor without a PF (12), an
    //  exercise (13) or an NBG (14) interpreting doctor; 2 no ID number;
    //  5 a password or a named role without a login; 6 a login shorter than
    //  five characters; 7 a login with an unnamed role; 16 a typed password
    //  and its confirmation that differ.
    bool Validate(QVXValidationError& error) const override;

    const std::string& GetIDNum() const { return m_IDNum; }
    void SetIDNum(const std::string& IDNum) { m_IDNum = IDNum; }
    const std::string& GetLastName() const { return m_lastName; }
    void SetLastName(const std::string& lastName) { m_lastName = lastName; }
    const std::string& GetFirstName() const { return m_firstName; }
    void SetFirstName(const std::string& firstName) { m_firstName = firstName; }
    const std::string& GetLogin() const { return m_login; }
    void SetLogin(const std::string& login) { m_login = login; }

    // A newly typed password and its retyped confirmation; both empty when
    // none was typed.
    const std::string& GetPassword() const { return m_password; }
    void SetPassword(const std::string& password) { m_password = password; }
    const std::string& GetPasswordConfirmation() const { return m_passwordConfirmation; }
    void SetPasswordConfirmation(const std::string& confirmation) { m_passwordConfirmation = confirmation; }

    // The stored hash, as the data store reads and writes it; empty when the
    // member has no password.
    const std::string& GetPasswordHash() const { return m_passwordHash; }
    void SetPasswordHash(const std::string& hash) { m_passwordHash = hash; }

    // Whether a new password was typed.
    bool HasNewPassword() const { return !m_password.empty(); }
    // Whether the member has a password: a stored one or a new one.
    bool HasPassword() const { return HasNewPassword() || !m_passwordHash.empty(); }
    // What a store does before it writes the hash: a newly typed password
    // replaces the stored hash with its own, and the typed password and its
    // confirmation are emptied; without one the stored hash stays. False when
    // the confirmation differs or hashing failed; the record is then unchanged.
    bool HashNewPassword();
    // Whether a password typed at login or for a password change is the
    // member's stored one. An empty stored hash matches nothing.
    bool VerifyPassword(const std::string& typedPassword) const;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    bool GetDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }
    QVXRole& GetRole() { return m_role; }
    const QVXRole& GetRole() const { return m_role; }
    void SetRole(const QVXRole& role) { m_role = role; }
    int32_t GetStaffType() const { return m_staffType; }
    void SetStaffType(int32_t staffType) { m_staffType = staffType; }

    // Interpreting-doctor ids of the member's interpretations; 0 = none.
    uint8_t GetPFInterpDoctorID() const { return m_PFInterpDoctorID; }
    void SetPFInterpDoctorID(uint8_t id) { m_PFInterpDoctorID = id; }
    uint8_t GetEXInterpDoctorID() const { return m_EXInterpDoctorID; }
    void SetEXInterpDoctorID(uint8_t id) { m_EXInterpDoctorID = id; }
    uint8_t GetNBGInterpDoctorID() const { return m_NBGInterpDoctorID; }
    void SetNBGInterpDoctorID(uint8_t id) { m_NBGInterpDoctorID = id; }

    // The member's settings for the review program, kept as an opaque blob.
    QVXBlobData& GetTessalyConfig() { return m_tessalyConfig; }
    const QVXBlobData& GetTessalyConfig() const { return m_tessalyConfig; }
    void SetTessalyConfig(const QVXBlobData& config) { m_tessalyConfig.Copy(config); }

private:
    std::string m_IDNum;
    std::string m_lastName;
    std::string m_firstName;
    std::string m_login;
    std::string m_password;
    std::string m_passwordConfirmation;
    std::string m_passwordHash;
    QVXStoreKey m_key;
    bool m_deleted = false;
    QVXRole m_role;
    int32_t m_staffType = NoTypeChosen;
    uint8_t m_PFInterpDoctorID = 0;
    uint8_t m_EXInterpDoctorID = 0;
    uint8_t m_NBGInterpDoctorID = 0;
    QVXBlobData m_tessalyConfig;
};
