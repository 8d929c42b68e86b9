#include "module/sync/cloud/cos_signer.h"

#include <gtest/gtest.h>

// Worked out by hand (HMAC-SHA1 of the key time with the secret key, the SHA-1 of the request text,
// HMAC-SHA1 of the text to sign with the hexadecimal sign key).
TEST(CosSignerTest, SignsARequestAsTheStoreComputesIt)
{
    const CosSigner signer(QStringLiteral("AKIDQjz3ltompVjBni5LitkWHFlFpwkn9U5q"),
        QStringLiteral("BQYIM75p8x0iWVFSIgqEKwFprpRSVHlz"));
    const QByteArray authorization
        = signer.authorization("PUT", QStringLiteral("/u1/12"), {{"prefix", "u1/"}},
            {{"Host", "examplebucket-1250000000.cos.ap-beijing.myqcloud.com"}, {"Content-Length", "13"},
                {"x-cos-forbid-overwrite", "true"}},
            1417773892, 1417853898);
    EXPECT_EQ(authorization,
        QByteArray("q-sign-algorithm=sha1&q-ak=AKIDQjz3ltompVjBni5LitkWHFlFpwkn9U5q"
                   "&q-sign-time=1417773892;1417853898&q-key-time=1417773892;1417853898"
                   "&q-header-list=content-length;host;x-cos-forbid-overwrite&q-url-param-list=prefix"
                   "&q-signature=f3fc36de1ee3686a150052e8b1ffaf1eb9ef124c"));
}

TEST(CosSignerTest, EncodesAllButTheUnreservedCharacters)
{
    EXPECT_EQ(CosSigner::encode("a-Z_0.~/ +&="), QByteArray("a-Z_0.~%2F%20%2B%26%3D"));
    EXPECT_EQ(CosSigner::encode("章"), QByteArray("%E7%AB%A0"));
}
