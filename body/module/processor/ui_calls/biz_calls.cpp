#include "module/processor/ui_calls/biz_calls.h"

namespace {

std::int64_t integerField(const TaskValue &row, const char *name)
{
    const auto found = row.find(name);
    if (found == row.end())
        task_codec::wrongValue();
    return task_codec::decode<std::int64_t>(*found);
}

QString textField(const TaskValue &row, const char *name)
{
    const auto found = row.find(name);
    if (found == row.end())
        task_codec::wrongValue();
    return task_codec::decode<QString>(*found);
}

QByteArray bytesField(const TaskValue &row, const char *name)
{
    const auto found = row.find(name);
    if (found == row.end() || !found->is_binary())
        task_codec::wrongValue();
    return task_codec::decode<QByteArray>(*found);
}

const TaskValue &object(const TaskValue &value)
{
    if (!value.is_object())
        task_codec::wrongValue();
    return value;
}

} // namespace

TaskValue TaskCodec<BookIdName>::encode(const BookIdName &row)
{
    return {{"id", row.id}, {"name", task_codec::encode(row.name)}};
}

BookIdName TaskCodec<BookIdName>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    return {integerField(row, "id"), textField(row, "name")};
}

TaskValue TaskCodec<ChapterPlace>::encode(const ChapterPlace &row)
{
    return {{"id", row.id}, {"volumeId", row.volumeId}};
}

ChapterPlace TaskCodec<ChapterPlace>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    return {integerField(row, "id"), integerField(row, "volumeId")};
}

TaskValue TaskCodec<ChapterFullText>::encode(const ChapterFullText &row)
{
    return {{"id", row.id}, {"volumeId", row.volumeId}, {"title", task_codec::encode(row.title)},
        {"content", task_codec::encode(row.content)}};
}

ChapterFullText TaskCodec<ChapterFullText>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    return {integerField(row, "id"), integerField(row, "volumeId"), textField(row, "title"),
        textField(row, "content")};
}

TaskValue TaskCodec<ChapterBody>::encode(const ChapterBody &row)
{
    return {{"id", row.id}, {"title", task_codec::encode(row.title)},
        {"content", task_codec::encode(row.content)}};
}

ChapterBody TaskCodec<ChapterBody>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    return {integerField(row, "id"), bytesField(row, "title"), bytesField(row, "content")};
}

TaskValue TaskCodec<ElementName>::encode(const ElementName &row)
{
    return {
        {"id", row.id}, {"bookId", row.bookId}, {"type", row.type}, {"name", task_codec::encode(row.name)}};
}

ElementName TaskCodec<ElementName>::decode(const TaskValue &value)
{
    const TaskValue &row = object(value);
    return {integerField(row, "id"), integerField(row, "bookId"), integerField(row, "type"),
        textField(row, "name")};
}
