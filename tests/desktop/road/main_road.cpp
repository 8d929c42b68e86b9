// The main road of an author in the real window: the first start in a fresh home, and the start
// after it. `main_road <first|again> <shot folder>`; the script runs both phases in one home.
#include "road_driver.h"

#include "assembly/app_assembly.h"
#include "launcher/program_start.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

QWidget *programWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("WindowContainer"))
            return top;
    }
    return nullptr;
}

QCoro::Task<> firstStart(RoadDriver &road)
{
    co_await road.waitFor([] { return programWindow() != nullptr; }, QStringLiteral("the window opens"));
    co_await road.settle(800);
    road.shot(QStringLiteral("1_home"));
}

QCoro::Task<> againStart(RoadDriver &road)
{
    co_await road.waitFor([] { return programWindow() != nullptr; }, QStringLiteral("the window opens again"));
    co_await road.settle(800);
    road.shot(QStringLiteral("5_again"));
}

// Closes the window as the author does and answers the exit question when it comes.
QCoro::Task<> closeWindow(RoadDriver &road)
{
    programWindow()->close();
    for (int i = 0; i < 40 && programWindow(); ++i) {
        if (QWidget *exit = RoadDriver::findText(QStringLiteral("确定"))) {
            co_await road.click(exit);
            break;
        }
        co_await road.settle(50);
    }
    co_await road.waitFor([] { return programWindow() == nullptr; }, QStringLiteral("the window closes"));
}

QCoro::Task<> drive(QString phase, QString shots, int *status)
{
    RoadDriver road(shots);
    try {
        if (phase == QLatin1String("first"))
            co_await firstStart(road);
        else
            co_await againStart(road);
        co_await closeWindow(road);
        std::printf("main_road %s: passed\n", qPrintable(phase));
        *status = 0;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "main_road %s: %s\n", qPrintable(phase), failure.what());
        // A failed road may leave a dialog waiting; the run ends here, without the shut-down.
        std::fflush(stderr);
        std::_Exit(1);
    }
    QTimer::singleShot(0, qApp, [] { QApplication::exit(); });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: main_road <first|again> <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("墨岚创作"));
    // Closing the window ends the program by the driver, after the last check.
    QApplication::setQuitOnLastWindowClosed(false);
    SingleInstance single;
    if (!single.listen())
        return 3;
    int status = 1;
    const QString phase = QString::fromLocal8Bit(argv[1]);
    const QString shots = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(0, &app, [&] {
        ProgramStart::run({}, &single);
        drive(phase, shots, &status);
    });
    QApplication::exec();
    AppAssembly::shutdown();
    return status;
}
