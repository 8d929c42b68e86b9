#pragma once

#include "module/spelling/spelling_room.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

class QWidget;

// What the writing page follows of the word race: whether a race of the open room runs (and still
// counts down to its start), and when the room is left; and the race panel of its plug-in column.
class SpellingRaceFollower
    : public QObject
    , public SpellingRoomListener
{
    Q_OBJECT

public:
    explicit SpellingRaceFollower(QObject *parent = nullptr);
    ~SpellingRaceFollower() override;

    // The race panel of the open room with its live ranking; "您还未加入任何拼字房间" without one.
    static QWidget *createPanel(bool translucent, QWidget *parent = nullptr);

    // Tells the current state again (raceChanged).
    void announce();

    void onRoomEnter(SpellingRoom &room) override;
    void onRoomLeave(int reason) override;

signals:
    void raceChanged(bool running, bool countingDown);
    void roomLeft();

private:
    void follow(const std::shared_ptr<SpellingRoom> &room);

    std::weak_ptr<SpellingRoom> _room;
    QMetaObject::Connection _lifecycle;
};
