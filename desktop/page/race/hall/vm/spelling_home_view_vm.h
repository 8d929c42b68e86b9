#pragma once

#include "entity/dto/spelling_room_dto.h"
#include "entity/dto/spelling_welcome_dto.h"
#include "module/spelling/spelling_room.h"
#include "module/spelling/spelling_types.h"
#include "page/base_view_model.h"

#include <functional>
#include <optional>

class SpellingApi;

// The race tab of the home frame: whether the race can be used (account, the service's welcome),
// the room the account sits in (here or on another device), the one-time notice, and the ways into
// a room: search by number, entry and creation. Every screen of the race home enters rooms
// through it.
class SpellingHomeViewVm
    : public BaseViewModel
    , public SpellingRoomListener
{
    Q_OBJECT

public:
    // How an entry ended: in the room, refused for a reason another try may mend (a wrong password,
    // no network), or refused by the service for the room itself (dissolved, full, started).
    enum class EntryOutcome { entered, retry, refused };
    static constexpr int inRoomPage = 0;
    static constexpr int hallPage = 1;

    // The program's race service when none is given.
    explicit SpellingHomeViewVm(SpellingApi *api = nullptr, QObject *parent = nullptr);
    ~SpellingHomeViewVm() override;

    void initState() override;
    void dispose() override;
    void refresh() override;

    // Null while nothing is decided, empty when the race is usable, else the reason shown instead.
    const std::optional<QString> &statusText() const { return _statusText; }
    const std::optional<SpellingHasRoomDto> &hasRoom() const { return _hasRoom; }
    const std::optional<SpellingWelcomeDto> &welcome() const { return _welcome; }
    // The in-room card with a room, else the hall.
    int currentPage() const { return _hasRoom ? inRoomPage : hallPage; }
    // The marquee text of the welcome, empty when there is none.
    QString marquee() const;

    QCoro::Task<> handleMasterStatus();
    QCoro::Task<bool> searchRoom(EntryType entryType, qint64 roomNo);
    QCoro::Task<bool> entryRoom(EntryType entryType, qint64 roomNo, std::optional<QString> password = {});
    QCoro::Task<EntryOutcome> entryRoomOutcome(
        EntryType entryType, qint64 roomNo, std::optional<QString> password = {});
    QCoro::Task<bool> createRoom(SpellingPlay play, qint64 condition, qint64 maxPlayer,
        std::optional<QString> intro, std::optional<QString> name, std::optional<QString> password,
        bool repeat, std::optional<qint64> timing);

    // "刷新列表".
    void clickRefresh();

    // Whether the notice is new on this machine ("DialogId" holds the last one shown).
    static bool isNewTextDialog(const TextDialog &dialog);
    // The notice closed: it is not shown again, and a confirmed one opens its link.
    void textDialogClosed(const TextDialog &dialog, bool confirmed);

    // SpellingRoomListener
    void onRoomEnter(SpellingRoom &room) override;
    void onRoomUpdate(SpellingRoom &room) override;
    void onRoomLeave(int reason) override;

signals:
    // The status text, the welcome or the balance changed.
    void changed();
    // The room changed (also when set to the same value).
    void hasRoomChanged();
    void textDialogRequested(const TextDialog &dialog);
    void passwordDialogRequested(EntryType entryType, const SpellingRoomDto &room);
    void halfJoinDialogRequested(EntryType entryType, const SpellingRoomDto &room);

private:
    SpellingApi &api() const;
    void setHasRoom(std::optional<SpellingHasRoomDto> room);
    void gotoSpellingRoom();
    void recheckStatus();

    SpellingApi *_api;
    std::optional<QString> _statusText;
    std::optional<SpellingHasRoomDto> _hasRoom;
    std::optional<SpellingWelcomeDto> _welcome;
    // Only the newest status check applies its answer.
    quint64 _statusCheck = 0;
    std::function<void()> _eventMasterInfo;
    std::function<void()> _eventMasterStatus;
};
