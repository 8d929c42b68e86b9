/*
 * Reads typed fields out of JSON values and builds JSON values from Qt ones. A reader passes
 * through find or need, which settle whether the key is there, and then through a type check,
 * which throws DtoParseError through fail. Keys with a null count as missing throughout. The
 * readers for objects and arrays hand out references or pointers into the caller's JSON, while the
 * others return copies.
 */
#include "entity/dto/json_fields.h"

#include "util/utf8_text.h"

namespace JsonFields {

namespace {

// Both texts go into one arg call, so a percent sign inside the key is not taken for a
// placeholder. Callers rely on this never returning: they read the value right after the check.
[[noreturn]] void fail(const char *key, const char *expected)
{
    throw DtoParseError(
        QStringLiteral("数据格式错误：%1 应为%2").arg(QString::fromUtf8(key), QString::fromUtf8(expected)));
}

// Returns nullptr for a missing key and for a null alike. The pointer leads into json itself, so
// it holds only while json lives and is not changed.
const Json *find(const Json &json, const char *key)
{
    // The lookup runs on objects only: a list or a number in the place of the object fails even
    // for an optional key.
    if (!json.is_object())
        fail(key, "对象的字段");
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Turns the nullptr of find into a failure. The expected type is named here too, so a missing
// value and a wrongly typed one give the same message.
const Json &need(const Json &json, const char *key, const char *expected)
{
    const Json *value = find(json, key);
    if (!value)
        fail(key, expected);
    return *value;
}

QString asText(const Json &value, const char *key)
{
    if (!value.is_string())
        fail(key, "文本");
    return toQString(value.get_ref<const std::string &>());
}

// A number written with a fraction is refused even when it is whole: 3 passes, 3.0 does not.
qint64 asInt(const Json &value, const char *key)
{
    if (!value.is_number_integer())
        fail(key, "整数");
    return value.get<qint64>();
}

bool asFlag(const Json &value, const char *key)
{
    if (!value.is_boolean())
        fail(key, "布尔值");
    return value.get<bool>();
}

// One element that is not text, a null included, fails the whole list; the message then carries
// the key of the list, not the position.
QStringList asTextList(const Json &value, const char *key)
{
    if (!value.is_array())
        fail(key, "列表");
    QStringList result;
    for (const auto &item : value)
        result << asText(item, key);
    return result;
}

} // namespace

std::optional<Json> parseOutside(std::string_view text)
{
    // The parser keeps its own stack, but copying or printing a value recurses: deeper nests are
    // refused while parsing, and nothing of them is built.
    bool tooDeep = false;
    // The outermost object or list opens at depth 0, so with a limit of 512 the depths 0 to 511
    // pass and the 513th level, at depth 512, sets the flag. From then on each event is refused.
    const Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json &) {
        const bool opens
            = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= maxOutsideDepth)
            tooDeep = true;
        return !tooDeep;
    };
    // The last argument turns exceptions off: broken text comes back as a discarded value instead.
    Json value = Json::parse(text.begin(), text.end(), limit, false);
    // The flag is needed beside the discarded check, because refusing an inner value only drops it
    // and can leave an outer value that looks complete. The text "null" is valid JSON and gives a
    // present value that holds null.
    if (tooDeep || value.is_discarded())
        return std::nullopt;
    return value;
}

QString toQString(const std::string &text)
{
    return utf8_text::decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

Json text(const QString &value)
{
    return toStd(value);
}

// An absent text becomes null and the key stays in the output; find reads that null as missing
// again, so the absence survives a round trip. An empty text stays "".
Json text(const std::optional<QString> &value)
{
    return value ? Json(toStd(*value)) : Json();
}

Json integer(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json();
}

// Starting from an array makes an empty list come out as [] and not as null.
Json textList(const QStringList &values)
{
    Json result = Json::array();
    for (const auto &value : values)
        result.push_back(toStd(value));
    return result;
}

// The second argument is only the name that the error message shows, not a key that is looked up.
void requireObject(const Json &json, const char *what)
{
    if (!json.is_object())
        fail(what, "对象");
}

QString requiredText(const Json &json, const char *key)
{
    return asText(need(json, key, "文本"), key);
}

std::optional<QString> optText(const Json &json, const char *key)
{
    const Json *value = find(json, key);
    if (!value)
        return std::nullopt;
    return asText(*value, key);
}

// The fallback covers a missing key or null only: a number under the key still fails in optText.
QString textOr(const Json &json, const char *key, const QString &fallback)
{
    return optText(json, key).value_or(fallback);
}

qint64 requiredInt(const Json &json, const char *key)
{
    return asInt(need(json, key, "整数"), key);
}

std::optional<qint64> optInt(const Json &json, const char *key)
{
    const Json *value = find(json, key);
    if (!value)
        return std::nullopt;
    return asInt(*value, key);
}

qint64 intOr(const Json &json, const char *key, qint64 fallback)
{
    return optInt(json, key).value_or(fallback);
}

bool requiredFlag(const Json &json, const char *key)
{
    return asFlag(need(json, key, "布尔值"), key);
}

std::optional<bool> optFlag(const Json &json, const char *key)
{
    const Json *value = find(json, key);
    if (!value)
        return std::nullopt;
    return asFlag(*value, key);
}

// Takes whole numbers as well, so 1 is read as 1.0.
double requiredReal(const Json &json, const char *key)
{
    const Json &value = need(json, key, "数字");
    if (!value.is_number())
        fail(key, "数字");
    return value.get<double>();
}

// The reference points into json, so the caller must keep json alive while using it and must not
// pass a temporary.
const Json &requiredObject(const Json &json, const char *key)
{
    const Json &value = need(json, key, "对象");
    if (!value.is_object())
        fail(key, "对象");
    return value;
}

// A nullptr means missing or null; a value of another type throws, so a caller needs to test only
// for nullptr.
const Json *optObject(const Json &json, const char *key)
{
    const Json *value = find(json, key);
    if (value && !value->is_object())
        fail(key, "对象");
    return value;
}

const Json &requiredArray(const Json &json, const char *key)
{
    const Json &value = need(json, key, "列表");
    if (!value.is_array())
        fail(key, "列表");
    return value;
}

const Json *optArray(const Json &json, const char *key)
{
    const Json *value = find(json, key);
    if (value && !value->is_array())
        fail(key, "列表");
    return value;
}

QStringList requiredTextList(const Json &json, const char *key)
{
    return asTextList(need(json, key, "列表"), key);
}

std::optional<QStringList> optTextList(const Json &json, const char *key)
{
    const Json *value = find(json, key);
    if (!value)
        return std::nullopt;
    return asTextList(*value, key);
}

} // namespace JsonFields
