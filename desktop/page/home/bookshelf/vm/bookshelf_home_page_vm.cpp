/*
 * Drives the bookshelf header: display mode, upload mark and the move of guest books after a
 * sign-in. initState() creates the two monitors and reads the stored mode; ready() asks for the
 * sync state and subscribes to display changes; dispose() ends all three. A toggle stores the mode
 * and announces it on the event bus, and this page updates its own display from that same event.
 */
#include "bookshelf_home_page_vm.h"

#include "data/database/writer/writer_database_ui.h"
#include "module/helper/setting_helper.h"
#include "module/sync/manager/sync_data_mover.h"
#include "module/sync/manager/sync_status_monitor.h"
#include "tool/event/event_bus.h"
#include "tool/event/page_visible_notifier.h"

BookshelfHomePageVm::BookshelfHomePageVm(PageVisibleNotifier &pageVisible, QObject *parent)
    : BaseViewModel(false, parent)
    , _pageVisible(pageVisible)
{ }

BookshelfHomePageVm::~BookshelfHomePageVm()
{
    // Covers deletion without dispose(), which empties the function after calling it so that it is
    // not run twice.
    if (_eventBookDisplayChange)
        _eventBookDisplayChange();
}

void BookshelfHomePageVm::initState()
{
    BaseViewModel::initState();
    _syncMonitor
        = std::make_unique<SyncStatusMonitor>(_pageVisible, [this](bool synced) { onSyncStatus(synced); });
    _accountMonitor = std::make_unique<EventMonitor<EventMasterStatus>>(
        _pageVisible, [this](const EventMasterStatus &event) { onMasterStatus(event); });
    _display = SettingHelper::getBookDisplayActivated();
    // Only the simple mode is shown as a grid; any other mode counts as the list.
    _grid = _display == BookDisplay::simple;
}

void BookshelfHomePageVm::ready()
{
    BaseViewModel::ready();
    _syncMonitor->shot();
    _eventBookDisplayChange = EventBus::instance().registerEvent<BookDisplayChangeEvent>(
        this, [this](const BookDisplayChangeEvent &event) {
            // An event that repeats the current mode emits nothing, so views are not rebuilt for
            // it.
            if (_display == event.display)
                return;
            _display = event.display;
            emit displayChanged(_display);
        });
}

void BookshelfHomePageVm::dispose()
{
    if (_syncMonitor)
        _syncMonitor->dispose();
    if (_accountMonitor)
        _accountMonitor->dispose();
    if (_eventBookDisplayChange) {
        _eventBookDisplayChange();
        _eventBookDisplayChange = {};
    }
    BaseViewModel::dispose();
}

QCoro::Task<> BookshelfHomePageVm::onToggle(bool grid)
{
    // The switch moves at once, before the storing is done; the storing and the event below follow
    // even when the value is unchanged.
    if (_grid != grid) {
        _grid = grid;
        emit gridChanged(grid);
    }
    const BookDisplay mode = grid ? BookDisplay::simple : BookDisplay::single;
    auto storing = SettingHelper::activeBookDisplay(mode);
    // Stored before it is announced, so a listener that reads the setting on the event finds the
    // new mode. If storing throws, no event is sent. After this wait only the local mode is used,
    // no member.
    co_await std::move(storing);
    EventBus::instance().send(BookDisplayChangeEvent(mode));
}

void BookshelfHomePageVm::onSyncStatus(bool synced)
{
    // The flag is the opposite of the answer: with nothing pending, synced = true compares false
    // with false and returns, while synced = false goes on and marks the upload as pending.
    if (_uploadPending == !synced)
        return;
    _uploadPending = !synced;
    emit uploadPendingChanged(_uploadPending);
}

void BookshelfHomePageVm::onMasterStatus(const EventMasterStatus &event)
{
    // The display mode is a program-wide setting and stays; the books and the upload state are the
    // account's. The shelf's own watchers reload on the worker's reset notice, which a switch before
    // the worker is ready does not send.
    if (_syncMonitor)
        _syncMonitor->shot();
    emit accountChanged();
    // Comes after accountChanged(), so the page has been told of the new account before it is
    // asked about the guest's books.
    if (event.hasGuestData)
        emit guestDataFound();
}

QCoro::Task<> BookshelfHomePageVm::moveGuestData(bool accept)
{
    if (!accept) {
        // Declared in the coroutine, so the mover outlives the wait for migrateData(), which is
        // given it by name; the same holds in the job below.
        SyncDataMover mover;
        auto closing = WriterDatabaseUi::migrateData(mover, true);
        co_await std::move(closing);
        co_return;
    }
    // Captures nothing, so the move does not depend on this page.
    auto moving = []() -> QCoro::Task<> {
        SyncDataMover mover;
        auto migrating = WriterDatabaseUi::migrateData(mover);
        co_await std::move(migrating);
    };
    co_await waiting(std::move(moving), QStringLiteral("请稍等片刻\n正在迁移数据"));
}
