/*
 * Keeps a growing list of lobby rooms, loaded page by page, and decides what a tap on a room does.
 * refreshRooms() and loadMore() both end in loadRooms(), where the _loading flag allows one
 * request at a time. Taps are carried out through the race home's view model, by a signal or a
 * direct entry.
 */
#include "desktop/page/race/hall/vm/spelling_hall_view_vm.h"

#include "data/api/api_wrapper.h"
#include "data/api/spelling_api.h"
#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"
#include "desktop/page/race/hall/vm/spelling_page_answer.h"
#include "page/view_model_registry.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

SpellingHallViewVm::SpellingHallViewVm(SpellingApi *api, QObject *parent)
    : BaseViewModel(false, parent)
    , _api(api)
{ }

SpellingApi &SpellingHallViewVm::api() const
{
    return _api ? *_api : ::api().spelling();
}

void SpellingHallViewVm::initState()
{
    BaseViewModel::initState();
    detachLogged(refreshRooms(), QStringLiteral("SpellingHallViewVm.refreshRooms"));
}

QCoro::Task<> SpellingHallViewVm::refreshRooms()
{
    // Several refreshes during one load collapse into a single one, started when that load ends.
    if (_loading) {
        _refreshPending = true;
        co_return;
    }
    // Page 0 makes the next load ask for page 1. The rooms on show stay until that page arrives.
    _page = 0;
    auto loading = loadRooms();
    co_await std::move(loading);
}

QCoro::Task<bool> SpellingHallViewVm::loadMore()
{
    // Page below 1 means no first page has come since the last refresh. Nothing is asked then,
    // which counts as success.
    if (_loading || _page < 1 || !_next)
        co_return true;
    QPointer<SpellingHallViewVm> self(this);
    auto loading = loadRooms();
    co_await std::move(loading);
    co_return self && !self->_failed;
}

QCoro::Task<> SpellingHallViewVm::loadRooms()
{
    if (_loading)
        co_return;
    _loading = true;
    QPointer<SpellingHallViewVm> self(this);
    // The request captures this pointer instead of the view model, which may be destroyed while it
    // runs.
    SpellingApi *service = &api();
    auto asking = SpellingPageAnswer<SpellingRoomListDto>::next(
        _page, [service](qint64 page) { return service->getRooms(page); });
    auto [page, answer, error] = co_await std::move(asking);
    if (!self)
        co_return;
    _failed = !answer;
    if (answer) {
        // A failed page is asked again next time: the page number moves only with an answer.
        _page = page;
        _next = answer->next;
        // Cleared only once page 1 is here, so a failed refresh leaves the old list in place.
        if (page == 1)
            _rooms.clear();
        for (auto &room : answer->data) {
            // Rooms move up a page as others close; one seen on an earlier page is kept there.
            const bool seen = std::any_of(_rooms.begin(), _rooms.end(),
                [&](const SpellingRoomDto &r) { return r.roomNo == room.roomNo; });
            // If room 7 was on page 1 and slides onto page 2, the list keeps the first copy. The
            // scan also covers rooms just added from this page.
            if (!seen)
                _rooms.push_back(std::move(room));
        }
    } else {
        showFail(errorText(error));
    }
    // Must be reset before the signal and the queued refresh; otherwise that refresh would only
    // mark itself pending again.
    _loading = false;
    emit roomsChanged();
    if (std::exchange(_refreshPending, false))
        detachLogged(refreshRooms(), QStringLiteral("SpellingHallViewVm.refreshRooms"));
}

SpellingHallViewVm::TapAction SpellingHallViewVm::tapAction(const SpellingRoomDto &room)
{
    // The order matters: a locked room with 5 of 5 players counts as full, and a locked room that
    // has started asks for the password first.
    if (room.count >= room.max)
        return TapAction::full;
    if (room.lock)
        return TapAction::password;
    if (room.started)
        return TapAction::halfJoin;
    return TapAction::enter;
}

void SpellingHallViewVm::tapRoom(const SpellingRoomDto &room)
{
    // May be null; then only the full-room notice still has an effect.
    auto *home = findVMOpt<SpellingHomeViewVm>();
    switch (tapAction(room)) {
    case TapAction::full:
        showInfo(QStringLiteral("房间人数已满"));
        return;
    case TapAction::password:
        if (home)
            emit home->passwordDialogRequested(EntryType::lobby, room);
        return;
    case TapAction::halfJoin:
        if (home)
            emit home->halfJoinDialogRequested(EntryType::lobby, room);
        return;
    case TapAction::enter:
        if (home)
            detachLogged(
                home->entryRoom(EntryType::lobby, room.roomNo), QStringLiteral("SpellingHallViewVm.tapRoom"));
        return;
    }
}
