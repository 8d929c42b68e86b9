/*
 * Offers the document DAO of a writer database as calls, each lambda forwarding to the DAO method
 * of the same name. The uid that comes first in each call picks the database, so calls for
 * different accounts can be mixed and the handler holds no state for them. The lambdas unpack
 * wrapper parameters such as PageNumber and ColumnMapRows and leave the rest to the DAO.
 */
#include "module/processor/handler/writer_document_basic_dao_handler.h"

#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "module/processor/calls/writer_document_basic_dao_calls.h"

namespace {

// Looked up on every call, so no reference to a database or its DAO is kept between calls.
WriterDocumentBasicDao &dao(std::int64_t uid)
{
    return WriterDatabaseUi::getWriteDatabase(uid).writerBasicDao();
}

} // namespace

WriterDocumentBasicDaoHandler::WriterDocumentBasicDaoHandler()
    : Handler(QStringLiteral("WriterDocumentBasicDao"))
{
    on<WriterDocumentBasicDaoCalls::QueryById>(
        [](std::int64_t uid, const WriterDocumentBasicDaoCalls::Ids &ids) {
            return dao(uid).queryById(ids);
        });
    on<WriterDocumentBasicDaoCalls::QueryIdById>(
        [](std::int64_t uid, const WriterDocumentBasicDaoCalls::Ids &ids) {
            return dao(uid).queryIdById(ids);
        });
    on<WriterDocumentBasicDaoCalls::QueryByCid>(
        [](std::int64_t uid, const QStringList &cids) { return dao(uid).queryByCid(cids); });
    on<WriterDocumentBasicDaoCalls::QueryIdByCid>(
        [](std::int64_t uid, const QStringList &cids) { return dao(uid).queryIdByCid(cids); });
    // Page and size are unwrapped and passed on unchanged, so the DAO decides how pages are
    // counted.
    on<WriterDocumentBasicDaoCalls::QueryByUnDeleted>([](std::int64_t uid, PageNumber page, PageNumber size) {
        return dao(uid).queryByUnDeleted(page.value, size.value);
    });
    on<WriterDocumentBasicDaoCalls::QueryHasConflicted>(
        [](std::int64_t uid) { return dao(uid).queryHasConflicted(); });
    on<WriterDocumentBasicDaoCalls::QueryDocumentConflicted>(
        [](std::int64_t uid) { return dao(uid).queryDocumentConflicted(); });
    on<WriterDocumentBasicDaoCalls::QueryIsSynced>([](std::int64_t uid) { return dao(uid).queryIsSynced(); });
    on<WriterDocumentBasicDaoCalls::QueryIsNeedUpload>(
        [](std::int64_t uid) { return dao(uid).queryIsNeedUpload(); });
    on<WriterDocumentBasicDaoCalls::QueryWaitUpload>([](std::int64_t uid, PageNumber page, PageNumber size) {
        return dao(uid).queryWaitUpload(page.value, size.value);
    });
    on<WriterDocumentBasicDaoCalls::QueryInCompress>([](std::int64_t uid, PageNumber page, PageNumber size) {
        return dao(uid).queryInCompress(page.value, size.value);
    });
    // The DAO's list of ids goes back to the caller, who can match it with the rows by position.
    on<WriterDocumentBasicDaoCalls::CreateDocuments>(
        [](std::int64_t uid, const ColumnMapRows &rows) { return dao(uid).createDocuments(rows.maps); });
    on<WriterDocumentBasicDaoCalls::ModifyDocuments>(
        [](std::int64_t uid, const ColumnMapRows &rows) { dao(uid).modifyDocuments(rows.maps); });
    // Runs outside any transaction opened here. To delete documents together with their entity
    // rows, WriteDocuments of the type handler puts both in one transaction.
    on<WriterDocumentBasicDaoCalls::DeleteDocuments>(
        [](std::int64_t uid, const WriterDocumentBasicDaoCalls::Ids &ids) { dao(uid).deleteDocuments(ids); });
    // The type number is passed on as it is; an unknown one is not rejected here.
    on<WriterDocumentBasicDaoCalls::CountDocument>(
        [](std::int64_t uid, int type) { return dao(uid).countDocument(type); });
    on<WriterDocumentBasicDaoCalls::NextDocumentId>(
        [](std::int64_t uid) { return dao(uid).nextDocumentId(); });
    on<WriterDocumentBasicDaoCalls::QueryInCleanUnEntity>(
        [](std::int64_t uid) { return dao(uid).queryInCleanUnEntity(); });
}
