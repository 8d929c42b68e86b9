#pragma once

#include "entity/dto/dto_parse_error.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

using Json = nlohmann::ordered_json;

// Reading and writing the fields of server data objects. "required" fails on a missing key, a null or
// a value of another type; "opt" gives nothing for a missing key or null; "or" gives the default
// then. A present value of another type always fails.
namespace JsonFields {

// Outside JSON (answers, cache files, texts inside answers) nests no deeper than this.
inline constexpr int maxOutsideDepth = 512;
// The JSON text, or nothing when it is not JSON or nests deeper than maxOutsideDepth.
std::optional<Json> parseOutside(std::string_view text);

QString toQString(const std::string &text);
std::string toStd(const QString &text);
Json text(const QString &value);
Json text(const std::optional<QString> &value);
Json integer(const std::optional<qint64> &value);
Json textList(const QStringList &values);

void requireObject(const Json &json, const char *what);

QString requiredText(const Json &json, const char *key);
std::optional<QString> optText(const Json &json, const char *key);
QString textOr(const Json &json, const char *key, const QString &fallback);

qint64 requiredInt(const Json &json, const char *key);
std::optional<qint64> optInt(const Json &json, const char *key);
qint64 intOr(const Json &json, const char *key, qint64 fallback);

bool requiredFlag(const Json &json, const char *key);
std::optional<bool> optFlag(const Json &json, const char *key);

double requiredReal(const Json &json, const char *key);

const Json &requiredObject(const Json &json, const char *key);
const Json *optObject(const Json &json, const char *key);
const Json &requiredArray(const Json &json, const char *key);
const Json *optArray(const Json &json, const char *key);

QStringList requiredTextList(const Json &json, const char *key);
std::optional<QStringList> optTextList(const Json &json, const char *key);

// Reads every element of an array with the element's parser; each element must be an object.
template<typename T, typename Parse> std::vector<T> objectList(const Json &array, Parse parse)
{
    std::vector<T> result;
    result.reserve(array.size());
    for (const auto &item : array) {
        requireObject(item, "列表元素");
        result.push_back(parse(item));
    }
    return result;
}

template<typename T> Json toJsonList(const std::vector<T> &items)
{
    Json result = Json::array();
    for (const auto &item : items)
        result.push_back(item.toJson());
    return result;
}

} // namespace JsonFields
