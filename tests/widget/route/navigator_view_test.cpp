#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "widget/page/base_state.h"
#include "widget/route/local_route.h"
#include "widget/route/navigator_view.h"
#include "widget/scaffold/page_scaffold.h"
#include "widget/scaffold/window_caption.h"
#include "widget/scaffold/window_chrome.h"

#include <gtest/gtest.h>

namespace {

// Keeps the page data it finds in initState, so a test can check that the data has arrived by
// then.
class DataPage : public BaseState
{
public:
    DataPage() { markAsPage(); }
    QVariant seen;

protected:
    void initState() override { seen = pageData(); }
};

// The last value says whether a page covers the one below; only "/chapter_trash" does not. A new
// table is returned on each call, so a test may add to its own.
PageTable table()
{
    return PageTable({{QStringLiteral("/home"), [] { return new DataPage; }, PageTransition::None, 0, true},
        {QStringLiteral("/write_page"), [] { return new DataPage; }, PageTransition::None, 0, true},
        {QStringLiteral("/chapter_trash"), [] { return new DataPage; }, PageTransition::None, 0, false}});
}

TEST(NavigatorViewTest, NonCoveringPageLeavesThePageBelowVisible)
{
    QWidget window;
    window.resize(800, 600);
    RouteNavigator navigator;
    // Pushed before the view exists, so the view must also build pages for routes already there.
    navigator.push(QStringLiteral("/home"));
    NavigatorView view(&navigator, table(), std::nullopt, &window);
    window.show();
    Route *write = navigator.push(QStringLiteral("/write_page"));
    Route *trash = navigator.push(QStringLiteral("/chapter_trash"));
    // The top page does not cover, so the write page shows through, but the write page does cover
    // "/home".
    EXPECT_TRUE(view.widgetOf(trash)->isVisible());
    EXPECT_TRUE(view.widgetOf(write)->isVisible());
    EXPECT_FALSE(view.widgetOf(navigator.routes().first())->isVisible());
    navigator.pop();
    // This name is not in the table; its placeholder counts as covering and hides the write page.
    navigator.push(QStringLiteral("/gesture_verify"));
    EXPECT_FALSE(view.widgetOf(write)->isVisible());
}

TEST(NavigatorViewTest, UnknownNameShowsItsPlaceholder)
{
    RouteNavigator navigator;
    navigator.push(QStringLiteral("/nothing"));
    NavigatorView view(&navigator, table());
    auto *page = qobject_cast<UnknownRoutePage *>(view.topWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), QStringLiteral("未注册的路由 route:/nothing"));
}

TEST(NavigatorViewTest, NestedPagesReadTheirOwnData)
{
    // The number is the key for Routes::nested and also the page's route id; the last argument
    // reaches the first page as its data.
    LocalRoute local(5, table(), QStringLiteral("/home"), QStringLiteral("backup"));
    auto *page = static_cast<DataPage *>(local.view()->topWidget());
    EXPECT_EQ(page->seen, QVariant(QStringLiteral("backup")));
    EXPECT_EQ(Routes::nested(5), local.navigator());
    EXPECT_EQ(page->routeId(), std::optional<int>(5));
}

TEST(NavigatorViewTest, NestedNavigatorLeavesTheTableWithItsView)
{
    {
        // The inner block ends the LocalRoute's life, after which its id must lead to nothing.
        LocalRoute local(7, table(), QStringLiteral("/home"));
        EXPECT_NE(Routes::nested(7), nullptr);
    }
    EXPECT_EQ(Routes::nested(7), nullptr);
}

TEST(PageScaffoldTest, CaptionFollowsTheWindowChromeFlag)
{
    PageScaffold::Options options;
    options.showCaption = true;
    PageScaffold scaffold(new QWidget, options);
    scaffold.resize(1036, 729);
    scaffold.show();
    ASSERT_NE(scaffold.caption(), nullptr);
    EXPECT_EQ(scaffold.caption()->geometry(), QRect(0, 0, 1036, 32));
    EXPECT_NE(scaffold.caption()->closeButton(), nullptr);
    // The flag acts on a scaffold already shown. It is global, so it must be switched on again
    // before the second scaffold is checked.
    WindowChrome::setEnabled(false);
    EXPECT_EQ(scaffold.caption(), nullptr);
    WindowChrome::setEnabled(true);
    EXPECT_NE(scaffold.caption(), nullptr);

    PageScaffold::Options writing;
    writing.showCaption = true;
    writing.hideCaptionButtons = true;
    writing.captionLeft = 100;
    writing.captionHeight = 12;
    PageScaffold page(new QWidget, writing);
    page.resize(1036, 729);
    page.show();
    // The caption starts at 100 and takes the remaining width: 1036 - 100 = 936.
    EXPECT_EQ(page.caption()->geometry(), QRect(100, 0, 936, 12));
    EXPECT_EQ(page.caption()->closeButton(), nullptr);
}

} // namespace

namespace {

// Fails while it is being initialised, after its constructor has succeeded.
class BrokenPage : public BaseState
{
public:
    BrokenPage() { markAsPage(); }

protected:
    void initState() override { throw AppException(QStringLiteral("页面数据缺失")); }
};

TEST(NavigatorViewTest, PageThatFailsToBuildShowsTheErrorInItsPlace)
{
    RouteNavigator navigator;
    navigator.push(QStringLiteral("/home"));
    PageTable pages = table();
    pages.add({QStringLiteral("/broken"), [] { return new BrokenPage; }, PageTransition::None, 0, true});
    NavigatorView view(&navigator, pages);
    navigator.push(QStringLiteral("/broken"));
    auto *box = qobject_cast<ErrorBox *>(view.topWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("页面数据缺失"));
    // The failure stays with its own route: popping it brings the home page back on top.
    navigator.pop();
    EXPECT_NE(dynamic_cast<DataPage *>(view.topWidget()), nullptr);
}

} // namespace

namespace {

// Records, at dispose, whether its page is still a whole ProbePage.
class ProbeVm : public SimpleViewModel
{
    Q_OBJECT
public:
    explicit ProbeVm(QStringList *log)
        : _log(log)
    { }
    // Defined below ProbePage, because the cast in it needs the complete class.
    void dispose() override;

private:
    // Belongs to the test and must outlive the view models, which write to it while being
    // disposed.
    QStringList *_log;
};

class ProbePage : public StateOf<ProbeVm>
{
public:
    ProbePage(QString name, QStringList *log)
        : _name(std::move(name))
        , _log(log)
    {
        markAsPage();
    }
    QString name() const { return _name; }

protected:
    BaseViewModel *createVM() override { return new ProbeVm(_log); }

private:
    QString _name;
    QStringList *_log;
};

void ProbeVm::dispose()
{
    // Once ProbePage's destructor has finished, the object is only its base class and the cast
    // gives null, so a late dispose is logged as "gone".
    auto *page = dynamic_cast<ProbePage *>(state());
    _log->append(page ? page->name() : QStringLiteral("gone"));
    SimpleViewModel::dispose();
}

TEST(NavigatorViewTest, DestroyedNestedNavigatorDisposesViewModelsWhileTheirPagesLive)
{
    QStringList log;
    PageTable pages({{QStringLiteral("/a"), [&log] { return new ProbePage(QStringLiteral("a"), &log); },
                         PageTransition::None, 0, true},
        {QStringLiteral("/b"), [&log] { return new ProbePage(QStringLiteral("b"), &log); },
            PageTransition::None, 0, false}});
    {
        QWidget window;
        // The window is the parent, so the end of this block destroys the LocalRoute with both
        // pages still on its stack.
        auto *local = new LocalRoute(9, pages, QStringLiteral("/a"), {}, &window);
        local->navigator()->push(QStringLiteral("/b"));
        ASSERT_TRUE(log.isEmpty());
    }
    // Page names instead of "gone" show that both pages were still whole; the top page goes first.
    EXPECT_EQ(log, QStringList({QStringLiteral("b"), QStringLiteral("a")}));
}

} // namespace

#include "navigator_view_test.moc"
