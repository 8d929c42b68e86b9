#include "util/message_text.h"

#include "util/utf8_text.h"

using Json = nlohmann::ordered_json;

namespace message_text {

Json from(const QString &text)
{
    // constData(), not utf16(): that one rewrites a string over data Qt does not own (a literal, a
    // borrowed slice) behind the caller's const, which another thread may be reading.
    const auto *begin = reinterpret_cast<const std::uint8_t *>(text.constData());
    std::vector<std::uint8_t> units(begin, begin + text.size() * sizeof(char16_t));
    return Json::binary(std::move(units), subtype);
}

bool isText(const Json &value)
{
    if (value.is_string())
        return true;
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == subtype;
}

bool isBytes(const Json &value)
{
    return value.is_binary() && !isText(value);
}

QString toQString(const Json &value)
{
    if (value.is_string()) {
        const auto &utf8 = value.get_ref<const std::string &>();
        return utf8_text::decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    }
    if (!isText(value))
        return {};
    const auto &units = value.get_binary();
    return QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size() / sizeof(char16_t)));
}

Json readable(const Json &value)
{
    if (isText(value) && value.is_binary())
        return toQString(value).toStdString();
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json &item : value)
            list.push_back(readable(item));
        return list;
    }
    if (value.is_object()) {
        Json map = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            map[it.key()] = readable(it.value());
        return map;
    }
    return value;
}

} // namespace message_text
