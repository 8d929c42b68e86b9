/*
 * Binds each declared sync call to an operation of the sync root, its engine, its document
 * manager, its cloud driver or its status. The constructor only registers handlers; nothing of the
 * root is touched until a call arrives. Each handler then asks root() anew, which gives the root
 * passed in or else the worker's shared one. Arguments arrive by value, so lists and records are
 * moved on into the operation.
 */
#include "module/processor/executor/sync_executor.h"

#include "module/sync/sync_cloud_handler.h"
#include "module/write/sync/work/writer_sync.h"

using C = SyncCalls;

// A null root is the normal case: WorkConfig creates the executor without one.
SyncExecutor::SyncExecutor(WriterSync *given)
    : Executor(QString::fromLatin1(executorName))
    , _root(given)
{
    // The root is looked up at each call: the worker's own is made when the worker gets ready.
    const auto engine = [this]() -> DocSyncClient & { return root().engine(); };
    // The reference return type matters: plain deduction would return a copy of the manager.
    // Handlers copy these helpers, which hold only `this`, so no handler refers to a local of the
    // constructor.
    const auto document = [this]() -> DocumentManager & { return root().document(); };

    on<C::IsManualSync>([engine] { return engine().isManualSync(); });
    // The flag is set through the root but read from the engine above.
    on<C::SetManualSync>([this](bool manual) { return root().setManualSync(manual); });
    // No return here, so the caller gets no value; checkout and uploadAllowOverwrite work the same
    // way.
    on<C::Sync>([document](bool fateMode, bool showError) { document().sync(fateMode, showError); });
    on<C::Checkout>([document](bool showError) { document().checkout(showError); });
    on<C::HandleSyncData>(
        [this](int id, QByteArray body) { return root().cloud().handleSyncData(id, body); });
    // Handlers that return pass on what the operation gives, which `on` accepts as a plain result
    // or as a task of it.
    on<C::IsSyncing>([document] { return document().isSyncing(); });
    on<C::GetCloudSequence>([document] { return document().getCloudSequence(); });
    on<C::GetCloudStat>([document] { return document().getCloudStat(); });
    on<C::OptimizeCloudSpace>([document] { return document().optimizeCloudSpace(); });
    on<C::UploadAllowOverwrite>(
        [document](std::int64_t sequence) { document().uploadAllowOverwrite(sequence); });
    on<C::ResetDocumentSize>([engine] { return engine().resetDocumentSize(); });
    on<C::CleanUnEntity>([engine] { return engine().cleanUnEntity(); });
    on<C::HasSynced>([document] { return document().hasSynced(); });
    on<C::HasConflicted>([document] { return document().hasConflicted(); });
    on<C::FindConflict>([document] { return document().findConflict(); });
    on<C::GetConflictData>([document](std::int64_t id) { return document().getConflictData(id); });
    // The handler owns its copy of the record, so moving it spares a second copy.
    on<C::ResolveConflict>([document](DocumentSpecialClient record, bool keepLocal) {
        return document().resolveConflict(std::move(record), keepLocal);
    });
    on<C::GetDocumentClient>([document](std::int64_t id) { return document().getDocumentClient(id); });
    on<C::GetDocumentClients>(
        [document](QList<std::int64_t> ids) { return document().getDocumentClients(std::move(ids)); });
    on<C::CreateDocument>([document](C::Attrs attrs, C::Level level) {
        return document().createDocument(std::move(attrs), level);
    });
    on<C::CreateDocuments>([document](QList<C::Attrs> lists, C::Level level) {
        return document().createDocuments(std::move(lists), level);
    });
    on<C::CreateEditableAttrFile>(
        [document](QString file) { return document().createEditableAttrFile(std::move(file)); });
    on<C::ModifyDocument>([document](DocumentClient record, C::Attrs attrs, C::Level level) {
        return document().modifyDocument(std::move(record), std::move(attrs), level);
    });
    // Both lists are passed on as they came; their lengths are not compared here.
    on<C::ModifyDocuments>([document](QList<DocumentClient> records, QList<C::Attrs> lists, C::Level level) {
        return document().modifyDocuments(std::move(records), std::move(lists), level);
    });
    on<C::DeleteDocument>(
        [document](std::int64_t id, C::Level level) { return document().deleteDocument(id, level); });
    on<C::DeleteDocuments>(
        [document](C::Ids ids, C::Level level) { return document().deleteDocuments(std::move(ids), level); });
    // Goes to the root's status object rather than to the document manager, despite the call's
    // name.
    on<C::RefreshDocument>([this] { root().status().onDocumentReset(); });
    on<C::CountDocument>(
        [document](int type, bool withTrash) { return document().countDocument(type, withTrash); });
    on<C::ForceIntactSync>([document](std::int64_t id) { return document().forceIntactSync(id); });
    on<C::RemoveStatusFlag>(
        [document](std::int64_t id, std::int64_t flag) { return document().removeStatusFlag(id, flag); });
    // The reset comes first so that the checkout runs on the root as set up for the given uid; the
    // other order would check out with the earlier state. The false is showError.
    on<C::ResetCheckout>([this](std::int64_t uid) {
        root().reset(uid);
        root().document().checkout(false);
    });
    // Name and uid stay optional all the way, so snapshot() itself settles what an absent one
    // means.
    on<C::Snapshot>([document](QString folder, std::optional<QString> name, std::optional<std::int64_t> uid,
                        bool gzip) { return document().snapshot(std::move(folder), name, uid, gzip); });
    on<C::Recover>([document](QString file) { return document().recover(std::move(file)); });
}

// A given root is not owned and must outlive this executor. The shared instance is not cached,
// because WorkConfig's finish step destroys it and a stored reference would then dangle.
WriterSync &SyncExecutor::root() const
{
    return _root ? *_root : WriterSync::instance();
}
