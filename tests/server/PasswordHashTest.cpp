// Password hashes: our own, and ones made by other implementations.
#include "server/PasswordHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace kovira::server;

namespace {

// rfind at position 0 tests for the "$y$" prefix. Two hashes of one password differ, yet each must
// verify.
TEST(PasswordHashTest, HashesAreSaltedYescryptAndVerify) {
    const std::string first = HashPassword("correct horse");
    const std::string second = HashPassword("correct horse");
    EXPECT_EQ(first.rfind("$y$", 0), 0u);
    EXPECT_NE(first, second) << "every hash has its own salt";
    EXPECT_EQ(first.find("correct horse"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("correct horse", first));
    EXPECT_TRUE(VerifyPassword("correct horse", second));
    EXPECT_FALSE(VerifyPassword("correct horsE", first));
    EXPECT_FALSE(VerifyPassword("", first));
    // This string is 15 bytes: the 13-character password, a NUL and 'x'. All 15 must take part in
    // the comparison.
    EXPECT_FALSE(VerifyPassword(std::string("correct horse\0x", 15), first)) << "a NUL cannot cut a password short";
}

TEST(PasswordHashTest, AcceptsSha512CryptFromItsPublishedExample) {
    // The example from the SHA-crypt description by U. Drepper.
    const char* hash = "$6$saltstring$svn8UoSVapNtMuq1ukKS4tPQd8iKwSMHWjl/O817G3uBnIFNjnQJuesI68u4OTLiBFdcbYEdFCoEOfaS35inz1";
    // The stored string carries its own algorithm and salt, so the verifier recomputes with those.
    EXPECT_TRUE(VerifyPassword("Hello world!", hash));
    EXPECT_FALSE(VerifyPassword("Hello world", hash));
}

TEST(PasswordHashTest, AcceptsAHashMadeByOpenssl) {
    // pclose is the unique_ptr's deleter, so the pipe is closed on every path. openssl's error
    // output is discarded.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("openssl passwd -6 -salt NaClNaCl 'pa ss' 2>/dev/null", "r"), ::pclose);
    ASSERT_TRUE(pipe);
    char line[256] = {};
    // No output means openssl could not run, and the test is skipped rather than failed.
    if (std::fgets(line, sizeof line, pipe.get()) == nullptr) GTEST_SKIP() << "openssl is not installed";
    // The trailing newline (and any carriage return) is removed before verifying.
    std::string hash(line);
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
    EXPECT_TRUE(VerifyPassword("pa ss", hash)) << hash;
    EXPECT_FALSE(VerifyPassword("pass", hash));
}

// "secret" appears both as the stored value and as the password tried, so a plaintext stored in
// the hash field must never match.
TEST(PasswordHashTest, WeakOrMalformedStoredHashesNeverMatch) {
    const char* refused[] = {
        "secret",                       // a password where the hash belongs
        "ab01FAX.bQRSU",                // old DES crypt form
        "$1$salt$qJH7.N4xYta3aEG/dfqo/0", // MD5 crypt
        "$y$",                          // prefix only
        "",
    };
    for (const char* hash : refused) {
        SCOPED_TRACE(hash);
        EXPECT_FALSE(IsAcceptedPasswordHash(hash));
        EXPECT_FALSE(VerifyPassword("secret", hash));
    }
}

} // namespace
