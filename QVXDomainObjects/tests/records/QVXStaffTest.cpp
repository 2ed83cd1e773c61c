/*
 * Exercises a staff record through its whole life: defaults, copying, ordered validation, and
 * turning a typed password into a stored hash. A typed password and its confirmation are held
 * apart from the hash; HashNewPassword moves from one to the other and empties the typed pair when
 * it succeeds. VerifyPassword compares against the stored hash alone. Most tests start from
 * ValidTechnician and change just the members they are about, so that a failing rule can be traced
 * to that change.
 */
#include "QVXStaff.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A technician who passes every rule.
QVXStaff ValidTechnician()
{
    // Leaves login, password and role name empty, a combination the rules accept for a person who
    // does not log in.
    QVXStaff staff;
    staff.SetLastName("Marchetti");
    staff.SetFirstName("Lia");
    staff.SetIDNum("T-17");
    staff.SetStaffType(QVXStaff::Technician);
    return staff;
}

int32_t CodeOf(const QVXStaff& staff)
{
    // Maps a valid record to 0, so that tests can compare one number for both outcomes; the error
    // object itself holds -1 when nothing was found.
    QVXValidationError error;
    return staff.Validate(error) ? 0 : error.errorCode;
}
} // namespace

TEST(QVXStaff, NewAndClearedMembersHoldTheDefaults)
{
    // Every member set from here on differs from its default, so that a member Clear forgot shows
    // up below.
    QVXStaff staff = ValidTechnician();
    staff.SetLogin("lmarchetti");
    staff.SetPassword("typed");
    staff.SetPasswordConfirmation("typed");
    staff.SetPasswordHash("$argon2id$stored");
    staff.GetKey().SetKey("{abc}");
    staff.SetDeleted(true);
    staff.GetRole().SetName("Tech");
    staff.SetPFInterpDoctorID(4);
    staff.SetEXInterpDoctorID(5);
    staff.SetNBGInterpDoctorID(6);
    const uint8_t config[] = {1, 2, 3};
    staff.GetTessalyConfig().SetData(config, sizeof config);
    staff.SetModified(true);
    staff.SetExists(true);

    staff.Clear();
    // Runs the same checks on the cleared record and on a new one, which must not differ. Both are
    // copied into the braces first.
    for (const QVXStaff& cleared : {staff, QVXStaff()})
    {
        EXPECT_EQ(cleared.GetIDNum(), "");
        EXPECT_EQ(cleared.GetLastName(), "");
        EXPECT_EQ(cleared.GetFirstName(), "");
        EXPECT_EQ(cleared.GetLogin(), "");
        EXPECT_TRUE(cleared.GetPassword().empty());
        EXPECT_TRUE(cleared.GetPasswordConfirmation().empty());
        EXPECT_EQ(cleared.GetPasswordHash(), "");
        EXPECT_EQ(cleared.GetKey().GetKey(), "");
        EXPECT_FALSE(cleared.GetDeleted());
        EXPECT_EQ(cleared.GetRole().GetName(), "");
        EXPECT_EQ(cleared.GetStaffType(), QVXStaff::NoTypeChosen);
        EXPECT_EQ(cleared.GetPFInterpDoctorID(), 0);
        EXPECT_EQ(cleared.GetEXInterpDoctorID(), 0);
        EXPECT_EQ(cleared.GetNBGInterpDoctorID(), 0);
        EXPECT_EQ(cleared.GetTessalyConfig().GetLength(), 0u);
        EXPECT_FALSE(cleared.IsModified());
        EXPECT_FALSE(cleared.Exists());
    }
}

TEST(QVXStaff, CopiesCarryEveryMemberAndTheFlags)
{
    QVXStaff source = ValidTechnician();
    source.SetLogin("lmarchetti");
    source.SetPassword("typed");
    // Differs from the password on purpose, so that a copy that filled both members from one of
    // them would be noticed.
    source.SetPasswordConfirmation("retyped");
    source.SetPasswordHash("$argon2id$stored");
    source.GetRole().SetName("Tech");
    source.GetRole().SetRight(QVXRole::EditPatient, true);
    source.SetNBGInterpDoctorID(9);
    const uint8_t config[] = {7, 8};
    source.GetTessalyConfig().SetData(config, sizeof config);
    source.SetExists(true);

    // Assignment goes to an existing default record, while the loop below also covers copy
    // construction; both must carry the role's rights and the configuration bytes.
    QVXStaff assigned;
    assigned = source;
    for (const QVXStaff& copy : {QVXStaff(source), assigned})
    {
        EXPECT_EQ(copy.GetLastName(), "Marchetti");
        EXPECT_EQ(copy.GetLogin(), "lmarchetti");
        EXPECT_TRUE(copy.GetPassword() == "typed");
        EXPECT_TRUE(copy.GetPasswordConfirmation() == "retyped");
        EXPECT_EQ(copy.GetPasswordHash(), "$argon2id$stored");
        EXPECT_TRUE(copy.GetRole().GetRight(QVXRole::EditPatient));
        EXPECT_EQ(copy.GetNBGInterpDoctorID(), 9);
        EXPECT_EQ(copy.GetTessalyConfig().GetLength(), 2u);
        EXPECT_TRUE(copy.Exists());
    }
}

TEST(QVXStaff, RulesAreCheckedInOrder)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(QVXStaff&);
        int32_t code;
    };
    // Where a row breaks several rules, the expected code is that of the rule checked first. The
    // typed password "pw" has no matching confirmation, yet the absent login is reported before
    // the difference. Login length is counted in characters: "Jösé" has 4 but takes 6 bytes in
    // UTF-8, so a byte count would wrongly accept it against the minimum of 5.
    const Case cases[] = {
        {"valid technician", [](QVXStaff&) {}, 0},
        {"no last name before anything else",
         [](QVXStaff& s)
         {
             // Breaks three rules at once: last name, type and ID number. The last name wins.
             s.SetLastName("");
             s.SetStaffType(QVXStaff::NoTypeChosen);
             s.SetIDNum("");
         },
         QVXStaff::LastNameMissing},
        {"no type chosen before the ID number",
         [](QVXStaff& s)
         {
             // With the last name intact, the type is reported ahead of the empty ID number.
             s.SetStaffType(QVXStaff::NoTypeChosen);
             s.SetIDNum("");
         },
         QVXStaff::TypeMissing},
        {"doctor without PF doctor", [](QVXStaff& s) { s.SetStaffType(QVXStaff::Doctor); },
         QVXStaff::PFInterpDoctorMissing},
        {"doctor without exercise doctor",
         [](QVXStaff& s)
         {
             // The three doctor IDs are checked in the order PF, EX, NBG, and 0 counts as not
             // chosen. Filling in the first moves the error on to the second.
             s.SetStaffType(QVXStaff::Doctor);
             s.SetPFInterpDoctorID(1);
         },
         QVXStaff::EXInterpDoctorMissing},
        {"doctor without NBG doctor",
         [](QVXStaff& s)
         {
             s.SetStaffType(QVXStaff::Doctor);
             s.SetPFInterpDoctorID(1);
             s.SetEXInterpDoctorID(2);
         },
         QVXStaff::NBGInterpDoctorMissing},
        {"other staff need no doctors", [](QVXStaff& s) { s.SetStaffType(QVXStaff::OtherStaff); }, 0},
        {"no ID number", [](QVXStaff& s) { s.SetIDNum(""); }, QVXStaff::IDNumMissing},
        {"typed password without login", [](QVXStaff& s) { s.SetPassword("pw"); }, QVXStaff::LoginMissing},
        {"stored password without login", [](QVXStaff& s) { s.SetPasswordHash("$argon2id$stored"); },
         QVXStaff::LoginMissing},
        {"named role without login", [](QVXStaff& s) { s.GetRole().SetName("Tech"); },
         QVXStaff::LoginMissing},
        {"four-character login",
         [](QVXStaff& s)
         {
             // The role has no name either, so this row also shows that the login length is
             // checked before the role name.
             s.SetLogin("abcd");
             s.GetRole().SetName("");
         },
         QVXStaff::LoginTooShort},
        {"four characters in more than four bytes", [](QVXStaff& s) { s.SetLogin("Jösé"); },
         QVXStaff::LoginTooShort},
        {"login with an unnamed role", [](QVXStaff& s) { s.SetLogin("abcde"); }, QVXStaff::RoleNameMissing},
        {"login and named role",
         [](QVXStaff& s)
         {
             // Five characters is the shortest login accepted, and together with a named role it
             // makes the record valid.
             s.SetLogin("abcde");
             s.GetRole().SetName("Tech");
         },
         0},
        {"confirmation differs",
         [](QVXStaff& s)
         {
             // Login and role must be in order, or their rules would answer before the passwords
             // are compared. The two texts differ just in the case of the last letter.
             s.SetLogin("abcde");
             s.GetRole().SetName("Tech");
             s.SetPassword("secret");
             s.SetPasswordConfirmation("secreT");
         },
         QVXStaff::PasswordsDiffer},
        {"confirmation without password",
         [](QVXStaff& s)
         {
             // The comparison also runs when just the confirmation was typed; an empty password
             // does not match "secret".
             s.SetLogin("abcde");
             s.GetRole().SetName("Tech");
             s.SetPasswordConfirmation("secret");
         },
         QVXStaff::PasswordsDiffer},
    };
    for (const Case& test : cases)
    {
        // Starts each row from a fresh record, so that changes do not pile up from one row to the
        // next.
        QVXStaff staff = ValidTechnician();
        test.change(staff);
        EXPECT_EQ(CodeOf(staff), test.code) << test.what;
    }
}

TEST(QVXStaff, DoctorNeedsFiveCharacterLoginAndAgreeingPasswords)
{
    QVXStaff doctor = ValidTechnician();
    doctor.SetStaffType(QVXStaff::Doctor);
    doctor.SetPFInterpDoctorID(1);
    doctor.SetEXInterpDoctorID(2);
    doctor.SetNBGInterpDoctorID(3);
    // Four characters, one short of the minimum; the three doctor IDs are already set, so the
    // login is the first rule to fail.
    doctor.SetLogin("drmo");
    EXPECT_EQ(CodeOf(doctor), QVXStaff::LoginTooShort);

    doctor.SetLogin("drmor");
    doctor.GetRole().SetName("Physician");
    doctor.SetPassword("Heart&Lung");
    doctor.SetPasswordConfirmation("Heart&Lung");
    QVXValidationError error;
    EXPECT_TRUE(doctor.Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}

TEST(QVXStaff, PersonWhoNeverLogsInIsValid)
{
    const QVXStaff staff = ValidTechnician();
    ASSERT_EQ(staff.GetLogin(), "");
    // HasPassword must be false as well, since a typed or stored password without a login is an
    // error.
    ASSERT_FALSE(staff.HasPassword());
    ASSERT_EQ(staff.GetRole().GetName(), "");
    EXPECT_EQ(CodeOf(staff), 0);
}

TEST(QVXStaff, NewPasswordIsHashedAndNeverKept)
{
    QVXStaff staff = ValidTechnician();
    staff.SetPassword("Heart&Lung");
    staff.SetPasswordConfirmation("Heart&Lung");
    ASSERT_TRUE(staff.HasNewPassword());

    // The typed pair has to match and be set before this call. On success it leaves just the hash
    // behind.
    ASSERT_TRUE(staff.HashNewPassword());
    EXPECT_FALSE(staff.HasNewPassword());
    EXPECT_TRUE(staff.GetPassword().empty());
    EXPECT_TRUE(staff.GetPasswordConfirmation().empty());
    // rfind with position 0 can match at the very start alone, so this is a prefix test.
    EXPECT_EQ(staff.GetPasswordHash().rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(staff.GetPasswordHash().find("Heart&Lung"), std::string::npos);
    EXPECT_TRUE(staff.HasPassword());

    EXPECT_TRUE(staff.VerifyPassword("Heart&Lung"));
    // Differs in upper and lower case alone, which must be enough to refuse it.
    EXPECT_FALSE(staff.VerifyPassword("heart&lung"));
    EXPECT_FALSE(staff.VerifyPassword(""));
}

TEST(QVXStaff, WithoutNewPasswordTheStoredHashStays)
{
    QVXStaff staff = ValidTechnician();
    staff.SetPassword("first");
    staff.SetPasswordConfirmation("first");
    ASSERT_TRUE(staff.HashNewPassword());
    const std::string stored = staff.GetPasswordHash();

    // As loaded: only the stored hash, nothing typed.
    QVXStaff loaded = ValidTechnician();
    loaded.SetPasswordHash(stored);
    // With nothing typed the call succeeds and leaves the hash as it was, so it can be made on a
    // record whose password did not change.
    ASSERT_TRUE(loaded.HashNewPassword());
    EXPECT_EQ(loaded.GetPasswordHash(), stored);
    EXPECT_TRUE(loaded.VerifyPassword("first"));

    // A password change replaces it.
    loaded.SetPassword("second");
    loaded.SetPasswordConfirmation("second");
    ASSERT_TRUE(loaded.HashNewPassword());
    // The new hash takes the place of the old one, so "second" is accepted from here on and
    // "first" no longer is.
    EXPECT_NE(loaded.GetPasswordHash(), stored);
    EXPECT_TRUE(loaded.VerifyPassword("second"));
    EXPECT_FALSE(loaded.VerifyPassword("first"));
}

TEST(QVXStaff, AMistypedConfirmationIsNeverHashed)
{
    QVXStaff staff = ValidTechnician();
    staff.SetPasswordHash("");
    staff.SetPassword("Heart&Lung");
    staff.SetPasswordConfirmation("Heart&Lumg");
    // "Lumg" does not match "Lung", so the call fails, writes no hash and leaves the typed
    // password in place.
    EXPECT_FALSE(staff.HashNewPassword());
    EXPECT_TRUE(staff.GetPasswordHash().empty());
    EXPECT_EQ(staff.GetPassword(), "Heart&Lung");
    EXPECT_FALSE(staff.VerifyPassword("Heart&Lung"));
}

TEST(QVXStaff, EmptyStoredHashMatchesNothing)
{
    QVXStaff staff = ValidTechnician();
    // The empty password must not match the empty hash, although the two texts are equal.
    EXPECT_FALSE(staff.VerifyPassword(""));
    EXPECT_FALSE(staff.VerifyPassword("anything"));

    // A typed password that was not yet hashed is not a stored one.
    staff.SetPassword("typed");
    EXPECT_FALSE(staff.VerifyPassword("typed"));
}
