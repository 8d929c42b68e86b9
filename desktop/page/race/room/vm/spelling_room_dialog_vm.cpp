/*
 * Backs the in-room dialog by reading a shared room for its texts and registering with it as a
 * callback. Most texts are computed from the room on each call, so nothing but the room name is
 * cached. `initState` starts the listening and `dispose` or the destructor ends it, with
 * `_listening` keeping the two calls paired. Leaving and waiving are handed to the room's
 * `perform`, and the dialog closes when the room calls `onLeave`.
 */
#include "desktop/page/race/room/vm/spelling_room_dialog_vm.h"

#include "module/spelling/spelling_actor.h"
#include "module/spelling/spelling_room.h"
#include "util/app_exception.h"

#include <algorithm>

SpellingRoomDialogVm::SpellingRoomDialogVm(std::shared_ptr<SpellingRoom> room, QObject *parent)
    : BaseViewModel(false, parent)
    , _room(std::move(room))
{
    // The other methods dereference `_room` without a check, so a null room has to stop here.
    if (!_room)
        throw AppException(QStringLiteral("您还未加入任何拼字房间"));
    _roomName = _room->record().name;
}

SpellingRoomDialogVm::~SpellingRoomDialogVm()
{
    // Covers a destruction without `dispose`; otherwise the room would keep a pointer to a dead
    // callback.
    if (_listening)
        _room->removeSpellingCallback(this);
}

void SpellingRoomDialogVm::initState()
{
    BaseViewModel::initState();
    if (!_listening) {
        _room->addSpellingCallback(this);
        _listening = true;
    }
}

void SpellingRoomDialogVm::dispose()
{
    // Clearing the flag keeps the destructor from removing the callback a second time.
    if (_listening) {
        _room->removeSpellingCallback(this);
        _listening = false;
    }
    BaseViewModel::dispose();
}

QString SpellingRoomDialogVm::roomNoText() const
{
    return QStringLiteral("No.") + QString::number(_room->roomNo());
}

SpellingRoomTexts::Role SpellingRoomDialogVm::role() const
{
    const auto &game = _room->game();
    // Asked before `isPlayer`, so an owner who also plays is reported as owner.
    if (game.isOwner())
        return SpellingRoomTexts::Role::owner;
    return game.isPlayer() ? SpellingRoomTexts::Role::player : SpellingRoomTexts::Role::audience;
}

QString SpellingRoomDialogVm::targetText() const
{
    return _room->game().rule().condition().displayString();
}

QString SpellingRoomDialogVm::autoStartText() const
{
    const auto at = _room->autoStartTime();
    if (!at)
        return {};
    return at->toLocalTime().toString(QStringLiteral("HH:mm "))
        + (_room->autoStartRepeat() ? QStringLiteral("循环开赛") : QStringLiteral("自动开赛"));
}

QString SpellingRoomDialogVm::remainingPlayersText() const
{
    const auto &attrs = _room->game().playerAttrs();
    // A player whose `left` is set counts as waived but stays in the total: 5 players with 2 gone
    // give 3/5.
    const int waived
        = int(std::count_if(attrs.begin(), attrs.end(), [](const PlayerAttr &a) { return a.left; }));
    return SpellingRoomTexts::remainingPlayers(int(attrs.size()), waived);
}

// The place is the position in `playerRecords` plus one, so it relies on the order of that list.
// It is 0 when the user has a record but no row carries the uid.
int SpellingRoomDialogVm::ownRank() const
{
    const auto &game = _room->game();
    if (!game.selfRecord())
        return -1;
    const auto &records = game.playerRecords();
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].uid == game.uid())
            return int(i) + 1;
    }
    return 0;
}

QString SpellingRoomDialogVm::footerText() const
{
    if (role() == SpellingRoomTexts::Role::audience)
        return QStringLiteral("观战中");
    return SpellingRoomTexts::rankLine(ownRank());
}

bool SpellingRoomDialogVm::leaveNeedsConfirm() const
{
    return role() != SpellingRoomTexts::Role::player;
}

void SpellingRoomDialogVm::leave()
{
    // The action holds its own shared pointer, so the room outlives this view model if the dialog
    // goes first.
    auto room = _room;
    room->perform([room] { room->actor()->leave(); });
}

void SpellingRoomDialogVm::waive()
{
    auto room = _room;
    // The view model may be gone when the action runs; the room is held strongly, the dialog only
    // watched.
    QPointer<SpellingRoomDialogVm> self(this);
    room->perform([room, self] {
        // Keeps the actor in a local while the raw `gamer` pointer into it is used. An actor of
        // another kind makes the waive do nothing.
        auto actor = room->actor();
        auto *gamer = dynamic_cast<SpellingActorGamer *>(actor.get());
        if (!gamer)
            return;
        try {
            gamer->waive();
        } catch (const std::exception &error) {
            if (self)
                self->showFail(::errorText(error));
        }
    });
}

void SpellingRoomDialogVm::onError(const QString &info)
{
    showFail(info);
}

void SpellingRoomDialogVm::onLeave(
    int reason, const QString &title, const std::optional<QString> &info, std::optional<qint64> reenterRoomNo)
{
    emit closeRequested();
    back();
}

void SpellingRoomDialogVm::onRemind()
{
    showInfo(QStringLiteral("有人提醒你开始拼字"));
}

void SpellingRoomDialogVm::onInfoChange()
{
    const QString name = _room->record().name;
    // Other changes of the room's info end here, so views redraw the name only when it differs.
    if (name == _roomName)
        return;
    _roomName = name;
    emit roomNameChanged();
}
