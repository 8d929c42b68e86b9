/*
 * Keeps the state of one race room (seats, records, audience, lifecycle, auto start) and moves it
 * on from two sides: messages given to handleMessage, and a one-second tick that runs the remind
 * cooldown, the countdown and the reports. A full sync must come first; later events change parts
 * of the state, and many that name an unknown user ask for a new sync instead. Changes go out as
 * signals, callbacks and system chat lines. leave() ends the game once: it stops the tick, and
 * messages are ignored from then on.
 */
#include "module/spelling/spelling_game.h"

#include "module/account/master.h"
#include "module/spelling/chatter.h"
#include "module/spelling/op.h"
#include "module/spelling/player_center.h"
#include "module/spelling/recorder.h"
#include "module/spelling/spelling_bounds.h"
#include "module/spelling/spelling_callback.h"
#include "module/spelling/spelling_subscriber.h"
#include "tool/event/scheduler.h"
#include "tool/log/common_log.h"
#include "tool/time/app_clock.h"
#include "tool/toast/toasts.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>

// Clock and scheduler stay unset here; the constructor fills in the system ones when an Env brings
// none of its own.
SpellingGame::Env SpellingGame::Env::standard()
{
    Env env;
    env.updateLing = [](qint64 ling) { Master::updateLing(ling); };
    env.showFail = [](const QString &text) { Toasts::showFail(text); };
    return env;
}

// The device id is taken from the record at the start because onReconnect later overwrites the one
// in the record and compares the two. The tick is scheduled last, when the subscribers and the
// rule exist.
SpellingGame::SpellingGame(std::function<void()> roomUpdate, std::function<void(int)> roomLeave,
    PlayerCenter &players, SpellingInRoomDto &record, qint64 uid, std::function<void(const QString &)> log,
    Env env)
    : _roomUpdate(std::move(roomUpdate))
    , _roomLeave(std::move(roomLeave))
    , _players(players)
    , _record(record)
    , _uid(uid)
    , _ownDeviceId(record.deviceId)
    , _log(std::move(log))
    , _env(std::move(env))
{
    if (!_env.clock)
        _env.clock = AppClock::system();
    if (!_env.scheduler)
        _env.scheduler = &Scheduler::system();
    const QString room = QString::number(_record.roomNo);
    _roomSub = std::make_shared<RoomSubscriber>(QStringLiteral("s/") + room, this);
    _playerSub = std::make_shared<PlayerSubscriber>(
        QStringLiteral("s/") + room + QLatin1Char('/') + QString::number(_uid), this);
    _rule = SpellingRule::make(_record.play, _record.condition);
    scheduleTick();
}

// The pending tick captures `this`, and the subscribers were given the game while being shared
// objects that others may still hold. Both ties are cut before the members go.
SpellingGame::~SpellingGame()
{
    if (_timer)
        _env.scheduler->cancel(*_timer);
    _roomSub->detach();
    _playerSub->detach();
}

qint64 SpellingGame::nowMs() const
{
    return _env.clock->nowMs();
}

void SpellingGame::log(const QString &line) const
{
    if (_log)
        _log(line);
}

Op &SpellingGame::op()
{
    // Made on first use, as chatter and recorder are, when the game is fully built: the Op and
    // Recorder constructors read the room number from it.
    if (!_op)
        _op = std::make_unique<Op>(*this);
    return *_op;
}

Chatter &SpellingGame::chatter()
{
    if (!_chatter)
        _chatter = std::make_unique<Chatter>(*this);
    return *_chatter;
}

Recorder &SpellingGame::recorder()
{
    if (!_recorder)
        _recorder = std::make_unique<Recorder>(*this);
    return *_recorder;
}

void SpellingGame::scheduleTick()
{
    // Each run arms the next tick before clock() works, so a leave() during clock() finds that
    // timer and cancels it. Arming it afterwards would restart the ticks of a room already left.
    _timer = _env.scheduler->schedule(std::chrono::seconds(1), this, [this] {
        _timer.reset();
        ++_tick;
        scheduleTick();
        clock(_tick);
    });
}

void SpellingGame::afterEntry(EntryType type)
{
    appendSystemText(QStringLiteral("房间名称：") + _record.name + QLatin1Char('\n')
        + QStringLiteral("房间介绍：") + _record.intro);
    // Reconnecting is tested first, so a user who comes back to a started race is not told that
    // they joined midway.
    if (type == EntryType::reconnect)
        appendSystemText(QStringLiteral("您已重连拼字房间"));
    else if (_record.started)
        appendSystemText(QStringLiteral("您已中途加入拼字房间，赶紧码字吧~"));
    else
        appendSystemText(QStringLiteral("您已成功加入拼字房间，赶紧准备吧~"));
}

void SpellingGame::afterCreate()
{
    appendSystemText(QStringLiteral("您已成功创建拼字房间，快邀请好友来拼字吧~"));
}

void SpellingGame::destroy()
{
    leave(1, QStringLiteral("拼字房间被销毁"));
}

void SpellingGame::addSpellingCallback(SpellingCallback *callback)
{
    // A callback added twice is kept once, so an event does not reach it twice. The list holds
    // bare pointers: a callback must be removed before it is destroyed.
    if (std::find(_callbacks.begin(), _callbacks.end(), callback) == _callbacks.end())
        _callbacks.push_back(callback);
}

void SpellingGame::removeSpellingCallback(SpellingCallback *callback)
{
    _callbacks.erase(std::remove(_callbacks.begin(), _callbacks.end(), callback), _callbacks.end());
}

template<typename F> void SpellingGame::forEachCallback(F &&call)
{
    for (SpellingCallback *callback : _callbacks)
        call(*callback);
}

// The pointer leads into the vector. Adding or removing a seat can make it invalid, so look the
// seat up again after that.
const PlayerAttr *SpellingGame::attrOf(qint64 uid) const
{
    const auto found
        = std::find_if(_attrs.begin(), _attrs.end(), [uid](const PlayerAttr &a) { return a.uid == uid; });
    return found == _attrs.end() ? nullptr : &*found;
}

// Null when the player has no record. Sorting matters here as well as adding and removing: after
// sortRecords the same address may hold another player's record.
const PlayerRecord *SpellingGame::recordOf(qint64 uid) const
{
    const auto found = std::find_if(
        _records.begin(), _records.end(), [uid](const PlayerRecord &r) { return r.uid == uid; });
    return found == _records.end() ? nullptr : &*found;
}

PlayerAttr *SpellingGame::attr(qint64 uid)
{
    // The search is written once, in the const version. The cast is allowed because this method
    // runs on a game that is not const.
    return const_cast<PlayerAttr *>(attrOf(uid));
}

PlayerRecord *SpellingGame::recordFor(qint64 uid)
{
    return const_cast<PlayerRecord *>(recordOf(uid));
}

void SpellingGame::removeAttr(qint64 uid)
{
    _attrs.erase(
        std::remove_if(_attrs.begin(), _attrs.end(), [uid](const PlayerAttr &a) { return a.uid == uid; }),
        _attrs.end());
}

void SpellingGame::removeRecord(qint64 uid)
{
    _records.erase(std::remove_if(_records.begin(), _records.end(),
                       [uid](const PlayerRecord &r) { return r.uid == uid; }),
        _records.end());
}

void SpellingGame::sortRecords()
{
    // Stable, so records of which neither ranks before the other keep their order and do not swap
    // places at each update.
    std::stable_sort(_records.begin(), _records.end(),
        [](const PlayerRecord &a, const PlayerRecord &b) { return a.ranksBefore(b); });
}

bool SpellingGame::knows(qint64 uid) const
{
    return attrOf(uid) || std::find(_audiences.begin(), _audiences.end(), uid) != _audiences.end();
}

qint64 SpellingGame::seatLimit() const
{
    // A maximum below 1 counts as none given, so 0 yields largestRoom; a greater maximum than
    // largestRoom is held down to it.
    return _record.max >= 1 ? std::min(_record.max, largestRoom) : largestRoom;
}

int SpellingGame::playerPrepareCount() const
{
    return int(std::count_if(_attrs.begin(), _attrs.end(), [](const PlayerAttr &a) { return a.prepared; }));
}

bool SpellingGame::isAllPrepare() const
{
    // Also true for a room without seats; a caller that needs players checks for them itself, as
    // SpellingActorPlayer::canRemind does.
    return std::all_of(_attrs.begin(), _attrs.end(), [](const PlayerAttr &a) { return a.prepared; });
}

int SpellingGame::getPlayerRank(qint64 uid) const
{
    // The rank is the place in _records, so it is right only while the list is sorted. Two records
    // that tie still get different ranks.
    for (size_t i = 0; i < _records.size(); ++i) {
        if (_records[i].uid == uid)
            return int(i) + 1;
    }
    return -1;
}

QDateTime SpellingGame::timeoutDissolveTime() const
{
    // Both values are in seconds, the build time counted from the epoch.
    return QDateTime::fromSecsSinceEpoch(_buildTime + _prepareTimeout);
}

std::optional<QDateTime> SpellingGame::autoStartTime() const
{
    if (!_autoStartTime)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*_autoStartTime);
}

QString SpellingGame::localHm(qint64 seconds) const
{
    // fromSecsSinceEpoch gives local time, so the text shows the hour of the user's own time zone.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("HH:mm"));
}

QString SpellingGame::autoRepeatNotice() const
{
    return QStringLiteral("房主已开启自动循环开赛，自动开赛定时将每局生效，可前往拼字偏好设置界面，勾选")
        + QStringLiteral("\"拼字结束后自动退出房间\"") + QStringLiteral("。");
}

double SpellingGame::progressOf(qint64 words, qint64 target)
{
    // This also takes a target of 0 with a count of 0 or more, which would otherwise divide by
    // zero.
    if (words >= target)
        return 1.0;
    // Rounded down to whole percents: 1999 of 2000 words gives 0.99, so 1.0 appears only once the
    // target is reached.
    return std::floor(double(words) / double(target) * 100.0) / 100.0;
}

void SpellingGame::announceLifecycle()
{
    emit lifecycleChanged(_lifecycle);
}

void SpellingGame::notifyRoomInfoChange()
{
    forEachCallback([](SpellingCallback &c) { c.onInfoChange(); });
    if (_roomUpdate)
        _roomUpdate();
}

void SpellingGame::appendSystemText(const QString &text, std::optional<qint64> id)
{
    chatter().appendSystemText(text, id);
}

void SpellingGame::appendSystemHint(const QString &text)
{
    chatter().appendSystemHint(text);
}

void SpellingGame::setRemindCooldown(int seconds)
{
    // The cooldown lives on the user's own seat, so without a seat the call does nothing. clock()
    // counts it down while the room prepares, and onStart clears it.
    if (PlayerAttr *own = attr(_uid))
        own->remindCooldown = seconds;
}

void SpellingGame::requestSync()
{
    // Handlers call this when an event does not fit the seats the game knows, and drop the event
    // itself. A failed send is only logged, so they need not catch anything.
    op().sync();
}

void SpellingGame::leave(
    int reason, const std::optional<QString> &info, bool canReenter, const QString &title)
{
    if (_left)
        return;
    // Set before anyone is told, so a leave() called again from a callback returns at once and
    // nobody hears of the end twice.
    _left = true;
    if (_timer) {
        _env.scheduler->cancel(*_timer);
        _timer.reset();
    }
    const std::optional<qint64> reenter = canReenter ? std::optional<qint64>(_record.roomNo) : std::nullopt;
    log(QStringLiteral("leave reason:%1 reenter:%2").arg(reason).arg(canReenter));
    // The loop runs on a copy, since an onLeave may remove its callback from _callbacks, which
    // would upset a loop over the list itself.
    const auto callbacks = _callbacks;
    for (SpellingCallback *callback : callbacks)
        callback->onLeave(reason, title, info, reenter);
    _callbacks.clear();
    if (_roomLeave)
        _roomLeave(reason);
}

// `word` is a change and `words` a total; the change wins when both are given. Without a record
// for the player nothing changes and the result is null.
const PlayerRecord *SpellingGame::updateRecordWord(
    qint64 uid, std::optional<qint64> word, std::optional<qint64> words)
{
    PlayerRecord *record = recordFor(uid);
    if (!record)
        return nullptr;
    qint64 count = word ? record->words + *word : words.value_or(record->words);
    // Deletions cannot take the count below zero: 10 words with a change of -15 gives 0.
    record->words = std::max<qint64>(0, count);
    record->progress = progressOf(record->words, _rule->condition().targetWords());
    record->active = true;
    record->lastChangeMs = nowMs();
    sortRecords();
    emit playerRecordChanged();
    // Looked up anew: sorting may have moved the record, and the old pointer could then show
    // another player's.
    return recordOf(uid);
}

void SpellingGame::onLocalRecordWord(qint64 delta)
{
    const PlayerRecord *own = updateRecordWord(_uid, delta, std::nullopt);
    recorder().markChanged();
    // Reaching the target of a word race does not wait for the report tick. With a target of 1000,
    // a step from 990 to 1005 is sent at once, and so is each later change that leaves the count
    // at 1000 or more.
    if (own && _rule->play() == SpellingPlay::word && own->words >= _rule->condition().number())
        recorder().reportWord();
}

// Runs once a second. While the room prepares only the remind cooldown moves; in a running race
// the countdown, the active marks and the reports do; in the other stages nothing happens.
void SpellingGame::clock(int tick)
{
    if (_lifecycle == Lifecycle::prepare) {
        PlayerAttr *own = attr(_uid);
        if (own && own->remindCooldown) {
            *own->remindCooldown -= 1;
            // An empty value, not 0, stands for no cooldown: a value of 1 falls to 0 here and is
            // reset in the same tick.
            if (*own->remindCooldown <= 0)
                own->remindCooldown.reset();
        }
        return;
    }
    if (_lifecycle != Lifecycle::running)
        return;
    // Runs from countdownStart to 0, one value a tick, and rests at -1. The tick that shows 0
    // steps to -1 and announces the lifecycle again, still as running, which tells listeners that
    // the countdown is over.
    if (_countdown >= 0) {
        appendSystemText(_countdown == 0 ? QStringLiteral("拼字开始！") : QString::number(_countdown));
        const int shown = _countdown;
        forEachCallback([shown](SpellingCallback &c) { c.onStart(shown); });
        if (_left)
            return;
        --_countdown;
        if (_countdown == -1)
            announceLifecycle();
    }
    const qint64 now = nowMs();
    bool cleared = false;
    for (PlayerRecord &record : _records) {
        // A record stays active until no change has come for longer than activeMs;
        // updateRecordWord sets both the mark and the time. One signal covers all the records
        // cleared in this tick.
        if (record.active && now - record.lastChangeMs > activeMs) {
            record.active = false;
            cleared = true;
        }
    }
    if (cleared)
        emit playerRecordChanged();
    // reportWord sends nothing when the count has not changed, so an idle player causes no traffic
    // here.
    if (tick % reportEveryTicks == 0)
        recorder().reportWord();
}

namespace {
// A received message, its texts cut to their lengths before anything shows them.
template<typename Message> Message receivedSpellingMessage(quint32 id, const QByteArray &body)
{
    Message message = SpellingCodec::decode<Message>(id, body);
    SpellingBounds::cutTexts(message);
    return message;
}
} // namespace

void SpellingGame::handleMessage(quint32 id, const QByteArray &body)
{
    // The subscribers are detached only in the destructor, so messages may still come in after the
    // room is left.
    if (_left)
        return;
    // Anyone in the room can publish to it: a body no race message needs is not read.
    if (body.size() > SpellingBounds::maxMessageBytes) {
        CommonLog::logWarn(QStringLiteral("拼字消息过大，已丢弃 self:%1 roomNo:%2 messageId:%3 length:%4")
                               .arg(_uid)
                               .arg(_record.roomNo)
                               .arg(id)
                               .arg(body.size()));
        return;
    }
    // Errors and full syncs are taken in every stage until the room is left: a sync is what ends
    // the initial stage, and an error may have to end the game before one comes.
    if (id == SpellingCodec::error) {
        onError(receivedSpellingMessage<spellingpb::Error>(id, body));
        return;
    }
    if (id == SpellingCodec::syncGame) {
        onSyncGame(receivedSpellingMessage<spellingpb::SyncGame>(id, body));
        return;
    }
    // Until the first sync the game has no seats to apply an event to, so the events below are
    // dropped.
    if (_lifecycle == Lifecycle::initial)
        return;
    switch (id) {
    case SpellingCodec::eventJoin:
        return onJoin(receivedSpellingMessage<spellingpb::EventJoin>(id, body));
    case SpellingCodec::eventReconnect:
        return onReconnect(receivedSpellingMessage<spellingpb::EventReconnect>(id, body));
    case SpellingCodec::eventProfile:
        return onProfile(receivedSpellingMessage<spellingpb::EventProfile>(id, body));
    case SpellingCodec::eventRoom:
        return onRoom(receivedSpellingMessage<spellingpb::EventRoom>(id, body));
    case SpellingCodec::eventAutoStart:
        return onAutoStart(receivedSpellingMessage<spellingpb::EventAutoStart>(id, body));
    case SpellingCodec::eventAutoStartFail:
        return onAutoStartFail(receivedSpellingMessage<spellingpb::EventAutoStartFail>(id, body));
    case SpellingCodec::eventCondition:
        return onCondition(receivedSpellingMessage<spellingpb::EventCondition>(id, body));
    case SpellingCodec::eventPrepare:
        return onPrepare(receivedSpellingMessage<spellingpb::EventPrepare>(id, body));
    case SpellingCodec::eventRemind:
        receivedSpellingMessage<spellingpb::EventRemind>(id, body);
        return onRemind();
    case SpellingCodec::eventOwner:
        return onOwner(receivedSpellingMessage<spellingpb::EventOwner>(id, body));
    case SpellingCodec::eventLeave:
        return onLeave(receivedSpellingMessage<spellingpb::EventLeave>(id, body));
    case SpellingCodec::eventAsPlayer:
        return onAsPlayer(receivedSpellingMessage<spellingpb::EventAsPlayer>(id, body));
    case SpellingCodec::eventClearing:
        return onClearing(receivedSpellingMessage<spellingpb::EventClearing>(id, body));
    case SpellingCodec::recordWord:
        return onRecordWord(receivedSpellingMessage<spellingpb::RecordWord>(id, body));
    case SpellingCodec::chatWithdraw:
        return chatter().onReceiveChatWithdraw(receivedSpellingMessage<spellingpb::ChatWithdraw>(id, body));
    case SpellingCodec::chatSystem:
        return chatter().onReceiveChatSystem(receivedSpellingMessage<spellingpb::ChatSystem>(id, body));
    case SpellingCodec::chatPlayer:
        return chatter().onReceiveChatPlayer(receivedSpellingMessage<spellingpb::ChatPlayer>(id, body));
    default:
        return;
    }
}

void SpellingGame::onError(const spellingpb::Error &message)
{
    log(QStringLiteral("onError info:%1 disconnect:%2 deviceId:%3")
            .arg(QString::fromStdString(message.info()))
            .arg(message.disconnect())
            .arg(QString::fromStdString(message.deviceid())));
    const QString device = QString::fromStdString(message.deviceid());
    // An empty device id speaks to whoever gets the message. Otherwise the error is for one
    // device, and the same user's game on another device ignores it.
    if (!device.isEmpty() && device != _ownDeviceId)
        return;
    const QString info = QString::fromStdString(message.info());
    if (message.disconnect())
        leave(2, info);
    else
        forEachCallback([&info](SpellingCallback &c) { c.onError(info); });
}

void SpellingGame::onSyncGame(const spellingpb::SyncGame &message)
{
    // A room state that seats more players than the room has is no state of this room: refused
    // whole, the game keeps the one it has.
    QSet<qint64> seats;
    // Counts different uids, since a repeated one takes a single seat, and does so before anything
    // is written. With 6 seats, six uids spread over seven entries pass; a seventh uid is refused.
    for (const spellingpb::PlayerAttr &entry : message.playerattrs()) {
        seats.insert(qint64(entry.uid()));
        if (seats.size() > seatLimit()) {
            CommonLog::logWarn(
                QStringLiteral("拼字同步的玩家超过房间人数，已拒绝 self:%1 roomNo:%2 max:%3 players:%4")
                    .arg(_uid)
                    .arg(_record.roomNo)
                    .arg(seatLimit())
                    .arg(message.playerattrs_size()));
            log(QStringLiteral("onSyncGame refused players:%1").arg(message.playerattrs_size()));
            return;
        }
    }
    // Kept for the end of the method, where the old and the new stage together decide which texts
    // and callbacks follow.
    const Lifecycle previous = _lifecycle;
    // A stage that is neither running nor finish is read as prepare, so the game does not return
    // to initial after a sync.
    _lifecycle = message.lifecycle() == spellingpb::running ? Lifecycle::running
        : message.lifecycle() == spellingpb::finish         ? Lifecycle::finish
                                                            : Lifecycle::prepare;
    if (_lifecycle != previous)
        announceLifecycle();
    log(QStringLiteral("onSyncGame lifecycle:") + toString(_lifecycle));
    _owner = qint64(message.owner());
    bool infoChanged = false;
    const QString condition = QString::fromStdString(message.condition());
    // Done before the records are merged, because their progress is worked out against the rule's
    // target.
    if (condition != _record.condition) {
        _record.condition = condition;
        _rule->updateCondition(condition);
        infoChanged = true;
    }
    bool newBuild = false;
    // The build time tells one game of the room from the next. When it changes, the server's count
    // may replace the user's own further down.
    if (qint64(message.buildtime()) != _buildTime) {
        _buildTime = message.buildtime();
        newBuild = true;
    }
    _prepareTimeout = message.preparetimeout();
    if (setAutoStart(
            message.autostarttime() >= 1 ? std::optional<qint64>(message.autostarttime()) : std::nullopt,
            message.autostartrepeat()))
        infoChanged = true;
    _chatDisabled = message.disablechat();

    QSet<qint64> listed;
    listed.reserve(message.playerattrs_size());
    for (const spellingpb::PlayerAttr &entry : message.playerattrs()) {
        const qint64 uid = qint64(entry.uid());
        if (listed.contains(uid))
            continue;
        listed.insert(uid);
        // Known seats are updated in place rather than built anew, which keeps what the sync does
        // not carry: the remind cooldown.
        if (PlayerAttr *known = attr(uid)) {
            known->left = entry.isleave();
            known->prepared = entry.isprepare();
        } else {
            _attrs.push_back({uid, entry.platform(), entry.isleave(), entry.isprepare(), std::nullopt});
        }
    }
    // Seats the sync does not list are gone; from here on the seats are exactly the listed uids.
    _attrs.erase(std::remove_if(_attrs.begin(), _attrs.end(),
                     [&listed](const PlayerAttr &a) { return !listed.contains(a.uid); }),
        _attrs.end());
    if (qint64(_attrs.size()) != _record.count) {
        _record.count = qint64(_attrs.size());
        infoChanged = true;
    }

    const qint64 target = _rule->condition().targetWords();
    QSet<qint64> recorded;
    recorded.reserve(message.playerrecords_size());
    for (const spellingpb::PlayerRecord &entry : message.playerrecords()) {
        const qint64 uid = qint64(entry.uid());
        const PlayerAttr *seat = attrOf(uid);
        // A record needs a seat, and the first entry for a uid wins, so no player ends up with two
        // records.
        if (!seat || recorded.contains(uid))
            continue;
        recorded.insert(uid);
        PlayerRecord *known = recordFor(uid);
        if (!known) {
            PlayerRecord made;
            made.uid = uid;
            made.words = entry.words();
            made.waived = seat->left;
            _records.push_back(made);
            known = &_records.back();
        } else if (newBuild || uid != _uid) {
            // Within one game the user's own count stays local, as typing runs ahead of the
            // reports and the server's figure may be older. With 520 words typed and 480 reported,
            // 520 is kept; a new build time takes the server's count instead.
            known->words = entry.words();
            known->waived = seat->left;
        }
        known->progress = progressOf(entry.words(), target);
    }
    // Records the sync does not list go too, so a sync without any empties the list.
    _records.erase(std::remove_if(_records.begin(), _records.end(),
                       [&recorded](const PlayerRecord &r) { return !recorded.contains(r.uid); }),
        _records.end());
    sortRecords();

    _audiences.assign(message.audiences().begin(), message.audiences().end());
    std::vector<qint64> everyone;
    everyone.reserve(_attrs.size() + _audiences.size());
    for (const PlayerAttr &a : _attrs)
        everyone.push_back(a.uid);
    everyone.insert(everyone.end(), _audiences.begin(), _audiences.end());
    // Queued without waiting for the answers, so the rest of the sync is not held up.
    _players.prefetch(everyone);

    if (infoChanged)
        notifyRoomInfoChange();
    emit playerAttrChanged();
    emit audienceChanged();
    if (_lifecycle != Lifecycle::prepare)
        emit playerRecordChanged();

    // Texts and callbacks follow a change of stage, not the stage itself, so a repeated sync does
    // not repeat them. Prepare to running begins the countdown; entering a race that already runs
    // does not. Running to finish writes the closing line, while the ending with its ranks goes
    // out on any change to finish, also on entry.
    if (message.has_start()) {
        _startTime = message.start().starttime();
        if (previous == Lifecycle::prepare && _lifecycle == Lifecycle::running)
            onStart();
        if (message.has_end()) {
            if (previous == Lifecycle::running && _lifecycle == Lifecycle::finish)
                onFinish();
            if (previous != _lifecycle && _lifecycle == Lifecycle::finish)
                afterFinish(message.end());
        }
    } else if (previous == Lifecycle::initial) {
        // Without a start part, the first sync opens a new game and one after a finish opens the
        // next. Coming from prepare there is nothing to tell.
        onNewGame();
    } else if (previous == Lifecycle::finish) {
        onNextGame();
    }
}

void SpellingGame::onStart()
{
    if (PlayerAttr *own = attr(_uid))
        own->remindCooldown.reset();
    appendSystemText(QStringLiteral("拼字比赛将在10秒倒计时结束后开始，请各位做好准备"));
    // The ticks take over from here: the next clock() shows this value, and each one after it
    // shows one less.
    _countdown = countdownStart;
}

void SpellingGame::onFinish()
{
    appendSystemText(QStringLiteral("拼字结束！"));
}

void SpellingGame::afterFinish(const spellingpb::End &end)
{
    SpellingEnding ending;
    ending.totalTime = end.totaltime();
    int place = 0;
    for (const spellingpb::PlayerRank &rank : end.ranks()) {
        // The place follows the order of the server's list, not the local ranking, so it holds
        // even when the local counts lag behind.
        ++place;
        PlayerRecord *record = recordFor(qint64(rank.uid()));
        SpellingEndingRank entry;
        entry.uid = qint64(rank.uid());
        // Without a local record the entry keeps its default words and progress; place and ling
        // change still come from the server.
        if (record) {
            record->active = false;
            entry.words = record->words;
            entry.progress = record->progress;
            entry.waived = record->waived;
        }
        entry.place = place;
        entry.lingChange = rank.lingchange();
        entry.victory = rank.lingchange() > 0;
        ending.ranks.push_back(entry);
    }
    forEachCallback([&ending](SpellingCallback &c) { c.onFinish(ending); });
}

void SpellingGame::onNewGame()
{
    if (_autoStartRepeat)
        appendSystemText(QStringLiteral("注意：") + autoRepeatNotice());
}

void SpellingGame::onNextGame()
{
    // An owner counts as prepared, while the others must prepare again. onCondition and onOwner
    // keep to the same rule.
    for (PlayerAttr &a : _attrs)
        a.prepared = a.uid == _owner;
    // The promise of an automatic start needs both parts: repeat without a set time gets the plain
    // text.
    if (_autoStartRepeat && _autoStartTime)
        appendSystemText(QStringLiteral("当前已设置自动循环开赛，新局") + localHm(*_autoStartTime)
            + QStringLiteral("自动开赛，将无视准备状态，请等待拼字开始"));
    else
        appendSystemText(QStringLiteral("新的一局开始了，赶紧准备吧"));
    forEachCallback([](SpellingCallback &c) { c.onNextGame(); });
}

void SpellingGame::onJoin(const spellingpb::EventJoin &message)
{
    const qint64 uid = qint64(message.uid());
    log(QStringLiteral("onJoin uid:%1 joinType:%2").arg(uid).arg(int(message.jointype())));
    const bool audience = message.jointype() == spellingpb::audience;
    // An audience member takes no seat, so neither the seat limit nor the player count applies,
    // and one already listed is not added twice.
    if (audience) {
        if (std::find(_audiences.begin(), _audiences.end(), uid) == _audiences.end())
            _audiences.push_back(uid);
    } else if (attrOf(uid)) {
        // Already seated: the room stays as it is; a full sync settles any difference.
        requestSync();
        return;
    } else if (qint64(_attrs.size()) >= seatLimit()) {
        // No seat is free: a join past the room's size is refused, as a sync would be.
        log(QStringLiteral("onJoin refused uid:%1 players:%2").arg(uid).arg(_attrs.size()));
        return;
    } else if (message.jointype() == spellingpb::halfJoin) {
        // Joining midway brings the seat and the word count along, so the player is ranked at
        // once. A record left under the same uid goes first, so that the new one does not stand
        // beside it.
        const spellingpb::PlayerAttr &seat = message.playerattr();
        _attrs.push_back({uid, seat.platform(), seat.isleave(), seat.isprepare(), std::nullopt});
        removeRecord(uid);
        PlayerRecord made;
        made.uid = uid;
        made.words = message.playerrecord().words();
        made.waived = seat.isleave();
        _records.push_back(made);
        sortRecords();
        emit playerRecordChanged();
    } else {
        // A plain join seats the player as neither left nor prepared. There is no record yet; a
        // later sync brings it.
        _attrs.push_back({uid, message.platform(), false, false, std::nullopt});
    }
    _players.prefetch({uid});
    if (audience) {
        emit audienceChanged();
    } else {
        _record.count += 1;
        notifyRoomInfoChange();
        emit playerAttrChanged();
    }
    if (message.has_systemhint())
        appendSystemHint(QString::fromStdString(message.systemhint()));
}

void SpellingGame::onReconnect(const spellingpb::EventReconnect &message)
{
    const qint64 uid = qint64(message.uid());
    log(QStringLiteral("onReconnect uid:%1 platform:%2").arg(uid).arg(message.platform()));
    if (uid == _uid) {
        const QString device = QString::fromStdString(message.deviceid());
        _record.deviceId = device;
        _record.deviceName = QString::fromStdString(message.devicename());
        // The record already names the new device, while _ownDeviceId still names this one. A
        // different id means that the user entered elsewhere, and this game ends; the same id is
        // this device's own return.
        if (device != _ownDeviceId)
            leave(0, QStringLiteral("您已在其它设备进入拼字"));
        return;
    }
    if (PlayerAttr *seat = attr(uid)) {
        if (seat->platform != message.platform()) {
            seat->platform = message.platform();
            emit playerAttrChanged();
        }
    }
}

void SpellingGame::onProfile(const spellingpb::EventProfile &message)
{
    const qint64 uid = qint64(message.uid());
    log(QStringLiteral("onProfile uid:%1").arg(uid));
    // Only a seated player's profile is changed here; for anyone else the event is dropped and a
    // sync requested.
    if (!attrOf(uid)) {
        requestSync();
        return;
    }
    // Kept until the profile arrives when it is not read yet: held by value.
    _players.updatePlayInfo(uid, [message](PlayerInfo &info) {
        // Absent fields keep their value, so a message with only a name leaves picture, gender and
        // vip type as they are.
        if (message.has_name())
            info.name = QString::fromStdString(message.name());
        if (message.has_avatar())
            info.avatar = QString::fromStdString(message.avatar());
        if (message.has_gender())
            info.gender = message.gender();
        if (message.has_viptype())
            info.vipType = VipType::fromLevel(message.viptype());
    });
    emit playerAttrChanged();
    if (_lifecycle == Lifecycle::running || _lifecycle == Lifecycle::finish)
        emit playerRecordChanged();
}

void SpellingGame::onRoom(const spellingpb::EventRoom &message)
{
    // Logs which parts came but not their text, which keeps the password out of the log.
    log(QStringLiteral("onRoom name:%1 intro:%2 password:%3")
            .arg(message.has_name())
            .arg(message.has_intro())
            .arg(message.has_password()));
    if (message.has_name())
        _record.name = QString::fromStdString(message.name());
    if (message.has_intro())
        _record.intro = QString::fromStdString(message.intro());
    if (message.has_password()) {
        _record.password = QString::fromStdString(message.password());
        // The lock follows from the password: an empty one opens the room.
        _record.lock = !_record.password.isEmpty();
    }
    appendSystemText(QStringLiteral("房主修改了房间信息"));
    notifyRoomInfoChange();
}

bool SpellingGame::setAutoStart(std::optional<qint64> time, bool repeat)
{
    _autoStartTime = time;
    _autoStartRepeat = repeat;
    // The room record (seconds, as the service's answers) follows, for the race home's card.
    const std::optional<bool> recorded = repeat ? std::optional<bool>(true) : std::nullopt;
    // The result tells callers whether the room record changed. Repeat off is stored as an empty
    // value, not as false, so a call with repeat false against an empty field and the same time
    // counts as no change.
    if (_record.autoStart == time && _record.repeat == recorded)
        return false;
    _record.autoStart = time;
    _record.repeat = recorded;
    return true;
}

void SpellingGame::onAutoStart(const spellingpb::EventAutoStart &message)
{
    log(QStringLiteral("onAutoStart time:%1 repeat:%2").arg(message.time()).arg(message.repeat()));
    // Time and repeat can come alone or together. Each part hands on the other's current value, so
    // setting one does not reset the other; a time below 1 means off.
    if (message.has_time()) {
        if (message.time() < 1) {
            setAutoStart(std::nullopt, _autoStartRepeat);
            appendSystemText(QStringLiteral("房主已关闭自动开赛，请尽快准备，等待房主开始拼字"));
        } else {
            setAutoStart(qint64(message.time()), _autoStartRepeat);
            appendSystemText(QStringLiteral("房主已设置") + localHm(message.time())
                + QStringLiteral("自动开赛，将无视准备状态，请等待拼字开始"));
        }
    }
    if (message.has_repeat()) {
        setAutoStart(_autoStartTime, message.repeat());
        appendSystemText(_autoStartRepeat ? autoRepeatNotice() : QStringLiteral("房主已关闭自动循环开赛"));
    }
    // The stage has not changed here, so listeners must not take each lifecycleChanged as a step
    // to another stage.
    announceLifecycle();
    notifyRoomInfoChange();
}

void SpellingGame::onAutoStartFail(const spellingpb::EventAutoStartFail &message)
{
    log(QStringLiteral("onAutoStartFail"));
    // Only the time is dropped; the choice to repeat stays.
    if (setAutoStart(std::nullopt, _autoStartRepeat))
        notifyRoomInfoChange();
    announceLifecycle();
    appendSystemText(QString::fromStdString(message.systemtext()));
}

void SpellingGame::onCondition(const spellingpb::EventCondition &message)
{
    const QString condition = QString::fromStdString(message.condition());
    log(QStringLiteral("onCondition condition:") + condition.left(32));
    // The rule is updated first, because the chat line below takes the new target's text from it.
    _rule->updateCondition(condition);
    _record.condition = condition;
    if (_attrs.size() > 1) {
        for (PlayerAttr &a : _attrs) {
            if (a.uid != _owner)
                a.prepared = false;
        }
        emit playerAttrChanged();
    }
    appendSystemText(QStringLiteral("房主修改拼字目标为") + _rule->condition().displayString()
        + QStringLiteral("，请确认拼字目标后重新准备"));
    notifyRoomInfoChange();
}

void SpellingGame::onPrepare(const spellingpb::EventPrepare &message)
{
    const qint64 uid = qint64(message.uid());
    log(QStringLiteral("onPrepare uid:%1 action:%2").arg(uid).arg(message.action()));
    PlayerAttr *seat = attr(uid);
    if (!seat) {
        requestSync();
        return;
    }
    seat->prepared = message.action();
    emit playerAttrChanged();
}

void SpellingGame::onRemind()
{
    log(QStringLiteral("onRemind"));
    forEachCallback([](SpellingCallback &c) { c.onRemind(); });
}

void SpellingGame::onOwner(const spellingpb::EventOwner &message)
{
    const qint64 uid = qint64(message.uid());
    log(QStringLiteral("onOwner uid:%1 reason:%2").arg(uid).arg(message.reason()));
    PlayerAttr *seat = attr(uid);
    if (!seat) {
        requestSync();
        return;
    }
    _owner = uid;
    seat->prepared = true;
    emit playerAttrChanged();
    appendSystemText(QString::fromStdString(message.systemtext()));
    // Tested after _owner is set, so it is true for the user who has just become owner. The others
    // get only the chat line.
    if (isOwner()) {
        const QString text = message.reason() == 1 ? QStringLiteral("原房主退出房间，您成为新的房主")
            : message.reason() == 2                ? QStringLiteral("原房主弃权，您成为新的房主")
            : message.reason() == 3                ? QStringLiteral("因房主转让，您成为新的房主")
                                                   : QStringLiteral("您成为新的房主");
        forEachCallback([&text](SpellingCallback &c) { c.onBecomeOwner(text); });
    }
}

void SpellingGame::onLeave(const spellingpb::EventLeave &message)
{
    const qint64 uid = qint64(message.uid());
    log(QStringLiteral("onLeave uid:%1 type:%2").arg(uid).arg(int(message.type())));
    const QString info = QString::fromStdString(message.info());
    // Frees a seat (or an audience place) of another user.
    const auto unseat = [this, uid] {
        // A seat goes together with its record and one from the player count; an audience place
        // has neither. A uid found in neither list shows that the game is out of step, so a sync
        // is requested.
        if (attrOf(uid)) {
            removeAttr(uid);
            removeRecord(uid);
            _record.count = std::max<qint64>(0, _record.count - 1);
            notifyRoomInfoChange();
            emit playerAttrChanged();
            emit playerRecordChanged();
        } else if (std::find(_audiences.begin(), _audiences.end(), uid) != _audiences.end()) {
            _audiences.erase(std::remove(_audiences.begin(), _audiences.end(), uid), _audiences.end());
            emit audienceChanged();
        } else {
            requestSync();
        }
    };
    switch (message.type()) {
    case spellingpb::dissolve:
        leave(2, info, false, QStringLiteral("房间解散"));
        break;
    case spellingpb::ownerKick:
        if (uid == _uid)
            leave(3, info, false, QStringLiteral("被踢出房间"));
        else
            unseat();
        break;
    case spellingpb::systemKick:
        // Uid 0 stands for the whole room rather than a player. A user removed by the system may
        // enter again, so this leave is the one in this handler that passes canReenter as true.
        if (uid == 0)
            leave(2, info, false, QStringLiteral("房间关闭"));
        else if (uid == _uid)
            leave(2, info, true);
        else
            unseat();
        break;
    default:
        if (uid == _uid) {
            leave(1, info);
        } else if (_lifecycle != Lifecycle::prepare && attrOf(uid)) {
            // Outside the prepare stage a player who leaves keeps seat and record, marked as left
            // and waived, so the ranking stays complete. With five players in a race one leaving
            // still gives five seats; while the room prepares the seat is freed and four remain.
            attr(uid)->left = true;
            if (PlayerRecord *record = recordFor(uid))
                record->waived = true;
            sortRecords();
            emit playerRecordChanged();
        } else {
            unseat();
        }
        break;
    }
    // A room already left takes no more chat lines, so the hint is only for the departure of
    // someone else.
    if (!_left && message.has_systemhint())
        appendSystemHint(QString::fromStdString(message.systemhint()));
}

void SpellingGame::onAsPlayer(const spellingpb::EventAsPlayer &message)
{
    const qint64 uid = qint64(message.uid());
    log(QStringLiteral("onAsPlayer uid:%1 owner:%2").arg(uid).arg(message.owner()));
    if (!attrOf(uid)) {
        // The limit is tested only for a new seat; a player already seated needs none and passes
        // on to the owner check.
        if (qint64(_attrs.size()) >= seatLimit()) {
            log(QStringLiteral("onAsPlayer refused uid:%1 players:%2").arg(uid).arg(_attrs.size()));
            return;
        }
        // The owner flag also fills the prepared field, since an owner counts as prepared.
        _attrs.push_back({uid, message.platform(), false, message.owner(), std::nullopt});
    }
    if (message.owner())
        _owner = uid;
    emit playerAttrChanged();
    emit audienceChanged();
}

void SpellingGame::onClearing(const spellingpb::EventClearing &message)
{
    log(QStringLiteral("onClearing ling:%1").arg(message.ling()));
    // Goes out through Env, so the game does not reach for the account itself; an unset function
    // is skipped.
    if (_env.updateLing)
        _env.updateLing(message.ling());
}

// The message carries a total, not a change, so the next one makes up for one that was lost.
void SpellingGame::onRecordWord(const spellingpb::RecordWord &message)
{
    const qint64 uid = qint64(message.uid());
    if (!knows(uid)) {
        requestSync();
        return;
    }
    // A seated player without a record (the room prepares) has no count to change.
    updateRecordWord(uid, std::nullopt, std::max<qint64>(0, message.words()));
}
