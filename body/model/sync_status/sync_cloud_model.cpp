/*
 * Gathers the cloud sequence, the cloud space and the list of unsynced records into one snapshot
 * and announces it with changed(). The constructor wires the triggers, initState() registers with
 * the manager and the event bus, and ready() prompts the document monitor. Chapter changes, a new
 * sequence and a changed membership end in the same refresh(). dispose() takes the registrations
 * back, and the destructor runs it as well.
 */
#include "model/sync_status/sync_cloud_model.h"

#include "data/database/unsynced/sync_cloud_manager.h"
#include "module/book/base_manager.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/sync/manager/sync_manager.h"
#include "module/write/sync/doc_book_chapter.h"
#include "module/write/sync/simple_cloud_sync_event.h"
#include "tool/event/event_bus.h"
#include "tool/event/events.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/event/scheduler.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

SyncCloudModel::SyncCloudModel(SyncManager &manager, Scheduler *scheduler, QObject *parent)
    : BaseModel(parent)
    , _manager(manager)
    , _pageVisible(std::make_unique<PageVisibleNotifier>(true))
    , _listener(std::make_shared<SimpleCloudSyncEvent>())
{
    // The callbacks hold a guarded pointer rather than this, so one that arrives after the model
    // is destroyed does nothing.
    QPointer<SyncCloudModel> self(this);
    auto refreshLater = [self] {
        if (self)
            detachLogged(self->refresh(), QStringLiteral("SyncCloudModel.refresh"));
    };
    _monitor = std::make_unique<DocStatusMonitor>(*_pageVisible, refreshLater,
        QList<DocType> {DocType::change(DocBookChapter::documentType,
            {DocBookChapter::markTitle(), DocBookChapter::markContent(), DocBookChapter::markWordCount(),
                DocBookChapter::markUpdatedAt(), DocBookChapter::markInputCursor(),
                DocBookChapter::markHistory()})},
        std::nullopt, std::chrono::seconds(1), scheduler ? *scheduler : Scheduler::system());
    // Goes straight to refresh(), past the monitor's one-second throttle. The reported number is
    // ignored because refresh() asks for the sequence itself.
    _listener->callSequenceChange = [refreshLater](std::int64_t) { refreshLater(); };
}

SyncCloudModel::~SyncCloudModel()
{
    dispose();
}

void SyncCloudModel::initState()
{
    if (_listening)
        return;
    _listening = true;
    _manager.addSyncListener(_listener);
    QPointer<SyncCloudModel> self(this);
    _cancelAccountListener
        = EventBus::instance().registerEvent<EventMasterInfo>(this, [self](const EventMasterInfo &event) {
              if (self && event.flags == EventMasterInfo::member)
                  detachLogged(self->refresh(), QStringLiteral("SyncCloudModel.refresh"));
          });
}

void SyncCloudModel::ready()
{
    if (_monitor)
        _monitor->shot();
}

// QCoro tasks start when they are created, so the three reads run side by side and are only then
// awaited. The members are written after the last one has answered: if one throws, the old
// snapshot stays whole and changed() is not emitted.
QCoro::Task<> SyncCloudModel::refresh()
{
    QPointer<SyncCloudModel> self(this);
    auto sequence = _manager.getCloudSequence();
    auto stat = _manager.getCloudStat();
    // The list walks every unsynced record: read off the UI thread, beside the other two.
    auto job = [](SqliteDatabase &db) { return SyncCloudManager::getUnSyncList(db); };
    auto listing = BaseManager::readInBackground(std::move(job));
    const std::int64_t cloudSequence = co_await std::move(sequence);
    const CloudStat cloudStat = co_await std::move(stat);
    QList<SyncCloudItemVo> unSynced = co_await std::move(listing);
    // The model may have been destroyed during the awaits; until here the coroutine has used only
    // its own locals.
    if (!self)
        co_return;
    self->_cloudSequence = cloudSequence;
    self->_cloudStat = cloudStat;
    self->_unSyncList = std::move(unSynced);
    emit self->changed();
}

// Can run twice, from the owner and from the destructor, so each step checks or clears its own
// state. The monitor is not built again, which leaves ready() without effect afterwards.
void SyncCloudModel::dispose()
{
    if (_listening) {
        _manager.removeSyncListener(_listener);
        _listening = false;
    }
    if (_cancelAccountListener) {
        _cancelAccountListener();
        _cancelAccountListener = {};
    }
    // The monitor was built on a reference to the notifier, so it goes first.
    if (_monitor) {
        _monitor->dispose();
        _monitor.reset();
    }
    if (_pageVisible)
        _pageVisible->dispose();
}
