/*
 * Resets and checks staff records and turns a newly typed password into the stored hash. Validate
 * stops at the first broken rule and leaves its code in the caller's error object, without
 * changing the record. HashNewPassword replaces the hash that VerifyPassword later checks a typed
 * password against.
 */
#include "QVXStaff.h"

#include "QVXPasswordHash.h"

namespace
{
// Characters, not bytes: a UTF-8 continuation byte starts no character.
size_t CharacterCount(const std::string& text)
{
    size_t count = 0;
    for (const char byte : text)
    {
        // Continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 for them: a two-byte
        // C3 A9 counts as one character. Without the cast, a signed char would be sign-extended
        // and never equal 0x80.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}
} // namespace

QVXStaff::QVXStaff()
{
    Clear();
}

void QVXStaff::Clear()
{
    m_IDNum.clear();
    m_lastName.clear();
    m_firstName.clear();
    m_login.clear();
    m_password.clear();
    m_passwordConfirmation.clear();
    m_passwordHash.clear();
    m_key.Clear();
    m_deleted = false;
    m_role.Clear();
    m_staffType = NoTypeChosen;
    m_PFInterpDoctorID = 0;
    m_EXInterpDoctorID = 0;
    m_NBGInterpDoctorID = 0;
    m_tessalyConfig.Free();
    QVXDomainObject::Clear();
}

bool QVXStaff::Validate(QVXValidationError& error) const
{
    // Writes the code only on failure; a passing record leaves the error object untouched.
    auto fail = [&error](int32_t code)
    {
        error.errorCode = code;
        return false;
    };

    if (m_lastName.empty())
        return fail(LastNameMissing);
    if (m_staffType == NoTypeChosen)
        return fail(TypeMissing);
    if (m_staffType == Doctor)
    {
        if (m_PFInterpDoctorID == 0)
            return fail(PFInterpDoctorMissing);
        if (m_EXInterpDoctorID == 0)
            return fail(EXInterpDoctorMissing);
        if (m_NBGInterpDoctorID == 0)
            return fail(NBGInterpDoctorMissing);
    }
    if (m_IDNum.empty())
        return fail(IDNumMissing);
    // A stored password counts as much as a new one: whoever has a password
    // must have a login to use it with.
    if (m_login.empty() && (HasPassword() || !m_role.GetName().empty()))
        return fail(LoginMissing);
    // An empty login gets this far only without a password and a named role, and is then accepted.
    if (!m_login.empty())
    {
        if (CharacterCount(m_login) < MinimumLoginLength)
            return fail(LoginTooShort);
        if (m_role.GetName().empty())
            return fail(RoleNameMissing);
    }
    if (m_password != m_passwordConfirmation)
        return fail(PasswordsDiffer);
    return true;
}

bool QVXStaff::HashNewPassword()
{
    if (!HasNewPassword())
        return true;
    // A mistyped password must never become the stored one.
    if (m_password != m_passwordConfirmation)
        return false;
    // Hashing into a local keeps the stored hash and the typed texts intact when the call fails.
    std::string hash;
    if (!QVXPasswordHash::Hash(m_password, hash))
        return false;
    m_passwordHash = hash;
    m_password.clear();
    m_passwordConfirmation.clear();
    return true;
}

bool QVXStaff::VerifyPassword(const std::string& typedPassword) const
{
    return QVXPasswordHash::Verify(typedPassword, m_passwordHash);
}
