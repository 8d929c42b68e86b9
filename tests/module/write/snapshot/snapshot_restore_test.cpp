#include "module/write/snapshot/snapshot_keys.h"
#include "snapshot_fixture.h"
#include "testkit/case_name.h"
#include "testkit/hostile_server.h"
#include "testkit/test_step.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// A share that lists, makes folders and takes files as a share does, except for the request that the
// case makes hostile.
HostileServer::Answer shareAnswer(const HostileServer::Request &request)
{
    if (request.method == "PROPFIND")
        return HostileServer::Answer::of(
            "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/</d:href>"
            "<d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype></d:prop></d:propstat>"
            "</d:response></d:multistatus>",
            "207 Multi-Status");
    if (request.method == "MKCOL" || request.method == "PUT")
        return HostileServer::Answer::of(QByteArray(), "201 Created");
    return HostileServer::Answer::of("abc");
}

} // namespace

struct HostileCase
{
    const char *name;
    std::function<HostileServer::Answer()> answer;
    QString uploadReason;
    QString downloadReason; // empty: any failure
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

// The snapshot service against a share whose answer to the snapshot sent or fetched is hostile. A file
// may hold 1 MB here, and a trickle is cut after 3 s (the other answers have their usual time, which
// a busy machine needs).
class HostileShareTest
    : public SnapshotFixture
    , public ::testing::WithParamInterface<HostileCase>
{
protected:
    static WebdavLimits smallLimits()
    {
        WebdavLimits limits;
        if (GetParam().answer().paceMs > 0)
            limits.answerMs = 3000;
        limits.fileBytes = 1 << 20;
        return limits;
    }

    void useShare(WriterSnapshot &snapshot)
    {
        waitFor(
            snapshot.setWebdavConfig(WebdavConfig {server.url(), QStringLiteral("u"), QStringLiteral("p")}));
    }

    // `hostile` is the method whose answer the case gives.
    QByteArray hostile;
    HostileServer server {[this](const HostileServer::Request &request) {
        const bool redirected = request.path == "/dav/elsewhere.bak";
        return request.method == hostile && !redirected ? GetParam().answer() : shareAnswer(request);
    }};
};

// The snapshot is kept and the author is told the upload failed, with the reason; a redirect is not
// followed, and no answer is read further than a small one.
TEST_P(HostileShareTest, AHostileAnswerToTheUploadIsAFailedUpload)
{
    hostile = "PUT";
    WriterSnapshot snapshot(&network, &secrets, smallLimits());
    useShare(snapshot);
    const QString file = waitFor(snapshot.snapshot(true, QStringLiteral("上传")));
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_TRUE(waitUntil([&] { return lifecycle.prompts.size() == 1; }));
    EXPECT_EQ(lifecycle.prompts[0],
        QStringLiteral("网盘上传失败|墨岚快照无法上传到网盘，请重新进行网盘WebDav配置。\n失败原因：")
            + GetParam().uploadReason);
    EXPECT_FALSE(server.asked().contains(QStringLiteral("GET /dav/elsewhere.bak")))
        << server.asked().join(u'\n').toStdString();
    EXPECT_LT(server.written, qint64(64) << 20);
}

// The restore fails with the reason before the library changes; nothing fetched stays in the cache
// (a redirect within the share is followed, and what it fetched is no snapshot) and no restore is left
// recorded.
TEST_P(HostileShareTest, AHostileDownloadRestoresNothingAndLeavesNothing)
{
    hostile = "GET";
    WriterSnapshot snapshot(&network, &secrets, smallLimits());
    useShare(snapshot);
    switchTo(6);
    const BakFile remote {QStringLiteral("网盘.bak"), QStringLiteral("3 G"),
        QStringLiteral("/墨岚创作/网盘.bak"), QDateTime::currentDateTime(), false};
    QString failure;
    try {
        waitFor(snapshot.recover(remote));
    } catch (const AppException &error) {
        failure = error.message();
    }
    if (GetParam().downloadReason.isEmpty())
        EXPECT_FALSE(failure.isEmpty());
    else
        EXPECT_EQ(failure, GetParam().downloadReason);
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(QDir(storage().cacheDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(snapshot.unfinishedRestore().has_value());
}

INSTANTIATE_TEST_SUITE_P(Snapshot, HostileShareTest,
    ::testing::Values(
        HostileCase {"3 GB answer", [] { return HostileServer::Answer::flood(qint64(3) << 30); },
            QStringLiteral("WebDAV响应数据过大（超过64 KB）"),
            QStringLiteral("WebDAV响应数据过大（超过1 MB）")},
        HostileCase {"trickled answer", [] { return HostileServer::Answer::trickle(); },
            QStringLiteral("WebDAV响应超时"), QStringLiteral("WebDAV响应超时")},
        HostileCase {"redirect", [] { return HostileServer::Answer::redirect("/dav/elsewhere.bak"); },
            QStringLiteral("WebDAV服务器把请求转到了别处（HTTP 302），请求未完成"), {}}),
    testkit::CaseName());

struct OfferCase
{
    const char *name;
    bool accept;
    bool fileThere;
    QString toast; // after the offer; empty: none
};

void PrintTo(const OfferCase &c, std::ostream *os)
{
    *os << c.name;
}

class UnfinishedRestoreOfferTest
    : public SnapshotFixture
    , public ::testing::WithParamInterface<OfferCase>
{
};

// A recorded restore is offered once; declined or ended, it is no longer recorded. (The restore killed
// for real is below.)
TEST_P(UnfinishedRestoreOfferTest, IsOfferedAndThenForgotten)
{
    const OfferCase &c = GetParam();
    create(11, {{"name", "长篇"}});
    WriterSnapshot snapshot(&network, &secrets);
    const QString file = waitFor(snapshot.snapshot(true, QStringLiteral("半途")));
    if (!c.fileThere)
        QFile::remove(file);
    const BakFile local {QStringLiteral("半途.bak"), QString(), file, QDateTime::currentDateTime(), true};
    // What a restore cut short leaves.
    const QJsonObject record {{QStringLiteral("name"), local.name}, {QStringLiteral("filepath"), file},
        {QStringLiteral("isLocal"), true}};
    waitFor(kv().setString(snapshot_keys::restoring(Master::uid()),
        QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))));
    switchTo(6);
    ASSERT_TRUE(snapshot.unfinishedRestore().has_value());
    EXPECT_EQ(snapshot.unfinishedRestore()->filepath, local.filepath);
    lifecycle.answer = c.accept;
    QList<bool> waiting;
    const bool restored
        = waitFor(snapshot.offerUnfinishedRestore([&waiting](bool showing) { waiting << showing; }));
    ASSERT_EQ(lifecycle.prompts.size(), 1);
    EXPECT_TRUE(lifecycle.prompts[0].startsWith(QStringLiteral("快照恢复未完成|上次恢复快照“半途.bak”时")));
    EXPECT_TRUE(lifecycle.prompts[0].endsWith(QStringLiteral("|暂不恢复|继续恢复")));
    EXPECT_EQ(restored, c.accept && c.fileThere);
    EXPECT_EQ(documents(), restored ? 1 : 0);
    const QList<bool> shown = c.accept ? QList<bool> {true, false} : QList<bool>();
    EXPECT_EQ(waiting, shown);
    EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList() : QStringList {c.toast});
    EXPECT_FALSE(snapshot.unfinishedRestore().has_value());
    // Offered once: nothing is left to offer at the start after.
    EXPECT_FALSE(waitFor(snapshot.offerUnfinishedRestore({})));
    EXPECT_EQ(lifecycle.prompts.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Snapshot, UnfinishedRestoreOfferTest,
    ::testing::Values(OfferCase {"finished", true, true, QStringLiteral("恢复成功")},
        OfferCase {"declined", false, true, {}},
        OfferCase {"file gone", true, false, QStringLiteral("快照文件不存在：半途.bak")}),
    testkit::CaseName());

// The two starts of the killed restore, each a process of its own in the folder the test gives.
class RestoreStepTest : public SnapshotFixture
{
protected:
    static constexpr int chapters = 130;
};

// The first start: a library of one book with 130 long chapters is snapshot, then restored into
// another account, which writes it in pages of some forty chapters. Once the first page is in, the step says
// so and waits to be killed.
TEST_F(RestoreStepTest, DISABLED_RestoreUntilKilled)
{
    create(12, {{"name", "长篇"}});
    create(13, {{"name", "第一卷"}});
    for (int i = 1; i <= chapters; ++i)
        create(14,
            {{"title", QStringLiteral("第%1章").arg(i)}, {"content", QString(100000, QChar(0x4E00 + i))}});
    WriterSnapshot snapshot(&network, &secrets);
    waitFor(snapshot.snapshot(true, QStringLiteral("满")));
    std::printf("library %d\n", documents());
    std::fflush(stdout);
    const QList<BakFile> listed = waitFor(snapshot.getBakFilesFromLocal());
    ASSERT_EQ(listed.size(), 1);
    switchTo(6);
    process->registerEvent(QStringLiteral("status:step"), [this](const TaskValue &) {
        // The page's rows are in: the test kills this process now. Until then nothing more is taken.
        std::printf("restoring %d\n", documents());
        std::fflush(stdout);
        std::fgetc(stdin);
        std::_Exit(3);
    });
    waitFor(snapshot.recover(listed[0]));
    ADD_FAILURE() << "the restore ended before the step was killed";
}

// The next start: the library has gaps; the restore is offered, and taking the offer fills them.
TEST_F(RestoreStepTest, DISABLED_NextStart)
{
    switchTo(6);
    const int library = qEnvironmentVariable("CORVANE_TEST_LIBRARY").toInt();
    const int before = documents();
    EXPECT_GT(before, 0);
    EXPECT_LT(before, library) << "the killed restore left no gap";
    WriterSnapshot snapshot(&network, &secrets);
    lifecycle.answer = true;
    EXPECT_TRUE(waitFor(snapshot.offerUnfinishedRestore({})));
    ASSERT_EQ(lifecycle.prompts.size(), 1);
    EXPECT_TRUE(lifecycle.prompts[0].startsWith(QStringLiteral("快照恢复未完成|上次恢复快照“满.bak”时")));
    EXPECT_EQ(documents(), library);
    auto whole = WriterDatabaseUi::db().database().prepare(
        QStringLiteral("SELECT count(*) FROM book_chapter WHERE length(content) = 100000"));
    EXPECT_TRUE(whole.step() && whole.columnInt(0) == chapters) << "every chapter whole";
    EXPECT_EQ(toasts, QStringList {QStringLiteral("恢复成功")});
    EXPECT_FALSE(snapshot.unfinishedRestore().has_value());
}

// kill -9 in the middle of a restore: the next start finds the restore unfinished, offers it, and
// finishes it.
TEST(KilledRestoreTest, IsFinishedAtTheNextStart)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    TestStep first(QStringLiteral("RestoreStepTest.DISABLED_RestoreUntilKilled"), home.path());
    const QString library = first.waitForLine(QStringLiteral("library "));
    const QString restoring = first.waitForLine(QStringLiteral("restoring "));
    ASSERT_FALSE(restoring.isEmpty()) << first.output().toStdString();
    ASSERT_TRUE(first.killHard()) << first.output().toStdString();

    TestStep next(QStringLiteral("RestoreStepTest.DISABLED_NextStart"), home.path(),
        {{QStringLiteral("CORVANE_TEST_LIBRARY"), library}});
    EXPECT_EQ(next.finish(), 0) << next.output().toStdString();
}
