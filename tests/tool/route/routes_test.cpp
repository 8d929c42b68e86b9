/*
 * Exercises Routes on a real RouteNavigator stack: routeTo() pushes at once and gives a task that
 * normally finishes when that route is closed, and the back and close calls decide how many routes
 * go and which value is passed on. Routes keeps static references to the root and, by number, to
 * nested navigators, so the fixture sets the root and takes it out again around each test. Web
 * addresses are caught by a URL handler in place of a browser. The last tests use a RouteNavigator
 * by itself.
 */
#include "testkit/case_name.h"
#include "testkit/wait.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/toast/toasts.h"

#include <QCoroTask>
#include <QDesktopServices>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A root navigator on "/" and the nested navigators the test registers.
class RoutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _root.push(QStringLiteral("/"));
        Routes::setRoot(&_root);
    }
    void TearDown() override
    {
        // Routes refers to these members, so both are withdrawn before they are destroyed. This
        // also runs after tests that registered no nested navigator.
        Routes::setRoot(nullptr);
        Routes::unregisterNested(1, &_nested);
    }

    QStringList names(const RouteNavigator &navigator) const
    {
        QStringList out;
        for (auto *route : navigator.routes())
            out << route->name();
        return out;
    }

    RouteNavigator _root;
    RouteNavigator _nested;
};

TEST_F(RoutesTest, RouteToCompletesWithTheValueTheRouteIsClosedWith)
{
    auto task = Routes::routeTo(QStringLiteral("/write_page"), QStringLiteral("book-7"));
    ASSERT_EQ(names(_root), (QStringList {"/", "/write_page"}));
    EXPECT_EQ(Routes::getPageData().toString(), QStringLiteral("book-7"));
    Routes::routeBack(42);
    EXPECT_EQ(waitFor(std::move(task)).toInt(), 42);
    EXPECT_EQ(names(_root), (QStringList {"/"}));
}

TEST_F(RoutesTest, DuplicateOfTheCurrentRootRoutePushesNothing)
{
    Routes::routeReplace(QStringLiteral("/home"));
    // A second /home is refused and its task finishes with an invalid value; passing false as the
    // third argument allows the duplicate.
    const QVariant result = waitFor(Routes::routeTo(QStringLiteral("/home")));
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(names(_root), (QStringList {"/home"}));

    auto second = Routes::routeTo(QStringLiteral("/home"), {}, false);
    EXPECT_EQ(names(_root), (QStringList {"/home", "/home"}));
    _root.pop();
    EXPECT_FALSE(waitFor(std::move(second)).isValid());
}

TEST_F(RoutesTest, MissingNestedNavigatorCompletesAtOnceWithNone)
{
    // No navigator is registered under 3, so there is nowhere to push; the task ends at once, and
    // a caller does not wait forever.
    const QVariant result = waitFor(Routes::routeTo(QStringLiteral("/x"), {}, true, 3));
    EXPECT_FALSE(result.isValid());
    EXPECT_EQ(names(_root), (QStringList {"/"}));
    Routes::routeBack({}, 3); // nothing to close, no crash
    EXPECT_EQ(names(_root), (QStringList {"/"}));
}

TEST_F(RoutesTest, ReplaceDoesNothingWhenAlreadyCurrent)
{
    Routes::routeReplace(QStringLiteral("/home"));
    // The pointer is compared, not the name, to show that the route was not swapped for a new one
    // of the same name.
    Route *home = _root.top();
    Routes::routeReplace(QStringLiteral("/home"));
    EXPECT_EQ(_root.top(), home);
    EXPECT_EQ(_root.routes().size(), 1);
}

TEST_F(RoutesTest, BackOnNestedAtItsFirstPageClosesTheHolderOnTheRoot)
{
    auto dialog = Routes::routeTo(QStringLiteral("/login"));
    _nested.push(QStringLiteral("/login_phone"));
    Routes::registerNested(1, &_nested);

    // The nested stack holds only its first page, so the back goes to the root: /login closes
    // there and its task receives true.
    Routes::routeBack(true, 1);
    EXPECT_EQ(names(_root), (QStringList {"/"}));
    EXPECT_TRUE(waitFor(std::move(dialog)).toBool());
}

TEST_F(RoutesTest, BackOnNestedWithSeveralPagesStaysInside)
{
    Routes::routeTo(QStringLiteral("/login"));
    _nested.push(QStringLiteral("/a"));
    _nested.push(QStringLiteral("/b"));
    Routes::registerNested(1, &_nested);
    EXPECT_EQ(Routes::getPageData(1), QVariant());

    Routes::routeBack({}, 1);
    EXPECT_EQ(names(_nested), (QStringList {"/a"}));
    EXPECT_EQ(names(_root), (QStringList {"/", "/login"}));
}

TEST_F(RoutesTest, GuardRefusesUnlessFinishPage)
{
    Routes::routeTo(QStringLiteral("/write_page"));
    _root.top()->setPopGuard([] { return false; });
    Routes::routeBack();
    EXPECT_EQ(_root.routes().size(), 2);
    // The fourth argument closes the page although its guard still answers false.
    Routes::routeBack({}, std::nullopt, false, true);
    EXPECT_EQ(_root.routes().size(), 1);
}

TEST_F(RoutesTest, ClosePageClosesPopupsAboveTheTopPageFirst)
{
    Routes::routeTo(QStringLiteral("/write_page"));
    auto *popup = _root.push(QString(), {}, RouteKind::Popup);
    // Taken before the close, so the result can be read without touching the popup afterwards.
    auto popupDone = popup->completion();
    _root.push(QString(), {}, RouteKind::Popup);

    Routes::routeBack(QStringLiteral("done"), std::nullopt, true);
    EXPECT_EQ(names(_root), (QStringList {"/"}));
    EXPECT_TRUE(popupDone.isCompleted());
    EXPECT_FALSE(popupDone.peek()->isValid());
}

struct WalkCase
{
    const char *name;
    // From bottom to top; an empty name stands for a popup.
    QStringList stack;
    bool closePage; // routeClosePage, else routeBackPage
    QStringList expected;
};

class RouteWalkTest
    : public RoutesTest
    , public ::testing::WithParamInterface<WalkCase>
{
};

TEST_P(RouteWalkTest, ClosesDownToTheRightRoute)
{
    const auto &c = GetParam();
    // Takes the place of the / from SetUp(), so the stack is exactly that of the case.
    _root.replace(c.stack.first());
    for (qsizetype i = 1; i < c.stack.size(); ++i)
        _root.push(c.stack[i], {}, c.stack[i].isEmpty() ? RouteKind::Popup : RouteKind::Page);
    if (c.closePage)
        Routes::routeClosePage();
    else
        Routes::routeBackPage();
    EXPECT_EQ(names(_root), c.expected);
}

// In CloseKeepsFirstWritePage, /chapter_history and the second /write_page go and the first
// /write_page stays; in CloseToHome the only /write_page goes along with the rest.
INSTANTIATE_TEST_SUITE_P(Walks, RouteWalkTest,
    ::testing::Values(
        WalkCase {"BackToHome", {"/home", "/write_page", "/chapter_trash", ""}, false, {"/home"}},
        WalkCase {"BackAtHomeStays", {"/home"}, false, {"/home"}},
        WalkCase {"BackToRoot", {"/", "/book_preview"}, false, {"/"}},
        WalkCase {"CloseToHome", {"/home", "/write_page", "/chapter_trash", ""}, true, {"/home"}},
        WalkCase {"CloseKeepsFirstWritePage", {"/home", "/write_page", "/write_page", "/chapter_history"},
            true, {"/home", "/write_page"}},
        WalkCase {"CloseFromPreview", {"/home", "/book_preview", ""}, true, {"/home"}}),
    testkit::CaseName());

// Receives the web addresses the program asks the system to open.
class WebSink : public QObject
{
    Q_OBJECT
public:
    WebSink()
    {
        // Qt calls the slot by this name for both schemes, so no browser is started.
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~WebSink() override
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << QString::fromLatin1(url.toEncoded()); }
};

struct LaunchCase
{
    const char *name;
    const char *address;
    const char *encoded;
};

// Gives GoogleTest a readable parameter value; without it a struct like this is printed as raw
// bytes.
void PrintTo(const LaunchCase &c, std::ostream *os)
{
    *os << c.name;
}

class LaunchTest
    : public RoutesTest
    , public ::testing::WithParamInterface<LaunchCase>
{
};

// An address with characters a strict reading refuses (a nickname put in unchanged) still opens,
// encoded for the system's handler.
TEST_P(LaunchTest, OpensTheAddressEncoded)
{
    WebSink sink;
    EXPECT_TRUE(waitFor(Routes::launch(QString::fromUtf8(GetParam().address))));
    EXPECT_EQ(sink.opened, QStringList {QString::fromUtf8(GetParam().encoded)});
}

// Surrounding spaces are trimmed, while an inner one becomes %20, and 墨 becomes its three UTF-8
// bytes %E5%A2%A8.
INSTANTIATE_TEST_SUITE_P(Addresses, LaunchTest,
    ::testing::Values(LaunchCase {"Plain", "https://a.cn/p?id=7", "https://a.cn/p?id=7"},
        LaunchCase {"Space", "https://a.cn/u/墨 染", "https://a.cn/u/%E5%A2%A8%20%E6%9F%93"},
        LaunchCase {"BracesBarCaret", "http://a.cn/u?n={a|b^c}", "http://a.cn/u?n=%7Ba%7Cb%5Ec%7D"},
        LaunchCase {"SurroundingSpace", " https://a.cn/x ", "https://a.cn/x"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RoutesTest, LaunchThatFailsTellsTheAuthor)
{
    QStringList toasts;
    // Declared after toasts, so the connection ends before the list is destroyed.
    QObject context;
    QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
        [&toasts](const QString &text) { toasts << text; });
    EXPECT_FALSE(waitFor(Routes::launchOrTell(QStringLiteral("http://[::1"))));
    EXPECT_EQ(toasts, QStringList {QStringLiteral("无法打开链接：http://[::1")});
}

TEST_F(RoutesTest, LaunchRejectsTextsThatAreNotUrls)
{
    EXPECT_FALSE(waitFor(Routes::launch(QStringLiteral("not a url at all"))));
    EXPECT_FALSE(waitFor(Routes::launch(QStringLiteral("http://[::1"))));
}

TEST(RouteNavigatorTest, RoutingChangesReportTheNewTopAndDirection)
{
    RouteNavigator navigator;
    QStringList seen;
    QObject::connect(&navigator, &RouteNavigator::routingChanged, [&](Route *top, bool back) {
        seen << (top ? top->name() : QString()) + (back ? QStringLiteral("<") : QStringLiteral(">"));
    });
    navigator.push(QStringLiteral("/"));
    navigator.replace(QStringLiteral("/home"));
    navigator.push(QStringLiteral("/write_page"));
    navigator.pop();
    // replace() is reported as a move forward, and pop() names the route that is uncovered, not
    // the one closed; previousName() is then the closed route.
    EXPECT_EQ(seen, (QStringList {"/>", "/home>", "/write_page>", "/home<"}));
    EXPECT_EQ(navigator.previousName(), QStringLiteral("/write_page"));
}

TEST(RouteNavigatorTest, DestroyedNavigatorCompletesItsRoutes)
{
    Completer<QVariant> done;
    {
        RouteNavigator navigator;
        navigator.push(QStringLiteral("/"));
        // The completer is kept outside the scope to be read after the navigator is gone. It has
        // to be completed even then, or a caller waiting on the route would never resume.
        done = navigator.push(QStringLiteral("/x"))->completion();
    }
    ASSERT_TRUE(done.isCompleted());
    EXPECT_FALSE(done.peek()->isValid());
}

} // namespace

#include "routes_test.moc"
