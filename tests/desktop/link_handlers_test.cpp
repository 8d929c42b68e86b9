/*
 * Opens links as text and checks what comes out at the far end: a toast, a URL handed to the
 * system, or a callback set in AppServices. The fixture registers the handlers with one RouteLink
 * and collects toasts, so a case is a few open() calls followed by comparisons. AppServices is
 * shared by the whole process, which is why the fixture clears it after each case. Other cases go
 * below the router and call the static helpers for URL resolving, argument scanning and desktop
 * entries directly. The life cycle cases cover when a link is opened, before and after start-up
 * ends.
 */
#include "lifecycle/desktop_app_lifecycle.h"
#include "lifecycle/link_handlers.h"
#include "platform/url_scheme.h"
#include "testkit/case_name.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/route/route_link.h"
#include "tool/toast/toasts.h"

#include <QCoroTimer>
#include <QDesktopServices>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Receives the URLs the program asks the system to open.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    UrlSink()
    {
        // Qt finds the receiver by scheme and calls the method by its name, so `open` must stay a
        // slot that takes one QUrl.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~UrlSink() override
    {
        // The registration is process-wide, so it is given back here; otherwise later tests would
        // not get the default handling of these schemes again.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

class LinkHandlersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Handlers are added before any link is opened; a page without a handler here, such as
        // "member", has nothing to take its link.
        _link.addHandler(std::make_shared<HintLinkHandler>());
        _link.addHandler(std::make_shared<WebLinkHandler>());
        _link.addHandler(std::make_shared<ActivityLinkHandler>());
        _link.addHandler(std::make_shared<SpellingLinkHandler>());
        // Toasts::instance() outlives a single case. With `_context` as the receiver, the
        // connection ends together with the fixture whose list it fills.
        QObject::connect(Toasts::instance(), &Toasts::toastRequested, &_context,
            [this](const QString &text) { _toasts << text; });
    }
    void TearDown() override { AppServices::instance().clear(); }

    // Handlers are coroutines and may finish after RouteLink::open() returns, so the event loop
    // gets 5 ms before the caller looks at the results. Cases that expect nothing to happen rely
    // on this wait too.
    void open(const char *link)
    {
        _link.open(QString::fromUtf8(link));
        waitFor(QCoro::sleepFor(std::chrono::milliseconds(5)));
    }

    RouteLink _link;
    QObject _context;
    QStringList _toasts;
};

TEST_F(LinkHandlersTest, HintToastShowsTheDecodedText)
{
    // The escapes are the UTF-8 bytes of 你好. The second link has another type, so its "x" must not
    // join the list.
    open("zerapond://hint?type=toast&info=%E4%BD%A0%E5%A5%BD");
    open("zerapond://hint?type=other&info=x");
    EXPECT_EQ(_toasts, (QStringList {"你好"}));
}

TEST_F(LinkHandlersTest, WebOpensOnlyWebAddressesWithTheAccountFilledIn)
{
    UrlSink sink;
    // These values replace the placeholders in the address: {uid} becomes 77 and {nickname}
    // becomes 墨.
    AppServices::instance().masterUid = [] { return 77; };
    AppServices::instance().masterName = [] { return QStringLiteral("墨"); };
    open("zerapond://web?url=https%3A%2F%2Fexample.cn%2Fp%3Fid%3D%7Buid%7D");
    open("zerapond://web?url=HTTP%3A%2F%2Fexample.cn%2Fu%2F%7Bnickname%7D&useSystem=true");
    // From here on nothing may reach the sink: a file, a script, the program's own scheme, and a
    // link with no url at all.
    open("zerapond://web?url=file%3A%2F%2F%2Fetc%2Fpasswd");
    open("zerapond://web?url=javascript%3Aalert(1)");
    open("zerapond://web?url=zerapond%3A%2F%2Fhint");
    open("zerapond://web");
    // An assertion that stops the case, because the at() calls below need both entries.
    ASSERT_EQ(sink.opened.size(), 2);
    EXPECT_EQ(sink.opened.at(0), QStringLiteral("https://example.cn/p?id=77"));
    // QUrl::toString() leaves the name readable instead of percent-encoded, so it can be compared
    // as a character.
    EXPECT_TRUE(sink.opened.at(1).endsWith(QStringLiteral("/u/墨")));
}

struct ResolveCase
{
    const char *name;
    const char *url;
    // Whether resolve() returns a value; the resolved text itself is not compared in these cases.
    bool opens;
};

class WebResolveTest : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(WebResolveTest, OnlyAbsoluteHttpAddresses)
{
    EXPECT_EQ(WebLinkHandler::resolve(QString::fromUtf8(GetParam().url), 1, QString()).has_value(),
        GetParam().opens);
}

// The scheme is matched without regard to case. "//a.cn/x" and "/relative" are refused because
// they carry no scheme of their own, the remaining ones because the scheme is neither http nor
// https.
INSTANTIATE_TEST_SUITE_P(Urls, WebResolveTest,
    ::testing::Values(ResolveCase {"Https", "https://a.cn/x", true},
        ResolveCase {"MixedCaseScheme", "HtTpS://a.cn", true},
        ResolveCase {"HttpWithPlaceholder", "http://a.cn/{uid}", true},
        ResolveCase {"SchemeRelative", "//a.cn/x", false}, ResolveCase {"Relative", "/relative", false},
        ResolveCase {"Ftp", "ftp://a.cn", false}, ResolveCase {"File", "file:///tmp/x", false},
        ResolveCase {"Javascript", "javascript:x", false}),
    testkit::CaseName());

struct SpellingCase
{
    const char *name;
    const char *link;
    int uid;
    bool logged;
    bool inRoom;
    QStringList toasts;
    // The room number passed to the invite callback; 0 means that it was not called.
    qint64 entered;
};

// LinkHandlersTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SpellingLinkTest
    : public LinkHandlersTest
    , public ::testing::WithParamInterface<SpellingCase>
{
};

TEST_P(SpellingLinkTest, EntersOrExplainsWhyNot)
{
    const auto &c = GetParam();
    qint64 entered = 0;
    auto &services = AppServices::instance();
    services.masterUid = [c] { return c.uid; };
    services.masterIsUserLogged = [c] { return c.logged; };
    services.inSpellingRoom = [c] { return c.inRoom; };
    // Holds a reference to the local `entered`, so it must not be called once this body has
    // returned; TearDown clears the services next.
    services.spellingAutoEntryInvite = [&](qint64 room) { entered = room; };
    open(c.link);
    EXPECT_EQ(_toasts, c.toasts);
    EXPECT_EQ(entered, c.entered);
}

// Guest and Offline are both not logged in and differ in the uid: 0 gives the stand-alone message,
// 9 the one about reconnecting. A room number that does not parse and an unknown path end without
// a toast and without entering.
INSTANTIATE_TEST_SUITE_P(Accounts, SpellingLinkTest,
    ::testing::Values(
        SpellingCase {"InviteOnline", "zerapond://spelling/invite?roomNo=1024", 9, true, false, {}, 1024},
        SpellingCase {"AlreadyInARoom", "zerapond://spelling/invite?roomNo=1024", 9, true, true,
            {"您已在拼字房间内"}, 0},
        SpellingCase {"Guest", "zerapond://spelling/invite?roomNo=1024", 0, false, false,
            {"当前是单机模式，无法进行拼字"}, 0},
        SpellingCase {"Offline", "zerapond://spelling/invite?roomNo=1024", 9, false, false,
            {"当前是离线状态，请重新上线再拼字"}, 0},
        SpellingCase {"RoomNoNotANumber", "zerapond://spelling/invite?roomNo=abc", 9, true, false, {}, 0},
        SpellingCase {"OtherPath", "zerapond://spelling/other?roomNo=5", 9, true, false, {}, 0}),
    testkit::CaseName());

// Five links give three toasts and one panel. The panel opens for the link that has link,
// imageBody and imageJoin together, seen by its "l"; AnLi with a link alone does not open it.
TEST_F(LinkHandlersTest, ActivityNames)
{
    QStringList shown;
    AppServices::instance().showActivityPanel = [&](QString link, QString, QString) { shown << link; };
    open("zerapond://activity?name=Report2023");
    open("zerapond://activity?name=Unknown");
    open("zerapond://activity");
    open("zerapond://activity?name=AnLi&link=zerapond%3A%2F%2Fmember");
    open("zerapond://activity?name=AnLi&link=l&imageBody=b&imageJoin=j");
    EXPECT_EQ(_toasts,
        (QStringList {
            "请使用移动端访问", "未找到目标界面，请检查应用版本", "未找到目标界面，请检查应用版本"}));
    EXPECT_EQ(shown, (QStringList {"l"}));
}

TEST(DesktopAppLifecycleTest, StartLinkIsTheFirstProgramLinkAmongTheArguments)
{
    EXPECT_EQ(DesktopAppLifecycle::linkIn({QStringLiteral("--x"), QStringLiteral("ZERAPOND://hint?a=1"),
                  QStringLiteral("zerapond://web")}),
        QStringLiteral("ZERAPOND://hint?a=1"));
    EXPECT_TRUE(DesktopAppLifecycle::linkIn({QStringLiteral("https://a.cn")}).isEmpty());
}

// Records the links of one page name.
class RecordingHandler : public LinkHandler
{
public:
    QString page() const override { return QStringLiteral("probe"); }
    QCoro::Task<> handler(QString path, QMap<QString, QString> query) override
    {
        opened << path + QLatin1Char('?') + query.value(QStringLiteral("x"));
        co_return;
    }
    QStringList opened;
};

// A desktop life cycle that registers no link scheme (that starts an outside program).
class UnregisteredLifecycle : public DesktopAppLifecycle
{
protected:
    QCoro::Task<> registerProtocol() override { co_return; }
};

// Links of second starts that arrive before start-up has finished wait for the route link to listen,
// then open in order, after the start link; a link that is not a link is logged and skipped.
TEST(DesktopAppLifecycleTest, SecondStartLinksWaitForTheListenerThenOpenInOrder)
{
    testkit::fillInert(AppServices::instance());
    UnregisteredLifecycle lifecycle;
    auto probe = std::make_shared<RecordingHandler>();
    lifecycle.routeLink()->addHandler(probe);
    lifecycle.onSecondStart({QStringLiteral("zerapond://probe/a?x=1")});
    // The flag is skipped, and "probe:bad" has a port that is not a number, so QUrl rejects it.
    // The next link must still open.
    lifecycle.onSecondStart({QStringLiteral("--flag"), QStringLiteral("zerapond://probe:bad/")});
    lifecycle.onSecondStart({QStringLiteral("zerapond://probe/b")});
    // That nothing opens cannot be waited for as a condition, so a fixed time passes before the
    // check.
    waitFor(QCoro::sleepFor(std::chrono::milliseconds(20)));
    EXPECT_TRUE(probe->opened.isEmpty());

    lifecycle.onStartupFinish();
    EXPECT_TRUE(waitUntil([&] { return probe->opened.size() >= 2; }));
    EXPECT_EQ(probe->opened, (QStringList {"a?1", "b?"}));

    // Once the listener is there, a new link opens without another onStartupFinish().
    lifecycle.onSecondStart({QStringLiteral("zerapond://probe/c?x=%E4%B8%89")});
    EXPECT_TRUE(waitUntil([&] { return probe->opened.size() >= 3; }));
    EXPECT_EQ(probe->opened, (QStringList {"a?1", "b?", "c?三"}));
}

struct ExecCase
{
    const char *name;
    const char *path;
    const char *quoted;
};

class ExecQuoteTest : public ::testing::TestWithParam<ExecCase>
{
};

TEST_P(ExecQuoteTest, PathCannotBreakOutOfTheExecKey)
{
    EXPECT_EQ(UrlScheme::quoteExec(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().quoted));
}

// Inside the quotes of an Exec key, the dollar sign, backtick and double quote take a backslash. A
// percent sign starts a field code there, so 100% has to be written 100%%.
INSTANTIATE_TEST_SUITE_P(Paths, ExecQuoteTest,
    ::testing::Values(ExecCase {"Plain", "/opt/app/corvane_app", "\"/opt/app/corvane_app\""},
        ExecCase {"Space", "/home/a b/app", "\"/home/a b/app\""},
        ExecCase {"ShellCharacters", "/x/$HOME/`id`/\"q\"", "\"/x/\\$HOME/\\`id\\`/\\\"q\\\"\""},
        ExecCase {"Percent", "/x/100%/app", "\"/x/100%%/app\""}),
    testkit::CaseName());

TEST(UrlSchemeTest, DesktopEntryHandlesTheScheme)
{
    const QString entry
        = UrlScheme::desktopEntry(QStringLiteral("zerapond"), QStringLiteral("/opt/a b/corvane_app"));
    // The path is quoted because of its space, while %u stays outside the quotes so that the
    // desktop replaces it with the link.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/a b/corvane_app\" %u\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=x-scheme-handler/zerapond;\n")));
}

} // namespace

#include "link_handlers_test.moc"

TEST(MemberLinkPictureTest, TheDownloadPictureShipsWithTheProgram)
{
    // The "member" prompt shows this picture at 200 x 200 below its text.
    const QImage picture(QStringLiteral(":/assets/images/qr.png"));
    // A missing resource gives a null image, so this tells a picture left out of the build from
    // one of the wrong size.
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(200, 200));
}
