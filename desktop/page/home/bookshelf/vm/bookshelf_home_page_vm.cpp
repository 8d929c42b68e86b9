#include "bookshelf_home_page_vm.h"

#include "module/helper/setting_helper.h"
#include "module/sync/manager/sync_status_monitor.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/event/page_visible_notifier.h"

BookshelfHomePageVm::BookshelfHomePageVm(PageVisibleNotifier &pageVisible, QObject *parent)
    : BaseViewModel(false, parent)
    , _pageVisible(pageVisible)
{ }

BookshelfHomePageVm::~BookshelfHomePageVm()
{
    if (_eventBookDisplayChange)
        _eventBookDisplayChange();
}

void BookshelfHomePageVm::initState()
{
    BaseViewModel::initState();
    _syncMonitor
        = std::make_unique<SyncStatusMonitor>(_pageVisible, [this](bool synced) { onSyncStatus(synced); });
    _display = SettingHelper::getBookDisplayActivated();
    _grid = _display == BookDisplay::simple;
}

void BookshelfHomePageVm::ready()
{
    BaseViewModel::ready();
    _syncMonitor->shot();
    _eventBookDisplayChange = EventBus::instance().registerEvent<BookDisplayChangeEvent>(
        this, [this](const BookDisplayChangeEvent &event) {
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
    if (_eventBookDisplayChange) {
        _eventBookDisplayChange();
        _eventBookDisplayChange = {};
    }
    BaseViewModel::dispose();
}

QCoro::Task<> BookshelfHomePageVm::onToggle(bool grid)
{
    if (_grid != grid) {
        _grid = grid;
        emit gridChanged(grid);
    }
    const BookDisplay mode = grid ? BookDisplay::simple : BookDisplay::single;
    auto storing = SettingHelper::activeBookDisplay(mode);
    co_await std::move(storing);
    EventBus::instance().send(BookDisplayChangeEvent(mode));
}

void BookshelfHomePageVm::onSyncStatus(bool synced)
{
    if (_uploadPending == !synced)
        return;
    _uploadPending = !synced;
    emit uploadPendingChanged(_uploadPending);
}
