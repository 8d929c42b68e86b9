// The write room in the real program on a real X server with a window manager: entering a stay locks
// the program's window (above, full screen, off the taskbar, as the window manager reports it),
// writes the autostart entry and inhibits the screen saver on the session bus; the author types to
// the target in the writing page, the typing reaching the stay as the program routes it, and all of
// it is lifted again. `write_room_road <shot folder>`; write_room_road.sh runs it in a fresh home.
#include "desktop/tool/rooming/xdg_autostart.h"
#include "module/write/rooming/write_room.h"
#include "road_driver.h"
#include "road_steps.h"
#include "testkit/app_service/fake_app_service.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWindow>

#include <cstdio>

namespace {

// org.freedesktop.ScreenSaver as a session would offer it, counting the calls.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int inhibits = 0;
    int uninhibits = 0;

public slots:
    uint Inhibit(const QString &, const QString &)
    {
        ++inhibits;
        return 7;
    }
    void UnInhibit(uint cookie)
    {
        if (cookie == 7)
            ++uninhibits;
    }
};

constexpr qint64 kTarget = 500;

// The window manager's state of the program's window (its id changes when the lock changes flags).
QString wmState()
{
    QWidget *window = RoadDriver::programWindow();
    if (!window || !window->windowHandle())
        return QString();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window->windowHandle()->winId()),
            QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput() + xprop.readAllStandardError());
}

bool locked()
{
    const QString state = wmState();
    return state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))
        && state.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"))
        && state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
}

bool restored()
{
    const QString state = wmState();
    return !state.isEmpty() && !state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))
        && !state.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"))
        && !state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
}

QCoro::Task<> walk(RoadDriver &road, FakeScreenSaver *saver)
{
    co_await road.waitFor(
        [] {
            QWidget *window = RoadDriver::programWindow();
            return window && window->windowHandle() && window->windowHandle()->isExposed();
        },
        QStringLiteral("the program's window on the screen"));
    const Json login = FakeAppService::loginData(8804, std::string(64, 'W'), "墨岚作者", "13800138000", 100);
    co_await road_steps::signInWithABook(LoginDto::fromJson(login), QStringLiteral("小黑屋的书"));
    co_await road_steps::openTheBook(road);
    co_await road_steps::startAChapter(road);

    // Only ever the fresh home's autostart folder, never the machine's.
    const QString autostart = XdgAutostart().filePath();
    if (!autostart.startsWith(QDir(road.shotFolder()).absolutePath() + QLatin1Char('/')))
        throw RoadFailure(("autostart outside the road's home: " + autostart).toStdString());
    WriteRoom *room = roomingInstance();
    if (!room)
        throw RoadFailure("the program has no write room");
    auto connecting = room->connect();
    const bool connected = co_await std::move(connecting);
    if (!connected)
        throw RoadFailure("the program cannot start at login");
    auto creating = room->create(LockMode::writeWord, kTarget);
    co_await std::move(creating);
    co_await road.waitFor(locked, QStringLiteral("the window manager locks the window"));
    if (!QFile::exists(autostart))
        throw RoadFailure(("no autostart entry at " + autostart).toStdString());
    auto inhibited = road.waitFor(
        [saver] { return saver->inhibits == 1; }, QStringLiteral("the screen saver inhibited"));
    co_await std::move(inhibited);
    road.shot(QStringLiteral("write_room_1_locked"));

    // The author types to the target; the program credits the stay with what the editor counts.
    co_await road.typeKeys(QStringLiteral("go "));
    co_await road_steps::writeChinese(road, int(kTarget));
    auto ended
        = road.waitFor([room] { return !room->inRooming(); }, QStringLiteral("the stay ends at its target"));
    co_await std::move(ended);
    co_await road.waitFor(restored, QStringLiteral("the window manager restores the window"));
    auto released = road.waitFor(
        [saver] { return saver->uninhibits == 1; }, QStringLiteral("the screen saver released"));
    co_await std::move(released);
    auto removed = road.waitFor(
        [autostart] { return !QFile::exists(autostart); }, QStringLiteral("autostart removed"));
    co_await std::move(removed);
    road.shot(QStringLiteral("write_room_2_restored"));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_room_road <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);

    FakeScreenSaver saver;
    QDBusConnection bus
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("road-screensaver"));
    if (!bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))
        || !bus.registerObject(
            QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "write_room_road: no fake ScreenSaver on the session bus\n");
        return 1;
    }

    // The app service of this run: the stay's creation and end; the sync service is nowhere.
    FakeAppService service;
    service.fail("/version/check", 1310, "已是最新版本");
    // The user information: the short token the stay's calls carry.
    service.ok("/primary/user/info", {{"basic", {{"token", "road-short-token"}, {"channel", "road"}}}});
    service.ok("/writer/room/create",
        {{"roomNo", "A1B2C3D"}, {"ling", 50}, {"lockMode", 1}, {"lockTarget", kTarget}, {"rescued", 0},
            {"rescueMax", 3}, {"whites", nullptr}, {"brakes", nullptr}});
    service.ok("/writer/room/finish");
    qputenv("CORVANE_APP_HOST", service.base().toUtf8());
    qputenv("CORVANE_SYNC_HOST", "http://127.0.0.1:9");

    return RoadDriver::runProgram("write_room_road", QString::fromLocal8Bit(argv[1]),
        [&saver](RoadDriver &road) { return walk(road, &saver); });
}

#include "write_room_road.moc"
