/*
 * Drives RouteLink from link text to handler: parse() splits a link into page, path and decoded
 * query, and open() hands path and query to the handler registered for the page. Two kinds of
 * failure part ways here: text that is no URI throws LinkFormatException to the caller, while an
 * exception from a handler stays inside and goes to the log. The recording and quoting handlers
 * make both the calls and the logged text visible.
 */
#include "testkit/case_name.h"
#include "testkit/services/services_test.h"
#include "testkit/wait.h"
#include "tool/log/common_log.h"
#include "tool/route/route_link.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The texts are UTF-8 and are converted in the test; an empty path means that nothing follows the
// page.
struct ParseCase
{
    const char *name;
    const char *link;
    const char *page;
    const char *path;
    QMap<QString, QString> query;
};

class RouteLinkParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(RouteLinkParseTest, SplitsPagePathAndDecodedQuery)
{
    const auto &c = GetParam();
    const auto parsed = RouteLink::parse(QString::fromUtf8(c.link));
    EXPECT_EQ(parsed.page, QString::fromUtf8(c.page));
    EXPECT_EQ(parsed.path, QString::fromUtf8(c.path));
    EXPECT_EQ(parsed.query, c.query);
}

// Page names come out in lower case and the query is decoded: %7Buid%7D gives {uid}, and + gives a
// space. A bare % that starts no escape stays as it is, as in 100%.
INSTANTIATE_TEST_SUITE_P(Links, RouteLinkParseTest,
    ::testing::Values(ParseCase {"SpellingInvite", "zerapond://spelling/invite?roomNo=1024", "spelling",
                          "invite", {{"roomNo", "1024"}}},
        ParseCase {"EncodedQuery", "zerapond://hint?type=toast&info=%E4%BD%A0%E5%A5%BD", "hint", "",
            {{"type", "toast"}, {"info", "你好"}}},
        ParseCase {"UpperCasePage", "zerapond://BOOKSHELF/home", "bookshelf", "home", {}},
        ParseCase {"NestedPathAndEncodedUrl",
            "zerapond://web/a/b?url=https%3A%2F%2Fx.cn%2Fp%3Fid%3D%7Buid%7D", "web", "a/b",
            {{"url", "https://x.cn/p?id={uid}"}}},
        ParseCase {"PlusAsSpace", "zerapond://hint?type=toast&info=a+b", "hint", "",
            {{"type", "toast"}, {"info", "a b"}}},
        ParseCase {"PageOnly", "zerapond://data_backup", "data_backup", "", {}},
        // Characters a strict reading refuses, as links written by hand hold them.
        ParseCase {"UnencodedBraces",
            "zerapond://web?url=https%3A%2F%2Fx.cn%2Fu%3Fn%3D{nickname}%26id%3D{uid}", "web", "",
            {{"url", "https://x.cn/u?n={nickname}&id={uid}"}}},
        ParseCase {"UnencodedSpecialCharacters", "zerapond://hint?type=toast&info=甲 乙|丙^丁 100%", "hint",
            "", {{"type", "toast"}, {"info", "甲 乙|丙^丁 100%"}}}),
    testkit::CaseName());

TEST(RouteLinkTest, TextThatIsNotAUriFails)
{
    // An opening bracket starts an IPv6 host, and without the closing one there is no valid URI.
    EXPECT_THROW(RouteLink::parse(QStringLiteral("zerapond://[bad")), LinkFormatException);
    RouteLink link;
    EXPECT_THROW(link.open(QStringLiteral("http://[::1")), LinkFormatException);
}

// Records what it is asked and fails on demand.
class RecordingHandler : public LinkHandler
{
public:
    RecordingHandler(QString page, bool fail = false)
        : _page(std::move(page))
        , _fail(fail)
    { }
    QString page() const override { return _page; }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override
    {
        // Noted before the failure, so failing calls are counted as well. The entry joins path and
        // roomNo, as in invite|7.
        calls << path + QLatin1Char('|') + query.value(QStringLiteral("roomNo"));
        if (_fail)
            throw AppException(QStringLiteral("房间号无效"));
        co_return;
    }
    QStringList calls;

private:
    QString _page;
    bool _fail;
};

TEST(RouteLinkTest, DispatchesByPageAndLaterHandlerReplacesEarlier)
{
    RouteLink link;
    auto first = std::make_shared<RecordingHandler>(QStringLiteral("spelling"));
    auto second = std::make_shared<RecordingHandler>(QStringLiteral("spelling"));
    auto other = std::make_shared<RecordingHandler>(QStringLiteral("hint"));
    link.addHandler(first);
    link.addHandler(other);
    link.addHandler(second);
    // The replacement keeps the place of the handler it replaces, so spelling stays ahead of hint.
    EXPECT_EQ(link.pages(), (QStringList {"spelling", "hint"}));

    link.open(QStringLiteral("zerapond://Spelling/invite?roomNo=7"));
    // An unknown page and an empty link are ignored without an exception.
    link.open(QStringLiteral("zerapond://nothing/x"));
    link.open(QString());
    EXPECT_TRUE(first->calls.isEmpty());
    EXPECT_EQ(second->calls, (QStringList {"invite|7"}));
    EXPECT_TRUE(other->calls.isEmpty());
}

TEST(RouteLinkTest, HandlerFailureStaysInsideTheRouter)
{
    RouteLink link;
    auto failing = std::make_shared<RecordingHandler>(QStringLiteral("spelling"), true);
    link.addHandler(failing);
    EXPECT_NO_THROW(link.open(QStringLiteral("zerapond://spelling/invite?roomNo=abc")));
    EXPECT_NO_THROW(waitFor(link.handle(QStringLiteral("spelling"), QStringLiteral("invite"), {})));
    EXPECT_EQ(failing->calls.size(), 2);
}

// Fails quoting what the link gave it, as a handler that names a bad value does.
class QuotingHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("spelling"); }
    QCoro::Task<> handler(QString, QMap<QString, QString> query) override
    {
        throw AppException(QStringLiteral("房间号无效：") + query.value(QStringLiteral("roomNo")));
        // Never reached, but co_return is what makes this a coroutine: without it the exception
        // would leave the call itself, not the awaited task.
        co_return;
    }
};

class RouteLinkLogTest : public ServicesTest
{
};

// A link anyone can write reaches the log only cut short, with its length told: a link that is no URI,
// and a link whose handler fails quoting it.
TEST_F(RouteLinkLogTest, AHugeLinkIsCutInTheLog)
{
    const QString huge(100000, QLatin1Char('7'));
    RouteLink link;
    link.addHandler(std::make_shared<QuotingHandler>());
    QString refused;
    try {
        link.open(QStringLiteral("zerapond://[") + huge);
    } catch (const LinkFormatException &error) {
        refused = error.message();
    }
    EXPECT_TRUE(refused.startsWith(QStringLiteral("链接格式错误：zerapond://[777")))
        << refused.left(80).toStdString();
    EXPECT_TRUE(refused.endsWith(QStringLiteral("…（共100012字）"))) << refused.right(80).toStdString();
    EXPECT_LT(refused.size(), 400);

    link.open(QStringLiteral("zerapond://spelling/invite?roomNo=") + huge);
    // The log is read back from its file, so pending lines have to be written out first.
    CommonLog::flush();
    QFile log(CommonLog::currentLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("RouteLink#handle:房间号无效：777")))
        << text.left(200).toStdString();
    // Here the whole handler message is measured: 6 characters before the digits, so 100006.
    EXPECT_TRUE(text.contains(QStringLiteral("…（共100006字）")));
    // Checks every line, so the link can't reach the log at full length by another path either.
    for (const QString &line : text.split(QLatin1Char('\n')))
        EXPECT_LT(line.size(), 1000) << line.left(80).toStdString();
}

} // namespace
