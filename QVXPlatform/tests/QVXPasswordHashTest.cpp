/*
 * Checks that a password hash verifies its own password and refuses near misses, that equal
 * passwords give different hashes, and that damaged hashes match nothing. Each test makes its
 * hashes afresh, since a salted hash cannot be compared with a stored expectation.
 */
#include "QVXPasswordHash.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>

TEST(QVXPasswordHash, HashVerifiesOnlyItsOwnPassword)
{
    std::string hash;
    ASSERT_TRUE(QVXPasswordHash::Hash("Secret-42", hash));
    // rfind with start position 0 can match at the very front only, so this is a prefix test.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << "Argon2id in the self-describing text form";
    EXPECT_EQ(hash.find("Secret-42"), std::string::npos);

    EXPECT_TRUE(QVXPasswordHash::Verify("Secret-42", hash));
    // Failures name the case by position only: passwords are never printed.
    const char* others[] = {"secret-42", "Secret-4", "Secret-42 ", ""};
    for (size_t index = 0; index < std::size(others); ++index)
        EXPECT_FALSE(QVXPasswordHash::Verify(others[index], hash)) << "case " << index;
}

TEST(QVXPasswordHash, EachHashHasItsOwnSalt)
{
    std::string first;
    std::string second;
    ASSERT_TRUE(QVXPasswordHash::Hash("same", first));
    ASSERT_TRUE(QVXPasswordHash::Hash("same", second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(QVXPasswordHash::Verify("same", first));
    EXPECT_TRUE(QVXPasswordHash::Verify("same", second));
}

TEST(QVXPasswordHash, EveryByteOfThePasswordCounts)
{
    // The explicit length keeps the zero byte and what follows; without it the string would end
    // after "ab" and the test would prove nothing.
    const std::string withZero("ab\0cd", 5);
    std::string hash;
    ASSERT_TRUE(QVXPasswordHash::Hash(withZero, hash));
    EXPECT_TRUE(QVXPasswordHash::Verify(withZero, hash));
    EXPECT_FALSE(QVXPasswordHash::Verify("ab", hash));
}

TEST(QVXPasswordHash, EmptyOrForgedHashesMatchNothing)
{
    std::string good;
    ASSERT_TRUE(QVXPasswordHash::Hash("", good));
    // The good hash belongs to the empty password, so the cut, lengthened and zero-injected copies
    // would pass Verify if the damage went unnoticed.
    const std::string forged[] = {
        "",
        "password",
        good.substr(0, good.size() / 2),
        good + std::string(200, 'A'),
        std::string(good).insert(5, 1, '\0'),
        "$argon2id$v=19$m=65536,t=2,p=1$$",
    };
    for (const std::string& hash : forged)
    {
        EXPECT_FALSE(QVXPasswordHash::Verify("", hash)) << hash;
        EXPECT_FALSE(QVXPasswordHash::Verify("password", hash)) << hash;
    }
}

TEST(QVXPasswordHash, ThreadsMayHashAtOnce)
{
    // Each thread writes its own elements, and they are read after both joins, so the test itself
    // needs no lock.
    std::string hashes[2];
    bool results[2] = {false, false};
    std::thread first([&] { results[0] = QVXPasswordHash::Hash("one", hashes[0]); });
    std::thread second([&] { results[1] = QVXPasswordHash::Hash("two", hashes[1]); });
    first.join();
    second.join();
    ASSERT_TRUE(results[0] && results[1]);
    EXPECT_TRUE(QVXPasswordHash::Verify("one", hashes[0]));
    EXPECT_TRUE(QVXPasswordHash::Verify("two", hashes[1]));
}
