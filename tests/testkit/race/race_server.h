/*
 * Plays a room's server over a real broker connection, holding the seats, owner, lifecycle and
 * times in memory. Two inboxes strip the id from each payload and pass it to handle(), which
 * records the message, changes the state and publishes the answer to the whole room or to one
 * player's topic. The constructor only registers the subscriptions: the caller must connect
 * client() and wait for isReady() before relying on answers. Entry is not a broker message but a
 * direct call to enter(). sync() rebuilds the full room state whenever it is sent, so state must
 * be changed before it is called.
 */
#pragma once

#include "entity/dto/spelling_room_dto.h"
#include "module/messager/message_client.h"
#include "module/messager/message_framing.h"
#include "module/messager/message_sender.h"
#include "module/messager/message_subscriber.h"
#include "proto/spelling_codec.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The race service's side of the push broker for one room: it hears the operations on
// "s/<roomNo>/0" and the counts on "s/<roomNo>", keeps the room and answers with the room's events
// (SyncGame on Online and OpSync, EventJoin, EventPrepare, the start, the end with ranks and
// EventClearing). A test can make it drop operations, send raw payloads and change the room.
class RaceServer
{
public:
    struct Player
    {
        qint64 uid;
        bool prepared = false;
        // Set when a player leaves a running race: the seat stays so that it can still be ranked.
        bool left = false;
        qint64 words = 0;
        QString deviceId;
    };

    RaceServer(
        int port, const QString &password, qint64 roomNo, qint64 owner, qint64 play = 1, qint64 target = 500)
        : _roomNo(roomNo)
        , _owner(owner)
        , _play(play)
        , _target(target)
    {
        MessageClient::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = port;
        // The random hex suffix keeps servers on one broker from sharing a client id.
        options.clientId = QStringLiteral("race-%1").arg(QRandomGenerator::global()->generate(), 0, 16);
        options.userName = QStringLiteral("7400");
        options.passwordGetter = [password] { return password; };
        _client = MessageClient::create(options);
        _ops = std::make_shared<Inbox>(QStringLiteral("s/%1/0").arg(roomNo), *this);
        _room = std::make_shared<Inbox>(QStringLiteral("s/%1").arg(roomNo), *this);
        _client->subscribe(_ops);
        _client->subscribe(_room);
        // The owner is seated from the start and already prepared; the device id stays empty until
        // enter() is called for that uid.
        _players.push_back({owner, true, false, 0, QString()});
        _buildTime = quint32(QDateTime::currentSecsSinceEpoch());
    }

    // The client is shut down while the inboxes, and the room state that their handler changes,
    // still exist.
    ~RaceServer() { _client->destroy(); }

    MessageClient &client() { return *_client; }
    bool isReady() const { return subscriptions() > 0; }
    // How many times both topics were subscribed (once more after each reconnection).
    int subscriptions() const { return std::min(_ops->acks, _room->acks); }

    // The entry answer of the race service for a user on a device (seated while preparing).
    SpellingInRoomDto enter(qint64 uid, const QString &deviceId)
    {
        // Only a new uid during prepare gets a seat and an EventJoin. Entering again just updates
        // the device, and a stranger arriving after the start gets an entry answer but no seat.
        if (!player(uid) && _lifecycle == racepb::prepare) {
            _players.push_back({uid, false, false, 0, deviceId});
            racepb::EventJoin join;
            join.set_uid(quint64(uid));
            join.set_platform(3);
            join.set_jointype(racepb::join);
            join.set_systemhint(QStringLiteral("玩家%1加入房间").arg(uid).toStdString());
            broadcast(SpellingCodec::eventJoin, join);
        }
        // Looked up afresh, since the push_back above may have moved the seats in memory.
        if (Player *seat = player(uid))
            seat->deviceId = deviceId;
        return record(deviceId);
    }

    SpellingInRoomDto record(const QString &deviceId) const
    {
        // The count includes seats marked left, and started stays true after the finish, until
        // nextGame() returns to prepare.
        return entryRecord(
            _roomNo, _play, _target, qint64(_players.size()), _lifecycle != racepb::prepare, deviceId);
    }

    // The entry answer of the race service for a room of this server's kind.
    static SpellingInRoomDto entryRecord(
        qint64 roomNo, qint64 play, qint64 target, qint64 count, bool started, const QString &deviceId)
    {
        // Static and built from plain values, so RaceServerProcess can make the same answer from
        // the count and flag its program prints.
        SpellingInRoomDto dto;
        dto.roomNo = roomNo;
        dto.name = QStringLiteral("夜行");
        dto.intro = QStringLiteral("拼不拼？非常拼！");
        dto.play = play;
        dto.condition = QString::number(target);
        dto.max = 10;
        dto.count = count;
        dto.started = started;
        dto.deviceId = deviceId;
        return dto;
    }

    // Every operation and count received: id and body.
    std::vector<std::pair<quint32, QByteArray>> received;
    // Operations it ignores (answers nothing for them) while this says so.
    std::function<bool(quint32 id)> ignore;
    // 灵石 after the settlement, by place: the winner gets +10, the others -10, on a balance of 100.
    qint64 balance = 100;

    size_t count(quint32 id) const
    {
        // Ignored operations count too, because handle() records before it asks ignore.
        return size_t(
            std::count_if(received.begin(), received.end(), [id](const auto &e) { return e.first == id; }));
    }

    const std::vector<Player> &players() const { return _players; }
    racepb::GameLifecycle lifecycle() const { return _lifecycle; }
    qint64 owner() const { return _owner; }

    template<typename M> void broadcast(quint32 id, const M &message)
    {
        // The _room inbox listens on this same topic; the ids of events and SyncGame have no case
        // in handle(), so an echoed one would change nothing in the room.
        raw(QStringLiteral("s/%1").arg(_roomNo), id, SpellingCodec::encode(message));
    }
    template<typename M> void tell(qint64 uid, quint32 id, const M &message)
    {
        // Player 8 of room 100 is told on "s/100/8"; the operations come in on "s/100/0".
        raw(QStringLiteral("s/%1/%2").arg(_roomNo).arg(uid), id, SpellingCodec::encode(message));
    }
    // Any payload: the 4-byte id and the bytes as given.
    void raw(const QString &topic, quint32 id, const QByteArray &body)
    {
        // The id must come first: Inbox::onReceive() reads messages in the same layout, taking the
        // id off the front and leaving the body.
        QByteArray payload;
        writeAppendInt(id, payload);
        payload.append(body);
        _client->publish(topic, payload, 2, id);
    }
    void rawPayload(const QString &topic, const QByteArray &payload)
    {
        // Nothing is put in front, so a test can send a payload too short or malformed to hold an
        // id.
        _client->publish(topic, payload, 2, 0);
    }

    racepb::SyncGame sync() const
    {
        racepb::SyncGame game;
        game.set_owner(quint64(_owner));
        game.set_condition(QString::number(_target).toStdString());
        game.set_buildtime(_buildTime);
        game.set_preparetimeout(3600);
        game.set_autostarttime(0);
        game.set_autostartrepeat(false);
        game.set_disablechat(false);
        game.set_lifecycle(_lifecycle);
        for (const Player &p : _players) {
            auto *attr = game.add_playerattrs();
            attr->set_uid(quint64(p.uid));
            attr->set_platform(3);
            attr->set_isleave(p.left);
            attr->set_isprepare(p.prepared);
            // Words and start time are sent only once the race has started, and the end only in
            // finish, so _startTime and _end must be set before a SyncGame for those states is
            // built.
            if (_lifecycle != racepb::prepare) {
                auto *record = game.add_playerrecords();
                record->set_uid(quint64(p.uid));
                record->set_words(quint32(p.words));
            }
        }
        if (_lifecycle != racepb::prepare)
            game.mutable_start()->set_starttime(_startTime);
        if (_lifecycle == racepb::finish)
            *game.mutable_end() = _end;
        return game;
    }

    void dissolve()
    {
        racepb::EventLeave leave;
        // Uid 0 names no single player. The server's own seats and lifecycle stay as they are.
        leave.set_uid(0);
        leave.set_type(racepb::dissolve);
        leave.set_info("房间已解散");
        broadcast(SpellingCodec::eventLeave, leave);
    }

    // The next game of the room after a finished race: a new build, counts back to 0, only the owner
    // ready, and everyone told.
    void nextGame()
    {
        _lifecycle = racepb::prepare;
        // Adding one, instead of reading the clock, makes the build differ even when two games
        // fall within the same second.
        _buildTime += 1;
        _end.Clear();
        for (Player &p : _players) {
            p.words = 0;
            p.prepared = p.uid == _owner;
        }
        // Seats that left during the race are dropped before the broadcast. With owner 7 at 500
        // words, 8 at 120 and 9 gone, the new state lists 7 prepared and 8 unprepared, both at 0.
        _players.erase(
            std::remove_if(_players.begin(), _players.end(), [](const Player &p) { return p.left; }),
            _players.end());
        broadcast(SpellingCodec::syncGame, sync());
    }

    void withdraw(qint64 id, qint64 uid, const QString &info)
    {
        racepb::ChatWithdraw message;
        message.set_type(racepb::system);
        // The notice's own id is the current time in milliseconds; withdrawid is the chat message
        // being taken back.
        message.set_id(quint64(QDateTime::currentMSecsSinceEpoch()));
        message.set_withdrawid(quint64(id));
        message.set_withdrawuid(quint64(uid));
        message.set_info(info.toStdString());
        broadcast(SpellingCodec::chatWithdraw, message);
    }

private:
    // One instance per topic, both feeding the same handle(), so an operation is treated alike
    // whichever topic carried it.
    class Inbox : public MessageSubscriber
    {
    public:
        Inbox(QString topic, RaceServer &server)
            : MessageSubscriber(std::move(topic))
            , _server(server)
        { }
        void onSubscribe(bool ok) override
        {
            MessageSubscriber::onSubscribe(ok);
            // Adds 1 for a successful subscription and 0 for a failed one.
            acks += ok;
        }
        quint32 onReceive(const QString &, QByteArray payload) override
        {
            // Removes the id from the local copy of the payload, so handle() gets the body alone.
            const quint32 id = readAndRemoveInt(payload);
            _server.handle(id, payload);
            return id;
        }

        int acks = 0;

    private:
        RaceServer &_server;
    };

    // Null when the uid has no seat. The pointer goes into the vector, so use it before anything
    // adds or erases a seat.
    Player *player(qint64 uid)
    {
        const auto found
            = std::find_if(_players.begin(), _players.end(), [uid](const Player &p) { return p.uid == uid; });
        return found == _players.end() ? nullptr : &*found;
    }

    // Erases the seat entirely, unlike the left flag; an unknown uid changes nothing.
    void remove(qint64 uid)
    {
        _players.erase(
            std::remove_if(_players.begin(), _players.end(), [uid](const Player &p) { return p.uid == uid; }),
            _players.end());
    }

    template<typename M> static M read(quint32 id, const QByteArray &body)
    {
        return SpellingCodec::decode<M>(id, body);
    }

    void handle(quint32 id, const QByteArray &body)
    {
        // Recorded before the ignore check, so a test can see that an operation arrived even
        // though it got no answer.
        received.push_back({id, body});
        if (ignore && ignore(id))
            return;
        switch (id) {
        case SpellingCodec::online:
            // The answer goes to the topic of the uid in the message, whether or not that uid is
            // seated.
            tell(qint64(read<racepb::Online>(id, body).uid()), SpellingCodec::syncGame, sync());
            break;
        case SpellingCodec::opSync:
            tell(qint64(read<racepb::OpSync>(id, body).uid()), SpellingCodec::syncGame, sync());
            break;
        case SpellingCodec::opPrepare: {
            const auto op = read<racepb::OpPrepare>(id, body);
            // A uid without a seat gets no event.
            if (Player *p = player(qint64(op.uid()))) {
                p->prepared = op.action();
                racepb::EventPrepare event;
                event.set_uid(op.uid());
                event.set_action(op.action());
                broadcast(SpellingCodec::eventPrepare, event);
            }
            break;
        }
        case SpellingCodec::opStart:
            // Accepted from the owner during prepare only, so a repeated start neither resets the
            // start time nor sends another state. Prepared flags are not consulted.
            if (qint64(read<racepb::OpStart>(id, body).uid()) == _owner && _lifecycle == racepb::prepare) {
                _lifecycle = racepb::running;
                _startTime = quint32(QDateTime::currentSecsSinceEpoch());
                broadcast(SpellingCodec::syncGame, sync());
            }
            break;
        case SpellingCodec::recordWord: {
            const auto count = read<racepb::RecordWord>(id, body);
            if (Player *p = player(qint64(count.uid()))) {
                // The message carries a total, not an increment: 120 followed by 130 leaves 130.
                p->words = count.words();
                // With a target of 500, 499 keeps the race going and 500 ends it. finish() changes
                // the lifecycle, so later counts are stored but cannot end the race twice.
                if (_lifecycle == racepb::running && _play == 1 && p->words >= _target)
                    finish();
            }
            break;
        }
        case SpellingCodec::opKick: {
            const auto op = read<racepb::OpKick>(id, body);
            // Unless the sender is the owner and the target is seated, nothing changes and nothing
            // is answered.
            if (qint64(op.uid()) != _owner || !player(qint64(op.targetuid())))
                break;
            remove(qint64(op.targetuid()));
            racepb::EventLeave leave;
            leave.set_uid(op.targetuid());
            leave.set_type(racepb::ownerKick);
            leave.set_info("您已被房主踢出房间");
            broadcast(SpellingCodec::eventLeave, leave);
            break;
        }
        case SpellingCodec::opTransferOwner: {
            const auto op = read<racepb::OpTransferOwner>(id, body);
            if (qint64(op.uid()) != _owner || !player(qint64(op.targetuid())))
                break;
            // Changed before the broadcast, so a sync requested afterwards already names the new
            // owner.
            _owner = qint64(op.targetuid());
            racepb::EventOwner owner;
            owner.set_uid(op.targetuid());
            owner.set_reason(3);
            owner.set_systemtext("房主已转让");
            broadcast(SpellingCodec::eventOwner, owner);
            break;
        }
        case SpellingCodec::opLeave: {
            const qint64 uid = qint64(read<racepb::OpLeave>(id, body).uid());
            if (!player(uid))
                break;
            racepb::EventLeave leave;
            leave.set_uid(quint64(uid));
            leave.set_type(racepb::manual);
            leave.set_info("您已退出房间");
            // A running race keeps the seat, marked left, for the ranking; in prepare or after the
            // finish it is erased.
            if (_lifecycle == racepb::running)
                player(uid)->left = true;
            else
                remove(uid);
            broadcast(SpellingCodec::eventLeave, leave);
            // Ownership passes on only during prepare, after the leave event. The longest seated
            // player inherits: with 7, 8 and 9 seated in that order, 8 follows 7. The empty check
            // guards front().
            if (uid == _owner && !_players.empty() && _lifecycle == racepb::prepare) {
                _owner = _players.front().uid;
                racepb::EventOwner owner;
                owner.set_uid(quint64(_owner));
                owner.set_reason(1);
                owner.set_systemtext("原房主退出");
                broadcast(SpellingCodec::eventOwner, owner);
            }
            break;
        }
        default:
            break;
        }
    }

    // Ranks by words (waived last), settles and tells everyone.
    void finish()
    {
        // Set before sync(), which adds the end only in this state.
        _lifecycle = racepb::finish;
        // A copy is sorted, so _players keeps the seating order that succession depends on.
        std::vector<Player> ranked = _players;
        // Equal counts keep seating order. With 7 at 300, 8 at 500 and 9 gone at 400, the ranks
        // are 8, 7, 9.
        std::stable_sort(ranked.begin(), ranked.end(),
            [](const Player &a, const Player &b) { return a.left != b.left ? !a.left : a.words > b.words; });
        _end.Clear();
        _end.set_finishtime(quint32(QDateTime::currentSecsSinceEpoch()));
        _end.set_totaltime(_end.finishtime() - _startTime);
        for (size_t i = 0; i < ranked.size(); ++i) {
            auto *rank = _end.add_ranks();
            rank->set_uid(quint64(ranked[i].uid));
            rank->set_lingchange(i == 0 ? 10 : -10);
        }
        broadcast(SpellingCodec::syncGame, sync());
        // Balances go out one by one after the room has the ranks, also to players who left: from
        // 100, the first is told 110 and the others 90. The balance field itself does not change.
        for (size_t i = 0; i < ranked.size(); ++i) {
            racepb::EventClearing clearing;
            clearing.set_ling(qint32(balance + (i == 0 ? 10 : -10)));
            tell(ranked[i].uid, SpellingCodec::eventClearing, clearing);
        }
    }

    qint64 _roomNo;
    qint64 _owner;
    qint64 _play;
    qint64 _target;
    quint32 _buildTime = 0;
    // Seconds since the epoch, set by the owner's start; 0 before the first race.
    quint32 _startTime = 0;
    racepb::GameLifecycle _lifecycle = racepb::prepare;
    // Filled by finish() and cleared by nextGame().
    racepb::End _end;
    // In seating order, at most one seat per uid, since enter() checks before adding.
    std::vector<Player> _players;
    std::shared_ptr<MessageClient> _client;
    std::shared_ptr<Inbox> _ops;
    std::shared_ptr<Inbox> _room;
};
