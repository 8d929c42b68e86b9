/*
 * Builds a SpellingGame on a manual clock, feeds it encoded protocol messages and keeps whatever
 * it reports for assertions. SetUp() only fills the entry record, so a test can change that record
 * before make() constructs the game; deliver() and chatTexts() need make() first. A message goes
 * through the codec into the game's handler, and the results come back by three ways: the callback
 * interface, the constructor's functions and Qt signals. Each ends up in a list or counter of the
 * fixture, which lives longer than the game.
 */
#pragma once

#include "module/spelling/chatter.h"
#include "module/spelling/player_center.h"
#include "module/spelling/spelling_callback.h"
#include "module/spelling/spelling_game.h"
#include "proto/spelling_codec.h"
#include "testkit/clock/manual_scheduler.h"

#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

// Everything a game tells its pages, in order.
class RecordingCallback : public SpellingCallback
{
public:
    void onStart(int countdown) override { starts << countdown; }
    void onFinish(const SpellingEnding &ending) override { endings.push_back(ending); }
    void onLeave(int reason, const QString &title, const std::optional<QString> &info,
        std::optional<qint64> reenterRoomNo) override
    {
        // An absent info is stored as an empty string, so the two look alike here; reenter keeps
        // its optional.
        leaves.push_back({reason, title, info.value_or(QString()), reenterRoomNo});
    }
    void onError(const QString &info) override { errors << info; }
    void onRemind() override { ++reminds; }
    void onBecomeOwner(const QString &text) override { owners << text; }
    void onInfoChange() override { ++infoChanges; }
    void onNextGame() override { ++nextGames; }

    struct Leave
    {
        int reason;
        QString title;
        QString info;
        std::optional<qint64> reenter;
    };
    QList<int> starts;
    std::vector<SpellingEnding> endings;
    std::vector<Leave> leaves;
    QStringList errors;
    int reminds = 0;
    QStringList owners;
    int infoChanges = 0;
    int nextGames = 0;
};

// A seat in a room state of the tests: uid, prepared, left, words.
struct GameSeat
{
    // The one member without a default, so {8} means a seat for 8 that is unprepared, present and
    // at 0 words.
    qint64 uid;
    bool prepared = false;
    bool left = false;
    quint32 words = 0;
};

// One game of the user 7 in room 100 (a word race to 500 unless the test changes the record), on a
// clock that moves only when the test ticks it; nothing linked to a broker, so every send fails
// and is logged.
class GameFixture : public ::testing::Test
{
protected:
    static constexpr qint64 self = 7;

    void SetUp() override
    {
        // Milliseconds: the same figure in seconds, 1'700'000'000, is the start time that syncOf()
        // gives a started game.
        clock.advance(1'700'000'000'000);
        record.roomNo = 100;
        record.play = 1;
        record.condition = QStringLiteral("500");
        record.name = QStringLiteral("夜行");
        record.intro = QStringLiteral("拼不拼？非常拼！");
        record.deviceId = QStringLiteral("dev-1");
        record.count = 1;
    }

    // The game goes first because the callback and the lists are declared after it; left to member
    // order, they would be destroyed while the game could still report to them.
    void TearDown() override { game.reset(); }

    SpellingGame &make()
    {
        // Clock and scheduler are the same object, so time read and timers fired move together. A
        // second make() replaces the game but keeps what was recorded so far.
        SpellingGame::Env env;
        env.clock = &clock;
        env.scheduler = &clock;
        env.updateLing = [this](qint64 ling) { lings << ling; };
        env.showFail = [this](const QString &text) { toasts << text; };
        game = std::make_unique<SpellingGame>([this] { ++roomUpdates; },
            [this](int reason) { leftReasons << reason; }, players, record, self,
            [this](const QString &line) { logLines << line; }, env);
        game->addSpellingCallback(&callback);
        // The game is also the context object, so these connections end with it.
        QObject::connect(game.get(), &SpellingGame::lifecycleChanged, game.get(),
            [this](Lifecycle value) { lifecycles << int(value); });
        QObject::connect(game.get(), &SpellingGame::playerAttrChanged, game.get(), [this] { ++attrEvents; });
        QObject::connect(
            game.get(), &SpellingGame::playerRecordChanged, game.get(), [this] { ++recordEvents; });
        QObject::connect(
            game.get(), &SpellingGame::audienceChanged, game.get(), [this] { ++audienceEvents; });
        return *game;
    }

    template<typename M> void deliver(quint32 id, const M &message)
    {
        // Goes straight to the handler, without topic or 4-byte id prefix.
        game->handleMessage(id, SpellingCodec::encode(message));
    }

    // A room state: players (uid, prepared, left) with words, in the given lifecycle.
    using Seat = GameSeat;
    // Word records and the start time appear only past prepare: running with {{7}, {8, false,
    // false, 120}} gives two attributes and two records, of 0 and 120 words.
    static spellingpb::SyncGame syncOf(spellingpb::GameLifecycle lifecycle, std::vector<Seat> seats,
        qint64 owner = self, quint32 buildTime = 1000, const char *condition = "500")
    {
        spellingpb::SyncGame sync;
        sync.set_owner(quint64(owner));
        sync.set_condition(condition);
        sync.set_buildtime(buildTime);
        sync.set_preparetimeout(600);
        sync.set_lifecycle(lifecycle);
        for (const Seat &seat : seats) {
            auto *attr = sync.add_playerattrs();
            attr->set_uid(quint64(seat.uid));
            attr->set_platform(3);
            attr->set_isleave(seat.left);
            attr->set_isprepare(seat.prepared);
            if (lifecycle != spellingpb::prepare) {
                auto *words = sync.add_playerrecords();
                words->set_uid(quint64(seat.uid));
                words->set_words(seat.words);
            }
        }
        if (lifecycle != spellingpb::prepare)
            sync.mutable_start()->set_starttime(1'700'000'000);
        return sync;
    }

    // Prepare with the user and 8, then running: the countdown begins.
    void startRace(std::vector<Seat> seats = {{self}, {8}})
    {
        // Both states share owner, build time and seats, so the second reads as the same game
        // moving on.
        deliver(SpellingCodec::syncGame, syncOf(spellingpb::prepare, seats));
        deliver(SpellingCodec::syncGame, syncOf(spellingpb::running, seats));
    }

    // One single advance of the whole span, not one per second.
    void tick(int seconds = 1) { clock.advance(1000 * seconds); }

    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : logLines) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

    QStringList chatTexts() const
    {
        QStringList texts;
        // History entries that are not a ChatMessage are skipped.
        for (const auto &message : game->chatter().history()) {
            if (const auto *chat = dynamic_cast<const ChatMessage *>(message.get()))
                texts << chat->content();
        }
        return texts;
    }

    ManualScheduler clock;
    PlayerCenter players {PlayerCenter::Services {}};
    SpellingInRoomDto record;
    std::unique_ptr<SpellingGame> game;
    RecordingCallback callback;
    QStringList logLines;
    // Comes from the constructor's function, apart from the leaves that the callback records.
    QList<int> leftReasons;
    QList<qint64> lings;
    QStringList toasts;
    QList<int> lifecycles;
    int roomUpdates = 0;
    int attrEvents = 0;
    int recordEvents = 0;
    int audienceEvents = 0;
};
