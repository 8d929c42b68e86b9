#include "module/processor/handler/writer_document_basic_dao_handler.h"

#include "data/database/writer/writer_database_ui.h"
#include "data/database/writer/writer_document_basic_dao.h"
#include "module/processor/calls/writer_document_basic_dao_calls.h"

namespace {

using Calls = WriterDocumentBasicDaoCalls;

WriterDocumentBasicDao &dao(std::int64_t uid)
{
    return WriterDatabaseUi::getWriteDatabase(uid).writerBasicDao();
}

} // namespace

WriterDocumentBasicDaoHandler::WriterDocumentBasicDaoHandler()
    : Handler(QStringLiteral("WriterDocumentBasicDao"))
{
    on<Calls::QueryById>([](std::int64_t uid, const Calls::Ids &ids) { return dao(uid).queryById(ids); });
    on<Calls::QueryIdById>([](std::int64_t uid, const Calls::Ids &ids) { return dao(uid).queryIdById(ids); });
    on<Calls::QueryByCid>(
        [](std::int64_t uid, const QStringList &cids) { return dao(uid).queryByCid(cids); });
    on<Calls::QueryIdByCid>(
        [](std::int64_t uid, const QStringList &cids) { return dao(uid).queryIdByCid(cids); });
    on<Calls::QueryByUnDeleted>([](std::int64_t uid, PageNumber page, PageNumber size) {
        return dao(uid).queryByUnDeleted(page.value, size.value);
    });
    on<Calls::QueryHasConflicted>([](std::int64_t uid) { return dao(uid).queryHasConflicted(); });
    on<Calls::QueryDocumentConflicted>([](std::int64_t uid) { return dao(uid).queryDocumentConflicted(); });
    on<Calls::QueryIsSynced>([](std::int64_t uid) { return dao(uid).queryIsSynced(); });
    on<Calls::QueryIsNeedUpload>([](std::int64_t uid) { return dao(uid).queryIsNeedUpload(); });
    on<Calls::QueryWaitUpload>([](std::int64_t uid, PageNumber page, PageNumber size) {
        return dao(uid).queryWaitUpload(page.value, size.value);
    });
    on<Calls::QueryInCompress>([](std::int64_t uid, PageNumber page, PageNumber size) {
        return dao(uid).queryInCompress(page.value, size.value);
    });
    on<Calls::CreateDocuments>(
        [](std::int64_t uid, const ColumnMapRows &rows) { return dao(uid).createDocuments(rows.maps); });
    on<Calls::ModifyDocuments>(
        [](std::int64_t uid, const ColumnMapRows &rows) { dao(uid).modifyDocuments(rows.maps); });
    on<Calls::DeleteDocuments>(
        [](std::int64_t uid, const Calls::Ids &ids) { dao(uid).deleteDocuments(ids); });
    on<Calls::CountDocument>([](std::int64_t uid, int type) { return dao(uid).countDocument(type); });
    on<Calls::NextDocumentId>([](std::int64_t uid) { return dao(uid).nextDocumentId(); });
    on<Calls::QueryInCleanUnEntity>([](std::int64_t uid) { return dao(uid).queryInCleanUnEntity(); });
}
