// The write room on a real X server with a window manager: entering a stay locks the window (above,
// full screen, off the taskbar, as the window manager reports it), writes the autostart entry and
// inhibits the screen saver on the session bus; typing to the target lifts all of it again.

#include "data/api/api_wrapper.h"
#include "data/api/memory_account.h"
#include "data/api/writer_api.h"
#include "desktop/page/rooming/app_write_room.h"
#include "desktop/tool/rooming/power_actions.h"
#include "desktop/tool/rooming/qt_window_lock.h"
#include "desktop/tool/rooming/screen_saver_inhibitor.h"
#include "desktop/tool/rooming/xdg_autostart.h"
#include "testkit/app_service/loopback_server.h"
#include "tool/screen/wakelock_kit.h"
#include "tool/storage/local_value_storage.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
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

// The power actions are never the machine's.
class NoPower : public PowerActions
{
public:
    QCoro::Task<void> run(int) override { co_return; }
};

void step(const char *what)
{
    std::fprintf(stderr, "write_room_road: %s\n", what);
}

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "write_room_road: %s\n", what.toUtf8().constData());
    std::exit(1);
}

QString wmState(QWidget *window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window->windowHandle()->winId()),
            QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput() + xprop.readAllStandardError());
}

QCoro::Task<> waitUntil(std::function<bool()> ready, const QString &what)
{
    // A bound for an event that never comes, not a deadline: a minute, as the testkit's.
    for (int i = 0; i < 1200; ++i) {
        if (ready())
            co_return;
        QTimer tick;
        tick.start(50);
        co_await qCoro(tick).waitForTimeout();
    }
    fail(QStringLiteral("no ") + what);
}

std::string envelope(const std::string &data)
{
    return R"({"code":200,"desc":"成功","data":)" + data + "}";
}

QCoro::Task<> walk(
    QWidget *window, QLineEdit *editor, AppWriteRoom *room, FakeScreenSaver *saver, XdgAutostart *autostart)
{
    step("start at login");
    auto connecting = room->room().connect();
    const bool connected = co_await std::move(connecting);
    if (!connected)
        fail(QStringLiteral("start at login"));
    step("create the stay");
    auto creating = room->room().create(LockMode::writeWord, 500);
    co_await std::move(creating);
    step("wait for the window manager's state");

    auto locked = waitUntil(
        [window] {
            const QString state = wmState(window);
            return state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))
                && state.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"))
                && state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
        },
        QStringLiteral("locked window state"));
    co_await std::move(locked);
    if (!QFile::exists(autostart->filePath()))
        fail(QStringLiteral("autostart entry at ") + autostart->filePath());
    auto inhibited = waitUntil([saver] { return saver->inhibits == 1; }, QStringLiteral("Inhibit call"));
    co_await std::move(inhibited);

    step("type to the target");
    // The author types; every change of the word count goes to the stay as the collector sends it.
    editor->setFocus();
    for (int i = 0; i < 5; ++i) {
        // As an input method commits Chinese text.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("写"));
        QCoreApplication::sendEvent(editor, &commit);
        room->room().changeWrite(2, 100);
    }
    if (editor->text() != QString(5, QChar(0x5199)))
        fail(QStringLiteral("typed text: ") + editor->text());
    auto left = waitUntil([room] { return !room->room().inRooming(); }, QStringLiteral("end of the stay"));
    co_await std::move(left);
    auto unlocked = waitUntil(
        [window] {
            const QString state = wmState(window);
            return !state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))
                && !state.contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN"))
                && !state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
        },
        QStringLiteral("restored window state"));
    co_await std::move(unlocked);
    auto released = waitUntil([saver] { return saver->uninhibits == 1; }, QStringLiteral("UnInhibit call"));
    co_await std::move(released);
    auto removed = waitUntil(
        [autostart] { return !QFile::exists(autostart->filePath()); }, QStringLiteral("autostart removed"));
    co_await std::move(removed);
    std::printf("write_room_road: passed\n");
    QCoreApplication::exit(0);
}

// Nobody waits for the road: its failure ends the run with its message.
QCoro::Task<> road(
    QWidget *window, QLineEdit *editor, AppWriteRoom *room, FakeScreenSaver *saver, XdgAutostart *autostart)
{
    try {
        auto walking = walk(window, editor, room, saver, autostart);
        co_await std::move(walking);
    } catch (const AppException &error) {
        fail(error.message());
    } catch (const std::exception &error) {
        fail(QString::fromUtf8(error.what()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QCoro::waitFor(kv().preInit(QDir(out).filePath(QStringLiteral("write_room/data"))));

    FakeScreenSaver saver;
    QDBusConnection service
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("road-screensaver"));
    if (!service.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))
        || !service.registerObject(
            QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots))
        fail(QStringLiteral("the fake ScreenSaver on the session bus"));

    LoopbackServer server;
    server.answerJson("/writer/room/create",
        envelope(R"({"roomNo":"A1B2C3D","ling":50,"lockMode":1,"lockTarget":500,"rescued":0,"rescueMax":3,)"
                 R"("whites":null,"brakes":null})"));
    server.answerJson("/writer/room/finish", envelope("null"));
    const QString base = server.base();
    // A signed-in author: the room calls carry a login and are signed.
    static MemoryAccount account;
    account.sTokenValue = QStringLiteral("road-short");
    ApiWrapper::installSetup([base] {
        ApiSetup setup;
        setup.appHost = base;
        setup.syncHost = base;
        setup.device = QStringLiteral("3:1:write-room-road");
        setup.cacheDir = QDir::temp().filePath(QStringLiteral("write_room_road_cache"));
        setup.account = &account;
        setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("road"); };
        setup.signRc = QStringLiteral("road-rc");
        return setup;
    });

    QWidget window;
    window.resize(800, 600);
    auto *editor = new QLineEdit(&window);
    editor->setGeometry(20, 20, 400, 30);
    window.show();

    QtWindowLock lock([&window] { return &window; });
    XdgAutostart autostart;
    // Only ever the fresh home's autostart folder, never the machine's.
    if (!autostart.filePath().startsWith(QDir(out).absolutePath() + QLatin1Char('/')))
        fail(QStringLiteral("autostart outside the road's home: ") + autostart.filePath());
    NoPower power;
    ScreenSaverInhibitor inhibitor;
    WakelockKit::setPlatformSwitch([&inhibitor](bool on) { inhibitor.setKeepOn(on); });
    AppWriteRoom room(lock, autostart, power);

    QTimer::singleShot(500, &app, [&] { road(&window, editor, &room, &saver, &autostart); });
    QTimer::singleShot(110000, &app, [] { fail(QStringLiteral("time is up")); });
    const int rc = app.exec();
    WakelockKit::setPlatformSwitch({});
    return rc;
}

#include "write_room_road.moc"
