#pragma once

#include "module/processor/calls/document_codecs.h"
#include "tool/tasks/task_call.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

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

    template<typename... K> struct KindList
    {
        static QStringList names() { return {QString::fromLatin1(K::kind)...}; }
    };
    using Kinds = KindList<BookGroup, Book, Volume, Chapter, Outline, Element, WriteRecord>;

    // The ids that go with rows of several kinds, without repeats.
    using DependentIdList = Call<"dependentIdList", Ids(std::int64_t uid, EntityIdGroups groups)>;
    // The document rows and entity steps of one engine operation in one transaction:
    // {createDocuments, modifyDocuments, deleteDocuments, entities}, each step
    // {"function": "add<X>List" or "set<X>List" with "maps", "delBy<X>IdList" with "ids",
    // "firstDownload"}. Read in place in the message.
    using WriteDocuments = Call<"writeDocuments", void(std::int64_t uid, BorrowedValue batch)>;
    // New documents alone, {createDocuments, entities} with "add<X>List" steps only; their rows are
    // made one at a time.
    using AddDocumentsWithEntities
        = Call<"addDocumentsWithEntities", void(std::int64_t uid, BorrowedValue batch)>;

    using All = JoinedCalls<BookGroup::All, Book::All, Volume::All, Chapter::All, Outline::All, Element::All,
        WriteRecord::All, CallList<DependentIdList, WriteDocuments, AddDocumentsWithEntities>>;
};
