#pragma once

#include "module/processor/executor.h"

class WriterSync;

// "sync": the sync engine's only door for the UI thread. Each function runs the engine operation of
// the same name with the positional parameters and answers its result once its work has ended;
// the engine's failures travel back unchanged (plain texts as texts, sync errors with their codes).
//
// How the values cross (document_message): a record as fromClient, a record with values as
// fromSpecialClient, an attribute value as {"type", "mask", "value"} (a file as its path), a level
// as its name ("writer") or null for the engine's default, the cloud statistics as fromCloudStat.
//
//   isManualSync []                      -> bool
//   setManualSync [manual]               -> null
//   sync [fateMode, showError]           -> null
//   checkout [showError]                 -> null
//   isSyncing []                         -> bool
//   getCloudSequence []                  -> integer
//   getCloudStat []                      -> cloud statistics
//   optimizeCloudSpace []                -> null
//   uploadAllowOverwrite [sequence]      -> null
//   cleanUnEntity []                     -> null
//   resetDocumentSize []                 -> null (the size recount; its failure is only logged)
//   hasSynced [] / hasConflicted []      -> bool
//   findConflict []                      -> [record]
//   getConflictData [id]                 -> record with values, or null
//   resolveConflict [record with values, keepLocal] -> record with values
//   getDocumentClient [id]               -> record, or null
//   getDocumentClients [[id]]            -> [record]
//   createDocument [[value], level]      -> record with values
//   createDocuments [[[value]], level]   -> [record with values]
//   createEditableAttrFile [path]        -> path
//   modifyDocument [record, [value], level]       -> record with values
//   modifyDocuments [[record], [[value]], level]  -> [record with values]
//   deleteDocument [id, level] / deleteDocuments [[id], level] -> null
//   refreshDocument []                   -> null (a reset notice)
//   countDocument [type, withTrash]      -> integer
//   forceIntactSync [id]                 -> null
//   removeStatusFlag [id, flag]          -> null
//   resetCheckout [uid]                  -> null (the engine switched to uid, then a checkout)
//
// The snapshot, restore and instant-sync functions come with the sync service; until
// then they are unknown functions.
class SyncExecutor : public Executor
{
public:
    static constexpr const char *executorName = "sync";

    // Runs on the given root (the worker's own when none).
    explicit SyncExecutor(WriterSync *root = nullptr);

    QString name() const override { return QString::fromLatin1(executorName); }
    QCoro::Task<TaskValue> execute(QString function, TaskValue params) override;

private:
    WriterSync &root() const;

    WriterSync *_root;
};
