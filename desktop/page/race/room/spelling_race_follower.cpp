/*
 * Turns events of the current spelling room into two signals: whether a race runs or counts down,
 * and that the room was left. It registers as a room listener for its whole life and connects to
 * the lifecycle of one game at a time through follow(). The room is held weakly, so following it
 * does not keep it alive.
 */
#include "desktop/page/race/room/spelling_race_follower.h"

#include "desktop/page/race/common/spelling_panel.h"
#include "desktop/page/race/room/spelling_room_dialog.h"
#include "desktop/page/race/room/spelling_room_record.h"

// Picks up a room that is already open but emits nothing; call announce() once the signals are
// connected to learn the state.
SpellingRaceFollower::SpellingRaceFollower(QObject *parent)
    : QObject(parent)
{
    SpellingRoom::addSpellingRoomListener(this);
    follow(SpellingRoom::current());
}

SpellingRaceFollower::~SpellingRaceFollower()
{
    SpellingRoom::removeSpellingRoomListener(this);
}

QWidget *SpellingRaceFollower::createPanel(bool translucent, QWidget *parent)
{
    SpellingPanel::Parts parts;
    parts.ranking = [](SpellingRoom &room, QWidget *holder) -> QWidget * {
        return new SpellingRoomRecord(room.shared_from_this(), holder);
    };
    // The current room is looked up at the click, whereas clock and scheduler are taken once, when
    // the panel is built.
    parts.openRoom = [] { SpellingRoomDialog::openRoom(SpellingRoom::current()); };
    if (const auto room = SpellingRoom::current()) {
        parts.clock = room->game().env().clock;
        parts.scheduler = room->game().env().scheduler;
    }
    return SpellingPanel::create(translucent, std::move(parts), parent);
}

void SpellingRaceFollower::announce()
{
    const auto room = _room.lock();
    if (!room) {
        emit raceChanged(false, false);
        return;
    }
    const auto &game = room->game();
    // A countdown of 0 still counts as counting down; only a negative value ends it.
    emit raceChanged(game.lifecycle() == Lifecycle::running, game.countdown() >= 0);
}

void SpellingRaceFollower::onRoomEnter(SpellingRoom &room)
{
    follow(room.shared_from_this());
    announce();
}

void SpellingRaceFollower::onRoomLeave(int reason)
{
    disconnect(_lifecycle);
    _room.reset();
    emit roomLeft();
}

// The old connection is dropped first, so a change of room cannot leave two games reporting. A
// null room just ends the following.
void SpellingRaceFollower::follow(const std::shared_ptr<SpellingRoom> &room)
{
    disconnect(_lifecycle);
    _room = room;
    if (!room)
        return;
    // The game announces a lifecycle before the rest of its message: read it once the message is through.
    _lifecycle = connect(&room->game(), &SpellingGame::lifecycleChanged, this,
        &SpellingRaceFollower::announce, Qt::QueuedConnection);
}
