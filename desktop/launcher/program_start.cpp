#include "launcher/program_start.h"

#include "assembly/app_assembly.h"
#include "desktop/launcher/first_frame/after_first_paint.h"
#include "desktop/platform/first_frame/first_frame_file.h"
#include "desktop/platform/first_frame/first_frame_stage.h"
#include "desktop/plugin_host/plugin_host.h"
#include "desktop/tool/window/window_size.h"
#include "launcher/desktop_launcher.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "page/base_view_model.h"
#include "pages/startup_failure_screen.h"
#include "platform/single_instance.h"
#include "tool/app/app_services.h"
#include "tool/app/first_frame_gate.h"
#include "tool/log/common_log.h"
#include "tool/screen/screens.h"
#include "tool/tasks/detach_logged.h"
#include "widget/display/avatar.h"
#include "window/first_frame_keeper.h"
#include "window/window_container.h"

#include <QApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <exception>

namespace {

// The picture shown before Qt goes from under what Qt has just drawn: once the X server has taken
// the frame still queued on Qt's connection.
void handOverPicture(FirstFrameStage *picture)
{
    if (!picture || !picture->shown())
        return;
    xcb_connection_t *drawn = nullptr;
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        drawn = x11->connection();
    picture->closeAfter(drawn);
}

// Why the start showed no picture of the home page before Qt, for the log.
QString refusal(FirstFrameStage::Outcome outcome)
{
    switch (outcome) {
    case FirstFrameStage::Outcome::NotAsked:
        return QStringLiteral("启动参数指定了显示位置（-display 或 -platform）");
    case FirstFrameStage::Outcome::Shown:
        break;
    case FirstFrameStage::Outcome::NotX11:
        return QStringLiteral("不经 X11 显示");
    case FirstFrameStage::Outcome::NoChannel:
        return QStringLiteral("没有运行时文件夹，无法确认是否已在运行");
    case FirstFrameStage::Outcome::Running:
        return QStringLiteral("程序已在运行");
    case FirstFrameStage::Outcome::NoFile:
        return QStringLiteral("没有保存的画面");
    case FirstFrameStage::Outcome::Unreadable:
        return QStringLiteral("画面文件无法读取（不完整、版本不同或大小不符）");
    case FirstFrameStage::Outcome::NoConnection:
        return QStringLiteral("无法连接 X 服务器");
    case FirstFrameStage::Outcome::OtherScreen:
        return QStringLiteral("屏幕大小与保存画面时不同");
    case FirstFrameStage::Outcome::ScreenCannotTake:
        return QStringLiteral("屏幕的色深或像素格式无法显示画面，或 X 服务器接受的请求太小");
    }
    return QString();
}

void showFailure(const QString &error, const QString &where, FirstFrameStage *picture)
{
    FirstFrameGate::release();
    auto *screen = new StartupFailureScreen(error, where);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(WindowSizes::defaultSize.toSize());
    // The home page's picture would stand beside the failure: it goes once the failure has painted,
    // or with the screen if that never paints.
    if (picture && picture->shown()) {
        AfterFirstPaint::watch(screen, [picture] { handOverPicture(picture); });
        QObject::connect(screen, &QObject::destroyed, qApp, [picture] { picture->close(); });
    }
    screen->show();
}

} // namespace

QCoro::Task<> ProgramStart::run(QStringList arguments, SingleInstance *single, FirstFrameStage *picture)
{
    DesktopAppLifecycle *lifecycle = nullptr;
    std::exception_ptr failure;
    QString stage;
    // What the first page does not need follows its first frame.
    FirstFrameGate::hold();
    // The home page shows the default picture before its first frame: the image readers are made
    // ready beside the stores' opening, off this thread.
    detachLogged(AppImage::warmUpReaders(Avatar::defaultAsset(Avatar::Options().defaultImg)),
        QStringLiteral("AppImage.warmUpReaders"));
    try {
        stage = QStringLiteral("DesktopAppLifecycle");
        lifecycle = new DesktopAppLifecycle(arguments, qApp);
        lifecycle->construct();
        AppAssembly::install(lifecycle);
        stage = QStringLiteral("preInit");
        co_await lifecycle->preInit();
        // The worker's thread comes up while the window is made; the splash waits for it.
        lifecycle->startWorker();
        if (picture && picture->outcome() != FirstFrameStage::Outcome::Shown)
            CommonLog::logInfo(QStringLiteral("启动时未显示上次的首页画面：") + refusal(picture->outcome()));
        stage = QStringLiteral("WindowContainer");
        auto *window = new WindowContainer(lifecycle);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *keeper = new FirstFrameKeeper(
            window, window->launcher()->overlay(), QString::fromStdString(FirstFrameFile::path()), window);
        keeper->follow(window->launcher()->view());
        // The window comes up with the home page (or the failure of start-up), never blank; what
        // waited for that first frame and the caret plug-in follow it, a turn later than the frame's
        // own queued work.
        // Its first frame covers the picture shown before Qt, which then goes.
        window->showWithFirstPage([window, picture] {
            if (picture && picture->shown()) {
                handOverPicture(picture);
                CommonLog::logInfo("启动时已显示上次的首页画面，已交给主窗口");
            }
            QTimer::singleShot(0, window, [window, picture] {
                FirstFrameGate::release();
                try {
                    AppServices::instance().caretChannel = PluginHost::instance().loadCaretPlugin(window);
                } catch (...) {
                    showFailure(BaseViewModel::errorText(std::current_exception()),
                        QStringLiteral("at PluginHost"), picture);
                }
            });
        });
        Screens::setMainWindow(window->windowHandle());
        // Second starts that came during start-up are handled now: the window comes to the front,
        // and a link among the arguments is opened once the links are listened to.
        single->deliverTo(window, [window, lifecycle](const QStringList &args) {
            window->bringToFront();
            lifecycle->onSecondStart(args);
        });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        showFailure(BaseViewModel::errorText(failure), QStringLiteral("at ") + stage, picture);
}
