#pragma once

#include "entity/sync/document/column_map.h"
#include "entity/sync/document/document_attr.h"
#include "entity/sync/document/document_client.h"
#include "entity/sync/document/document_id.h"
#include "entity/sync/document/document_special_client.h"
#include "entity/sync/document/emergency_level.h"

#include <QList>
#include <QVariant>

class TextLoans;

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// The engine's records as the values that cross between the worker and the UI thread (maps of
// their fields), and back. Reading refuses a value of another shape with a clear message.
namespace document_message {

using Value = nlohmann::ordered_json;

// Fails with "无法读取传来的<what>".
[[noreturn]] void refuse(const char *what);

// With `loans`, a long text is lent for the span of the call instead of copied (message_text).
Value fromVariant(const QVariant &value, TextLoans *loans = nullptr);
QVariant toVariant(const Value &value);

Value fromColumnMap(const ColumnMap &map, TextLoans *loans = nullptr);
ColumnMap toColumnMap(const Value &value);
// The same, sharing the key list of `previous` when the row has the same keys in the same order (the
// rows of one message mostly do).
ColumnMap toColumnMap(const Value &value, const ColumnMap &previous);

// The fields a document row stores (cid, type, change, chain, size, conflict, level, changed, status,
// pid), set into `object` after the members it holds.
void putStoredFields(Value &object, const DocumentClient &client);
// The same without the cid, for a row that keeps its stored cid: an update that sets the cid, even
// to its own value, rewrites the row's entry in the unique cid index.
void putStoredFieldsButCid(Value &object, const DocumentClient &client);
Value fromClient(const DocumentClient &client);
DocumentClient toClient(const Value &value);

Value fromDocumentId(const DocumentId &id);
DocumentId toDocumentId(const Value &value);

template<typename T, typename Encode> Value fromList(const QList<T> &items, Encode encode)
{
    Value list = Value::array();
    for (const T &item : items)
        list.push_back(encode(item));
    return list;
}

// Each element of a list value read by `decode`; a value that is not a list is refused.
template<typename Decode> auto toList(const Value &value, Decode decode)
{
    using T = decltype(decode(value));
    QList<T> items;
    if (!value.is_array())
        refuse("列表");
    items.reserve(qsizetype(value.size()));
    for (const Value &item : value)
        items.append(decode(item));
    return items;
}

// An attribute value crosses as {"type", "mask", "value"}; the receiving thread rebuilds it with its
// own mark of that type and bit (a file value travels as its path). `MarkOf` answers that mark, or
// fails for a type or bit it does not know.
using MarkOf = std::function<AttrMarkPtr(int type, qint64 mask)>;
Value fromAttr(const DocumentAttr &attr);
DocumentAttrPtr toAttr(const Value &value, const MarkOf &markOf);
Value fromAttrs(const QList<DocumentAttrPtr> &attrs);
QList<DocumentAttrPtr> toAttrs(const Value &value, const MarkOf &markOf);

// A record with its values: the record's fields and "attrs".
Value fromSpecialClient(const DocumentSpecialClient &client);
DocumentSpecialClient toSpecialClient(const Value &value, const MarkOf &markOf);

// Levels and status kinds cross as their names ("writer", "delete"); null is no level.
Value fromLevel(std::optional<EmergencyLevel> level);
std::optional<EmergencyLevel> toLevel(const Value &value);
Value fromStatus(DocumentStatus status);
DocumentStatus toStatus(const Value &value);

Value fromCloudStat(const CloudStat &stat);
CloudStat toCloudStat(const Value &value);

// The parameters of the "status:" event: [kind, records, local flag].
struct StatusNotice
{
    DocumentStatus status = DocumentStatus::reset;
    QList<DocumentClient> records;
    bool local = false;
};
Value fromStatusNotice(const StatusNotice &notice);
StatusNotice toStatusNotice(const Value &value);

Value fromIds(const QList<std::int64_t> &ids);
QList<std::int64_t> toIds(const Value &value);
Value fromTexts(const QStringList &texts);

} // namespace document_message
