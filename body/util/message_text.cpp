/*
 * Packs texts into binary JSON values and unpacks them again. A text goes out as a copy of its
 * UTF-16 units or, when long and loans are given, as the ticket TextLoans hands out; the subtype
 * on the binary tells the two apart. Readers test that subtype before touching the bytes. On an
 * ended loan toQString() throws, while readable() puts a placeholder text in its place, so logging
 * a stale value does not fail.
 */
#include "util/message_text.h"

#include "util/app_exception.h"
#include "util/text_loans.h"
#include "util/utf8_text.h"

#include <cstring>
#include <optional>

using Json = nlohmann::ordered_json;

namespace message_text {

namespace {

bool hasSubtype(const Json &value, std::uint64_t kind)
{
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kind;
}

// The text of a lent value, none when its loan has ended or the value holds no ticket.
std::optional<QString> lentText(const Json &value)
{
    const auto &bytes = value.get_binary();
    std::uint64_t ticket = 0;
    // A ticket is exactly eight bytes, as from() writes it; any other length is treated like an
    // ended loan, so the copy below cannot read past the end.
    if (bytes.size() != sizeof ticket)
        return std::nullopt;
    std::memcpy(&ticket, bytes.data(), sizeof ticket);
    return TextLoans::borrow(ticket);
}

} // namespace

Json from(const QString &text)
{
    // constData(), not utf16(): that one rewrites a string over data Qt does not own (a literal, a
    // borrowed slice) behind the caller's const, which another thread may be reading.
    const auto *begin = reinterpret_cast<const std::uint8_t *>(text.constData());
    // size() counts UTF-16 units, so a text of 3 units becomes 6 bytes.
    std::vector<std::uint8_t> units(begin, begin + text.size() * sizeof(char16_t));
    return Json::binary(std::move(units), subtype);
}

Json from(const QString &text, TextLoans *loans)
{
    if (!loans || text.size() < lentFrom)
        return from(text);
    const std::uint64_t ticket = loans->lend(text);
    std::vector<std::uint8_t> bytes(sizeof ticket);
    std::memcpy(bytes.data(), &ticket, sizeof ticket);
    return Json::binary(std::move(bytes), lentSubtype);
}

bool isText(const Json &value)
{
    return value.is_string() || hasSubtype(value, subtype) || hasSubtype(value, lentSubtype);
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
    // This must come before the units are read: isText() holds for a ticket too, and its eight
    // bytes would pass for four characters.
    if (hasSubtype(value, lentSubtype)) {
        std::optional<QString> text = lentText(value);
        if (!text)
            throw AppException(QStringLiteral("传来的文本已失效"));
        return *std::move(text);
    }
    const auto &units = value.get_binary();
    // The division drops an odd last byte, and the constructor copies the units, so the result
    // does not depend on `value` staying alive.
    return QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size() / sizeof(char16_t)));
}

Json readable(const Json &value)
{
    if (hasSubtype(value, lentSubtype)) {
        const std::optional<QString> text = lentText(value);
        return text ? text->toStdString() : std::string("（借出的文本已失效）");
    }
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
    // Numbers, booleans, null, plain strings and binary that is not a text come back unchanged.
    return value;
}

} // namespace message_text
