#pragma once

#include "entity/dto/player_info.h"
#include "widget/dialog/standard_dialog.h"

#include <memory>

class OutlineBtn;
class QLabel;
class SpellingRoom;

// A player's card in a room: the large avatar, the name with the member badge, "转让房主" for the
// owner looking at another player, and "举报" for anyone but the player.
class SpellingPlayerInfoDialog : public StandardDialog
{
    Q_OBJECT

public:
    SpellingPlayerInfoDialog(
        std::shared_ptr<SpellingRoom> room, PlayerInfo player, QWidget *parent = nullptr);
    ~SpellingPlayerInfoDialog() override;

    const PlayerInfo &player() const { return _player; }
    QLabel *nameLabel() const { return _name; }
    OutlineBtn *transferButton() const { return _transfer; }

    // "转让房主": before the race the room goes to the player; afterwards a toast.
    void transferOwner();
    // "举报": the report dialog for the player.
    void onCancel() override;

protected:
    QWidget *createBody() override;

private:
    std::shared_ptr<SpellingRoom> _room;
    PlayerInfo _player;
    QLabel *_name = nullptr;
    OutlineBtn *_transfer = nullptr;
};
