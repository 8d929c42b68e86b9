/*
 * Downloads lists of packages through a DocumentResourceManager and checks the files, the progress
 * reports, the failure texts and the requests the fake store logged. A test puts objects into the
 * store, builds DatResource messages with inlinePackage, link or url, and hands them to download
 * or downloadFailure, which wait until the manager's coroutine has ended. Links need the
 * credential that the source set in SetUp hands out, while an address brings its own location and
 * size. The store's log grows over a whole test, so an expected number of transfers depends on
 * what ran before it.
 */
#include "cloud_fixture.h"
#include "module/sync/document_resource_manager.h"

#include <QFileInfo>

#include <gtest/gtest.h>

// The download of the packages a checkout names, through the engine's resource manager of user 7.
class PackageDownloadTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        manager.setRoot(path("data"), path("cache"));
        manager.build(7);
        // Each call is counted, so a test can tell how often a download asked for a credential.
        // The lambda captures the fixture, which is sound because the manager is a member of this
        // class and is destroyed before the base part that holds the store and the counter.
        manager.setCredentialSource([this]() -> QCoro::Task<QString> {
            ++credentialRequests;
            co_return QString::fromStdString(store.credential());
        });
    }

    // The bytes travel in the message itself, so the manager has nothing to fetch.
    static DatResource inlinePackage(std::uint32_t sequence, const std::string &bytes)
    {
        DatResource resource;
        resource.set_sequence(sequence);
        resource.set_data(bytes);
        return resource;
    }
    // With no zone given the field stays unset instead of being set to an empty string. The
    // manager then uses "qq", as the expected texts of the failing links below show.
    static DatResource link(std::uint32_t sequence, std::uint64_t size, const std::string &zone = {})
    {
        DatResource resource;
        resource.set_sequence(sequence);
        resource.mutable_link()->set_filesize(size);
        if (!zone.empty())
            resource.mutable_link()->set_zone(zone);
        return resource;
    }
    // The text is an address, a space and the announced size, as in "<address> 3". The size
    // belongs to the text, and one without it is refused as an invalid resource.
    static DatResource url(std::uint32_t sequence, const std::string &text)
    {
        DatResource resource;
        resource.set_sequence(sequence);
        resource.set_url(text);
        return resource;
    }

    // Clears the reports of an earlier call first, so progress holds those of one download. The
    // manager reports the total before the bytes done, and the pairs keep that order.
    QStringList download(std::vector<DatResource> resources)
    {
        progress.clear();
        return waitFor(manager.download(std::move(resources), [this](qint64 total, qint64 done) {
            progress.push_back({total, done});
        }));
    }
    // Expects the download to fail and returns the message of the failure. The empty function in
    // place of a progress callback also shows that the manager accepts having none.
    QString downloadFailure(std::vector<DatResource> resources)
    {
        return failureOf(manager.download(std::move(resources), {}));
    }
    // Counts all requests since the store was created, not those of the last download; a test with
    // several downloads has to compare the counts before and after.
    int transfers() const { return int(store.received().size()); }

    DocumentResourceManager manager;
    std::vector<std::pair<qint64, qint64>> progress;
};

TEST_F(PackageDownloadTest, AnInlinePackageIsWrittenWithoutARequest)
{
    const QStringList files = download({inlinePackage(3, "包三")});
    ASSERT_EQ(files, QStringList {manager.makeDatFile(QStringLiteral("3"))});
    EXPECT_EQ(readFile(files[0]), QByteArray("包三"));
    // Each of the two characters takes three bytes in UTF-8, so the total is 6 and is counted in
    // bytes, not characters. The report of 0 comes even though nothing has to be fetched.
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>> {{6, 0}, {6, 6}}));
    EXPECT_EQ(transfers(), 0);
    EXPECT_EQ(credentialRequests, 0);
}

TEST_F(PackageDownloadTest, LinksAndUrlsComeInParallelAndBackInListOrder)
{
    // Holds every GET open for a while. Without the delay a transfer over loopback could end
    // before the next begins, and the overlap expected below would depend on timing.
    store.setGetDelayMs(150);
    std::vector<DatResource> resources;
    // Thirteen entries let the sequence serve as the index; entry 0 stays unused.
    std::string expected[13];
    for (std::uint32_t sequence = 1; sequence <= 12; ++sequence) {
        // Length and letter both differ per package, so a swapped result shows up: sequence 1 is
        // 1100 times 'b', sequence 12 is 2200 times 'm'.
        expected[sequence] = std::string(1000 + sequence * 100, char('a' + sequence));
        store.putObject("u1/" + std::to_string(sequence), expected[sequence]);
        // Every third package by address, the others by link; the first link names its zone.
        if (sequence % 3 == 0)
            resources.push_back(url(sequence,
                store.publicUrl("u1/" + std::to_string(sequence)) + " "
                    + std::to_string(expected[sequence].size())));
        else
            resources.push_back(link(sequence, expected[sequence].size(), sequence == 1 ? "qq" : ""));
    }
    const QStringList files = download(resources);
    ASSERT_EQ(files.size(), 12);
    qint64 total = 0;
    for (std::uint32_t sequence = 1; sequence <= 12; ++sequence) {
        SCOPED_TRACE(sequence);
        // The list starts at 0 and the sequences at 1. The order must be that of the request,
        // whichever transfer ended first.
        EXPECT_EQ(QFileInfo(files[int(sequence) - 1]).fileName(), QString::number(sequence));
        EXPECT_EQ(readFile(files[int(sequence) - 1]).toStdString(), expected[sequence]);
        total += qint64(expected[sequence].size());
    }
    EXPECT_GT(store.maxConcurrentGets(), 1) << "transfers overlap";
    ASSERT_GE(progress.size(), 2u);
    // The total is known before the first byte arrives: 12 * 1000 + 100 * (1 + ... + 12) = 19800,
    // so the reports run from (19800, 0) to (19800, 19800).
    EXPECT_EQ(progress.front(), std::make_pair(total, qint64(0)));
    EXPECT_EQ(progress.back(), std::make_pair(total, total));
    // The bytes done are a sum over parallel transfers, and that sum must not fall when reports of
    // different packages interleave.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1].second, progress[i].second);
    // Eight of the twelve packages are links, and they share one credential although they run at
    // the same time.
    EXPECT_EQ(credentialRequests, 1);
}

TEST_F(PackageDownloadTest, ACompleteFileIsKeptAndAWrongOneFetchedAgain)
{
    store.putObject("u1/1", "one");
    store.putObject("u1/2", "two");
    writeFile("unused", "");
    // Package 1 is already on disk with the 3 bytes its link announces, and package 2 with 1 byte
    // of 3, as a broken-off transfer would leave it.
    QFile complete(manager.makeDatFile(QStringLiteral("1")));
    ASSERT_TRUE(complete.open(QIODevice::WriteOnly));
    complete.write("one");
    // Closing flushes QFile's buffer; until then the file on disk may still be shorter than what
    // was written.
    complete.close();
    QFile partial(manager.makeDatFile(QStringLiteral("2")));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write("t");
    partial.close();
    const QStringList files = download({link(1, 3), link(2, 3)});
    EXPECT_EQ(readFile(files[0]), QByteArray("one"));
    EXPECT_EQ(readFile(files[1]), QByteArray("two"));
    // One request for two packages: the complete file costs none, and the next line shows that the
    // partial one caused it.
    ASSERT_EQ(transfers(), 1);
    EXPECT_EQ(store.received()[0].path, "/u1/2");
}

TEST_F(PackageDownloadTest, FailuresEndTheDownloadWithTheirMessage)
{
    store.putObject("u1/1", "one");
    // The stored sizes are 3 bytes for package 1 and 4 for package 2. The cases below announce
    // more or less than that: 3 and 9 for the address of package 2, 2 for its link, 5 for the link
    // of package 1.
    store.putObject("u1/2", "two!");
    struct Case
    {
        const char *name;
        std::vector<DatResource> resources;
        QString failure;
        // Left empty by the cases that need no special behaviour of the store; calling an empty
        // std::function would throw, hence the test before the call.
        std::function<void(FakeCosStore &)> arrange = {};
    };
    const std::string two = store.publicUrl("u1/2");
    // A wrong length is reported with the zone, the sequence and the announced size for a link,
    // and with the address and the announced size for an address. The address is told without its
    // query, so the token in "?sign=t0ken" doesn't reach the message. The last case needs two
    // refusals because a single 403 is answered with a new credential and another try.
    const std::vector<Case> cases {
        {"a package of no known kind", {[] {
             // Has a sequence but neither data, link nor url, which is how a kind of package added
             // later would look to this program.
             DatResource bare;
             bare.set_sequence(1);
             return bare;
         }()},
            QStringLiteral("APP版本过低，请升级到最新版本")},
        {"an address longer than announced", {url(2, two + " 3")},
            QStringLiteral("数据下载失败 ") + QString::fromStdString(two) + QStringLiteral(" 3")},
        {"an address shorter than announced", {url(2, two + " 9")},
            QStringLiteral("数据下载失败 ") + QString::fromStdString(two) + QStringLiteral(" 9")},
        {"a link longer than announced", {link(2, 2)}, QStringLiteral("数据下载失败 qq 2 2")},
        {"a link shorter than announced", {link(1, 5)}, QStringLiteral("数据下载失败 qq 1 5")},
        {"an address that is not found", {url(3, store.publicUrl("u1/3") + " 3")},
            QStringLiteral("Not Found")},
        {"plain http to another host", {url(3, "http://example.com/u1/3 3")},
            QStringLiteral("下载地址必须使用HTTPS")},
        {"an address without size", {url(3, two)}, QStringLiteral("无效资源:") + QString::fromStdString(two)},
        {"an address whose query holds a token", {url(2, two + "?sign=t0ken 3")},
            QStringLiteral("数据下载失败 ") + QString::fromStdString(two) + QStringLiteral(" 3")},
        {"a zone this program does not know", {link(1, 3, "aws")}, QStringLiteral("不支持存储区:aws")},
        {"the store refuses twice", {link(1, 3)}, QStringLiteral("下载错误：the store refused this request"),
            [](FakeCosStore &s) { s.refuseNext(403, 2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder between cases, since a file of the right length would be kept and the
        // expected failure wouldn't occur. The removal takes the folder itself too, so it is
        // created again.
        QDir(manager.docDatPath()).removeRecursively();
        QDir().mkpath(manager.docDatPath());
        if (c.arrange)
            c.arrange(store);
        EXPECT_EQ(downloadFailure(c.resources), c.failure);
        for (const DatResource &resource : c.resources) {
            EXPECT_FALSE(QFile::exists(manager.makeDatFile(QString::number(resource.sequence()))))
                << "no file of the wrong length stays";
        }
    }
}

TEST_F(PackageDownloadTest, AfterTheFirstFailureNoFurtherTransferStarts)
{
    // With one transfer at a time the order is fixed: the address of package 1 isn't in the store
    // and fails while packages 2 and 3 still wait. With more at once, those could have started
    // already.
    manager.setDownloadMaximum(1);
    store.putObject("u1/2", "two");
    const QString failure = downloadFailure({url(1, store.publicUrl("u1/1") + " 3"), link(2, 3), link(3, 3)});
    EXPECT_EQ(failure, QStringLiteral("Not Found"));
    ASSERT_EQ(transfers(), 1);
}

TEST_F(PackageDownloadTest, ALinkedPackageOfAnotherUserIsNotFetchedFromTheOldZone)
{
    store.putObject("u1/1", "one");
    download({link(1, 3)});
    // Remembers the zone of user 7 after it has served a download. Building for user 8 must
    // replace it, because a zone belongs to one user.
    auto zone = manager.zoneQq();
    manager.build(8);
    EXPECT_NE(manager.zoneQq(), zone);
    EXPECT_EQ(manager.zoneQq()->userId(), 8);
}

TEST_F(PackageDownloadTest, AnUploadToAnotherZoneFailsWithoutARequest)
{
    const QByteArray bytes(2 * 1024 * 1024, 'x');
    const QString file = writeFile("5", bytes);
    // The zone's name is checked before anything else, so neither the store nor the credential
    // source is asked.
    EXPECT_EQ(
        failureOf(manager.upload(QStringLiteral("aws"), 5, file, {})), QStringLiteral("不支持存储区:aws"));
    EXPECT_EQ(transfers(), 0);
    EXPECT_EQ(credentialRequests, 0);
    std::vector<std::pair<qint64, qint64>> sent;
    // The manager reports (total, sent), the reverse of the (done, total) that ZoneQq's own upload
    // reports.
    EXPECT_EQ(waitFor(manager.upload(QStringLiteral("qq"), 5, file,
                  [&](qint64 total, qint64 done) {
                      sent.push_back({total, done});
                  })),
        QStringLiteral("u1/5"));
    // Must stop the test here, as back() on an empty vector is undefined.
    ASSERT_FALSE(sent.empty());
    for (const auto &[total, done] : sent)
        EXPECT_EQ(total, bytes.size()) << "(total, bytes sent), not the other way round";
    EXPECT_EQ(sent.back().second, bytes.size());
}

// A package whose bytes do not match the checksum the store names is fetched again; by link and by
// an address whose answer names it alike.
TEST_F(PackageDownloadTest, APackageChangedOnItsWayIsFetchedAgain)
{
    const std::string bytes(3000, 'p');
    store.putObject("u1/1", bytes);
    store.putObject("u1/2", bytes + "q");
    for (const DatResource &resource :
        {link(1, bytes.size()), url(2, store.publicUrl("u1/2") + " " + std::to_string(bytes.size() + 1))}) {
        SCOPED_TRACE(resource.sequence());
        // The log still holds the transfers of the previous round, so the difference is what
        // counts: one changed answer plus one good one makes 2.
        const int before = transfers();
        store.corruptNextGets();
        const QStringList files = download({resource});
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(
            readFile(files[0]).toStdString(), *store.object("u1/" + std::to_string(resource.sequence())));
        EXPECT_EQ(transfers() - before, 2);
    }
}

// A package that keeps arriving changed fails the download as one of the wrong length does, after a
// few tries, and leaves no file behind.
TEST_F(PackageDownloadTest, APackageThatKeepsArrivingChangedFailsTheDownload)
{
    const std::string bytes(3000, 'p');
    store.putObject("u1/1", bytes);
    // Far more changed answers than the manager makes tries, so that it is the manager's own limit
    // of 3 transfers that ends the download.
    store.corruptNextGets(1000);
    EXPECT_EQ(downloadFailure({link(1, bytes.size())}), QStringLiteral("数据下载失败 qq 1 3000"));
    EXPECT_EQ(transfers(), 3);
    EXPECT_FALSE(QFile::exists(manager.makeDatFile(QStringLiteral("1"))));
    // Looks at the whole folder, which would also reveal a temporary file under another name.
    EXPECT_TRUE(QDir(manager.docDatPath()).isEmpty());
}

// An address whose answer names no checksum is checked by its length only, as before.
TEST_F(PackageDownloadTest, AnAddressNamingNoChecksumIsCheckedByItsLength)
{
    const std::string bytes(500, 'u');
    store.putObject("u1/3", bytes);
    // Makes the store leave the checksums out of its answers. The 500 announced bytes are then all
    // there is to compare, and one transfer must do.
    store.sendDigests(false);
    const QStringList files = download({url(3, store.publicUrl("u1/3") + " 500")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(readFile(files[0]).toStdString(), bytes);
    EXPECT_EQ(transfers(), 1);
}
