#include "module/resource/object_store_signer.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The signed examples of the S3 documentation (signature version 4, header signing).
const QString kAccessKey = QStringLiteral("AKIAIOSFODNN7EXAMPLE");
const QString kSignerSecretKey = QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY");
const QDateTime kTime(QDate(2013, 5, 24), QTime(0, 0), QTimeZone::utc());

TEST(ObjectStoreSignerTest, SignsTheDocumentedGetExample)
{
    const ObjectStoreSigner signer(kAccessKey, kSignerSecretKey, QStringLiteral("us-east-1"));
    const QByteArray emptyHash = ObjectStoreSigner::sha256Hex(QByteArray());
    EXPECT_EQ(emptyHash, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const QByteArray authorization = signer.authorization("GET", "/test.txt", QByteArray(),
        {{"Host", "examplebucket.s3.amazonaws.com"}, {"Range", "bytes=0-9"},
            {"x-amz-content-sha256", emptyHash}, {"x-amz-date", ObjectStoreSigner::amzDate(kTime)}},
        emptyHash, kTime);
    EXPECT_EQ(authorization,
        "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
        "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
        "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

TEST(ObjectStoreSignerTest, SignsTheDocumentedPutExampleWithAnEncodedName)
{
    const ObjectStoreSigner signer(kAccessKey, kSignerSecretKey, QStringLiteral("us-east-1"));
    const QByteArray payloadHash = ObjectStoreSigner::sha256Hex("Welcome to Amazon S3.");
    EXPECT_EQ(payloadHash, "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072");
    const QByteArray path = ObjectStoreSigner::encodePath(QStringLiteral("/test$file.text"));
    EXPECT_EQ(path, "/test%24file.text");
    // Header names in any case and values with surrounding blanks sign alike.
    const QByteArray authorization = signer.authorization("PUT", path, QByteArray(),
        {{"x-amz-storage-class", "REDUCED_REDUNDANCY"}, {"Date", " Fri, 24 May 2013 00:00:00 GMT"},
            {"host", "examplebucket.s3.amazonaws.com"}, {"X-Amz-Date", "20130524T000000Z"},
            {"x-amz-content-sha256", payloadHash}},
        payloadHash, kTime);
    EXPECT_TRUE(
        authorization.endsWith("SignedHeaders=date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class, "
                               "Signature=98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd"))
        << authorization.toStdString();
}

TEST(ObjectStoreSignerTest, PathsKeepSlashesAndUnreservedCharactersOnly)
{
    EXPECT_EQ(ObjectStoreSigner::encodePath(QStringLiteral("/b/report/截图 1+a~b_c-d.png")),
        "/b/report/%E6%88%AA%E5%9B%BE%201%2Ba~b_c-d.png");
    EXPECT_EQ(
        ObjectStoreSigner::amzDate(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), QTimeZone(8 * 3600))),
        "20240229T155958Z");
}

} // namespace
