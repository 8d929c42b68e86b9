#pragma once

#include "module/processor/calls/document_codecs.h"
#include "tool/tasks/task_call.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <optional>

// "WriterDocumentBasicDao": the sync records (the `document` table) of the writer database of the
// uid (the first parameter of every call), for the worker's sync engine. Id and cid lists of any
// length; the queries read them in IN lists of at most 999.
struct WriterDocumentBasicDaoCalls
{
    static constexpr CallName service = "WriterDocumentBasicDao";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    using Ids = QList<std::int64_t>;
    using Records = QList<DocumentClient>;
    using RecordIds = QList<DocumentId>;

    using QueryById = Call<"queryById", Records(std::int64_t uid, Ids ids)>;
    using QueryIdById = Call<"queryIdById", RecordIds(std::int64_t uid, Ids ids)>;
    using QueryByCid = Call<"queryByCid", Records(std::int64_t uid, QStringList cids)>;
    using QueryIdByCid = Call<"queryIdByCid", RecordIds(std::int64_t uid, QStringList cids)>;
    using QueryByUnDeleted
        = Call<"queryByUnDeleted", Records(std::int64_t uid, PageNumber page, PageNumber size)>;
    using QueryHasConflicted = Call<"queryHasConflicted", bool(std::int64_t uid)>;
    using QueryDocumentConflicted = Call<"queryDocumentConflicted", Records(std::int64_t uid)>;
    using QueryIsSynced = Call<"queryIsSynced", bool(std::int64_t uid)>;
    using QueryIsNeedUpload = Call<"queryIsNeedUpload", bool(std::int64_t uid)>;
    using QueryWaitUpload
        = Call<"queryWaitUpload", Records(std::int64_t uid, PageNumber page, PageNumber size)>;
    using QueryInCompress
        = Call<"queryInCompress", Records(std::int64_t uid, PageNumber page, PageNumber size)>;
    // The new rows' ids in order; none for a row that was not inserted (its cid exists).
    using CreateDocuments
        = Call<"createDocuments", QList<std::optional<std::int64_t>>(std::int64_t uid, ColumnMapRows maps)>;
    using ModifyDocuments = Call<"modifyDocuments", void(std::int64_t uid, ColumnMapRows maps)>;
    using DeleteDocuments = Call<"deleteDocuments", void(std::int64_t uid, Ids ids)>;
    using CountDocument = Call<"countDocument", std::int64_t(std::int64_t uid, int type)>;
    using NextDocumentId = Call<"nextDocumentId", std::int64_t(std::int64_t uid)>;
    using QueryInCleanUnEntity = Call<"queryInCleanUnEntity", Ids(std::int64_t uid)>;

    using All = CallList<QueryById, QueryIdById, QueryByCid, QueryIdByCid, QueryByUnDeleted,
        QueryHasConflicted, QueryDocumentConflicted, QueryIsSynced, QueryIsNeedUpload, QueryWaitUpload,
        QueryInCompress, CreateDocuments, ModifyDocuments, DeleteDocuments, CountDocument, NextDocumentId,
        QueryInCleanUnEntity>;
};
