/*
 * Takes the process from its first settings to the end of the event loop. A start that can hand
 * its arguments to a running program ends at once; otherwise it listens for later starts and lets
 * ProgramStart build the rest from inside the loop.
 */
#include "desktop/main/program_main.h"

#include "assembly/app_assembly.h"
#include "desktop/main/program_names.h"
#include "desktop/platform/first_frame/first_frame_stage.h"
#include "launcher/program_start.h"
#include "platform/font_config_warm_up.h"
#include "platform/qt_translations.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "tool/log/common_log.h"
#include "util/allocator_settings.h"
#include "util/own_files.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

int corvaneProgramMain(int argc, char **argv, FirstFrameStage *picture)
{
    // Every file and folder the program makes is the author's alone, from the first one on.
    OwnFiles::restrictProcess();
    AllocatorSettings::apply();
    const bool titleBar = ProgramNames::titleBar(argc, argv);
    // Copied before QApplication exists, because Qt removes the options it knows from argv.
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
    QApplication::setApplicationName(QString::fromUtf8(ProgramNames::application));
    QApplication::setApplicationDisplayName(QString::fromUtf8(ProgramNames::display));
    QtTranslations::install();

    SingleInstance single(QString::fromUtf8(ProgramNames::channel));
    if (single.handOver(arguments))
        return 0;
    // A channel that fails to open does not stop the start; it is logged.
    if (!single.listen())
        CommonLog::logWarn(QStringLiteral("single instance channel could not be opened"));

    QuitSignals::install(&app);
    // Fontconfig is set up beside the settings' read and the stores' opening.
    const FontConfigWarmUp fonts;
    // Fires once exec() is running. The captured references stay valid because exec() returns in
    // this same frame.
    QTimer::singleShot(0, &app, [&] { ProgramStart::run(arguments, &single, picture); });
    const int code = QApplication::exec();
    // Runs after the loop has ended but while app still exists.
    AppAssembly::shutdown();
    return code;
}
