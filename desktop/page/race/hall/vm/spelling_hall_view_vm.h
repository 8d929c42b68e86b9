#pragma once

#include "entity/dto/spelling_room_dto.h"
#include "page/base_view_model.h"

#include <vector>

class SpellingApi;

// The hall of open rooms: the lobby's pages, page 1 again on every refresh and the next one as the
// author scrolls to the end; one request at a time.
class SpellingHallViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    // What a tap on a room card does, first rule that applies.
    enum class TapAction { full, password, halfJoin, enter };

    // The program's race service when none is given.
    explicit SpellingHallViewVm(SpellingApi *api = nullptr, QObject *parent = nullptr);

    void initState() override;

    qint64 page() const { return _page; }
    bool loading() const { return _loading; }
    bool hasNext() const { return _next; }
    const std::vector<SpellingRoomDto> &rooms() const { return _rooms; }

    // Page 1 again; asked while a page loads, it follows that page.
    QCoro::Task<> refreshRooms();
    // The next page, when the lobby has one; true when it came (or there was none to ask for).
    QCoro::Task<bool> loadMore();
    QCoro::Task<> loadRooms();

    static TapAction tapAction(const SpellingRoomDto &room);
    // Carries out the tap: "房间人数已满", a dialog through the race home, or the entry.
    void tapRoom(const SpellingRoomDto &room);

signals:
    void roomsChanged();

private:
    SpellingApi &api() const;

    SpellingApi *_api;
    qint64 _page = -1;
    bool _loading = false;
    bool _next = false;
    bool _refreshPending = false;
    bool _failed = false;
    std::vector<SpellingRoomDto> _rooms;
};
