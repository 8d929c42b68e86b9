/*
 * Runs ZoneQq's uploads and downloads against the fake store and checks what is stored, what is
 * written to disk, what was sent and how often a credential was requested. A zone asks for its
 * credential when it first needs one, keeps it for later transfers and renews it when the store
 * refuses it. Uploads forbid replacing an object unless its sequence is allowed, and both
 * directions are guarded by digests. ObjectDigestTest needs no store and checks the choice between
 * the checksums an answer may name.
 */
#include "cloud_fixture.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

class ZoneQqTest : public CloudFixture
{
};

TEST_F(ZoneQqTest, UploadsAndDownloadsSignedWithTheTemporaryCredential)
{
    auto zone = makeZone();
    // The length has to be given because the bytes contain a NUL, at which a plain C string would
    // end. Three characters of 3 bytes and three single bytes make 12, repeated to 12000.
    const QByteArray bytes = QByteArray("变更包\0\x01\xff", 12).repeated(1000);
    std::vector<std::pair<qint64, qint64>> sent;
    // The zone reports (done, total), while the resource manager's callback takes the total first.
    const QString key = waitFor(zone->upload(5, writeFile("5", bytes), [&](qint64 done, qint64 total) {
        sent.push_back({done, total});
    }));
    EXPECT_EQ(key, QStringLiteral("u1/5"));
    EXPECT_EQ(store.object("u1/5"), bytes.toStdString());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), std::make_pair(qint64(bytes.size()), qint64(bytes.size())));
    const auto put = store.received().back();
    // The length is announced in full, so the body isn't sent in chunks of unknown total.
    EXPECT_EQ(put.headers.at("content-length"), std::to_string(bytes.size()));
    // Sent because no sequence has been allowed to be replaced; the store itself then refuses to
    // write over an existing object.
    EXPECT_EQ(put.headers.at("x-cos-forbid-overwrite"), "true");
    EXPECT_EQ(put.headers.at("x-cos-storage-class"), "STANDARD");
    EXPECT_EQ(put.headers.at("content-type"), "application/octet-stream");
    // The upload works from a copy in the cache folder, which must be removed once the transfer is
    // over.
    EXPECT_TRUE(QDir(path("cache")).isEmpty()) << "the upload copy is gone";

    std::vector<std::pair<qint64, qint64>> received;
    const QString target = path("files/back");
    waitFor(zone->download(5, target, [&](qint64 done, qint64 total) { received.push_back({done, total}); }));
    EXPECT_EQ(readFile(target), bytes);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().first, bytes.size());
    EXPECT_EQ(credentialRequests, 1) << "one credential serves every transfer";
    // The credential is also kept outside the zone as the whole text the source returned, under a
    // key made from the user's number.
    EXPECT_EQ(credentials->value(ZoneQq::tokenKey(7)), QString::fromStdString(store.credential()));
}

TEST_F(ZoneQqTest, ConcurrentTransfersShareOneCredentialRequest)
{
    auto zone = makeZone();
    std::vector<QCoro::Task<QString>> uploads;
    // A QCoro task starts running when it is created, so all four uploads are under way before the
    // first is waited for. Started one after another, they would find the credential already there
    // and prove nothing about sharing.
    for (int sequence = 1; sequence <= 4; ++sequence)
        uploads.push_back(zone->upload(sequence, writeFile(QString::number(sequence), "x"), {}));
    for (auto &upload : uploads)
        EXPECT_EQ(waitFor(std::move(upload)).left(3), QStringLiteral("u1/"));
    EXPECT_EQ(credentialRequests, 1);
}

TEST_F(ZoneQqTest, ARefusedCredentialIsRenewedOnceAndTheTransferTriedAgain)
{
    auto zone = makeZone();
    // Fetches the first credential while it is still good. Without this line the upload would ask
    // for one after the expiry, be accepted at once and never meet a refusal.
    waitFor(zone->getClient());
    store.expireCredential();
    EXPECT_EQ(waitFor(zone->upload(3, writeFile("3", "abc"), {})), QStringLiteral("u1/3"));
    // One request from getClient and one for the renewal; the download below adds the third.
    EXPECT_EQ(credentialRequests, 2);
    EXPECT_EQ(store.object("u1/3"), "abc");

    store.expireCredential();
    waitFor(zone->download(3, path("files/three"), {}));
    EXPECT_EQ(readFile(path("files/three")), QByteArray("abc"));
    EXPECT_EQ(credentialRequests, 3);
}

TEST_F(ZoneQqTest, AFailedCredentialRequestIsSharedThenAskedAgainByTheNextTransfer)
{
    auto zone = makeZone();
    // Makes one credential request fail; the next succeeds again.
    credentialFailures = 1;
    store.putObject("u1/6", "six");
    // Transfers that wait together share the one failed request.
    auto first = zone->download(6, path("files/a"), {});
    // Both downloads are started before either is waited for, so the second joins the request the
    // first is waiting on.
    auto second = zone->download(6, path("files/b"), {});
    EXPECT_EQ(failureOf(std::move(first)), QStringLiteral("下载错误：网络连接失败"));
    EXPECT_EQ(failureOf(std::move(second)), QStringLiteral("下载错误：网络连接失败"));
    EXPECT_EQ(credentialRequests, 1);
    // A later transfer is not stuck with that failure for the life of the worker.
    waitFor(zone->download(6, path("files/c"), {}));
    EXPECT_EQ(readFile(path("files/c")), QByteArray("six"));
    // One failed request and one good one: the failure isn't kept as if it were the credential.
    EXPECT_EQ(credentialRequests, 2);
}

TEST_F(ZoneQqTest, FailuresOfTheStoreAndOfTheConnection)
{
    struct Case
    {
        const char *name;
        std::function<void(FakeCosStore &)> arrange;
        QString uploadFailure;
        QString downloadFailure;
        int credentialRequests;
        // A failure of the connection is told in the author's words, not the network library's.
        bool connection = false;
    };
    // Each case runs an upload and a download. With 403 the upload fetches a credential and renews
    // it once, and the download starts with that one and renews it again, which makes 3. A server
    // error or a dropped connection says nothing against the credential, so the first one stays
    // and the count is 1.
    const std::vector<Case> cases {
        {"refused twice with 403", [](FakeCosStore &s) { s.refuseNext(403, 2); },
            QStringLiteral("上传错误：the store refused this request"),
            QStringLiteral("下载错误：the store refused this request"), 3},
        {"server error", [](FakeCosStore &s) { s.refuseNext(500); },
            QStringLiteral("上传错误：the store refused this request"),
            QStringLiteral("下载错误：the store refused this request"), 1},
        {"connection dropped mid-transfer", [](FakeCosStore &s) { s.dropNext(); },
            QStringLiteral("上传错误："), QStringLiteral("下载错误："), 1, true},
    };
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing the kept credential, a later case would start with that of the one
        // before and its count would be one too low.
        credentials->clear();
        credentialRequests = 0;
        store.putObject("u1/9", "stored");
        auto zone = makeZone();
        // Arranged again before the download, because the upload uses up the refusals or the
        // dropped connection.
        c.arrange(store);
        const QString upload = failureOf(zone->upload(8, writeFile("8", "new"), {}));
        // Compares the beginning, since for a dropped connection the words after the prefix aren't
        // fixed here.
        EXPECT_TRUE(upload.startsWith(c.uploadFailure)) << upload.toStdString();
        // The network library's texts are in Latin letters, so one such letter in the message of a
        // connection failure betrays them. The store's own answers are English and are exempt.
        EXPECT_FALSE(c.connection && upload.contains(latin)) << upload.toStdString();
        EXPECT_EQ(store.object("u1/8"), std::nullopt);
        c.arrange(store);
        const QString target = path("files/nine");
        // Removes what an earlier case might have left, so that the check for a half-written file
        // speaks for this case.
        QFile::remove(target);
        const QString download = failureOf(zone->download(9, target, {}));
        EXPECT_TRUE(download.startsWith(c.downloadFailure)) << download.toStdString();
        EXPECT_FALSE(c.connection && download.contains(latin)) << download.toStdString();
        EXPECT_FALSE(QFile::exists(target)) << "nothing half-written is left";
        EXPECT_EQ(credentialRequests, c.credentialRequests);
    }
}

// A store whose port is closed: the transfers fail with the author's text, and the log keeps the
// network library's own words beside it.
TEST_F(ZoneQqTest, AClosedStoreIsToldInTheAuthorsWords)
{
    auto zone = makeZone();
    store.stop();
    EXPECT_EQ(
        failureOf(zone->upload(8, writeFile("8", "new"), {})), QStringLiteral("上传错误：服务器拒绝连接"));
    EXPECT_EQ(
        failureOf(zone->download(9, path("files/nine"), {})), QStringLiteral("下载错误：服务器拒绝连接"));
    EXPECT_FALSE(QFile::exists(path("files/nine")));
}

TEST_F(ZoneQqTest, AnExistingObjectIsReplacedOnlyWhenItsSequenceIsAllowed)
{
    store.putObject("u1/4", "theirs");
    auto zone = makeZone();
    EXPECT_EQ(failureOf(zone->upload(4, writeFile("4", "mine"), {})),
        QStringLiteral("多端并发上传，请向客服反馈(4)"));
    EXPECT_EQ(store.object("u1/4"), "theirs");
    // Takes effect on the zone made above, so the permission is looked up at the upload and not
    // when the zone is created.
    allowOverwrite = 4;
    EXPECT_EQ(waitFor(zone->upload(4, writeFile("4", "mine"), {})), QStringLiteral("u1/4"));
    EXPECT_EQ(store.object("u1/4"), "mine");
    // The header must be absent, not sent with another value.
    EXPECT_EQ(store.received().back().headers.count("x-cos-forbid-overwrite"), 0u);
}

TEST_F(ZoneQqTest, CredentialsThatMakeNoClientAreRefused)
{
    struct Case
    {
        const char *name;
        QString credential;
    };
    // A credential is a line of fields separated by spaces: three for signing, then region, bucket
    // and key prefix, and optionally an endpoint. Six are the minimum. The last three cases have
    // enough fields but would lead requests to an unencrypted host, to another host or out of the
    // user's own prefix.
    const std::vector<Case> cases {
        {"five fields", QStringLiteral("id key token ap-test bucket-1")},
        {"plain http to another host",
            QStringLiteral("id key token ap-test bucket-1 u1/ http://example.com")},
        {"a bucket that changes the host", QStringLiteral("id key token ap-test evil.com/x u1/")},
        {"a prefix that climbs", QStringLiteral("id key token ap-test bucket-1 ../u2/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CosClient client(c.credential, http);
            // Reached only when the constructor didn't throw, which is the failure this loop looks
            // for.
            ADD_FAILURE() << "accepted";
        } catch (const AppException &error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
    // Without the seventh field the address is built from bucket and region and uses HTTPS.
    const CosClient standard(QStringLiteral("id key token ap-test bucket-1 u1/"), http);
    EXPECT_EQ(standard.objectUrl(QStringLiteral("u1/3")).toString(),
        QStringLiteral("https://bucket-1.cos.ap-test.myqcloud.com/u1/3"));
}

// The object of the sequence is already there with exactly the bytes being uploaded (this device's
// own upload whose commit never happened): it is taken as this upload, after comparing, and nothing
// is sent without forbidding to replace.
TEST_F(ZoneQqTest, AnObjectHoldingTheSameBytesIsTakenAsThisUpload)
{
    // Four characters of 3 bytes plus two single bytes make 14, again given because of the NUL;
    // 4200 bytes in all.
    const QByteArray bytes = QByteArray("本机的包\0\x02", 14).repeated(300);
    store.putObject("u1/4", bytes.toStdString());
    auto zone = makeZone();
    EXPECT_EQ(waitFor(zone->upload(4, writeFile("4", bytes), {})), QStringLiteral("u1/4"));
    EXPECT_EQ(store.object("u1/4"), bytes.toStdString());
    // Checks each PUT, since an upload that gave up the header after the first refusal would also
    // end with the right object. A missing header makes at() throw and fails the test too.
    for (const FakeCosStore::Received &item : store.received()) {
        if (item.method == "PUT") {
            EXPECT_EQ(item.headers.at("x-cos-forbid-overwrite"), "true");
        }
    }
    // One more byte makes it a different package, which is reported as another device's upload and
    // leaves the stored object as it was.
    EXPECT_EQ(failureOf(zone->upload(4, writeFile("4", bytes + "x"), {})),
        QStringLiteral("多端并发上传，请向客服反馈(4)"));
    EXPECT_EQ(store.object("u1/4"), bytes.toStdString());
    EXPECT_TRUE(QDir(path("cache")).isEmpty()) << "no copy of the comparison is left";
}

// Every upload names the MD5 of its body, so a body changed on its way is refused by the store
// instead of being kept as the package.
TEST_F(ZoneQqTest, AnUploadNamesItsDigestAndABodyChangedOnItsWayIsRefused)
{
    const QByteArray bytes = QByteArray("第一章　正文").repeated(50);
    auto zone = makeZone();
    waitFor(zone->upload(5, writeFile("5", bytes), {}));
    // Content-MD5 is the base64 of the 16 raw bytes of the digest, unlike an ETag, which gives
    // them in hex.
    EXPECT_EQ(store.received().back().headers.at("content-md5"),
        FakeCosStore::base64(FakeCosStore::md5(bytes.toStdString())));

    store.corruptNextPuts();
    const QString failure = failureOf(zone->upload(6, writeFile("6", bytes), {}));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("上传错误："))) << failure.toStdString();
    // The refused body must not be stored under the key, or a later upload of this sequence would
    // find a broken object in its way.
    EXPECT_EQ(store.object("u1/6"), std::nullopt);
}

// A download whose bytes do not match the checksums the store names for the object fails and
// writes nothing; the next one gets the object.
TEST_F(ZoneQqTest, ADownloadChangedOnItsWayFailsAndWritesNothing)
{
    const QByteArray bytes = QByteArray("字字字字").repeated(100);
    store.putObject("u1/7", bytes.toStdString());
    auto zone = makeZone();
    const QString target = path("files/seven");
    store.corruptNextGets();
    // The zone reports the mismatch and doesn't try again by itself; the repeated tries belong to
    // the resource manager above it.
    EXPECT_EQ(failureOf(zone->download(7, target, {})), QStringLiteral("数据校验失败(7)"));
    EXPECT_FALSE(QFile::exists(target));
    waitFor(zone->download(7, target, {}));
    EXPECT_EQ(readFile(target), bytes);
}

// The checksums an answer may name: the store's CRC-64/ECMA-182 and, when it names none, an ETag that
// is a plain MD5 of the object's bytes (not that of an object uploaded in parts or kept encrypted).
TEST(ObjectDigestTest, ChecksAgainstWhatTheAnswerNames)
{
    const QByteArray body = QByteArray("变更包\0\x01\xff", 12).repeated(77);
    const std::string bytes = body.toStdString();
    // The customary test input of nine digits with its known result ties the function to the right
    // variant of CRC-64. The next line alone couldn't, as it compares two implementations that
    // might share a mistake.
    EXPECT_EQ(StorageHttp::crc64(QByteArray("123456789")), 0x995DC9BBDF1939FAull);
    EXPECT_EQ(StorageHttp::crc64(body), FakeCosStore::crc64(bytes));

    // The store names the checksum as a decimal number in text, and the MD5 below as quoted hex.
    const QByteArray crc = QByteArray::number(FakeCosStore::crc64(bytes));
    const QByteArray etag
        = QByteArray("\"") + QByteArray::fromStdString(FakeCosStore::hex(FakeCosStore::md5(bytes))) + "\"";
    const QByteArray otherCrc = QByteArray::number(FakeCosStore::crc64(bytes + "x"));
    const QByteArray otherEtag = QByteArray("\"")
        + QByteArray::fromStdString(FakeCosStore::hex(FakeCosStore::md5(bytes + "x"))) + "\"";
    struct Case
    {
        const char *name;
        QByteArray crc64;
        QByteArray etag;
        // Whether the caller accepts the ETag as a digest at all; when false, it is ignored even
        // if it looks like one.
        bool storeEtag;
        QMap<QByteArray, QByteArray> more;
        // Whether anything usable was named. When this is false, matches is true, so an answer
        // without a checksum is accepted here and has to be checked by its length elsewhere.
        bool named;
        bool matches;
    };
    // Either of these headers tells that the ETag isn't the MD5 of the plain bytes. It is then
    // left out, while the CRC-64 still counts.
    const QMap<QByteArray, QByteArray> encrypted {{"x-cos-server-side-encryption", "AES256"}};
    const QMap<QByteArray, QByteArray> customerKey {
        {"x-cos-server-side-encryption-customer-algorithm", "AES256"}};
    // The CRC-64 goes before the ETag: with a right checksum a wrong tag does no harm, and with a
    // wrong checksum a right tag doesn't help. Values that can't be read, such as "12x" or a tag
    // ending in "-3", count as not named and not as a mismatch.
    const std::vector<Case> cases {
        {"both named and right", crc, etag, true, {}, true, true},
        {"the checksum alone", crc, {}, true, {}, true, true},
        {"the tag alone", {}, etag, true, {}, true, true},
        {"a wrong checksum", otherCrc, etag, true, {}, true, false},
        {"a wrong tag alone", {}, otherEtag, true, {}, true, false},
        {"a tag that is no digest beside the right checksum", crc, otherEtag, true, {}, true, true},
        {"a tag of a multipart upload is no digest", {}, "\"0123456789abcdef0123456789abcdef-3\"", true, {},
            false, true},
        {"the tag of an object kept encrypted is no digest", {}, otherEtag, true, encrypted, false, true},
        {"nor is one of an object under a customer's key", {}, otherEtag, true, customerKey, false, true},
        {"an encrypted object is still checked by its checksum", otherCrc, etag, true, encrypted, true,
            false},
        {"a tag that is not trusted", {}, otherEtag, false, {}, false, true},
        {"nothing named", {}, {}, true, {}, false, true},
        {"a checksum that is no number", "12x", {}, true, {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QByteArray, QByteArray> headers = c.more;
        // A case without a checksum inserts an empty value, and the lookup below also returns an
        // empty one for a header that isn't there, so both mean "not named".
        headers.insert("x-cos-hash-crc64ecma", c.crc64);
        headers.insert("ETag", c.etag);
        const StorageHttp::Digests named = StorageHttp::Digests::fromHeaders(
            [&headers](const QByteArray &name) { return headers.value(name); }, c.storeEtag);
        EXPECT_EQ(!named.isEmpty(), c.named);
        StorageHttp::BodyDigest digest;
        // The body is added in two pieces, 100 and 824 bytes, as it would arrive from the network;
        // the result must not depend on where it is cut.
        digest.add(body.left(100));
        digest.add(body.mid(100));
        EXPECT_EQ(digest.matches(named), c.matches);
    }
}

// A store that keeps its objects encrypted and names no CRC-64 (its ETag is then no MD5 of the bytes):
// packages still come down, checked by their length, and this device's own leftover is still taken
// as its upload instead of being refused as another device's.
TEST_F(ZoneQqTest, ObjectsKeptEncryptedComeDownAndAreCompared)
{
    store.encryptObjects(true);
    // With the CRC-64 gone and the tag unusable, the store's answers name no digest for the zone
    // to rely on.
    store.sendCrc(false);
    const QByteArray bytes = QByteArray("加密保存的包\0\x03", 20).repeated(200);
    store.putObject("u1/7", bytes.toStdString());
    auto zone = makeZone();
    const QString target = path("files/seven");
    waitFor(zone->download(7, target, {}));
    EXPECT_EQ(readFile(target), bytes);

    // The same 4000 bytes are accepted as this upload although no checksum can vouch for them, and
    // the 4001 bytes of the next upload are refused. Comparing therefore can't depend on a digest
    // being named.
    EXPECT_EQ(waitFor(zone->upload(7, writeFile("7", bytes), {})), QStringLiteral("u1/7"));
    EXPECT_EQ(failureOf(zone->upload(7, writeFile("7", bytes + "x"), {})),
        QStringLiteral("多端并发上传，请向客服反馈(7)"));
    EXPECT_EQ(store.object("u1/7"), bytes.toStdString());
}
