/*
 * Turns one engine operation on documents into a single message for the UI thread, so that
 * document rows and entity rows travel together. Both write() and create() group the records by
 * type and let that type's handler build the rows. They keep the same order: element names are
 * held back, rows are built with their texts on loan, the names are taken out, the batch is sent
 * and awaited, and the names are told last. dependents() groups in the same way to ask for related
 * ids.
 */
#include "module/write/sync/handler/sync_document_write_data_center.h"

#include "module/processor/calls/writer_document_basic_dao_calls.h"
#include "module/processor/calls/writer_document_type_dao_calls.h"
#include "module/sync/document/document_message.h"
#include "module/write/sync/handler/sync_document_basic_data_center.h"
#include "module/write/sync/handler/sync_document_entity_data_center.h"
#include "module/write/sync/handler/sync_type_handler.h"
#include "module/write/sync/writer_element_hooks.h"
#include "tool/tasks/ui_call.h"
#include "util/app_exception.h"
#include "util/text_loans.h"

#include <QHash>

#include <algorithm>

using Json = nlohmann::ordered_json;
namespace message = document_message;

namespace {

// The records grouped by type, each group in input order, the groups in order of first appearance.
template<typename T> QList<std::pair<int, QList<T>>> byType(const QList<T> &items)
{
    // An input with the types 14, 12, 14 gives two groups: 14 with the first and third record,
    // then 12 with the second. Empty input skips the shortcut, whose front() needs at least one
    // item, and gives no groups.
    QList<std::pair<int, QList<T>>> groups;
    // Records of one type, as a package of chapters is, share the list instead of copying it.
    if (!items.isEmpty() && std::all_of(items.begin(), items.end(), [&items](const T &item) {
            return item.type == items.front().type;
        })) {
        groups.append({items.front().type, items});
        return groups;
    }
    for (const T &item : items) {
        auto found = std::find_if(
            groups.begin(), groups.end(), [&item](const auto &group) { return group.first == item.type; });
        if (found == groups.end())
            groups.append({item.type, QList<T> {item}});
        else
            found->second.append(item);
    }
    return groups;
}

} // namespace

SyncDocumentWriteDataCenter::SyncDocumentWriteDataCenter(std::shared_ptr<SyncDocumentEntityDataCenter> entity)
    : _entity(std::move(entity))
{ }

namespace {

const SyncTypeHandler &kindOf(const SyncDocumentEntityDataCenter &entity, int type)
{
    // The callers need kind() and the step methods, hence the cast. It gives null for a null
    // handler as well as for one that is not a SyncTypeHandler, so both end in the exception.
    const auto *handler = dynamic_cast<const SyncTypeHandler *>(entity.handler(type));
    if (!handler)
        throw AppException(QStringLiteral("缺少文档处理器 type:") + QString::number(type));
    return *handler;
}

} // namespace

QCoro::Task<std::int64_t> SyncDocumentWriteDataCenter::nextDocumentId(std::int64_t uid)
{
    return callUi<WriterDocumentBasicDaoCalls::NextDocumentId>(uid);
}

QCoro::Task<QList<std::int64_t>> SyncDocumentWriteDataCenter::dependents(
    std::int64_t uid, QList<DocumentClient> documents)
{
    // One call carries the ids of each type beside the kind's name, such as "Chapter", so mixed
    // types need no call per type.
    EntityIdGroups groups;
    for (const auto &[type, group] : byType(documents)) {
        QList<std::int64_t> ids;
        for (const DocumentClient &document : group)
            ids.append(document.id);
        groups.groups.append({kindOf(*_entity, type).kind().calls.name, std::move(ids)});
    }
    auto asking = callUi<WriterDocumentTypeDaoCalls::DependentIdList>(uid, std::move(groups));
    QList<std::int64_t> found = co_await std::move(asking);
    co_return found;
}

QCoro::Task<> SyncDocumentWriteDataCenter::write(std::int64_t uid, DocumentWrite write)
{
    // Element names reach the index once the rows are written.
    WriterElementHooks::Held holding;
    // The entities' texts are lent until the UI thread has written them.
    TextLoans loans;
    WriterDocumentTypeDaoCalls::WriteBatch batch;
    batch.createDocuments = message::fromList(write.createDocuments, SyncDocumentBasicDataCenter::updateMap);
    // With modifiedByCid set, the rows are built by updateMapKeepingCid instead of updateMap; the
    // choice holds for the whole batch, not per document.
    batch.modifyDocuments = message::fromList(write.modifyDocuments,
        write.modifiedByCid ? &SyncDocumentBasicDataCenter::updateMapKeepingCid
                            : &SyncDocumentBasicDataCenter::updateMap);
    batch.deleteDocuments = std::move(write.deleteDocuments);
    // Entity steps are queued as creations, then modifications, then deletions, and by type within
    // each. A type without a handler throws here, before anything is sent, so nothing is half
    // written.
    for (const auto &[type, group] : byType(write.createEntities))
        batch.entities.push_back(kindOf(*_entity, type).createStep(group, write.firstDownload, &loans));
    for (const auto &[type, group] : byType(write.modifyEntities))
        batch.entities.push_back(kindOf(*_entity, type).modifyStep(group, write.firstDownload, &loans));
    for (const auto &[type, group] : byType(write.deleteEntities)) {
        QList<std::int64_t> ids;
        for (const DocumentClient &document : group)
            ids.append(document.id);
        batch.entities.push_back(kindOf(*_entity, type).deleteStep(ids));
    }
    const QList<WriterElementHooks::NameNotice> names = holding.release();
    auto sending = callUi<WriterDocumentTypeDaoCalls::WriteDocuments>(uid, std::move(batch));
    // The message holds the values now: they are let go while the UI thread writes.
    write = {};
    co_await std::move(sending);
    // A failed write leaves through the co_await as an exception, so this line is not reached and
    // names that were not stored are not told.
    WriterElementHooks::tell(names);
}

QCoro::Task<> SyncDocumentWriteDataCenter::create(std::int64_t uid, QList<DocumentSpecialClient> documents)
{
    // Element names reach the index once the rows are written.
    WriterElementHooks::Held holding;
    TextLoans loans;
    WriterDocumentTypeDaoCalls::AddBatch batch;
    batch.createDocuments = message::fromList(
        DocumentSpecialClient::plainList(documents), SyncDocumentBasicDataCenter::updateMap);
    // One step per type in order of first appearance, rows in input order, as write() makes them.
    QList<std::pair<const SyncTypeHandler *, Json>> rowsOfType;
    // Maps a type to its position in rowsOfType. For the types 14, 12, 14 it holds 14 at 0 and 12
    // at 1, and the third document's row joins the array at 0. A position stays valid when the
    // list grows, where a reference to an element might not.
    QHash<int, qsizetype> atType;
    for (DocumentSpecialClient &document : documents) {
        const SyncTypeHandler &kind = kindOf(*_entity, document.type);
        // One document goes in, so the array holds exactly one row: a type's first array is kept
        // as it is, and later ones give up their rows[0] to it.
        Json rows = kind.newRows({document}, &loans);
        const auto found = atType.constFind(document.type);
        if (found == atType.constEnd()) {
            atType.insert(document.type, rowsOfType.size());
            rowsOfType.append({&kind, std::move(rows)});
        } else {
            rowsOfType[*found].second.push_back(std::move(rows[0]));
        }
        // The message holds the values now.
        document.attrs.clear();
    }
    documents.clear();
    batch.entities.reserve(size_t(rowsOfType.size()));
    for (auto &[kind, rows] : rowsOfType)
        batch.entities.push_back(kind->kind().calls.newRowsStep(std::move(rows)));
    const QList<WriterElementHooks::NameNotice> names = holding.release();
    auto sending = callUi<WriterDocumentTypeDaoCalls::AddDocumentsWithEntities>(uid, std::move(batch));
    co_await std::move(sending);
    WriterElementHooks::tell(names);
}
