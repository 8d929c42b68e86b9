/*
 * Keeps one sync root for each thread and wires the sync engine to the writer around it. A caller
 * gets the root from instance(), may install a cloud driver, and then calls init once. From then
 * on reset and shutdown move the engine between users. The root owns the driver, while the engine
 * only borrows it, so the order of setCloud, cloud() and init matters.
 */
#include "module/write/sync/work/writer_sync.h"

#include "entity/sync/document/document_message.h"
#include "module/processor/ui_calls/account_calls.h"
#include "module/sync/session/biz_sync_service.h"
#include "module/sync/session/doc_sync_session_steps.h"
#include "module/write/sync/handler/sync_document_basic_data_center.h"
#include "module/write/sync/handler/sync_document_entity_data_center.h"
#include "module/write/sync/handler/sync_document_write_data_center.h"
#include "module/write/sync/sync_event.h"
#include "module/write/sync/sync_logger.h"
#include "module/write/sync/work/recording_sync_cloud.h"
#include "module/write/sync/work/write_sync_cloud.h"
#include "module/write/sync/writer_document_types.h"
#include "tool/tasks/event_sender.h"
#include "tool/tasks/ui_call.h"
#include "util/app_exception.h"

namespace {

std::unique_ptr<WriterSync> &slot()
{
    thread_local std::unique_ptr<WriterSync> root;
    return root;
}

} // namespace

WriterSync &WriterSync::instance()
{
    if (!slot())
        slot() = std::make_unique<WriterSync>();
    return *slot();
}

// References handed out by instance() dangle after this. A later instance() call on the thread
// makes a fresh root that needs init again.
void WriterSync::destroy()
{
    slot().reset();
}

void WriterSync::init(
    std::int64_t uid, const QString &deviceId, const QString &dataDir, const QString &cacheDir)
{
    if (_initialized)
        throw AppException(QStringLiteral("同步根已初始化"));
    WriterDocumentTypes::registerWith(_engine);
    _engine.setEvent(std::make_shared<SyncEvent>(QStringLiteral("listener:")));
    _engine.logger().registerLogPrinter(std::make_shared<SyncLogger>());
    // The sender is looked up for each notice, and a notice that finds none is dropped.
    _engine.statusManager().setListener([](DocumentStatus status, const QList<DocumentClient> &records,
                                            bool local) {
        if (EventSender *sender = workEventSender())
            sender->notifyEvent(QStringLiteral("status:"),
                document_message::fromStatusNotice(document_message::StatusNotice {status, records, local}));
    });
    _engine.resourceManager().setRoot(dataDir, cacheDir);
    _engine.setCloudQuota([]() -> QCoro::Task<std::int64_t> {
        auto asking = callUi<AccountCalls::CloudSize>();
        const qint64 size = co_await std::move(asking);
        co_return size;
    });
    // The deleter does nothing because _cloud keeps the ownership. The call to cloud() creates the
    // recording driver if none is set, so another driver has to be installed before init.
    _engine.setCloudHandler(std::shared_ptr<SyncCloudHandler>(&cloud(), [](SyncCloudHandler *) {}));
    _engine.setSessionSteps(
        std::make_shared<DocSyncSessionSteps>(_engine, std::make_shared<BizSyncService>()));
    // The same entity centre goes into the repository and into the write centre, so both work on
    // one object.
    auto entity = std::make_shared<SyncDocumentEntityDataCenter>();
    auto repository
        = std::make_shared<DocumentRepositoryHolder>(std::make_shared<SyncDocumentBasicDataCenter>(), entity,
            std::make_shared<SyncDocumentWriteDataCenter>(entity));
    _engine.setup(uid, deviceId, std::move(repository));
    // Set last, so an init that throws part way leaves the root marked as not initialised.
    _initialized = true;
}

// The reset is announced last, when the engine and the driver have already left the previous user.
void WriterSync::reset(std::int64_t uid)
{
    _engine.setUser(uid);
    if (_cloud)
        _cloud->resetForUser();
    _engine.statusManager().onDocumentReset();
}

void WriterSync::shutdown()
{
    _engine.shutdown();
    if (_cloud)
        _cloud->resetForUser();
}

QCoro::Task<> WriterSync::setManualSync(bool manual)
{
    // This driver takes over the whole switch, so nothing is stored or started here for it.
    if (auto *driver = dynamic_cast<WriteSyncCloud *>(_cloud.get())) {
        auto switching = driver->setManualSync(manual);
        co_await std::move(switching);
        co_return;
    }
    auto storing = _engine.setManualSync(manual);
    co_await std::move(storing);
    if (manual)
        co_return;
    auto asking = _engine.isNeedUpload();
    const bool waiting = co_await std::move(asking);
    if (waiting)
        cloud().run(EmergencyLevel::_immediate, false);
}

SyncCloudHandler &WriterSync::cloud()
{
    if (!_cloud)
        _cloud = std::make_shared<RecordingSyncCloud>();
    return *_cloud;
}

RecordingSyncCloud *WriterSync::recordingCloud() const
{
    return dynamic_cast<RecordingSyncCloud *>(_cloud.get());
}

// A recording driver made by an earlier cloud() call counts as set too, so calling this after init
// throws.
void WriterSync::setCloud(std::shared_ptr<SyncCloudHandler> cloud)
{
    if (_cloud)
        throw AppException(QStringLiteral("同步驱动已设置"));
    _cloud = std::move(cloud);
}
