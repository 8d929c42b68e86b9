#pragma once

#include "module/sync/doc_sync_client.h"

#include <QString>

#include <cstdint>
#include <memory>

class RecordingSyncCloud;
class SyncCloudHandler;

// The worker's sync root: holds the engine and binds it to the writer. init registers the seven
// writer document types, relays the engine's progress as "listener:" events and its status notices
// as "status:" events ([kind, records, local]) to the UI thread, gives the engine its log printer,
// its root folders and the two data centres through which it reaches the UI thread's tables, and
// sets it up for the user. One per worker thread.
class WriterSync
{
public:
    // The root of the running worker thread, made on first use.
    static WriterSync &instance();
    // Drops the running thread's root (the worker's end).
    static void destroy();

    // Once: the engine's root folders (the data folder and the program's cache folder) and its user.
    void init(std::int64_t uid, const QString &deviceId, const QString &dataDir, const QString &cacheDir);
    bool isInitialized() const { return _initialized; }
    // Switches the engine to the user (started above 0, stopped for 0) and announces a reset.
    void reset(std::int64_t uid);
    // Stops syncing until the next reset to a user above 0.
    void shutdown();
    // Stores the manual-sync switch; switching it off with changes waiting asks for an instant sync.
    QCoro::Task<> setManualSync(bool manual);

    DocSyncClient &engine() { return _engine; }
    DocumentManager &document() { return _engine.manager(); }
    DocumentStatusManager &status() { return _engine.statusManager(); }
    // The cloud driver: a recording one until the cloud-sync driver is installed.
    SyncCloudHandler &cloud();
    // The recording driver when it is the one installed, else null.
    RecordingSyncCloud *recordingCloud() const;
    // Installs the driver before its first use; later it is refused.
    void setCloud(std::shared_ptr<SyncCloudHandler> cloud);

private:
    DocSyncClient _engine;
    std::shared_ptr<SyncCloudHandler> _cloud;
    bool _initialized = false;
};
