// A whole word race in the real window: the signed-in author opens the race tab of the home frame,
// creates a room through its dialog, a second player joins through the race server and both
// prepare; the author starts, writes in the writing page while the floating panel, the race tab and
// the room's ranking follow, reaches the target and sees the ranks in the report.
// `race_road <shot folder>`; race_road.sh runs it in a fresh home under Xvfb, on the test broker.
#include "desktop/page/home/menu_list.h"
#include "desktop/page/home/write/write_page.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "desktop/page/race/common/spelling_main_btn.h"
#include "desktop/page/race/common/spelling_panel.h"
#include "desktop/page/race/hall/spelling_create_dialog.h"
#include "desktop/page/race/hall/spelling_home_view.h"
#include "desktop/page/race/room/spelling_ending_dialog.h"
#include "desktop/page/race/room/spelling_finish_dialog.h"
#include "desktop/page/race/room/spelling_room_chat.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "desktop/page/race/room/spelling_room_global.h"
#include "desktop/page/race/room/spelling_room_record.h"
#include "desktop/page/race/room/spelling_room_seat.h"
#include "module/messager/message_client.h"
#include "module/messager/message_framing.h"
#include "module/messager/message_session.h"
#include "module/messager/messager.h"
#include "module/spelling/player_center.h"
#include "module/spelling/recorder.h"
#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_game.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_subscriber.h"
#include "proto/spelling_codec.h"
#include "road_driver.h"
#include "road_steps.h"
#include "testkit/app_service/fake_app_service.h"
#include "tool/device/devices.h"
#include "tool/theme/theme_provider.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/editor/editor.h"
#include "widget/input/input_box.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

// Accounts of the test broker kept for this road; the room is the author's.
constexpr qint64 kAuthor = 7381;
// The second player's account. The author's is 7381, so the two can be told apart by number in
// rankings and messages.
constexpr qint64 kOther = 7391;
// Comes to 907381. The race server's arguments, the room's JSON and the topic of
// OtherPlayer::publish all use this number, so they speak of the same room.
constexpr qint64 kRoomNo = 900000 + kAuthor;
// The race server gets this number as an argument, the room's JSON carries it as its condition,
// and the create dialog has it typed in. Changing it also changes how much writeTheRace writes.
constexpr qint64 kTarget = 500;
const QString kRoomName = QStringLiteral("夜行");
// The same text follows the "@" in the second player's client id, so the device seated by the race
// server is the one that is connected.
const QString kOtherDevice = QStringLiteral("race-road-other");

// Read from the environment on the first call and kept for the whole run, so the returned
// reference stays valid.
const QString &brokerPassword()
{
    static const QString password = qEnvironmentVariable("CORVANE_TEST_MQTT_PASSWORD");
    return password;
}

// Gives 0 when the variable is unset or is not a number, which walk turns down before anything
// starts.
int brokerPort()
{
    return qEnvironmentVariableIntValue("CORVANE_TEST_MQTT_PORT");
}

// The author's number gets the author's name, and any other number the opponent's. The report at
// the end checks for exactly these two names.
Json playerJson(qint64 uid)
{
    return Json {{"uid", uid}, {"name", uid == kAuthor ? "墨岚作者" : "对手"}, {"avatar", ""}, {"gender", 0},
        {"vipType", 0}};
}

// Used for both sides of the room: with a count of 1 and this device for the author, and with 2
// and kOtherDevice for the second player. The target goes in as text, "500", not as a number.
Json roomJson(qint64 count, const QString &deviceId)
{
    return Json {{"roomNo", kRoomNo}, {"name", kRoomName.toStdString()}, {"intro", ""}, {"play", 1},
        {"lock", false}, {"audience", false}, {"condition", std::to_string(kTarget)}, {"max", 10},
        {"count", count}, {"started", false}, {"autoStart", nullptr}, {"repeat", nullptr},
        {"deviceName", "road"}, {"deviceId", deviceId.toStdString()}, {"password", ""}, {"channel", ""}};
}

// The race service's room on the broker: the corvane_race_server program, one command a line.
class RaceServerProgram
{
public:
    explicit RaceServerProgram(RoadDriver &road)
        : _road(road)
    { }

    // Closing the input tells the program that no more commands will come. It has 5000
    // milliseconds to end by itself and is killed if it does not.
    ~RaceServerProgram()
    {
        _process.closeWriteChannel();
        if (!_process.waitForFinished(5000))
            _process.kill();
    }

    QCoro::Task<> start()
    {
        // The environment given to a process replaces the inherited one, so the password is added
        // to a copy of the system's. It is kept out of the arguments, which other programs can
        // list.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_RACE_SERVER_PASSWORD"), brokerPassword());
        _process.setProcessEnvironment(environment);
        // The program's errors go straight to the road's own error output, while its standard
        // output stays readable for line(), which takes the answers from there.
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(CORVANE_RACE_SERVER),
            {QString::number(brokerPort()), QString::number(kRoomNo), QString::number(kAuthor),
                QStringLiteral("1"), QString::number(kTarget)});
        const QString ready = co_await line(QStringLiteral("the race server listens on the room"));
        // A program that ends before it says anything gives an empty line, which is caught here as
        // well.
        if (ready != QLatin1String("ready"))
            throw RoadFailure(("the race server said " + ready).toStdString());
    }

    // The race service seats a player who enters from a device.
    QCoro::Task<> enter(qint64 uid, QString deviceId)
    {
        // For the second player this sends "enter 7391 race-road-other". The newline ends the
        // command, and one answer line is read before the next command can go out, so answers are
        // not mixed up.
        _process.write(QStringLiteral("enter %1 %2\n").arg(uid).arg(deviceId).toUtf8());
        const QString answer = co_await line(QStringLiteral("the race server seats the player"));
        if (!answer.startsWith(QLatin1String("entered ")))
            throw RoadFailure(("the race server said " + answer).toStdString());
    }

private:
    // Waits through the driver instead of blocking on the process, then takes one line without its
    // newline. Callers compare that line with the answer they expect.
    QCoro::Task<QString> line(QString what)
    {
        QProcess *process = &_process;
        // The second half ends the wait when the program has stopped. The line read is then empty,
        // and the callers report that as a wrong answer instead of waiting for a line that cannot
        // come.
        auto readable
            = [process] { return process->canReadLine() || process->state() == QProcess::NotRunning; };
        auto reading = _road.waitFor(readable, what);
        co_await std::move(reading);
        co_return QString::fromUtf8(_process.readLine()).trimmed();
    }

    RoadDriver &_road;
    QProcess _process;
};

// The second player: a race client of its own on its own broker connection, as another device.
class OtherPlayer
{
public:
    // Connects first, then has the race server seat the player, then builds the game and
    // subscribes it. It returns once the game has reached the prepare state, so the later steps
    // can act on a room it knows.
    QCoro::Task<> join(RoadDriver &road, RaceServerProgram &server)
    {
        MessageClient::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = brokerPort();
        options.clientId = QStringLiteral("%1@race-road-other").arg(kOther);
        options.userName = QString::number(kOther);
        options.passwordGetter = [] { return brokerPassword(); };
        _client = MessageClient::create(options);
        co_await _client->connect();
        co_await server.enter(kOther, kOtherDevice);
        // A count of 2 because the author is in the room already. The record is a member, as is
        // the player centre, so both last as long as the game built from them.
        _record = SpellingInRoomDto::fromJson(roomJson(2, kOtherDevice));
        // This game runs in the same process as the author's app. Its updateLing and showFail
        // calls are replaced by empty ones so that they do not act on the author's side.
        SpellingGame::Env env = SpellingGame::Env::standard();
        env.updateLing = [](qint64) {};
        env.showFail = [](const QString &) {};
        _game = std::make_unique<SpellingGame>(
            [] {}, [](int) {}, _players, _record, kOther, [](const QString &) {}, env);
        // The subscribers come from the game, so it has to exist before they can be handed to the
        // session.
        MessageSession(_client).subscribe({std::shared_ptr<MessageSubscriber>(_game->roomSub()),
            std::shared_ptr<MessageSubscriber>(_game->playerSub())});
        SpellingGame *game = _game.get();
        // The plain pointer stays right while the wait runs, because the unique_ptr is not reset
        // until the destructor.
        auto seated = road.waitFor([game] { return game->lifecycle() == Lifecycle::prepare; },
            QStringLiteral("the second player has the room"));
        co_await std::move(seated);
    }

    // May be called only after join has built the game; before that there is nothing to refer to.
    SpellingGame &game() { return *_game; }

    // Publishes to the room's topic what any member can: every other member of the room gets it.
    template<typename Message> void publish(quint32 id, const Message &message)
    {
        // The message id goes in front and the encoded body behind it, in one byte array. The
        // topic is "s/" and the room number, here "s/907381".
        QByteArray payload;
        writeAppendInt(id, payload);
        payload.append(SpellingCodec::encode(message));
        _client->publish(QStringLiteral("s/%1").arg(kRoomNo), payload, 0, id);
    }

    // The game goes first, while the connection it was subscribed on still exists. The client is
    // null if join did not get as far as making it.
    ~OtherPlayer()
    {
        _game.reset();
        if (_client)
            _client->destroy();
    }

private:
    std::shared_ptr<MessageClient> _client;
    PlayerCenter _players {PlayerCenter::Services {}};
    SpellingInRoomDto _record;
    // Declared last so that, even without the reset in the destructor, it would go before the
    // player centre and the record it was given.
    std::unique_ptr<SpellingGame> _game;
};

// Returns a shared pointer, null while the author is in no room, so callers test it before asking
// for the game.
std::shared_ptr<SpellingRoom> room()
{
    return SpellingRoom::current();
}

// Null also while a dialog exists but is hidden or not yet built. A wait on !roomDialog()
// therefore ends sooner than one on !SpellingRoomDialog::current(), which needs the dialog to be
// gone.
SpellingRoomDialog *roomDialog()
{
    auto *dialog = SpellingRoomDialog::current();
    // Shown with the room's parts: neither a spinner nor a body still to be built.
    return dialog && dialog->isVisible() && dialog->roomNameLabel() ? dialog : nullptr;
}

// The players' card is either the seat itself or a widget around it, so the card is tried first
// and its children next. Null when the room is not shown or its card holds no seats.
SpellingRoomSeat *seat()
{
    SpellingRoomDialog *dialog = roomDialog();
    if (!dialog)
        return nullptr;
    if (auto *seat = qobject_cast<SpellingRoomSeat *>(dialog->playersCard()))
        return seat;
    return dialog->playersCard()->findChild<SpellingRoomSeat *>();
}

// Null when the room is closed or its card shows no ranking, so a wait can use it before the race
// has brought one up.
SpellingRoomRecord *roomRanking()
{
    SpellingRoomDialog *dialog = roomDialog();
    return dialog ? dialog->playersCard()->findChild<SpellingRoomRecord *>() : nullptr;
}

// An empty string stands for no panel, so comparing it with an expected text is false instead of
// failing on a null.
QString floatingText()
{
    SpellingRoomGlobal *global = SpellingRoomGlobal::instance();
    return global ? global->panelText() : QString();
}

QWidget *floatingBar()
{
    SpellingRoomGlobal *global = SpellingRoomGlobal::instance();
    return global && global->panel() ? global->panel()->findChild<QWidget *>(QStringLiteral("floatBar"))
                                     : nullptr;
}

WritePluginView *pluginColumn()
{
    WritePage *page = road_steps::writePage();
    return page ? page->pluginView() : nullptr;
}

// Null when there is no writing page or its column has no race page, as qobject_cast passes a null
// through. writeTheRace waits for it to appear and theReport waits for it to go.
SpellingPanel *racePanel()
{
    WritePluginView *column = pluginColumn();
    return column ? qobject_cast<SpellingPanel *>(column->racePage()) : nullptr;
}

// Takes only a dialog that is open, so one that has been closed but not yet deleted is not clicked
// by mistake.
ConfirmDialog *openConfirm()
{
    return RoadDriver::find<ConfirmDialog>([](ConfirmDialog *dialog) { return dialog->isOpen(); });
}

// The click gives the field the keyboard, and the keys are added to whatever it holds. Nothing is
// cleared here, which is why createRoom empties the name field itself.
QCoro::Task<> typeInto(RoadDriver &road, InputBox *box, QString keys)
{
    co_await road.click(box->field());
    co_await road.typeKeys(keys);
}

// Goes on only when the push connection is up, since the room's events and the second player's
// messages reach the author through it.
QCoro::Task<> signIn(RoadDriver &road)
{
    co_await road.waitFor([] { return RoadDriver::find<MenuList>() != nullptr; },
        QStringLiteral("the home frame shows its menu"));
    // The service's answer to a sign-in, taken over as the sign-in page does.
    Json login = FakeAppService::loginData(kAuthor, std::string(64, 'R'), "墨岚作者", "13800138000", 100);
    // The token is the broker's password and the channel its address, so the account connects to
    // the test broker. The answer to "/primary/user/info" set in main carries the same pair.
    login["info"]["basic"] = {{"token", brokerPassword().toStdString()},
        {"channel", QStringLiteral("127.0.0.1:%1").arg(brokerPort()).toStdString()}};
    co_await road_steps::signInWithABook(LoginDto::fromJson(login), QStringLiteral("拼字的书"));
    // The connection is made in the background after the sign-in, so it is waited for on its own.
    co_await road.waitFor([] { return Messager::instance().isConnected(); },
        QStringLiteral("the account's push connection is up"));
}

QCoro::Task<> createRoom(RoadDriver &road, FakeAppService &service)
{
    // The race service answers the creation with the room of the race server, held by this device.
    service.ok("/spelling/room/create", roomJson(1, Devices::get().deviceId()));
    // The answer to the creation is in place before any click, because the dialog's confirm button
    // sends the request.
    co_await road.click(RoadDriver::find<MenuList>()->entry(2));
    co_await road.waitFor(
        [] {
            auto *home = RoadDriver::find<SpellingHomeView>();
            return home && home->shownPage() == 1;
        },
        QStringLiteral("the race tab shows the hall"));
    co_await road.settle(300);
    road.shot(QStringLiteral("race_1_hall"));
    co_await road.click(RoadDriver::find<SpellingHomeView>()->menu(QStringLiteral("创建房间")));
    co_await road.waitFor([] { return RoadDriver::find<SpellingCreateDialog>() != nullptr; },
        QStringLiteral("the create-room dialog opens"));
    co_await road.settle(300);
    QPointer<SpellingCreateDialog> dialog(RoadDriver::find<SpellingCreateDialog>());
    co_await typeInto(road, dialog->conditionBox(), QString::number(kTarget));
    co_await typeInto(road, dialog->maxPlayerBox(), QStringLiteral("10"));
    // Clicking gives the field the keyboard and clear() then empties it without moving the
    // keyboard, so the committed name is the whole text.
    co_await road.click(dialog->nameBox()->field());
    dialog->nameBox()->field()->clear();
    co_await road.commitInputMethod(QStringLiteral("yexing"), kRoomName);
    road.shot(QStringLiteral("race_2_create"));
    co_await road.click(dialog->confirmButton());
    co_await road.waitFor([] { return roomDialog() != nullptr; }, QStringLiteral("the room opens"));
    // The creation answer is fixed by roomJson, so this compares the label with the name in that
    // answer. roomDialog() is not null here, as the wait above has just ended on it.
    if (roomDialog()->roomNameLabel()->text() != kRoomName)
        throw RoadFailure(("the room is called " + roomDialog()->roomNameLabel()->text()).toStdString());
    co_await road.settle(300);
    road.shot(QStringLiteral("race_3_room"));
}

// The second player turns hostile for a while: a name of markup and chat lines of a thousand and of a
// million characters, published to the room as any member can. The room shows the name as it is in
// its one-line row, the long line cut, and goes on; the same in the night theme.
QCoro::Task<> hostileNeighbour(RoadDriver &road, OtherPlayer &other)
{
    // Read as markup, this name would be drawn 72 pixels high; read as plain text it stays one
    // line. Its first five characters, "<span", serve below to find the label that shows it.
    const QString name = QStringLiteral("<span style=\"font-size:72px\">对手</span>");
    racepb::EventProfile profile;
    profile.set_uid(quint64(kOther));
    profile.set_name(name.toStdString());
    other.publish(SpellingCodec::eventProfile, profile);
    racepb::ChatPlayer huge;
    // The current time in milliseconds makes a fresh id, and the next line takes the one after it,
    // so the two count as separate messages.
    huge.set_id(quint64(QDateTime::currentMSecsSinceEpoch()));
    huge.set_uid(quint64(kOther));
    // One million times the same character, which takes three bytes in UTF-8, so about 3 MB in a
    // single message.
    huge.set_text(QString(1'000'000, QChar(0x5B57)).toStdString());
    other.publish(SpellingCodec::chatPlayer, huge);
    // Copied for its sender; the id and the text are then replaced. The nine-character phrase
    // repeated 120 times makes 1080 characters.
    racepb::ChatPlayer line = huge;
    line.set_id(huge.id() + 1);
    line.set_text(QStringLiteral("一句很长很长的话，").repeated(120).toStdString());
    other.publish(SpellingCodec::chatPlayer, line);
    // Both must be true in the same check: a label that still starts with "<span", and a bubble
    // that begins with the long line and ends in an ellipsis. That line is sent after the huge
    // one, so its bubble also shows that the chat goes on taking messages.
    const auto shown = [name] {
        SpellingRoomSeat *seated = seat();
        SpellingRoomDialog *dialog = roomDialog();
        if (!seated || !dialog)
            return false;
        const auto names = seated->findChildren<QLabel *>();
        const bool named = std::any_of(names.begin(), names.end(),
            [&](const QLabel *label) { return label->text().startsWith(name.left(5)); });
        const auto bubbles = dialog->chat()->findChildren<QLabel *>(QStringLiteral("bubble"));
        const bool said = std::any_of(bubbles.begin(), bubbles.end(), [](const QLabel *bubble) {
            return bubble->text().startsWith(QStringLiteral("一句很长"))
                && bubble->text().endsWith(QChar(0x2026));
        });
        return named && said;
    };
    co_await road.waitFor(shown, QStringLiteral("the room shows the hostile name and the long line cut"));
    // The seat is there, since the wait above needed it. A label that took the name as markup
    // would ask for far more than 24 pixels, so the height tells the two cases apart.
    for (QLabel *label : seat()->findChildren<QLabel *>()) {
        if (label->text().startsWith(name.left(5)) && label->sizeHint().height() > 24)
            throw RoadFailure(
                "the seat's name stands " + std::to_string(label->sizeHint().height()) + " px tall");
    }
    // Checked after the huge message has been dealt with, because a client that could not take it
    // might have lost the connection.
    if (!Messager::instance().isConnected())
        throw RoadFailure("the push connection dropped");
    co_await road.settle(300);
    road.shot(QStringLiteral("race_3b_hostile_day"));
    // Night first and day last, so the road goes on in the day theme. The day shot was taken
    // before the loop, so only the night pass takes one.
    const char *const themes[] = {"night", "day"};
    for (const char *theme : themes) {
        // The room takes the theme when it opens again.
        ThemeProvider::instance()->changeTheme(QString::fromLatin1(theme));
        co_await road.click(roomDialog()->findChild<QWidget *>(QStringLiteral("closeRoom")));
        // Waits for the dialog to be gone, not just hidden, because openRoom below is to build a
        // new one in the changed theme.
        co_await road.waitFor(
            [] { return !SpellingRoomDialog::current(); }, QStringLiteral("the room closes"));
        // Closing the dialog does not leave the room: room() still gives it, and the same room is
        // shown again.
        SpellingRoomDialog::openRoom(room());
        co_await road.waitFor([] { return roomDialog() != nullptr; }, QStringLiteral("the room opens again"));
        co_await road.settle(600);
        if (QLatin1String(theme) == QLatin1String("night"))
            road.shot(QStringLiteral("race_3c_hostile_night"));
    }
    // The player's own name again, for the report at the end.
    profile.set_name("对手");
    other.publish(SpellingCodec::eventProfile, profile);
    // The name is read from the player centre, not from a label. Without this wait the report
    // could still meet the markup name, while theReport expects "对手".
    co_await road.waitFor([] { return PlayerCenter::fastGetPlayInfo(kOther).name == QStringLiteral("对手"); },
        QStringLiteral("the second player has its name again"));
}

// Takes the room from two seated players to a race that is running with its countdown over, and
// leaves the room's dialog closed for writeTheRace.
QCoro::Task<> prepareAndStart(RoadDriver &road, OtherPlayer &other)
{
    // Only the start of the text is compared, so the size of the room after the slash does not
    // matter: "2/10" passes.
    co_await road.waitFor(
        [] { return seat() && seat()->headerLabel()->text().startsWith(QStringLiteral("房内人数：2/")); },
        QStringLiteral("the second player takes a seat"));
    co_await hostileNeighbour(road, other);
    // The one who is not ready is the second player. The author counts as ready without having
    // pressed anything, which is why the floating panel starts at 1/2.
    if (seat()->tipsLabel()->text() != QStringLiteral("当前有1人未准备，无法开赛"))
        throw RoadFailure(("the seats say " + seat()->tipsLabel()->text()).toStdString());
    // Closed, the room stands as the floating panel, which counts who is ready.
    co_await road.click(roomDialog()->findChild<QWidget *>(QStringLiteral("closeRoom")));
    co_await road.waitFor([] { return floatingText() == QStringLiteral("拼字中 · 准备: 1/2"); },
        QStringLiteral("the floating panel counts one of two ready"));
    // Done on the second player's own game, while the result is read from the author's panel. The
    // panel reaches 2/2 only when the author's side has learned of it.
    SpellingActorPlayer(other.game()).prepare(true);
    co_await road.waitFor([] { return floatingText() == QStringLiteral("拼字中 · 准备: 2/2"); },
        QStringLiteral("the floating panel counts both ready"));
    co_await road.settle(300);
    road.shot(QStringLiteral("race_4_floating"));
    co_await road.click(floatingBar());
    // The button may be missing while the seats are being built, so it is tested before it is
    // asked whether it is enabled.
    co_await road.waitFor(
        [] { return seat() && seat()->startButton() && seat()->startButton()->buttonEnabled(); },
        QStringLiteral("the room opens again from the panel, its start enabled"));
    road.shot(QStringLiteral("race_5_all_ready"));
    co_await road.click(seat()->startButton());
    co_await road.waitFor([] { return openConfirm() != nullptr; }, QStringLiteral("the start is asked"));
    co_await road.click(openConfirm()->confirmButton());
    // The race counts as running before the countdown is over, so the next waits follow the
    // countdown in turn: its layer shows, its value falls below zero, its layer goes.
    co_await road.waitFor([] { return room() && room()->game().lifecycle() == Lifecycle::running; },
        QStringLiteral("the race starts"));
    co_await road.waitFor(
        [] { return SpellingRoomGlobal::instance() && SpellingRoomGlobal::instance()->countdownLayer(); },
        QStringLiteral("the countdown shows"), 20000);
    road.shot(QStringLiteral("race_6_countdown"));
    // Zero still belongs to the countdown; only a negative value means that it has ended.
    co_await road.waitFor(
        [] { return room()->game().countdown() < 0; }, QStringLiteral("the countdown ends"));
    co_await road.waitFor([] { return !SpellingRoomGlobal::instance()->countdownLayer(); },
        QStringLiteral("the countdown goes"));
    // The room may or may not be open at this point. An open one is closed so that the menu behind
    // it can be clicked.
    if (roomDialog())
        co_await road.click(roomDialog()->findChild<QWidget *>(QStringLiteral("closeRoom")));
}

// The ranks are moved on purpose: the opponent is put at 120 words while the author has none, then
// the author writes past that, and then past the target.
QCoro::Task<> writeTheRace(RoadDriver &road, OtherPlayer &other)
{
    co_await road.click(RoadDriver::find<MenuList>()->entry(0));
    co_await road_steps::openTheBook(road);
    co_await road_steps::startAChapter(road);
    // The race tab is chosen by itself while the race runs.
    co_await road.waitFor([] { return racePanel() && pluginColumn()->currentPage() == racePanel(); },
        QStringLiteral("the writing page shows the race panel"));
    // The opponent writes in no window; its recorder is told the number directly. This comes
    // before the author types, so the panel has to show second place first.
    other.game().recorder().changeWord(120);
    co_await road.waitFor([] { return racePanel()->rankText() == QStringLiteral("当前排名：第2名"); },
        QStringLiteral("the race panel ranks the author second behind 120 words"));
    road.shot(QStringLiteral("race_7_write_page"));

    // Real keys first, then the input method's Chinese.
    co_await road.typeKeys(QStringLiteral("go "));
    // 130 characters beat the opponent's 120 by themselves, so the change of rank does not depend
    // on how "go " is counted.
    co_await road_steps::writeChinese(road, 130);
    co_await road.waitFor([] { return racePanel()->rankText() == QStringLiteral("当前排名：第1名"); },
        QStringLiteral("the race panel ranks the author first"), 30000);
    road.shot(QStringLiteral("race_8_first"));
    co_await road.click(racePanel()->roomButton());
    // Exactly two rows, the opponent still at 120 and the author's name first. The order of the
    // names is the order of the ranks.
    co_await road.waitFor(
        [] {
            SpellingRoomRecord *ranking = roomRanking();
            return ranking && ranking->rankTexts().size() == 2
                && ranking->wordsTextOf(kOther) == QStringLiteral("120字")
                && ranking->nameTexts().value(0) == QStringLiteral("墨岚作者");
        },
        QStringLiteral("the room's ranking shows the author ahead of 120 words"));
    road.shot(QStringLiteral("race_9_room_ranking"));
    co_await road.click(roomDialog()->findChild<QWidget *>(QStringLiteral("closeRoom")));
    co_await road.waitFor(
        [] { return !roomDialog(); }, QStringLiteral("the room closes to the writing page"));
    // The room took the keyboard, so the editor is clicked again before writing goes on. The 130
    // characters from before and the 400 written next, 500 less 100, make 530 and pass the target.
    co_await road.click(road_steps::writePage()->editor());
    // Past the target with what was written before.
    co_await road_steps::writeChinese(road, int(kTarget) - 100);
}

QCoro::Task<> theReport(RoadDriver &road)
{
    // Looks for an open dialog on each call and captures nothing, so it can be copied into the
    // waiting lambda and called again afterwards.
    auto finishShown = [] {
        return RoadDriver::find<SpellingFinishDialog>([](SpellingFinishDialog *d) { return d->isOpen(); });
    };
    co_await road.waitFor([finishShown] { return finishShown() != nullptr; },
        QStringLiteral("the end of the race is told"), 30000);
    SpellingFinishDialog *finish = finishShown();
    // The title and the result are tested separately, so a lost race and a wrong text both end the
    // road here.
    if (!finish->victory() || finish->title() != QStringLiteral("恭喜您获得胜利！"))
        throw RoadFailure(("the end says " + finish->title()).toStdString());
    co_await road.settle(300);
    road.shot(QStringLiteral("race_10_finish"));
    co_await road.click(finish->confirmButton());
    auto reportShown = [] {
        return RoadDriver::find<SpellingEndingDialog>([](SpellingEndingDialog *d) { return d->isOpen(); });
    };
    co_await road.waitFor(
        [reportShown] { return reportShown() != nullptr; }, QStringLiteral("the battle report opens"));
    SpellingEndingDialog *report = reportShown();
    // The names can arrive after the report has opened, so they are waited for. The ranks and the
    // changes below are compared once the rows are filled.
    co_await road.waitFor(
        [reportShown] {
            return reportShown()
                && reportShown()->nameTexts()
                == QStringList {QStringLiteral("墨岚作者"), QStringLiteral("对手")};
        },
        QStringLiteral("the report names both players"));
    // The lists run side by side: the first entry of each belongs to the author, the second to the
    // opponent. The winner gains 10 and the loser gives up 10.
    if (report->rankTexts() != QStringList {QStringLiteral("1"), QStringLiteral("2")})
        throw RoadFailure(("the report ranks " + report->rankTexts().join(',')).toStdString());
    if (report->changeTexts() != QStringList {QStringLiteral("+10灵石"), QStringLiteral("-10灵石")})
        throw RoadFailure(("the report settles " + report->changeTexts().join(',')).toStdString());
    co_await road.settle(300);
    road.shot(QStringLiteral("race_11_report"));
    co_await road.click(report->confirmButton());
    co_await road.waitFor(
        [reportShown] { return reportShown() == nullptr; }, QStringLiteral("the report closes"));
    // The race is over: the writing page's race tab has gone with it.
    co_await road.waitFor([] { return !racePanel(); }, QStringLiteral("the race tab goes"));
}

QCoro::Task<> walk(RoadDriver &road, FakeAppService *service)
{
    // Without a broker no later step can work, so this is checked before the race server is
    // started.
    if (brokerPort() <= 0 || brokerPassword().isEmpty())
        throw RoadFailure("no test broker: run under scripts/test.sh (CORVANE_TEST_MQTT_PORT)");
    // Declared before the second player, so it is destroyed after it: the opponent's connection
    // goes while the room's server is still running.
    RaceServerProgram server(road);
    co_await server.start();
    co_await signIn(road);
    co_await createRoom(road, *service);
    // Made only after createRoom, because the second player joins a room the author already holds.
    OtherPlayer other;
    co_await other.join(road, server);
    co_await prepareAndStart(road, other);
    co_await writeTheRace(road, other);
    co_await theReport(road);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: race_road <shot folder>\n");
        return 2;
    }
    QApplication app(argc, argv);

    // The app and race services of this run; the sync service is nowhere (its calls fail, as offline).
    FakeAppService service;
    service.fail("/version/check", 1310, "已是最新版本");
    // Carries the same token and channel as the sign-in answer, so asking for the user's data
    // again does not point the push connection elsewhere.
    service.ok("/primary/user/info",
        {{"basic",
             {{"token", brokerPassword().toStdString()},
                 {"channel", QStringLiteral("127.0.0.1:%1").arg(brokerPort()).toStdString()}}},
            {"wallet", {{"ling", 100}}}});
    service.ok("/spelling/lobby/welcome",
        {{"version", 6}, {"room", nullptr}, {"marquee", nullptr}, {"dialog", nullptr}});
    // No rooms and no further page: the hall starts empty, and the author makes the room.
    service.ok("/spelling/lobby/rooms", {{"data", Json::array()}, {"next", false}});
    FakeAppService::Script players;
    // Builds its answer from each request: "7381,7391" in "uids" gives two players, in the order
    // asked.
    players.dynamic = [](const FakeAppService::Received &request) {
        Json list = Json::array();
        const Json body = Json::parse(request.body, nullptr, false);
        for (const QString &uid : QString::fromStdString(body.value("uids", "")).split(QLatin1Char(',')))
            list.push_back(playerJson(uid.toLongLong()));
        return FakeAppService::envelopeScript(200, "成功", list);
    };
    service.answer("/spelling/player/users", players);
    FakeAppService::Script player;
    // The same for a single player, with "uid" read as a number instead of a list in text.
    player.dynamic = [](const FakeAppService::Received &request) {
        const Json body = Json::parse(request.body, nullptr, false);
        return FakeAppService::envelopeScript(200, "成功", playerJson(body.value("uid", qint64(0))));
    };
    service.answer("/spelling/player/user", player);
    // These variables are set before runProgram, so the hosts are in place before the app makes
    // its first call.
    qputenv("CORVANE_APP_HOST", service.base().toUtf8());
    qputenv("CORVANE_SYNC_HOST", "http://127.0.0.1:9");
    qputenv("CORVANE_PUSH_PLAIN_TCP", "1");

    // The service is captured by reference and handed on as a pointer. It is a local of main, so
    // it lives until the run has returned its exit code.
    return RoadDriver::runProgram("race_road", QString::fromLocal8Bit(argv[1]),
        [&service](RoadDriver &road) { return walk(road, &service); });
}
