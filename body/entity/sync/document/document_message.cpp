/*
 * Turns the engine's records into message values that can cross between threads, and back. The
 * from functions build the value; the matching to functions check its shape and throw through
 * refuse at a mismatch instead of handing on a half-read record. Larger types are built from
 * smaller ones: a special client is a client plus attributes, and an attribute's content goes
 * through the same variant conversion as a row's columns. Field names and array positions are the
 * contract between the two directions, so a change to one side needs the same change on the other.
 */
#include "entity/sync/document/document_message.h"

#include "entity/po/file_value.h"
#include "util/app_exception.h"
#include "util/message_text.h"

#include <QByteArray>

#include <limits>

namespace document_message {

// Ends in a throw on every call, and callers rely on that: field, for one, dereferences its
// iterator right after the check. The argument is UTF-8 text naming what couldn't be read.
void refuse(const char *what)
{
    throw AppException(QStringLiteral("无法读取传来的%1").arg(QString::fromUtf8(what)));
}

namespace {

QString text(const Value &value)
{
    return message_text::toQString(value);
}

bool isInteger(const Value &value)
{
    // Unsigned numbers need a range test, as the readers take the value out as a signed 64-bit
    // integer: 9223372036854775807 passes, one more doesn't.
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

// Only a missing key is refused here; a null that is present is returned, and the caller's type
// check decides about it.
const Value &field(const Value &map, const char *key, const char *what)
{
    const auto found = map.find(key);
    if (found == map.end())
        refuse(what);
    return *found;
}

std::int64_t integerField(const Value &map, const char *key, const char *what)
{
    const Value &value = field(map, key, what);
    if (!isInteger(value))
        refuse(what);
    return value.get<std::int64_t>();
}

// Missing and null both give the fallback, but a value of the wrong type is still refused, so a
// malformed message isn't mistaken for an omitted field.
std::int64_t optionalIntegerField(const Value &map, const char *key, std::int64_t fallback, const char *what)
{
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return fallback;
    if (!isInteger(*found))
        refuse(what);
    return found->get<std::int64_t>();
}

std::optional<std::int64_t> nullableIntegerField(const Value &map, const char *key, const char *what)
{
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return std::nullopt;
    if (!isInteger(*found))
        refuse(what);
    return found->get<std::int64_t>();
}

QString textField(const Value &map, const char *key, const char *what)
{
    const Value &value = field(map, key, what);
    if (!message_text::isText(value))
        refuse(what);
    return text(value);
}

// More lenient than the number readers: a missing key, a null or a value that isn't a boolean
// reads as false. This fits fromClient, which writes its flags only when they are true.
bool flagField(const Value &map, const char *key)
{
    const auto found = map.find(key);
    return found != map.end() && found->is_boolean() && found->get<bool>();
}

Value nullable(const std::optional<std::int64_t> &value)
{
    return value ? Value(*value) : Value(nullptr);
}

} // namespace

// Integer types narrow to one signed 64-bit form and float widens to double, so the exact type is
// not kept: an int 5 comes back from toVariant as a 64-bit 5. The loans argument reaches only the
// conversion of non-null QString values. A type that has no case here throws instead of being
// turned into text.
Value fromVariant(const QVariant &value, TextLoans *loans)
{
    if (!value.isValid() || value.isNull()) {
        // A null QString is the empty text, not an absent value.
        if (value.typeId() == QMetaType::QString)
            return message_text::from(QString());
        return nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // The message carries signed integers, so a larger value is refused before the conversion
        // could turn it negative.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            refuse("整数");
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return message_text::from(value.toString(), loans);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Value::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    default:
        break;
    }
    // FileValue is a registered type without a constant of its own to switch on, so it is compared
    // after the switch. It leaves as bare text, and toVariant alone can't tell it from a string;
    // toAttr restores it from the mark.
    if (value.metaType() == QMetaType::fromType<FileValue>())
        return message_text::from(value.value<FileValue>().path);
    throw AppException(QStringLiteral("不能传给另一线程的值类型：%1").arg(QLatin1String(value.typeName())));
}

QVariant toVariant(const Value &value)
{
    if (value.is_null())
        return {};
    if (value.is_boolean())
        return value.get<bool>();
    // Integers are tested before general numbers, as is_number also accepts them and would turn
    // them into doubles, which can't hold every integer above 2^53.
    if (isInteger(value))
        return QVariant::fromValue(value.get<qint64>());
    if (value.is_number())
        return value.get<double>();
    if (message_text::isText(value))
        return text(value);
    // The bytes are copied into the new array, so the result doesn't depend on the message staying
    // alive.
    if (value.is_binary()) {
        const auto &binary = value.get_binary();
        return QByteArray(reinterpret_cast<const char *>(binary.data()), qsizetype(binary.size()));
    }
    refuse("列值");
}

Value fromColumnMap(const ColumnMap &map, TextLoans *loans)
{
    Value object = Value::object();
    // A growing object copies its members (texts included): room for all of them first.
    object.get_ref<Value::object_t &>().reserve(size_t(map.size()));
    for (qsizetype i = 0; i < map.size(); ++i)
        object[map.keys().at(i).toStdString()] = fromVariant(map.valueAt(i), loans);
    return object;
}

ColumnMap toColumnMap(const Value &value)
{
    if (!value.is_object())
        refuse("列");
    ColumnMap map;
    for (auto it = value.begin(); it != value.end(); ++it)
        map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
    return map;
}

// Reads a row that probably has the same columns as the one before it. When keys and order match,
// the new row takes the previous key list, which Qt shares without copying, and skips the search
// that insert makes for each key. Any difference falls back to the full reading, so the result is
// the same either way.
ColumnMap toColumnMap(const Value &value, const ColumnMap &previous)
{
    if (!value.is_object())
        refuse("列");
    const QStringList &keys = previous.keys();
    // Equal sizes also keep keys.at(i) in range in the loop below.
    if (qsizetype(value.size()) != keys.size())
        return toColumnMap(value);
    QList<QVariant> values;
    values.reserve(keys.size());
    qsizetype i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        // Order counts, not just the set of names: previous keys cid, type against a message
        // holding type, cid fail at i = 0. The values gathered so far are dropped and the row is
        // read again from its start.
        if (QAnyStringView::compare(keys.at(i), QUtf8StringView(it.key())) != 0)
            return toColumnMap(value);
        values.append(toVariant(it.value()));
    }
    return ColumnMap::ofColumns(keys, std::move(values));
}

namespace {

void putFieldsAfterCid(Value &object, const DocumentClient &client)
{
    object["type"] = client.type;
    object["change"] = client.change;
    object["chain"] = message_text::from(client.chain);
    object["size"] = client.size;
    object["conflict"] = client.conflict;
    object["level"] = client.level;
    object["changed"] = client.changed;
    object["status"] = client.status;
    object["pid"] = nullable(client.pid);
}

} // namespace

// The target must already be an object, as get_ref throws for another kind of value. The 10 is cid
// plus the nine fields of putFieldsAfterCid, added to the members already there; a new stored
// field needs both this number and the 9 below raised.
void putStoredFields(Value &object, const DocumentClient &client)
{
    // Set one by one into an object with room for them: a braced list or a growing object copies
    // the members made so far.
    object.get_ref<Value::object_t &>().reserve(object.size() + 10);
    object["cid"] = message_text::from(client.cid);
    putFieldsAfterCid(object, client);
}

// For a caller that supplies the cid itself or has no need of it; toClient refuses a record
// without one.
void putStoredFieldsButCid(Value &object, const DocumentClient &client)
{
    object.get_ref<Value::object_t &>().reserve(object.size() + 9);
    putFieldsAfterCid(object, client);
}

Value fromClient(const DocumentClient &client)
{
    Value value = Value::object();
    // The id is not among the stored fields, so it is set here; the reservation that follows
    // counts it through object.size().
    value["id"] = client.id;
    putStoredFields(value, client);
    // The engine's transient marks travel only when set.
    if (client.sizeChanged)
        value["sizeChanged"] = true;
    if (client.syncChange)
        value["syncChange"] = true;
    if (client.storedChange)
        value["storedChange"] = *client.storedChange;
    if (client.modifyChange)
        value["modifyChange"] = *client.modifyChange;
    return value;
}

// Needs id, cid, type, change and level, and throws without them. The other numbers fall back to 0
// or to no value when missing or null. Absent transient fields read as unset, which mirrors how
// fromClient leaves them out.
DocumentClient toClient(const Value &value)
{
    constexpr const char *what = "文档记录";
    if (!value.is_object())
        refuse(what);
    DocumentClient client;
    client.id = integerField(value, "id", what);
    client.cid = textField(value, "cid", what);
    client.type = int(integerField(value, "type", what));
    client.change = integerField(value, "change", what);
    const auto chain = value.find("chain");
    // A chain that is missing or isn't text leaves the field empty instead of refusing the record.
    if (chain != value.end() && message_text::isText(*chain))
        client.chain = text(*chain);
    client.size = optionalIntegerField(value, "size", 0, what);
    client.conflict = optionalIntegerField(value, "conflict", 0, what);
    client.level = int(integerField(value, "level", what));
    client.changed = optionalIntegerField(value, "changed", 0, what);
    client.status = optionalIntegerField(value, "status", 0, what);
    client.pid = nullableIntegerField(value, "pid", what);
    client.sizeChanged = flagField(value, "sizeChanged");
    client.syncChange = flagField(value, "syncChange");
    client.storedChange = nullableIntegerField(value, "storedChange", what);
    client.modifyChange = nullableIntegerField(value, "modifyChange", what);
    return client;
}

Value fromDocumentId(const DocumentId &id)
{
    return {{"id", id.id}, {"cid", message_text::from(id.cid)}};
}

DocumentId toDocumentId(const Value &value)
{
    constexpr const char *what = "文档ID";
    if (!value.is_object())
        refuse(what);
    return DocumentId {integerField(value, "id", what), textField(value, "cid", what)};
}

// Only the mark's type and mask are sent, not the mark itself; toAttr finds the mark again through
// the receiver's lookup.
Value fromAttr(const DocumentAttr &attr)
{
    Value value = {
        {"type", attr.mark()->type()}, {"mask", attr.mark()->mask()}, {"value", fromVariant(attr.value())}};
    if (const QString tag = attr.crossingTag(); !tag.isEmpty())
        value["tag"] = tag.toStdString();
    return value;
}

// Rebuilds the attribute in a fixed order: find the mark, convert the content, then choose between
// a tagged maker and the mark's own plain attribute. Tagged values need their maker registered on
// the thread that calls this.
DocumentAttrPtr toAttr(const Value &value, const MarkOf &markOf)
{
    constexpr const char *what = "文档属性";
    if (!value.is_object())
        refuse(what);
    const int type = int(integerField(value, "type", what));
    const qint64 mask = integerField(value, "mask", what);
    // A type and mask unknown to the receiver give no mark, and the attribute is refused, since
    // the steps below read the mark's kind.
    const AttrMarkPtr mark = markOf(type, mask);
    if (!mark)
        refuse(what);
    // A missing value is read like a null one: both give an invalid QVariant.
    const auto found = value.find("value");
    QVariant content = found == value.end() ? QVariant() : toVariant(*found);
    // A file crosses as its path; the mark says which texts are files.
    if (mark->kind() == AttrMark::Kind::File && content.typeId() == QMetaType::QString)
        content = QVariant::fromValue(FileValue {content.toString()});
    // A value of a special kind comes back as that kind, or is refused: made plain, it would be
    // written differently.
    if (const auto tag = value.find("tag"); tag != value.end()) {
        if (!message_text::isText(*tag))
            refuse(what);
        // The file conversion above has already run, so a maker receives a FileValue too when the
        // mark is of the file kind.
        if (DocumentAttrPtr special = makeTaggedAttr(text(*tag), mark, content))
            return special;
        refuse(what);
    }
    return mark->documentAttr(content);
}

Value fromAttrs(const QList<DocumentAttrPtr> &attrs)
{
    Value list = Value::array();
    for (const DocumentAttrPtr &attr : attrs)
        list.push_back(fromAttr(*attr));
    return list;
}

QList<DocumentAttrPtr> toAttrs(const Value &value, const MarkOf &markOf)
{
    return toList(value, [&markOf](const Value &item) { return toAttr(item, markOf); });
}

Value fromSpecialClient(const DocumentSpecialClient &client)
{
    Value value = fromClient(client);
    value["attrs"] = fromAttrs(client.attrs);
    return value;
}

DocumentSpecialClient toSpecialClient(const Value &value, const MarkOf &markOf)
{
    DocumentSpecialClient client;
    // Assigns only the base part; attrs is filled separately below. toClient also checks that the
    // value is an object, which the search for attrs relies on.
    static_cast<DocumentClient &>(client) = toClient(value);
    const auto attrs = value.find("attrs");
    if (attrs != value.end() && !attrs->is_null())
        client.attrs = toAttrs(*attrs, markOf);
    return client;
}

namespace {

// The position is the enum's numeric value in both directions, so "fate" stands for 3. The order
// must follow the enum's declaration, and a new enumerator needs its name here, or fromLevel would
// read past the end.
const char *const levelNames[]
    = {"ignore", "_immediate", "_immediateCheckout", "fate", "important", "normal", "trivial", "writer"};
// Indexed by DocumentStatus in the same way: "delete" is 2.
const char *const statusNames[] = {"create", "modify", "delete", "reset"};

// Finds the name by an exact, case-sensitive comparison and returns its index as the enum value. N
// comes from the array itself, so the loop follows the table when names are added. Unknown names
// are refused, not mapped to a default.
template<typename Enum, size_t N>
Enum byName(const Value &value, const char *const (&names)[N], const char *what)
{
    if (!message_text::isText(value))
        refuse(what);
    const QString name = text(value);
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return static_cast<Enum>(i);
    }
    refuse(what);
}

} // namespace

// No level travels as null, which toLevel turns back into an empty optional; it is distinct from
// the level named "ignore".
Value fromLevel(std::optional<EmergencyLevel> level)
{
    if (!level)
        return nullptr;
    return levelNames[static_cast<int>(*level)];
}

std::optional<EmergencyLevel> toLevel(const Value &value)
{
    if (value.is_null())
        return std::nullopt;
    return byName<EmergencyLevel>(value, levelNames, "同步级别");
}

Value fromStatus(DocumentStatus status)
{
    return statusNames[static_cast<int>(status)];
}

DocumentStatus toStatus(const Value &value)
{
    return byName<DocumentStatus>(value, statusNames, "文档状态");
}

Value fromCloudStat(const CloudStat &stat)
{
    return {{"totalSize", stat.totalSize}, {"usageSize", stat.usageSize}};
}

CloudStat toCloudStat(const Value &value)
{
    constexpr const char *what = "云空间";
    if (!value.is_object())
        refuse(what);
    return CloudStat {integerField(value, "totalSize", what), integerField(value, "usageSize", what)};
}

// Sent as an array without names: status at 0, records at 1, the local flag at 2. toStatusNotice
// reads by the same positions.
Value fromStatusNotice(const StatusNotice &notice)
{
    return Value::array({fromStatus(notice.status), fromList(notice.records, fromClient), notice.local});
}

StatusNotice toStatusNotice(const Value &value)
{
    constexpr const char *what = "文档状态通知";
    // The size is tested before value[2] is touched, as indexing past the end of a const array is
    // undefined. Further elements after the third are ignored.
    if (!value.is_array() || value.size() < 3 || !value[2].is_boolean())
        refuse(what);
    StatusNotice notice;
    notice.status = toStatus(value[0]);
    notice.records = toList(value[1], toClient);
    notice.local = value[2].get<bool>();
    return notice;
}

Value fromIds(const QList<std::int64_t> &ids)
{
    Value list = Value::array();
    for (std::int64_t id : ids)
        list.push_back(id);
    return list;
}

QList<std::int64_t> toIds(const Value &value)
{
    if (!value.is_array())
        refuse("ID列表");
    QList<std::int64_t> ids;
    ids.reserve(qsizetype(value.size()));
    for (const Value &item : value) {
        // One item that isn't an integer refuses the whole list, so a caller never works on part
        // of the ids.
        if (!isInteger(item))
            refuse("ID列表");
        ids.append(item.get<std::int64_t>());
    }
    return ids;
}

// Order and duplicates are kept, and an empty list gives an empty array, not null.
Value fromTexts(const QStringList &texts)
{
    Value list = Value::array();
    for (const QString &item : texts)
        list.push_back(message_text::from(item));
    return list;
}

} // namespace document_message
