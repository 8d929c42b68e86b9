#pragma once

#include "tool/tasks/task_call.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The rows of the current writer database that the book export and import read, each crossing as
// an object of its fields.
struct BookIdName
{
    std::int64_t id = 0;
    QString name;
};

struct ChapterPlace
{
    std::int64_t id = 0;
    std::int64_t volumeId = 0;
};

struct ChapterFullText
{
    std::int64_t id = 0;
    std::int64_t volumeId = 0;
    QString title;
    QString content;
};

// Title and content as stored, in UTF-8: the export writes them out as they are.
struct ChapterBody
{
    std::int64_t id = 0;
    QByteArray title;
    QByteArray content;
};

struct ElementName
{
    std::int64_t id = 0;
    std::int64_t bookId = 0;
    std::int64_t type = 0;
    QString name;
};

template<> struct TaskCodec<BookIdName>
{
    static TaskValue encode(const BookIdName &row);
    static BookIdName decode(const TaskValue &value);
};

template<> struct TaskCodec<ChapterPlace>
{
    static TaskValue encode(const ChapterPlace &row);
    static ChapterPlace decode(const TaskValue &value);
};

template<> struct TaskCodec<ChapterFullText>
{
    static TaskValue encode(const ChapterFullText &row);
    static ChapterFullText decode(const TaskValue &value);
};

template<> struct TaskCodec<ChapterBody>
{
    static TaskValue encode(const ChapterBody &row);
    static ChapterBody decode(const TaskValue &value);
};

template<> struct TaskCodec<ElementName>
{
    static TaskValue encode(const ElementName &row);
    static ElementName decode(const TaskValue &value);
};

// "Biz": what the worker needs of the UI thread's stores and services besides the frame's
// functions (FrameBizCalls): reads of the book tables of the current writer database, the
// author's name, the stored uid, the sync service's REST calls and the push-connection state.
struct BizCalls
{
    static constexpr CallName service = "Biz";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    // The setting "MasterUid" (0 when not set).
    using GetUid = Call<"getUid", std::int64_t()>;
    using GetAuthor = Call<"getAuthor", QString()>;
    using GetBookIdName = Call<"getBookId$NameByBookId", std::optional<BookIdName>(std::int64_t bookId)>;
    // Live volumes and chapters, in their order.
    using ListVolumeIdName = Call<"listVolumeId$NameByBookId", QList<BookIdName>(std::int64_t bookId)>;
    using ListChapterTexts
        = Call<"listChapterId$VolumeId$Title$ContentByBookId", QList<ChapterFullText>(std::int64_t bookId)>;
    // The book export reads chapters in pages: first their places, then the texts of a few at a time,
    // so that no single call reads a whole book on the UI thread.
    using ListChapterPlaces
        = Call<"listChapterId$VolumeIdByBookId", QList<ChapterPlace>(std::int64_t bookId)>;
    // The chapters of the ids that have a row, their texts as stored (UTF-8).
    using ListChapterBodies
        = Call<"listChapterTitle$ContentByIds", QList<ChapterBody>(QList<std::int64_t> ids)>;
    // The largest sort of the shelf's live ungrouped books and groups (0 on an empty shelf).
    using GetBookPlaceMaxSort = Call<"getBookPlaceMaxSort", std::int64_t()>;
    using ListElement = Call<"listElement", QList<ElementName>()>;

    // The sync service's calls, their parameter and result objects as the service reads and writes
    // them (a checkout result as one binary value).
    using SyncToken = Call<"SyncApi.token", TaskValue(TaskValue param)>;
    using SyncCheckout = Call<"SyncApi.checkout", TaskValue(TaskValue param)>;
    using SyncRunning = Call<"SyncApi.running", TaskValue()>;
    using SyncCommit = Call<"SyncApi.commit", TaskValue(TaskValue param)>;
    using SyncDiscard = Call<"SyncApi.discard", TaskValue()>;
    // The last push-connection state the sync manager was given; false until one was.
    using IsSyncConnected = Call<"SyncManager.isSyncConnected", bool()>;

    using All = CallList<GetUid, GetAuthor, GetBookIdName, ListVolumeIdName, ListChapterTexts,
        ListChapterPlaces, ListChapterBodies, GetBookPlaceMaxSort, ListElement, SyncToken, SyncCheckout,
        SyncRunning, SyncCommit, SyncDiscard, IsSyncConnected>;
};
