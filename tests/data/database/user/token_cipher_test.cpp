/*
 * Checks that a key file which cannot be written completely is removed again, and that a later
 * start creates one which further starts can read.
 */
#include "data/database/user/token_cipher.h"
#include "testkit/file_size_limit.h"
#include "testkit/temp_home.h"
#include "util/app_exception.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class TokenCipherTest : public TempHomeTest
{
};

} // namespace

TEST_F(TokenCipherTest, FirstStartOnAFullDiskLeavesNoEmptyKeyFile)
{
    const QString keyFile = path(QStringLiteral("account.key"));
    {
        // The limit of 16 is below the 32 bytes of a key, so writing fails partway; it ends with
        // this block.
        FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        EXPECT_THROW(TokenCipher cipher(keyFile), AppException);
    }
    EXPECT_FALSE(QFile::exists(keyFile));
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList());
    // With room again the key is made, and the next start reads the same key.
    const TokenCipher made(keyFile);
    const QString stored = made.protect(QStringLiteral("token-of-the-author"));
    EXPECT_EQ(QFile(keyFile).size(), 32);
    EXPECT_EQ(TokenCipher(keyFile).unprotect(stored), QStringLiteral("token-of-the-author"));
}
