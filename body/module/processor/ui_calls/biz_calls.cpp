/*
 * Translates the row structs to JSON objects and back for the calls between the threads. Each
 * decode() first checks with object() that it has an object, then reads its members through
 * field(), which rejects a missing key. The key strings must be the same in encode() and decode().
 */
#include "module/processor/ui_calls/biz_calls.h"

namespace {

// A field of a row, of the type its codec checks.
template<typename T> T field(const TaskValue &row, const char *name)
{
    // Keys are looked up by name, so their order in the object does not matter, and extra keys are
    // ignored.
    const auto found = row.find(name);
    if (found == row.end())
        task_codec::wrongValue();
    return task_codec::decode<T>(*found);
}

// Returns the same reference, without a copy, so the result is valid only as long as `value` is.
const TaskValue &object(const TaskValue &value)
{
    if (!value.is_object())
        task_codec::wrongValue();
    return value;
}

} // namespace

TaskValue TaskCodec<BookIdName>::encode(const BookIdName &row)
{
    // A braced list of pairs that start with a string becomes a JSON object: id 7 and name "A"
    // give {"id": 7, "name": "A"}.
    return {{"id", row.id}, {"name", task_codec::encode(row.name)}};
}

BookIdName TaskCodec<BookIdName>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    return {field<std::int64_t>(row, "id"), field<QString>(row, "name")};
}

TaskValue TaskCodec<ChapterPlace>::encode(const ChapterPlace &row)
{
    return {{"id", row.id}, {"volumeId", row.volumeId}};
}

ChapterPlace TaskCodec<ChapterPlace>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    return {field<std::int64_t>(row, "id"), field<std::int64_t>(row, "volumeId")};
}

TaskValue TaskCodec<ChapterFullText>::encode(const ChapterFullText &row)
{
    return {{"id", row.id}, {"volumeId", row.volumeId}, {"title", task_codec::encode(row.title)},
        {"content", task_codec::encode(row.content)}};
}

ChapterFullText TaskCodec<ChapterFullText>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    // The braces fill the struct by position, so these reads must follow the order of its members;
    // swapping id and volumeId would still compile.
    return {field<std::int64_t>(row, "id"), field<std::int64_t>(row, "volumeId"),
        field<QString>(row, "title"), field<QString>(row, "content")};
}

TaskValue TaskCodec<ChapterBody>::encode(const ChapterBody &row)
{
    return {{"id", row.id}, {"title", task_codec::encode(row.title)},
        {"content", task_codec::encode(row.content)}};
}

ChapterBody TaskCodec<ChapterBody>::decode(const TaskValue &value)
{
    // Title and content are read as QByteArray, unlike in ChapterFullText, so the stored bytes
    // need no conversion to QString.
    const TaskValue &row = object(value);
    return {
        field<std::int64_t>(row, "id"), field<QByteArray>(row, "title"), field<QByteArray>(row, "content")};
}

TaskValue TaskCodec<ElementName>::encode(const ElementName &row)
{
    return {
        {"id", row.id}, {"bookId", row.bookId}, {"type", row.type}, {"name", task_codec::encode(row.name)}};
}

ElementName TaskCodec<ElementName>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    // `type` crosses as a plain integer, and its range is not checked here.
    return {field<std::int64_t>(row, "id"), field<std::int64_t>(row, "bookId"),
        field<std::int64_t>(row, "type"), field<QString>(row, "name")};
}
