#pragma once

#include "entity/sync/document/doc_sync.h"
#include "entity/sync/document/document_event.h"
#include "entity/sync/document/document_id.h"
#include "entity/sync/file/rebuild_pool.h"
#include "module/sync/document_manager.h"
#include "module/sync/document_resource_manager.h"
#include "module/sync/engine_lock.h"
#include "module/sync/repository/document_repository_holder.h"
#include "module/sync/repository/document_status_manager.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Scheduler;
class SyncCloudHandler;
class SyncSessionSteps;

// The sync engine object: one per worker thread, switched from user to user. It owns the lock, the
// document manager, the status manager and the resource manager; the repository, the cloud driver,
// the progress listener and the session steps come from the host and are set once. It starts
// stopped; setUser with a user above 0 starts it, with 0 stops it.
//
// Sessions pass the run guard (runInSync): one at a time (a second is refused with "正在同步"),
// none while stopped ("当前处于停止同步状态"); their failures are reported as events and kept as the
// last sync failure instead of being raised.
class DocSyncClient : public DocSync
{
public:
    DocSyncClient();
    ~DocSyncClient() override;
    DocSyncClient(const DocSyncClient &) = delete;
    DocSyncClient &operator=(const DocSyncClient &) = delete;

    // Stores the repository (once), then setUser.
    void setup(
        std::int64_t userId, const QString &deviceId, std::shared_ptr<DocumentRepositoryHolder> repository);
    // Switches to the user; no device id keeps the current one. Above 0 starts the engine (reads the
    // user's compaction flag, forgets the last failure), 0 stops it.
    void setUser(std::int64_t userId, std::optional<QString> deviceId = std::nullopt);
    // Stops syncing until the next setUser with a user above 0; a running session stops at its next
    // check. Documents can still be read and written.
    void shutdown() { _shutdown = true; }

    // One sync session; raises only the run guard's two refusals.
    QCoro::Task<> sync(bool instantPriority);
    // The run guard every session body passes. strict sessions are also refused while another
    // device's upload is awaited (2211) and for 300 s after a rate limit (2221).
    using Body = std::function<QCoro::Task<>()>;
    QCoro::Task<> runInSync(QString tag, Body body, bool strict = true);

    // Sessions for what another device announced (through the session steps): its committed package,
    // or its instant package the service confirmed. Both pass the run guard with strict off.
    QCoro::Task<> cloudUpload(std::int64_t localSequence, std::int64_t newSequence, QString resource);
    QCoro::Task<> cloudInstant(std::int64_t localSequence, QByteArray package);

    QCoro::Task<bool> isManualSync();
    QCoro::Task<> setManualSync(bool manual);
    QCoro::Task<> setCompress(bool compress);
    QCoro::Task<std::int64_t> getClientSequence();
    QCoro::Task<bool> isNeedUpload();
    // Stores the local sequence reached by the running session.
    QCoro::Task<> changeSequence(std::int64_t sequence);
    // The sequence with the cloud size that goes with it, in one durable write for the account of
    // `context`; refused when the client serves another account by now.
    QCoro::Task<> changeSequence(OperateContext context, std::int64_t sequence, std::int64_t cloudSize);
    // A package of `sequence` goes to the service: until this device sees it taken or refused, the
    // documents in it may exist in the cloud, so deleting one of them leaves a deletion to upload.
    // The cost: until the next successful sync, deleting any never-uploaded document leaves a delete
    // record to upload instead of dropping its row.
    QCoro::Task<> holdPendingCommit(std::int64_t sequence);
    // The package pending at or below `reached` is settled: this device holds that sequence now, or
    // the service refused it.
    QCoro::Task<> settlePendingCommit(std::int64_t reached);
    // The service took this device's package of `sequence`, `uploaded` bytes: the sequence, the
    // settled pending mark, the grown cloud size and no deleted size, in one durable write.
    QCoro::Task<> settleTaken(std::int64_t sequence, std::int64_t uploaded);
    // Sets (absolute) or grows the stored cloud size; clearDeleted also sets the deleted size to 0.
    QCoro::Task<> setCloudSize(std::int64_t size, bool absolute, bool clearDeleted);

    // Applies one change package (DatFileApplier) read from `file`, which follows `localSequence`;
    // answers the package's sequence, which is then the local one. With linearSequence a package that
    // does not follow directly is refused ("不是连续的序列号"); firstDownload: this device never synced.
    // The status notices go into `batch` when one is given (it must outlive the call). The memory the
    // allocator kept for the apply goes back to the system once no package followed for
    // giveBackDelay: packages applied one after another keep it for each other.
    QCoro::Task<std::int64_t> applyDatFile(std::int64_t localSequence, QString file,
        DocumentStatusManager::Batch *batch = nullptr, bool firstDownload = false,
        bool linearSequence = false);
    // Documents of the running session whose values a package brought but this device could not
    // rebuild (DatFileApplier lists them for repair); a session with any does not end as a success.
    void noteValuesNotApplied(int documents) { _valuesNotApplied += documents; }
    int valuesNotApplied() const { return _valuesNotApplied; }
    // A downloaded package as the applier reads it: inflated in place when it came as gzip.
    QString tryDecodeGZipDatFile(const QString &file);
    // Recounts every document's size as a whole package holds it (DocumentSizeRecount); never fails.
    QCoro::Task<> resetDocumentSize();
    // Deletes, at `important`, the documents whose entity row is missing.
    QCoro::Task<> cleanUnEntity();
    // Leaves only the newest whole package in the folder "dat".
    void cleanDatDir();

    // Writes a snapshot of the user's live documents (the engine's user when none) and answers the
    // file (DocSnapshot).
    QCoro::Task<QString> snapshot(
        QString folder, std::optional<QString> name, std::optional<std::int64_t> uid, bool gzip);
    // Adds the documents of a snapshot file that the current user does not hold yet.
    QCoro::Task<> recover(QString file);

    EngineLock &lock() { return _lock; }
    DocumentManager &manager() { return _manager; }
    DocumentStatusManager &statusManager() { return _statusManager; }
    DocumentResourceManager &resourceManager() { return _resourceManager; }
    // Fails when the engine has not been set up.
    DocumentRepositoryHolder &repository() const;
    bool hasRepository() const { return _repository != nullptr; }
    const OperateContext &context() const { return _context; }

    // Set once each; a second call fails.
    void setCloudHandler(std::shared_ptr<SyncCloudHandler> handler);
    void setEvent(std::shared_ptr<DocumentEvent> event);
    // The session steps; a later call replaces them.
    void setSessionSteps(std::shared_ptr<SyncSessionSteps> steps);
    // The driver; fails while none is set.
    SyncCloudHandler &cloudHandler() const;
    bool hasCloudHandler() const { return _cloudHandler != nullptr; }
    // The account's cloud quota as the account state holds it (0 while none is set).
    using CloudQuota = std::function<QCoro::Task<std::int64_t>()>;
    void setCloudQuota(CloudQuota quota) { _cloudQuota = std::move(quota); }
    QCoro::Task<std::int64_t> cloudQuota() const;
    // Where the engine's timers wait (the event loop's timers unless set).
    // A give-back of memory waiting on the old one waits again on the new one.
    void setScheduler(Scheduler *scheduler);
    Scheduler &scheduler() const;

    bool isShutdown() const { return _shutdown; }
    // Changes with every setUser: work begun for one user compares it before touching another's.
    std::uint64_t userGeneration() const { return _userGeneration; }
    std::int64_t syncStartTime() const { return _syncStartTime; }
    bool isRateLimited() const { return _rateLimited; }
    bool isWaitingOther() const { return _waitingOther; }
    bool needCompress() const { return _needCompress; }
    std::exception_ptr lastSyncException() const { return _lastSyncException; }
    // The sequence whose upload may replace an object already stored (none at start).
    std::optional<std::int64_t> allowOverwriteSequence() const { return _allowOverwrite; }
    void setAllowOverwriteSequence(std::int64_t sequence) { _allowOverwrite = sequence; }

    // The progress events, each guarded so that a failing listener never disturbs a session.
    void emitSyncStart();
    void emitWaitOther(bool waiting);
    void emitSendProgress(std::int64_t total, std::int64_t done);
    void emitDownloadStart();
    void emitParseProgress(std::int64_t total, std::int64_t current);
    void emitDownloadStop();
    void emitUploadStart(int kind);
    void emitUploadCommit(int kind);
    void emitUploadStop(int kind);
    void emitSyncSuccess();
    void emitSyncFail(const QString &title, const QString &message);
    void emitSyncFinish();
    void emitSequenceChange(std::int64_t sequence);

    // The text of a failure as the engine logs and reports it.
    static QString errorText(std::exception_ptr error);

    static constexpr int retrySeconds = 10;
    // The waits before each new try while another device uploads (2211); after the last the
    // session fails with "多端同步频繁，请稍后再试".
    static constexpr int otherDeviceRetrySeconds[] = {retrySeconds, retrySeconds, 20, 40, 80};
    static constexpr int rateLimitSeconds = 300;
    static constexpr std::chrono::milliseconds giveBackDelay {2000};
    // How often the memory kept for applying packages has been given back.
    int memoryGiveBacks() const { return _memoryGiveBacks; }
    // The threads that rebuild the values of the packages applied, kept from one package to the
    // next (each idles out after a while); made on first use.
    QThreadPool &rebuildPool();

private:
    QCoro::Task<> syncStick(bool instantPriority);
    // The stored pending mark, read only when this client does not know it.
    QCoro::Task<std::int64_t> pendingMark();
    QCoro::Task<> waitFor(std::chrono::milliseconds delay);
    void handleSyncFail(std::exception_ptr error);
    void forward(const std::function<void(DocumentEvent &)> &call);
    // (Re)starts the wait after which the kept memory is given back.
    void giveBackWhenIdle();

    EngineLock _lock;
    DocumentManager _manager;
    DocumentStatusManager _statusManager;
    DocumentResourceManager _resourceManager;
    std::shared_ptr<DocumentRepositoryHolder> _repository;
    std::shared_ptr<SyncCloudHandler> _cloudHandler;
    std::shared_ptr<DocumentEvent> _event;
    std::shared_ptr<SyncSessionSteps> _steps;
    CloudQuota _cloudQuota;
    Scheduler *_scheduler = nullptr;
    // Context of the engine's timers and of its detached reads.
    std::unique_ptr<QObject> _timers;
    OperateContext _context;
    std::int64_t _syncStartTime = 0;
    bool _rateLimited = false;
    bool _waitingOther = false;
    bool _shutdown = true;
    std::exception_ptr _lastSyncException;
    bool _needCompress = false;
    std::optional<std::int64_t> _newSequence;
    std::optional<std::int64_t> _allowOverwrite;
    int _valuesNotApplied = 0;
    // Expires with the engine; detached work checks it before touching the engine.
    std::shared_ptr<int> _alive;
    // Bumped by every setUser, so a late read for an earlier user is dropped.
    std::uint64_t _userGeneration = 0;
    // The pending mark as this client last read or stored it; unknown for a new user and while (or
    // after) a write of it is under way or failed. Not stored: the last write of it failed.
    std::optional<std::int64_t> _pendingMark;
    bool _pendingMarkStored = true;
    // The waiting give-back of the memory kept for applying packages.
    std::optional<std::pair<Scheduler *, quint64>> _giveBack;
    int _memoryGiveBacks = 0;
    std::unique_ptr<RebuildPool> _rebuildPool;
};
