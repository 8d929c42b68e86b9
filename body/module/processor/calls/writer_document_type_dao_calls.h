#pragma once

#include "module/processor/calls/document_codecs.h"
#include "tool/tasks/task_call.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The ids of rows of several entity kinds, one group per kind by its name ("Chapter"): crosses as
// [[kind, ids], ...]. A kind must be one of WriterDocumentTypeDaoCalls' kinds.
struct EntityIdGroups
{
    QList<std::pair<QString, QList<std::int64_t>>> groups;
};

template<> struct TaskCodec<EntityIdGroups>
{
    static TaskValue encode(const EntityIdGroups &ids);
    // Anything else fails as "依赖查询列表".
    static EntityIdGroups read(const TaskParams &params, qsizetype index);
};

// "WriterDocumentTypeDao": the rows of the seven entity tables of the writer database of the uid
// (the first parameter of every call), for the worker's sync engine, and the ids of the rows that
// go with deleted ones.
struct WriterDocumentTypeDaoCalls
{
    static constexpr CallName service = "WriterDocumentTypeDao";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    using Ids = QList<std::int64_t>;

    // The five calls of one entity kind, named after it ("listByChapterIdList", "addChapterList",
    // "setChapterList", "delByChapterIdList", "onDelByChapterIdList"). Write records' add and set
    // also take the engine's first-download flag (absent: false).
    template<CallName Kind, bool WithFirstDownload = false> struct Entity
    {
        static constexpr const char *kind = Kind.value;
        static constexpr bool withFirstDownload = WithFirstDownload;

        using Write = std::conditional_t<WithFirstDownload,
            void(std::int64_t uid, ColumnMapRows maps, std::optional<bool> firstDownload),
            void(std::int64_t uid, ColumnMapRows maps)>;

        // The rows of the ids that exist, each an object of its columns.
        using ListByIdList
            = Call<joinedCallName<"listBy", Kind, "IdList">(), TaskValue(std::int64_t uid, Ids ids)>;
        using AddList = Call<joinedCallName<"add", Kind, "List">(), Write>;
        using SetList = Call<joinedCallName<"set", Kind, "List">(), Write>;
        using DelByIdList = Call<joinedCallName<"delBy", Kind, "IdList">(), void(std::int64_t uid, Ids ids)>;
        // Reads only, before the rows are deleted: the ids of the rows that go with them.
        using OnDelByIdList
            = Call<joinedCallName<"onDelBy", Kind, "IdList">(), Ids(std::int64_t uid, Ids ids)>;

        using All = CallList<ListByIdList, AddList, SetList, DelByIdList, OnDelByIdList>;
    };

    using BookGroup = Entity<"BookGroup">;
    using Book = Entity<"Book">;
    using Volume = Entity<"Volume">;
    using Chapter = Entity<"Chapter">;
    using Outline = Entity<"Outline">;
    using Element = Entity<"Element">;
    using WriteRecord = Entity<"WriteRecord", true>;

    // The steps of a document write, each of one kind K (an Entity above), so that only a declared
    // kind can make one: the rows of new entities, the changed columns of existing ones, the ids of
    // deleted ones. The rows cross as they are and are read where they lie in the message (with
    // `firstDownload` for the kinds that take it); a step crosses as {"function": the kind's call
    // ("addChapterList", "setChapterList", "delByChapterIdList"), "maps" or "ids", "firstDownload"}.
    template<typename K> struct AddRows
    {
        using Kind = K;
        BorrowedValue maps;
        bool firstDownload = false;
    };
    template<typename K> struct SetRows
    {
        using Kind = K;
        BorrowedValue maps;
        bool firstDownload = false;
    };
    template<typename K> struct DeleteRows
    {
        using Kind = K;
        Ids ids;
    };

    template<typename... K> struct KindList
    {
        static QStringList names() { return {QString::fromLatin1(K::kind)...}; }
        using WriteStep = std::variant<AddRows<K>..., SetRows<K>..., DeleteRows<K>...>;
        using AddStep = std::variant<AddRows<K>...>;
    };
    using Kinds = KindList<BookGroup, Book, Volume, Chapter, Outline, Element, WriteRecord>;
    using WriteStep = Kinds::WriteStep;
    using AddStep = Kinds::AddStep;

    // The document rows and entity steps of one engine operation, applied in one transaction in this
    // order: new document rows (with the ids the engine reserved), changed ones, deleted ones, then
    // the entity steps in order.
    struct WriteBatch
    {
        BorrowedValue createDocuments = TaskValue::array();
        BorrowedValue modifyDocuments = TaskValue::array();
        Ids deleteDocuments;
        std::vector<WriteStep> entities;
    };
    // New documents alone and the rows of their entities; the rows are made one at a time.
    struct AddBatch
    {
        BorrowedValue createDocuments = TaskValue::array();
        std::vector<AddStep> entities;
    };

    // The ids that go with rows of several kinds, without repeats.
    using DependentIdList = Call<"dependentIdList", Ids(std::int64_t uid, EntityIdGroups groups)>;
    using WriteDocuments = Call<"writeDocuments", void(std::int64_t uid, WriteBatch batch)>;
    using AddDocumentsWithEntities = Call<"addDocumentsWithEntities", void(std::int64_t uid, AddBatch batch)>;

    using All = JoinedCalls<BookGroup::All, Book::All, Volume::All, Chapter::All, Outline::All, Element::All,
        WriteRecord::All, CallList<DependentIdList, WriteDocuments, AddDocumentsWithEntities>>;
};

// A batch crosses as {createDocuments, modifyDocuments, deleteDocuments, entities}; the handler reads
// its rows in place in the message. Anything else fails as "无法读取传来的文档写入" (a step: "…写入步骤").
template<> struct TaskCodec<WriterDocumentTypeDaoCalls::WriteBatch>
{
    static TaskValue encode(WriterDocumentTypeDaoCalls::WriteBatch &&batch);
    static WriterDocumentTypeDaoCalls::WriteBatch read(const TaskParams &params, qsizetype index);
};

template<> struct TaskCodec<WriterDocumentTypeDaoCalls::AddBatch>
{
    static TaskValue encode(WriterDocumentTypeDaoCalls::AddBatch &&batch);
    static WriterDocumentTypeDaoCalls::AddBatch read(const TaskParams &params, qsizetype index);
};
