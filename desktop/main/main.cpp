#include "assembly/app_assembly.h"
#include "launcher/program_start.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "tool/log/common_log.h"
#include "util/allocator_settings.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

// The web-view window service starts the program again to draw a title bar; such a process is
// marked by this first argument followed by the window id.
const QString kWebviewTitleBar = QStringLiteral("--webview-titlebar");

} // namespace

int main(int argc, char **argv)
{
    AllocatorSettings::apply();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (!arguments.isEmpty() && arguments.first() == kWebviewTitleBar) {
        QApplication app(argc, argv);
        QWidget box;
        box.show();
        return QApplication::exec();
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("墨岚创作"));

    SingleInstance single;
    if (single.handOver(arguments))
        return 0;
    if (!single.listen())
        CommonLog::logWarn(QStringLiteral("single instance channel could not be opened"));

    QuitSignals::install(&app);
    QTimer::singleShot(0, &app, [&] { ProgramStart::run(arguments, &single); });
    const int code = QApplication::exec();
    AppAssembly::shutdown();
    return code;
}
