#pragma once

#include "desktop/page/race/room/vm/spelling_room_texts.h"
#include "module/spelling/spelling_callback.h"
#include "page/base_view_model.h"

#include <memory>

class SpellingRoom;

// The in-room dialog's logic: the room it was opened on, its name as the room reports it, the role
// of the author, the texts of the target and players cards, and leaving or waiving. It hears the
// room from its start to its end.
class SpellingRoomDialogVm
    : public BaseViewModel
    , public SpellingCallback
{
    Q_OBJECT

public:
    // Throws "您还未加入任何拼字房间" without a room.
    explicit SpellingRoomDialogVm(std::shared_ptr<SpellingRoom> room, QObject *parent = nullptr);
    ~SpellingRoomDialogVm() override;

    void initState() override;
    void dispose() override;

    const std::shared_ptr<SpellingRoom> &room() const { return _room; }
    const QString &roomName() const { return _roomName; }
    QString roomNoText() const;

    SpellingRoomTexts::Role role() const;
    // "<n>字" or "<n>分钟".
    QString targetText() const;
    // "HH:mm 循环开赛" or "HH:mm 自动开赛" while an automatic start is set, else empty.
    QString autoStartText() const;
    QString remainingPlayersText() const;
    // The players card's footer: the author's place, or "观战中" for a watcher.
    QString footerText() const;
    // 1-based place among the records; -1 without a record.
    int ownRank() const;

    // The leave button: the owner and a watcher are asked first.
    bool leaveNeedsConfirm() const;
    // Sends the leave (the dialog closes when the room reports it).
    void leave();
    // The waive after its confirmation; a refusal shows its text.
    void waive();

    // SpellingCallback
    void onError(const QString &info) override;
    void onLeave(int reason, const QString &title, const std::optional<QString> &info,
        std::optional<qint64> reenterRoomNo) override;
    void onRemind() override;
    void onInfoChange() override;

signals:
    void roomNameChanged();
    void closeRequested();

private:
    std::shared_ptr<SpellingRoom> _room;
    QString _roomName;
    bool _listening = false;
};
