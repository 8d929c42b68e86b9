#include "module/processor/executor/work_config.h"

#include "data/database/index/element_name_index.h"
#include "module/account/executor/master_executor.h"
#include "module/book/import/executor/book_im_export_executor.h"
#include "module/processor/calls/tool_calls.h"
#include "module/processor/executor/sync_executor.h"
#include "module/write/element/work/creation_supervisor.h"
#include "module/write/sync/work/ui_sync_cloud_link.h"
#include "module/write/sync/work/write_sync_cloud.h"
#include "module/write/sync/work/writer_sync.h"
#include "tool/tasks/ui_call.h"

namespace {

// A driver checks out when the engine starts for an account, so that what other devices committed
// meanwhile arrives without waiting for a change here.
void checkoutOnStart(const WorkConfig::SyncHooks &hooks, qint64 uid)
{
    if (hooks.cloud && uid > 0 && WriterSync::instance().isInitialized())
        WriterSync::instance().cloud().run(EmergencyLevel::_immediateCheckout, false);
}

QCoro::Task<> prepare(ProcessWork &work, WorkConfig::SyncHooks hooks)
{
    auto preparing = WorkConfig::onWorkReady(work);
    co_await std::move(preparing);
    checkoutOnStart(hooks, work.environment().uid());
}

} // namespace

void WorkConfig::SyncHooks::resetRoot(qint64 uid)
{
    if (WriterSync::instance().isInitialized())
        WriterSync::instance().reset(uid);
}

void WorkConfig::SyncHooks::shutdownRoot()
{
    WriterSync::instance().shutdown();
}

ProcessWork::Setup WorkConfig::setup(SyncHooks hooks)
{
    ProcessWork::Setup setup;
    setup.config = [hooks](ProcessWork &work) { registerExecutors(work, hooks); };
    setup.ready = [hooks](ProcessWork &work) { return prepare(work, hooks); };
    setup.finish = [] {
        WriterSync::destroy();
        ElementNameIndex::close();
    };
    return setup;
}

void WorkConfig::registerExecutors(ProcessWork &work, const SyncHooks &hooks)
{
    if (hooks.cloud) {
        WriterSync &root = WriterSync::instance();
        root.setCloud(hooks.cloud(root.engine()));
    }
    ProcessWork *owner = &work;
    work.registerExecutor(std::make_shared<SyncExecutor>());
    work.registerExecutor(
        std::make_shared<BookImExportExecutor>([owner] { return owner->environment().storage().cacheDir(); },
            [owner] { return owner->environment().storage().dataDir(); }));
    // The account switches move the worker's sync root unless the caller says otherwise. Before the
    // worker is ready there is nothing to switch: its preparation reads the uid the UI thread holds
    // then, which an account switch has already stored.
    work.registerExecutor(std::make_shared<MasterExecutor>(
        [hooks](qint64 uid) {
            hooks.reset(uid);
            checkoutOnStart(hooks, uid);
        },
        [shutdown = hooks.shutdown] { shutdown(); }, [owner] { return owner->environment().isReady(); }));
}

QCoro::Task<> WorkConfig::onWorkReady(ProcessWork &work)
{
    auto asking = callUiThrough<ToolCalls::OnWorkReady>(work);
    const WorkReadyValues values = co_await std::move(asking);
    WorkEnvironment &environment = work.environment();
    environment.assign(values);
    ElementNameIndex::connect(environment.storage().dataDir(), environment.uid());
    // Element names the engine writes keep the element-name index in step.
    CreationSupervisor::install();
    WriterSync::instance().init(environment.uid(), environment.deviceId(), environment.storage().dataDir(),
        environment.storage().cacheDir());
    // In debug mode the engine's transfers are logged (without their headers).
    const bool debug = environment.debug();
    WriterSync::instance().engine().resourceManager().setDebug([debug] { return debug; });
}

WorkConfig::SyncHooks WorkConfig::programHooks()
{
    SyncHooks hooks;
    hooks.cloud = [](DocSyncClient &engine) -> std::shared_ptr<SyncCloudHandler> {
        return std::make_shared<WriteSyncCloud>(engine, std::make_shared<UiSyncCloudLink>());
    };
    return hooks;
}
