/*
 * Checks that Cryptos::md5Text and Cryptos::md5Data give the same lower-case hex digest, the first
 * from text and the second from that text's UTF-8 bytes, for empty, ASCII and Chinese input.
 */
#include "util/cryptos.h"

#include <gtest/gtest.h>

TEST(CryptosTest, DigestsAreLowerCaseHexOfTheUtf8Bytes)
{
    struct Case
    {
        QString text;
        QString digest;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")},
        {QStringLiteral("abc"), QStringLiteral("900150983cd24fb0d6963f7d28e17f72")},
        // UTF-8 bytes e4 b8 ad e6 96 87, not UTF-16
        {QStringLiteral("中文"), QStringLiteral("a7bac2239fcdcb3a067903d8077c4a07")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Cryptos::md5Text(c.text), c.digest) << c.text.toStdString();
        EXPECT_EQ(Cryptos::md5Data(c.text.toUtf8()), c.digest);
    }
}
