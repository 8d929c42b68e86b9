#pragma once

#include "desktop/page/race/room/vm/spelling_room_dialog_vm.h"
#include "widget/dialog/base_dialog.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QStackedLayout;
class SpellingRoom;
class SpellingRoomChat;

// The window in which the author is inside a word-race room: its number and name, the target with
// the owner's and players' controls, the seats or the live ranking, and the chat. One at a time;
// closing it leaves the author in the room and the floating panel takes over.
class SpellingRoomDialog : public BaseDialog
{
    Q_OBJECT

public:
    static constexpr int width = 808;
    static constexpr int bodyHeight = 668;

    // Opens the in-room dialog of `room` (the open room) and makes sure the room's floating panel
    // and notices follow it; answers the dialog already open instead of a second one. Null, after
    // the failure toast "您还未加入任何拼字房间", when `room` is null.
    static SpellingRoomDialog *openRoom(const std::shared_ptr<SpellingRoom> &room);

    // The dialog now open, or null.
    static SpellingRoomDialog *current();
    // A dialog opened over the room (a question, the player card, the modify dialog) closes with
    // the open in-room dialog when the room is left.
    static void closesWithRoom(BaseDialog *dialog);

    explicit SpellingRoomDialog(std::shared_ptr<SpellingRoom> room, QWidget *parent = nullptr);
    ~SpellingRoomDialog() override;

    const std::shared_ptr<SpellingRoom> &room() const { return _room; }
    SpellingRoomDialogVm *vm() const { return typedVm<SpellingRoomDialogVm>(); }

    // What the body shows now.
    bool showsSpinner() const;
    bool showsDisconnected() const;
    QLabel *roomNameLabel() const { return _roomName; }
    QLabel *targetLabel() const { return _target; }
    QWidget *playersCard() const { return _players; }
    // The target card with its controls.
    QWidget *targetControls() const { return _targetControls; }
    SpellingRoomChat *chat() const { return _chat; }

    // The leave button: the owner and a watcher confirm first.
    QCoro::Task<> leave();
    // The waive button: the danger confirmation first.
    QCoro::Task<> waive();
    // The owner's modify button.
    void openModify();

protected:
    BaseViewModel *createVM() override { return new SpellingRoomDialogVm(_room); }
    std::type_index vmType() const override { return typeid(SpellingRoomDialogVm); }
    const char *vmTypeName() const override { return "SpellingRoomDialogVm"; }
    QWidget *createChild() override;
    void initState() override;

private:
    void rebuildBody();
    QWidget *buildTargetCard();
    QWidget *buildPlayersCard();

    std::shared_ptr<SpellingRoom> _room;
    QWidget *_content = nullptr;
    QWidget *_veil = nullptr;
    QWidget *_spinner = nullptr;
    QLabel *_roomName = nullptr;
    QLabel *_target = nullptr;
    QWidget *_players = nullptr;
    QWidget *_targetControls = nullptr;
    SpellingRoomChat *_chat = nullptr;
    QList<QPointer<BaseDialog>> _opened;
    bool _connected = false;
    bool _rebuildQueued = false;
};
