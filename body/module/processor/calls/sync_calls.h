#pragma once

#include "module/processor/calls/document_codecs.h"
#include "tool/tasks/task_call.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// "sync": the sync engine's functions that the UI thread calls on the worker. Each runs the engine
// operation of the same name. A level of none is the engine's default.
struct SyncCalls
{
    static constexpr CallName service = "sync";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    using Level = std::optional<EmergencyLevel>;
    using Attrs = QList<DocumentAttrPtr>;
    using Ids = QList<std::int64_t>;
    using Records = QList<DocumentClient>;
    using Specials = QList<DocumentSpecialClient>;

    using IsManualSync = Call<"isManualSync", bool()>;
    using SetManualSync = Call<"setManualSync", void(bool manual)>;
    // Completes once the worker has registered the request.
    using Sync = Call<"sync", void(bool fateMode, bool showError)>;
    using Checkout = Call<"checkout", void(bool showError)>;
    // An instant-sync push.
    using HandleSyncData = Call<"handleSyncData", void(int messageId, QByteArray body)>;
    using IsSyncing = Call<"isSyncing", bool()>;
    using GetCloudSequence = Call<"getCloudSequence", std::int64_t()>;
    using GetCloudStat = Call<"getCloudStat", CloudStat()>;
    using OptimizeCloudSpace = Call<"optimizeCloudSpace", void()>;
    using UploadAllowOverwrite = Call<"uploadAllowOverwrite", void(std::int64_t sequence)>;
    // The size recount; its failure is only logged.
    using ResetDocumentSize = Call<"resetDocumentSize", void()>;
    using CleanUnEntity = Call<"cleanUnEntity", void()>;
    using HasSynced = Call<"hasSynced", bool()>;
    using HasConflicted = Call<"hasConflicted", bool()>;
    using FindConflict = Call<"findConflict", Records()>;
    using GetConflictData = Call<"getConflictData", std::optional<DocumentSpecialClient>(std::int64_t id)>;
    using ResolveConflict
        = Call<"resolveConflict", DocumentSpecialClient(DocumentSpecialClient record, bool keepLocal)>;
    using GetDocumentClient = Call<"getDocumentClient", std::optional<DocumentClient>(std::int64_t id)>;
    using GetDocumentClients = Call<"getDocumentClients", Records(Ids ids)>;
    using CreateDocument = Call<"createDocument", DocumentSpecialClient(Attrs values, Level level)>;
    using CreateDocuments = Call<"createDocuments", Specials(QList<Attrs> lists, Level level)>;
    // The path of the editable copy.
    using CreateEditableAttrFile = Call<"createEditableAttrFile", QString(QString file)>;
    using ModifyDocument
        = Call<"modifyDocument", DocumentSpecialClient(DocumentClient record, Attrs values, Level level)>;
    using ModifyDocuments
        = Call<"modifyDocuments", Specials(Records records, QList<Attrs> lists, Level level)>;
    using DeleteDocument = Call<"deleteDocument", void(std::int64_t id, Level level)>;
    using DeleteDocuments = Call<"deleteDocuments", void(Ids ids, Level level)>;
    // The worker sends a reset notice.
    using RefreshDocument = Call<"refreshDocument", void()>;
    using CountDocument = Call<"countDocument", std::int64_t(int type, bool withTrash)>;
    using ForceIntactSync = Call<"forceIntactSync", void(std::int64_t id)>;
    using RemoveStatusFlag = Call<"removeStatusFlag", void(std::int64_t id, std::int64_t flag)>;
    // The engine switches to the account, then checks out.
    using ResetCheckout = Call<"resetCheckout", void(std::int64_t uid)>;
    // The path of the written file.
    using Snapshot = Call<"snapshot",
        QString(QString folder, std::optional<QString> name, std::optional<std::int64_t> uid, bool gzip)>;
    using Recover = Call<"recover", void(QString file)>;
};
