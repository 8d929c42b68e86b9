/*
 * Tests the file cache for answers that carry a lifecycle header, an expiry in whole seconds. The
 * tests script an answer with a chosen expiry, call the client, and tell a cached answer from a
 * sent request by the server's request count. Some also read or overwrite the cache file, whose
 * name is taken from the directory listing. The clock is the fixture's nowMs, so a test moves time
 * by changing it.
 */
#include "api_fixture.h"
#include "testkit/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const char *helpAnswer = R"({"code":200,"data":[{"question":"怎么写","answer":"多写"}]})";

class LifeCacheTest : public ApiFixture
{
protected:
    qint64 nowSeconds() const { return nowMs / 1000; }

    // A directory that does not exist lists as empty, so this also works before anything was
    // cached.
    QStringList cacheFiles() const
    {
        return QDir(path(QStringLiteral("cache/lifecycle"))).entryList(QDir::Files);
    }

    void answerHelp(qint64 expiry)
    {
        server.answerJson("/issue", helpAnswer, 200, {{"lifecycle", std::to_string(expiry)}});
    }

    std::vector<AnswerQuestion> help() { return waitFor(client().app().helpIssues(HelpIssue::write)); }
};

TEST_F(LifeCacheTest, MarkedAnswerIsServedFromTheFileWhileFresh)
{
    answerHelp(nowSeconds() + 100);
    // The "Q：" prefix is added when the answer is read; the scripted JSON does not have it.
    EXPECT_EQ(help().at(0).question, QStringLiteral("Q：怎么写"));
    ASSERT_EQ(cacheFiles().size(), 1);

    auto second = help();
    // The file keeps the answer as it was sent, so a cached one goes through the same reading and
    // gets its prefix exactly once.
    EXPECT_EQ(second.at(0).answer, QStringLiteral("A：多写"));
    EXPECT_EQ(server.count("/issue"), 1u);
}

TEST_F(LifeCacheTest, ExpiryEqualToTheCurrentSecondIsStillFresh)
{
    // The comparison includes the expiry second itself: both calls fall in that second and cost
    // one request, and one second later the file is stale.
    answerHelp(nowSeconds());
    help();
    help();
    EXPECT_EQ(server.count("/issue"), 1u);

    nowMs += 1000;
    answerHelp(0); // an answer without a useful expiry leaves no new file
    server.answerJson("/issue", helpAnswer);
    help();
    EXPECT_EQ(server.count("/issue"), 2u);
    // Empty means two things: the stale file was removed, and the answer without the header wrote
    // no new one.
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(LifeCacheTest, FileHoldsBigEndianExpiryThenTheJson)
{
    answerHelp(0x01020304);
    // Second 1 puts the expiry 0x01020304, which is 16909060, in the future. Its four different
    // bytes make a wrong byte order visible.
    nowMs = 1000;
    help();
    ASSERT_EQ(cacheFiles().size(), 1);
    QFile file(path(QStringLiteral("cache/lifecycle/")) + cacheFiles()[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("01020304"));
    EXPECT_EQ(Json::parse(bytes.mid(4).toStdString()), Json::parse(helpAnswer));
}

TEST_F(LifeCacheTest, DamagedFileSendsTheRequest)
{
    char fresh[4];
    qToBigEndian<quint32>(quint32(nowSeconds() + 100), fresh);
    const QByteArray head(fresh, 4);
    // The first entry is too short for the four expiry bytes. The others have a fresh expiry
    // followed by nothing, by JSON that is cut off, or by valid JSON that is not an object.
    const QList<QByteArray> damaged
        = {"abc", head, head + "{\"code\":200,\"da", head + "[1,2]", head + "null", head + "\"text\""};
    answerHelp(nowSeconds() + 100);
    help();
    ASSERT_EQ(cacheFiles().size(), 1);
    const QString file = path(QStringLiteral("cache/lifecycle/")) + cacheFiles()[0];
    // Starts at 1 for the request that created the file. Each round must add one, and its answer
    // is stored again, so the file has to be damaged anew every time.
    size_t sent = 1;
    for (const QByteArray &content : damaged) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        EXPECT_EQ(help().size(), 1u) << content.toHex().toStdString();
        EXPECT_EQ(server.count("/issue"), ++sent) << content.toHex().toStdString();
    }
}

TEST_F(LifeCacheTest, GuestIsServedWithoutTokenButNotAnotherAccountsAnswers)
{
    account = MemoryAccount::guest();
    answerHelp(nowSeconds() + 100);
    help();
    help();
    EXPECT_EQ(server.count("/issue"), 1u);
    EXPECT_FALSE(server.received()[0].hasHeader("Token"));

    // The uid is part of what identifies a cached answer, so the file stored for uid 0 does not
    // match this otherwise equal request.
    account.uidValue = 99; // another account on the same machine
    help();
    EXPECT_EQ(server.count("/issue"), 2u);
}

TEST_F(LifeCacheTest, RefusedShortTokenAnswerIsNotKept)
{
    const std::string expiry = std::to_string(nowSeconds() + 100);
    server.answerJson("/primary/user/info", R"({"data":{"basic":{"token":"short-new","channel":"c"}}})");
    LoopbackServer::Script board;
    // The refusal carries the lifecycle header too, so going by the header alone would store it.
    board.dynamic = [expiry](const LoopbackServer::Received &request) {
        LoopbackServer::Script script;
        script.headers = {{"lifecycle", expiry}};
        script.body = request.header("Token") == "short-new"
            ? R"({"data":[{"id":1,"scope":"homepage","image":"i","link":"l"}]})"
            : R"({"code":403,"desc":"令牌过期"})";
        return script;
    };
    server.answer("/primary/notice/board", board);

    EXPECT_EQ(waitFor(client().app().getNoticeBoard()).size(), 1u); // refused, then replayed
    // If the refusal had been stored, this call would read it back and fail.
    EXPECT_EQ(waitFor(client().app().getNoticeBoard()).size(), 1u);
    // The new short token comes in through fillUserInfo, which overwrites the old one, so nothing
    // is invalidated on the way.
    EXPECT_EQ(account.sTokenInvalidations, 0);
    EXPECT_EQ(account.sToken(), QStringLiteral("short-new"));
}

TEST_F(LifeCacheTest, CachedUpdateCheckSendsNothing)
{
    server.answerJson("/version/check",
        R"({"data":{"code":9,"name":"1.9","fileUrl":"f","linkUrl":"l","size":1,"title":"t","intro":"i",)"
        R"("content":"c","force":false,"stage":1}})",
        200, {{"lifecycle", std::to_string(nowSeconds() + 60)}});
    EXPECT_EQ(waitFor(client().app().checkUpdate(true)).code, 9);
    EXPECT_EQ(waitFor(client().app().checkUpdate(true)).name, QStringLiteral("1.9"));
    EXPECT_EQ(server.count("/version/check"), 1u);
    // With false the request is sent although the stored answer is still fresh.
    waitFor(client().app().checkUpdate(false));
    EXPECT_EQ(server.count("/version/check"), 2u);
}

} // namespace

TEST_F(LifeCacheTest, FullDiskLeavesNoCutShortFile)
{
    answerHelp(nowSeconds() + 100);
    {
        // Ten bytes hold the expiry but not the JSON after it, so the write breaks off midway. The
        // inner block lifts the limit before the second call.
        FileSizeLimit full(10);
        ASSERT_TRUE(full.active());
        // A failed store does not fail the call; the caller still gets the answer.
        EXPECT_EQ(help().at(0).question, QStringLiteral("Q：怎么写"));
    }
    EXPECT_TRUE(cacheFiles().isEmpty()) << cacheFiles().join(u',').toStdString();
    help();
    EXPECT_EQ(server.count("/issue"), 2u);
}
