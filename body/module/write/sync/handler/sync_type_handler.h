#pragma once

#include "module/processor/calls/writer_document_type_dao_calls.h"
#include "module/sync/repository/type_handler.h"
#include "tool/tasks/ui_call.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

class TextLoans;

// A writer document type's entity rows on the UI thread, through the "WriterDocumentTypeDao"
// handler: one call per list, the kind's calls (WriterDocumentTypeDaoCalls::Entity).
class SyncTypeHandler : public TypeHandler
{
public:
    using Ids = QList<std::int64_t>;

    // The calls of one kind, for a handler that knows its kind at run time.
    struct KindCalls
    {
        using WriteStep = WriterDocumentTypeDaoCalls::WriteStep;
        using AddStep = WriterDocumentTypeDaoCalls::AddStep;

        // The kind in the calls' names ("Chapter").
        QString name;
        // The kind's steps in a document write, from rows (column maps) or ids.
        WriteStep (*addStep)(TaskValue maps, bool firstDownload);
        WriteStep (*setStep)(TaskValue maps, bool firstDownload);
        WriteStep (*deleteStep)(Ids ids);
        AddStep (*newRowsStep)(TaskValue maps);
        QCoro::Task<TaskValue> (*list)(std::int64_t uid, Ids ids);
        // The first-download flag travels along for the kinds that take it.
        using WriteRows = QCoro::Task<> (*)(std::int64_t uid, ColumnMapRows rows, bool firstDownload);
        WriteRows addList;
        WriteRows setList;
        QCoro::Task<> (*delByIds)(std::int64_t uid, Ids ids);
        QCoro::Task<Ids> (*dependents)(std::int64_t uid, Ids ids);

        template<typename K> static KindCalls of();

    private:
        template<typename C, bool withFirstDownload>
        static QCoro::Task<> writeRows(std::int64_t uid, ColumnMapRows rows, bool firstDownload);
    };

    struct Kind
    {
        int type = 0;
        KindCalls calls;
        // The kind in the fill error ("BookChapter fillDocumentEntity配置错误").
        QString fillName;
        // The row fields a fill may read, and those among them that hold a file.
        QStringList fillKeys;
        QStringList fileKeys;
        // Write records: new rows start unarchived and the first-download flag travels along.
        bool writeRecord = false;
    };

    explicit SyncTypeHandler(Kind kind);

    int type() const override { return _kind.type; }
    const Kind &kind() const { return _kind; }

    QCoro::Task<> createDocumentEntity(
        std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload) override;
    QCoro::Task<> modifyDocumentEntity(
        std::int64_t uid, QList<DocumentSpecialClient> documents, bool firstDownload) override;
    QCoro::Task<> fillDocumentEntity(std::int64_t uid, QList<FillDocumentAttr> requests) override;
    QCoro::Task<> deleteDocumentEntity(std::int64_t uid, QList<std::int64_t> ids) override;
    QCoro::Task<QList<std::int64_t>> onDeleteDocumentEntity(
        std::int64_t uid, QList<std::int64_t> ids) override;

    // The same writes as one step of a document write, for the UI thread to apply with the document
    // rows in one transaction. With `loans` the long texts are lent for the span of the write instead
    // of copied (TextLoans).
    KindCalls::WriteStep createStep(
        const QList<DocumentSpecialClient> &documents, bool firstDownload, TextLoans *loans = nullptr) const;
    KindCalls::WriteStep modifyStep(
        const QList<DocumentSpecialClient> &documents, bool firstDownload, TextLoans *loans = nullptr) const;
    KindCalls::WriteStep deleteStep(const QList<std::int64_t> &ids) const;
    // The rows of new documents, as createStep makes them (a new write record starts unarchived).
    nlohmann::ordered_json newRows(const QList<DocumentSpecialClient> &documents, TextLoans *loans) const;

private:
    nlohmann::ordered_json rowMaps(
        const QList<DocumentSpecialClient> &documents, bool archive, TextLoans *loans) const;
    QCoro::Task<> write(KindCalls::WriteRows send, std::int64_t uid, QList<DocumentSpecialClient> documents,
        bool archive, bool firstDownload);

    Kind _kind;
};

template<typename K> SyncTypeHandler::KindCalls SyncTypeHandler::KindCalls::of()
{
    using Calls = WriterDocumentTypeDaoCalls;
    return {QString::fromLatin1(K::kind),
        [](TaskValue maps, bool firstDownload) -> WriteStep {
            return Calls::AddRows<K> {std::move(maps), firstDownload};
        },
        [](TaskValue maps, bool firstDownload) -> WriteStep {
            return Calls::SetRows<K> {std::move(maps), firstDownload};
        },
        [](Ids ids) -> WriteStep { return Calls::DeleteRows<K> {std::move(ids)}; },
        [](TaskValue maps) -> AddStep { return Calls::AddRows<K> {std::move(maps)}; },
        [](std::int64_t uid, Ids ids) { return callUi<typename K::ListByIdList>(uid, std::move(ids)); },
        &writeRows<typename K::AddList, K::withFirstDownload>,
        &writeRows<typename K::SetList, K::withFirstDownload>,
        [](std::int64_t uid, Ids ids) { return callUi<typename K::DelByIdList>(uid, std::move(ids)); },
        [](std::int64_t uid, Ids ids) { return callUi<typename K::OnDelByIdList>(uid, std::move(ids)); }};
}

template<typename C, bool withFirstDownload>
QCoro::Task<> SyncTypeHandler::KindCalls::writeRows(std::int64_t uid, ColumnMapRows rows, bool firstDownload)
{
    if constexpr (withFirstDownload)
        return callUi<C>(uid, std::move(rows), firstDownload);
    else
        return callUi<C>(uid, std::move(rows));
}
