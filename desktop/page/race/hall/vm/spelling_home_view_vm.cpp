/*
 * Coordinates the race tab: it checks whether racing is possible, tracks the account's room, and
 * searches, enters or creates rooms. handleMasterStatus() asks the service for its state and fills
 * _statusText and _hasRoom; account events and refused entries trigger it again. Searches lead to
 * an entry or to a dialog requested by signal, and entries pass through entryRoomOutcome(). Room
 * notices update _hasRoom between checks. Awaits can outlive the view model, so each coroutine
 * tests a QPointer before touching members again.
 */
#include "desktop/page/race/hall/vm/spelling_home_view_vm.h"

#include "data/api/api_error.h"
#include "data/api/api_wrapper.h"
#include "data/api/spelling_api.h"
#include "desktop/page/race/hall/vm/spelling_auto_entry.h"
#include "desktop/page/race/hall/vm/spelling_hall_view_vm.h"
#include "desktop/page/race/hall/vm/spelling_room_entry.h"
#include "entity/po/account_po.h"
#include "module/account/master.h"
#include "page/view_model_registry.h"
#include "tool/event/events.h"
#include "tool/route/routes.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>
#include <QTimer>

namespace {

const QString dialogIdKey = QStringLiteral("DialogId");
// Compared with the service's message in full; this is how a wrong password is told apart from
// other refusals.
const QString wrongPassword = QStringLiteral("房间密码不正确");

// The version of the race service this program speaks.
constexpr qint64 serviceVersion = 6;

SpellingHasRoomDto entryData(const SpellingRoom &room)
{
    return room.record();
}

} // namespace

SpellingHomeViewVm::SpellingHomeViewVm(SpellingApi *api, QObject *parent)
    : BaseViewModel(false, parent)
    , _api(api)
{ }

SpellingHomeViewVm::~SpellingHomeViewVm()
{
    // Repeats the clean-up of dispose() for the case that it did not run; the listener list must
    // not keep a dead pointer.
    SpellingRoom::removeSpellingRoomListener(this);
    // The stored handle is called to unregister. Exchanging it for an empty one first means that
    // dispose() followed by the destructor calls it only once.
    if (_eventMasterInfo)
        std::exchange(_eventMasterInfo, {})();
    if (_eventMasterStatus)
        std::exchange(_eventMasterStatus, {})();
}

SpellingApi &SpellingHomeViewVm::api() const
{
    return _api ? *_api : ::api().spelling();
}

void SpellingHomeViewVm::initState()
{
    BaseViewModel::initState();
    if (AccountPo::isSignedInToken(Master::token()))
        detachLogged(
            Master::refreshUserInfo(EventMasterInfo::wallet), QStringLiteral("Master.refreshUserInfo"));
    SpellingRoom::addSpellingRoomListener(this);
    _eventMasterInfo = EventMasterInfo::registerEvent(this, [this](const EventMasterInfo &event) {
        // An exact comparison: an event that carries other flags besides wallet is ignored.
        if (event.flags == EventMasterInfo::wallet)
            emit changed();
    });
    _eventMasterStatus
        = EventMasterStatus::registerEvent(this, [this](const EventMasterStatus &) { recheckStatus(); });
}

void SpellingHomeViewVm::dispose()
{
    BaseViewModel::dispose();
    if (_eventMasterInfo)
        std::exchange(_eventMasterInfo, {})();
    if (_eventMasterStatus)
        std::exchange(_eventMasterStatus, {})();
    SpellingRoom::removeSpellingRoomListener(this);
}

void SpellingHomeViewVm::refresh()
{
    recheckStatus();
}

void SpellingHomeViewVm::recheckStatus()
{
    detachLogged(handleMasterStatus(), QStringLiteral("SpellingHomeViewVm.handleMasterStatus"));
}

QString SpellingHomeViewVm::marquee() const
{
    return _welcome && _welcome->marquee ? *_welcome->marquee : QString();
}

void SpellingHomeViewVm::setHasRoom(std::optional<SpellingHasRoomDto> room)
{
    _hasRoom = std::move(room);
    emit hasRoomChanged();
}

QCoro::Task<> SpellingHomeViewVm::handleMasterStatus()
{
    // Numbers the checks so that only the latest may write its result. If check 4 is still waiting
    // when 5 starts, the answer to 4 finds _statusCheck at 5 and is dropped. Counting before the
    // sign-in test lets a sign-out retire a running check as well.
    const quint64 check = ++_statusCheck;
    QPointer<SpellingHomeViewVm> self(this);
    if (!AccountPo::isSignedInToken(Master::token())) {
        _statusText = Master::uid() < 1 ? QStringLiteral("当前是单机模式，无法进行拼字")
                                        : QStringLiteral("当前是离线状态，请重新上线再拼字");
        emit changed();
        co_return;
    }
    // Shows the locally known room at once; a successful check later replaces it with the
    // service's answer.
    if (const auto room = SpellingRoom::current())
        setHasRoom(entryData(*room));
    // An empty text means the check passed and the pages may show; any other text tells why they
    // may not.
    std::optional<QString> status;
    std::optional<SpellingWelcomeDto> welcome;
    try {
        auto asking = api().welcome();
        welcome = co_await std::move(asking);
    } catch (...) {
        status = errorText(std::current_exception());
    }
    // A closed tab or a newer check: this answer is stale.
    if (!self || check != _statusCheck)
        co_return;
    if (welcome) {
        _welcome = welcome;
        if (welcome->dialog && isNewTextDialog(*welcome->dialog)) {
            const TextDialog dialog = *welcome->dialog;
            // Queued, so the dialog opens after this coroutine has finished its updates. With this
            // as context, the call is dropped if the view model is destroyed first. It happens
            // before the version test, so a notice also appears during maintenance.
            QTimer::singleShot(0, this, [this, dialog] { emit textDialogRequested(dialog); });
        }
        if (welcome->version == 0) {
            status = QStringLiteral("拼字服务器正在维护中");
        } else if (welcome->version != serviceVersion) {
            status = QStringLiteral("APP版本过低，请升级最新版本");
        } else {
            setHasRoom(welcome->room);
            auto &pending = SpellingAutoEntry::pending();
            // Taken only when the account sits in no room; otherwise the entry keeps waiting. The
            // exchange empties the slot before the search starts, so a later check does not repeat
            // it.
            if (!welcome->room && pending) {
                const SpellingAutoEntry entry = *std::exchange(pending, std::nullopt);
                detachLogged(searchRoom(entry.entryType, entry.roomNo),
                    QStringLiteral("SpellingHomeViewVm.searchRoom"));
            }
            status = QString();
        }
    }
    _statusText = status;
    emit changed();
}

bool SpellingHomeViewVm::isNewTextDialog(const TextDialog &dialog)
{
    // The key test keeps a first dialog with id 0 from being mistaken for the default 0 of a
    // missing value.
    return !kv().containsKey(dialogIdKey) || kv().readInt(dialogIdKey, 0) != dialog.id;
}

void SpellingHomeViewVm::textDialogClosed(const TextDialog &dialog, bool confirmed)
{
    // Stored whether or not the user confirmed, so the same dialog is not asked for again. Only
    // the latest id is kept.
    detachLogged(kv().setInt(dialogIdKey, dialog.id), QStringLiteral("SpellingHomeViewVm.textDialogClosed"));
    if (confirmed && dialog.confirmLink && !dialog.confirmLink->isEmpty())
        Routes::openLink(*dialog.confirmLink);
}

QCoro::Task<bool> SpellingHomeViewVm::searchRoom(EntryType entryType, qint64 roomNo)
{
    QPointer<SpellingHomeViewVm> self(this);
    SpellingApi *service = &api();
    auto searching = [service, roomNo]() -> QCoro::Task<SpellingRoomDto> {
        auto asking = service->searchRoom(roomNo);
        co_return co_await std::move(asking);
    };
    auto waited = waitingData(std::move(searching));
    const std::optional<SpellingRoomDto> room = co_await std::move(waited);
    // No room here means that the search gave no result.
    if (!self || !room)
        co_return false;
    // Tested before started, so a locked room that is already running asks for its password rather
    // than showing the half-join dialog.
    if (room->lock) {
        const SpellingRoomDto found = *room;
        QTimer::singleShot(
            0, this, [this, entryType, found] { emit passwordDialogRequested(entryType, found); });
        // True says that the search led on to a dialog, not that the room was entered.
        co_return true;
    }
    if (!room->started) {
        auto entering = entryRoom(entryType, roomNo);
        co_return co_await std::move(entering);
    }
    const SpellingRoomDto found = *room;
    QTimer::singleShot(0, this, [this, entryType, found] { emit halfJoinDialogRequested(entryType, found); });
    co_return true;
}

QCoro::Task<bool> SpellingHomeViewVm::entryRoom(
    EntryType entryType, qint64 roomNo, std::optional<QString> password)
{
    // Folds the three outcomes into a bool: retry and refused both become false.
    auto entering = entryRoomOutcome(entryType, roomNo, std::move(password));
    const EntryOutcome outcome = co_await std::move(entering);
    co_return outcome == EntryOutcome::entered;
}

QCoro::Task<SpellingHomeViewVm::EntryOutcome> SpellingHomeViewVm::entryRoomOutcome(
    EntryType entryType, qint64 roomNo, std::optional<QString> password)
{
    // An existing room wins over the requested number: the call opens that room and reports
    // entered without asking the service.
    if (SpellingRoom::current()) {
        gotoSpellingRoom();
        co_return EntryOutcome::entered;
    }
    QPointer<SpellingHomeViewVm> self(this);
    auto entering = [entryType, roomNo, password]() -> QCoro::Task<std::shared_ptr<SpellingRoom>> {
        auto room = SpellingRoom::entrySpellingRoom(entryType, roomNo, password);
        co_return co_await std::move(room);
    };
    // Held until after the self check, which must come first on success and failure alike.
    std::exception_ptr error;
    try {
        auto waited = waitingDataWithError(std::move(entering));
        co_await std::move(waited);
    } catch (...) {
        error = std::current_exception();
    }
    // The race tab closed meanwhile: the room, when entered, shows through its own notices.
    if (!self)
        co_return error ? EntryOutcome::retry : EntryOutcome::entered;
    if (!error) {
        gotoSpellingRoom();
        co_return EntryOutcome::entered;
    }
    // Rethrown only to sort the error by type: an ApiError is the service's own answer, while
    // anything else falls through to retry.
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &refusal) {
        // A wrong password can be corrected, so the caller may keep its dialog open.
        if (refusal.message() == wrongPassword)
            co_return EntryOutcome::retry;
        // The refusal may mean that the shown state is out of date, so it is fetched anew.
        recheckStatus();
        co_return EntryOutcome::refused;
    } catch (...) {
        // Not the service's answer (no network, no push link): another try may do.
    }
    co_return EntryOutcome::retry;
}

QCoro::Task<bool> SpellingHomeViewVm::createRoom(SpellingPlay play, qint64 condition, qint64 maxPlayer,
    std::optional<QString> intro, std::optional<QString> name, std::optional<QString> password, bool repeat,
    std::optional<qint64> timing)
{
    QPointer<SpellingHomeViewVm> self(this);
    auto creating = [play, condition, maxPlayer, password, timing, repeat, name,
                        intro]() -> QCoro::Task<std::shared_ptr<SpellingRoom>> {
        // The argument order differs from that of createRoom(): password, timing, repeat, name,
        // intro. Password, name and intro share one type, so a swap would compile unnoticed.
        auto room = SpellingRoom::createSpellingRoom(
            qint64(play), condition, maxPlayer, password, timing, repeat, name, intro);
        co_return co_await std::move(room);
    };
    auto waited = waiting(std::move(creating));
    const bool created = co_await std::move(waited);
    // Without the view model there is nothing to navigate or recheck, but the caller still learns
    // the result.
    if (!self)
        co_return created;
    if (created)
        gotoSpellingRoom();
    else
        recheckStatus();
    co_return created;
}

void SpellingHomeViewVm::gotoSpellingRoom()
{
    // Runs from the event loop after the calling coroutine has moved on, and not at all if the
    // view model is destroyed before then.
    QTimer::singleShot(0, this, [] { SpellingRoomEntry::instance().gotoSpellingRoom(); });
}

// Acts only when the last status check passed. On the hall page it starts a reload without waiting
// for it; elsewhere it only reminds the user of a room already held.
void SpellingHomeViewVm::clickRefresh()
{
    // The pages are not shown (status check running or refused).
    if (!_statusText || !_statusText->isEmpty())
        return;
    if (currentPage() == hallPage) {
        if (auto *hall = findVMOpt<SpellingHallViewVm>())
            detachLogged(hall->refreshRooms(), QStringLiteral("SpellingHallViewVm.refreshRooms"));
        showInfo(QStringLiteral("刷新成功"));
    } else if (_hasRoom) {
        showInfo(QStringLiteral("您已在拼字房间内"));
    }
}

void SpellingHomeViewVm::onRoomEnter(SpellingRoom &room)
{
    SpellingRoomEntry::instance().initSpellingFloat(false);
    setHasRoom(entryData(room));
}

void SpellingHomeViewVm::onRoomUpdate(SpellingRoom &room)
{
    // Replaces the whole stored record on every notice, so hasRoomChanged is emitted even when
    // nothing visible differs.
    setHasRoom(entryData(room));
}

void SpellingHomeViewVm::onRoomLeave(int reason)
{
    // Reason 0: the place moved to another device; the account still sits in the room.
    if (reason == 0)
        emit hasRoomChanged();
    else
        setHasRoom(std::nullopt);
}
