#include "assembly/app_assembly.h"
#include "desktop/platform/first_frame/first_frame_stage.h"
#include "launcher/program_start.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "tool/log/common_log.h"
#include "util/allocator_settings.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

// The web-view window service starts the program again to draw a title bar; such a process is
// marked by this first argument followed by the window id.
const char kWebviewTitleBar[] = "--webview-titlebar";
const char kApplicationName[] = "corvane";
const char kDisplayName[] = "墨岚创作";
const char kChannelName[] = "zerapond";

} // namespace

int main(int argc, char **argv)
{
    AllocatorSettings::apply();
    const bool titleBar = argc > 1 && std::strcmp(argv[1], kWebviewTitleBar) == 0;
    // The home page as the last start left it, on screen before the toolkit loads; a second start,
    // which only hands over its arguments, shows nothing.
    FirstFrameStage picture;
    if (!titleBar)
        picture.show(FirstFrameStage::fromEnvironment(argv[0], kApplicationName, kDisplayName, kChannelName));

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (titleBar) {
        QApplication app(argc, argv);
        QWidget box;
        box.show();
        return QApplication::exec();
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationName));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kDisplayName));

    SingleInstance single(QString::fromUtf8(kChannelName));
    if (single.handOver(arguments))
        return 0;
    if (!single.listen())
        CommonLog::logWarn(QStringLiteral("single instance channel could not be opened"));

    QuitSignals::install(&app);
    QTimer::singleShot(0, &app, [&] { ProgramStart::run(arguments, &single, &picture); });
    const int code = QApplication::exec();
    AppAssembly::shutdown();
    return code;
}
