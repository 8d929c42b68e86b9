#pragma once

#include "widget/dialog/base_dialog.h"

#include <memory>

class SpellingRoom;

// The window in which the author is inside a word-race room: its number and name, the target with
// the owner's and players' controls, the seats or the live ranking, and the chat. One at a time;
// closing it leaves the author in the room and the floating panel takes over.
class SpellingRoomDialog : public BaseDialog
{
    Q_OBJECT

public:
    // Opens the in-room dialog of `room` (the open room) and makes sure the room's floating panel
    // and notices follow it; answers the dialog already open instead of a second one. Null, after
    // the failure toast "您还未加入任何拼字房间", when `room` is null.
    static SpellingRoomDialog *openRoom(const std::shared_ptr<SpellingRoom> &room);

    // The dialog now open, or null.
    static SpellingRoomDialog *current();

    explicit SpellingRoomDialog(std::shared_ptr<SpellingRoom> room, QWidget *parent = nullptr);
    ~SpellingRoomDialog() override;

    const std::shared_ptr<SpellingRoom> &room() const { return _room; }

protected:
    QWidget *createChild() override;

private:
    std::shared_ptr<SpellingRoom> _room;
};
