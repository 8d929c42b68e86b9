#include "launcher/desktop_launcher.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "testkit/services/inert_hooks.h"
#include "testkit/temp_home.h"
#include "testkit/wait.h"
#include "tool/app/app_services.h"
#include "tool/app/window_close_callbacks.h"
#include "tool/route/route_link.h"
#include "tool/route/route_navigator.h"
#include "tool/route/routes.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"
#include "tool/theme/app_themes.h"
#include "tool/theme/page_config.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/overlay/overlay_host.h"
#include "widget/rich_text/simple_rich_text.h"
#include "widget/route/navigator_view.h"
#include "window/exit_confirm_dialog.h"
#include "window/window_container.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroTimer>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

namespace {

void spin(int ms)
{
    waitFor(QCoro::sleepFor(std::chrono::milliseconds(ms)));
}

// The desktop life cycle, telling when the link scheme registration it starts after start-up
// (an outside process) has finished, so the suite does not end while it still runs.
class TestLifecycle : public DesktopAppLifecycle
{
public:
    using DesktopAppLifecycle::DesktopAppLifecycle;
    bool protocolDone = false;

protected:
    QCoro::Task<> registerProtocol() override
    {
        try {
            co_await DesktopAppLifecycle::registerProtocol();
        } catch (...) {
            protocolDone = true;
            throw;
        }
        protocolDone = true;
    }
};

// The whole window in a temporary home: settings, folders, life cycle and the root view, made for
// each test (only one root may exist at a time).
class WindowTest : public ::testing::Test
{
protected:
    // Here everything is synced; the other steps do nothing unless a test watches them.
    void SetUp() override
    {
        _home = std::make_unique<QTemporaryDir>();
        storage().setFolders(_home->filePath(QStringLiteral("data")),
            _home->filePath(QStringLiteral("cache")), _home->filePath(QStringLiteral("docs")));
        waitFor(kv().preInit(_home->filePath(QStringLiteral("data"))));
        AppServices::instance().syncHasSynced = []() -> QCoro::Task<bool> { co_return true; };
        testkit::fillInert(AppServices::instance());
        _lifecycle = new TestLifecycle(QStringList());
        _window = new WindowContainer(_lifecycle);
        show();
        for (int i = 0; i < 100 && Routes::root()->currentName() != QLatin1String("/home"); ++i)
            spin(20);
    }
    void TearDown() override
    {
        // Close whatever a test left open above the home page.
        Routes::routeBackPage();
        auto *overlay = OverlayHost::instance();
        for (const auto &layer : overlay->layers()) {
            if (auto *dialog = layer ? layer->findChild<BaseDialog *>() : nullptr)
                dialog->dismiss();
        }
        for (int i = 0; i < 500 && !_lifecycle->protocolDone; ++i)
            spin(20);
        spin(10);
        delete _window;
        delete _lifecycle;
        waitFor(kv().waitForWrites());
        _home.reset();
    }

    static BaseDialog *openDialog()
    {
        for (const auto &layer : OverlayHost::instance()->layers()) {
            if (auto *dialog = layer ? layer->findChild<BaseDialog *>() : nullptr; dialog && dialog->isOpen())
                return dialog;
        }
        auto *top = Routes::root()->top();
        return top && top->view() ? qobject_cast<QWidget *>(top->view())->findChild<BaseDialog *>() : nullptr;
    }

    virtual void show() { _window->showRestored(); }

    std::unique_ptr<QTemporaryDir> _home;
    TestLifecycle *_lifecycle = nullptr;
    WindowContainer *_window = nullptr;
};

// The window as the program shows it: with its first page after the splash.
class FirstPageWindowTest : public WindowTest
{
protected:
    void show() override
    {
        _window->showWithFirstPage([this] {
            _afterFirstFrame = true;
            _visibleAfterFirstFrame = _window->isVisible();
        });
        _window->bringToFront(); // a second start during start-up
        _hiddenWhileStarting = !_window->isVisible();
        _sizedWhileStarting = _window->size();
    }

    bool _hiddenWhileStarting = false;
    QSize _sizedWhileStarting;
    bool _afterFirstFrame = false;
    bool _visibleAfterFirstFrame = false;
};

// The splash is never on screen: the window is placed but hidden while start-up runs (a second start
// does not bring it up), comes up with the home page whole (no fade from an empty page), and what
// waits for the first frame runs once it is painted.
TEST_F(FirstPageWindowTest, ComesUpWithTheHomePageNeverBlank)
{
    EXPECT_TRUE(_hiddenWhileStarting);
    EXPECT_EQ(_sizedWhileStarting, QSize(1036, 729));
    ASSERT_EQ(Routes::root()->currentName(), QStringLiteral("/home"));
    EXPECT_TRUE(_window->isVisible());
    QWidget *home = _window->launcher()->view()->topWidget();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->graphicsEffect(), nullptr) << "the home page fades in from an empty window";
    ASSERT_TRUE(waitUntil([&] { return _afterFirstFrame; }));
    EXPECT_TRUE(_visibleAfterFirstFrame);
}

TEST_F(WindowTest, StartsOnTheHomeRouteAtTheDefaultSize)
{
    EXPECT_EQ(Routes::root()->currentName(), QStringLiteral("/home"));
    EXPECT_EQ(_window->size(), QSize(1036, 729));
    EXPECT_EQ(_window->minimumSize(), QSize(1036, 729));
    EXPECT_TRUE(_window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(kv().getBool(QStringLiteral("FirstStartup")), std::optional<bool>(true));
    EXPECT_EQ(kv().getString(QStringLiteral("theme_id")), std::optional<QString>(QStringLiteral("day")));
    EXPECT_EQ(appLifecycle(), _lifecycle);
    EXPECT_EQ(_lifecycle->routeLink()->pages(),
        (QStringList {"hint", "web", "member", "activity", "spelling", "bookshelf", "data_backup"}));
}

TEST_F(WindowTest, HomeStaysVisibleUnderADialog)
{
    auto *prompt = new PromptDialog({QStringLiteral("重复启动"), QStringLiteral("请勿重复启动墨岚创作！")},
        QStringLiteral("知道了"), false);
    prompt->open();
    spin(50);
    auto *view = _window->launcher()->view();
    QWidget *home = view->widgetOf(Routes::root()->routes().first());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(prompt->layer()->isVisible());
    // The dialog's layer is drawn above the page.
    const auto children = view->children();
    EXPECT_GT(children.indexOf(prompt->layer()), children.indexOf(home));
    EXPECT_EQ(prompt->layer()->geometry(), QRect(0, 0, 1036, 729));
    EXPECT_EQ(prompt->width(), 360);
    // A dialog does not change the page configuration's current route.
    EXPECT_EQ(
        _window->launcher()->pageConfig()->lastRoute(), std::optional<QString>(QStringLiteral("/home")));
    prompt->dismiss();
}

TEST_F(WindowTest, ExitConfirmationRefusedKeepsTheWindowAndTheCheckboxChoice)
{
    auto closing = _window->onWindowClose();
    spin(20);
    auto *dialog = qobject_cast<ExitConfirmDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->options().useOverlay);
    dialog->checkbox()->press();
    EXPECT_EQ(kv().getBool(QStringLiteral("ExitConfirm")), std::optional<bool>(false));
    dialog->onCancel();
    EXPECT_FALSE(waitFor(std::move(closing)));
    EXPECT_TRUE(_window->isVisible());
    EXPECT_EQ(kv().getBool(QStringLiteral("ExitConfirm")), std::optional<bool>(false));
    waitFor(kv().remove(QStringLiteral("ExitConfirm")));
}

TEST_F(WindowTest, UnsyncedChangesAskAndConfirmStartsASyncWithoutClosing)
{
    int syncs = 0;
    int callbacks = 0;
    QObject owner;
    const int id = WindowCloseCallbacks::add(&owner, [&]() -> QCoro::Task<> {
        ++callbacks;
        co_return;
    });
    auto &services = AppServices::instance();
    services.syncHasSynced = []() -> QCoro::Task<bool> { co_return false; };
    services.syncShowingErrors = [&] { ++syncs; };
    auto closing = _window->onWindowClose();
    spin(20);
    auto *dialog = qobject_cast<ConfirmDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("立即同步"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("直接退出"));
    dialog->onConfirm();
    EXPECT_FALSE(waitFor(std::move(closing)));
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(callbacks, 1);
    delWindowCloseCallback(id);
    EXPECT_EQ(WindowCloseCallbacks::count(), 0);
}

TEST_F(WindowTest, ConflictOffersTheSyncSpace)
{
    int opened = 0;
    auto &services = AppServices::instance();
    services.syncHasSynced = []() -> QCoro::Task<bool> { co_return false; };
    services.syncHasConflicted = []() -> QCoro::Task<bool> { co_return true; };
    services.showSyncCloudDialog = [&] { ++opened; };
    auto closing = _window->onWindowClose();
    spin(20);
    auto *dialog = qobject_cast<ConfirmDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("解决冲突"));
    dialog->onConfirm();
    EXPECT_FALSE(waitFor(std::move(closing)));
    EXPECT_EQ(opened, 1);
}

// A step of the close sequence that fails must neither close the window unflushed nor leave it
// unable to close: the next close request runs the sequence again.
TEST_F(WindowTest, AFailedCloseCallbackKeepsTheWindowOpenForTheNextRequest)
{
    int calls = 0;
    QObject owner;
    const int id = WindowCloseCallbacks::add(&owner, [&]() -> QCoro::Task<> {
        if (++calls == 1)
            throw AppException(QStringLiteral("磁盘已满"));
        co_return;
    });
    EXPECT_FALSE(waitFor(_window->onWindowClose()));
    EXPECT_TRUE(_window->isVisible());
    EXPECT_EQ(openDialog(), nullptr);
    _window->close(); // the system's close request
    spin(20);
    EXPECT_EQ(calls, 2);
    auto *dialog = qobject_cast<ExitConfirmDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->onCancel();
    spin(10);
    delWindowCloseCallback(id);
}

TEST_F(WindowTest, AFailedSyncCheckAsksAsForUnsyncedChanges)
{
    const struct
    {
        const char *name;
        std::function<QCoro::Task<bool>()> check;
    } cases[] = {
        {"Fails",
            []() -> QCoro::Task<bool> {
                throw AppException(QStringLiteral("数据库已损坏"));
                co_return true;
            }},
        {"Unanswered", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppServices::instance().syncHasSynced = c.check;
        auto closing = _window->onWindowClose();
        spin(20);
        auto *dialog = qobject_cast<ConfirmDialog *>(openDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("直接退出"));
        dialog->requestDismissFromBarrier();
        EXPECT_FALSE(waitFor(std::move(closing)));
        EXPECT_TRUE(_window->isVisible());
        spin(10);
    }
}

TEST_F(WindowTest, LockedInTheWriteRoomTheCloseRequestIsIgnored)
{
    AppServices::instance().inRooming = [] { return true; };
    EXPECT_FALSE(waitFor(_window->onWindowClose()));
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(WindowTest, TwoTokenInvalidEventsShowOneDialog)
{
    int logins = 0;
    auto &services = AppServices::instance();
    services.masterInvalidReason = [] { return QStringLiteral("userLoginLimit"); };
    services.gotoLogin = [&] { ++logins; };
    auto first = _lifecycle->showTokenInvalid();
    auto second = _lifecycle->showTokenInvalid();
    waitFor(std::move(second));
    spin(20);
    EXPECT_TRUE(_lifecycle->tokenInvalidShowing());
    auto *dialog = qobject_cast<ConfirmDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->closeButton(), nullptr); // not dismissible
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("离线使用"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("重新上线"));
    dialog->onConfirm();
    waitFor(std::move(first));
    EXPECT_FALSE(_lifecycle->tokenInvalidShowing());
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(Routes::root()->routes().size(), 1);
}

// A second start hands its arguments to the running program: a link among them is opened like any
// link the system passes on (here a prompt the "hint" handler shows), without the duplicate-start
// prompt, which only a start without a link gets. The hint prompt's content carries markup, drawn by
// the rich-text view; its title stays plain.
TEST_F(WindowTest, SecondStartWithALinkOpensItInsteadOfTheDuplicatePrompt)
{
    for (int i = 0; i < 500 && !_lifecycle->protocolDone; ++i)
        spin(20);
    _lifecycle->onSecondStart({QStringLiteral("--minimized"),
        QStringLiteral(
            "zerapond://hint?type=prompt&title=%2A%E6%B4%BB%E5%8A%A8%2A&content=%E5%86%85%2A%E5%AE%B9%2A")});
    spin(50);
    auto *linked = qobject_cast<ConfirmDialog *>(openDialog());
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->titleLabel()->text(), QStringLiteral("*活动*"));
    ASSERT_NE(linked->richContent(), nullptr);
    EXPECT_EQ(linked->richContent()->plainText(), QStringLiteral("内容"));
    ASSERT_EQ(linked->richContent()->spans().size(), 2u);
    EXPECT_TRUE(linked->richContent()->spans().back().bold);
    linked->onConfirm();
    spin(20);

    _lifecycle->onSecondStart({QStringLiteral("--minimized")});
    spin(50);
    auto *duplicate = qobject_cast<ConfirmDialog *>(openDialog());
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->titleLabel()->text(), QStringLiteral("重复启动"));
    EXPECT_EQ(duplicate->contentLabel()->text(), QStringLiteral("请勿重复启动墨岚创作！([--minimized])"));
    duplicate->onConfirm();
}

// A second start without a link is told once, by the prompt that waits for "知道了": no toast of the
// same text lies over it.
TEST_F(WindowTest, SecondStartWithoutALinkShowsOnlyThePrompt)
{
    QStringList toasts;
    QObject context;
    QObject::connect(Toasts::instance(), &Toasts::toastRequested, &context,
        [&toasts](const QString &text, Toasts::Kind, int) { toasts << text; });
    _lifecycle->onSecondStart({});
    BaseDialog *shown = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (shown = openDialog()) != nullptr; }));
    auto *duplicate = qobject_cast<ConfirmDialog *>(shown);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->contentLabel()->text(), QStringLiteral("请勿重复启动墨岚创作！"));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
    duplicate->onConfirm();
}

// Receives the links the program asks the system to open.
class LinkSink : public QObject
{
    Q_OBJECT
public:
    explicit LinkSink(const QString &scheme)
        : _scheme(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~LinkSink() override { QDesktopServices::unsetUrlHandler(_scheme); }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }

private:
    QString _scheme;
};

TEST_F(WindowTest, ForcedUpdateCannotBeDismissedAndOpensItsLink)
{
    LinkSink sink(QStringLiteral("mailto"));
    CheckUpdateInfoDto forced;
    forced.name = QStringLiteral("2.0");
    forced.linkUrl = QStringLiteral("mailto:x@y.cn");
    forced.content = QStringLiteral("修复问题");
    forced.force = true;
    forced.extra = QStringLiteral("{\"a\":1}");
    auto update = _lifecycle->findNewVersion(forced);
    spin(20);
    auto *dialog = qobject_cast<ConfirmDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("立即升级 2.0"));
    EXPECT_EQ(dialog->closeButton(), nullptr);
    dialog->requestDismissFromBarrier();
    EXPECT_TRUE(dialog->isOpen());
    // A second request while the prompt shows is dropped.
    CheckUpdateInfoDto later;
    later.name = QStringLiteral("3.0");
    waitFor(_lifecycle->findNewVersion(later));
    EXPECT_EQ(openDialog(), dialog);
    dialog->onConfirm();
    waitFor(std::move(update)); // no password prompt: extra has no pwd
    EXPECT_EQ(sink.opened, (QStringList {"mailto:x@y.cn"}));
    EXPECT_FALSE(_lifecycle->newVersionShowing());
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(WindowTest, PanPasswordIsCopiedAndShown)
{
    auto step = _lifecycle->checkPanPasswordDialog(QStringLiteral("{\"pwd\":\"ab12\"}"));
    spin(20);
    auto *dialog = qobject_cast<ConfirmDialog *>(openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->contentLabel()->text().startsWith(QStringLiteral("网盘密码：ab12\n已复制到剪贴板")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab12"));
    dialog->onConfirm();
    waitFor(std::move(step));
    // Not JSON: nothing shown.
    waitFor(_lifecycle->checkPanPasswordDialog(QStringLiteral("pwd=1")));
    EXPECT_EQ(openDialog(), nullptr);
}

// The window's own night palette is not the platform's: choosing "system" on a light desktop
// (the offscreen platform is light) after night brings the day theme back.
TEST_F(WindowTest, SystemThemeReadsThePlatformNotTheWindowsOwnPalette)
{
    AppThemes::setThemeMode(QStringLiteral("night"));
    spin(20);
    ASSERT_TRUE(AppThemes::isNight());
    AppThemes::setThemeMode(QStringLiteral("system"));
    spin(20);
    EXPECT_TRUE(AppThemes::isDay());
    AppThemes::setThemeMode(QStringLiteral("day"));
    spin(20);
}

TEST_F(WindowTest, BlurJustAfterMinimiseCountsAsFocus)
{
    QList<AppLifecycleState> states;
    QObject context;
    QObject::connect(
        _lifecycle, &AppLifecycle::stateChanged, &context, [&](AppLifecycleState state) { states << state; });
    _window->onWindowMinimize();
    _window->onWindowBlur(); // within 50 ms: paused
    EXPECT_EQ(states, (QList<AppLifecycleState> {AppLifecycleState::Paused}));
    spin(80);
    EXPECT_TRUE(_window->minimizeFlag());
    _window->onWindowBlur(); // after: a focus, resumed 1 s later
    EXPECT_FALSE(_window->minimizeFlag());
    spin(1100);
    EXPECT_EQ(states.last(), AppLifecycleState::Resumed);
}

// A second start brings a minimised window back as it was, maximised included.
TEST_F(WindowTest, BroughtToFrontFromMinimisedKeepsItMaximised)
{
    _window->showMaximized();
    _window->showMinimized();
    _window->bringToFront();
    EXPECT_FALSE(_window->isMinimized());
    EXPECT_TRUE(_window->isMaximized());
    _window->showNormal();
    _window->resize(1036, 729);
    spin(20);
}

// Callbacks run in the order they were added; one whose owner is gone is dropped, one added
// without an owner stays until it is removed.
TEST(WindowCloseCallbacksTest, RunInOrderAndOnlyGoneOwnersAreDropped)
{
    QStringList ran;
    auto record = [&ran](QString name) {
        return [&ran, name]() -> QCoro::Task<> {
            ran << name;
            co_return;
        };
    };
    auto *gone = new QObject;
    QObject kept;
    const int first = WindowCloseCallbacks::add(&kept, record(QStringLiteral("kept")));
    const int second = WindowCloseCallbacks::add(gone, record(QStringLiteral("gone")));
    const int third = WindowCloseCallbacks::add(nullptr, record(QStringLiteral("unowned")));
    delete gone;
    waitFor(WindowCloseCallbacks::runAll());
    EXPECT_EQ(ran, (QStringList {"kept", "unowned"}));
    EXPECT_EQ(WindowCloseCallbacks::count(), 2);
    for (const int id : {first, second, third})
        delWindowCloseCallback(id);
    EXPECT_EQ(WindowCloseCallbacks::count(), 0);
}

} // namespace

#include "window_container_test.moc"
