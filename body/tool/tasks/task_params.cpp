/*
 * Reads the positional parameters of one call from a JSON array, checking each kind before
 * converting it. Required readers fetch through at(), which throws for an absent position, and
 * report a wrong kind through wrongType(). The list readers start from list() and check item by
 * item, while the optional ones ask has() first and then use the required reader.
 */
#include "tool/tasks/task_params.h"

#include "util/message_text.h"

#include <limits>

using Json = nlohmann::ordered_json;

// The index counts from zero but the message from one: index 0 is reported as parameter 1.
MissingTaskParameter::MissingTaskParameter(qsizetype index)
    : AppException(QStringLiteral("缺少第%1个参数").arg(index + 1))
    , _index(index)
{ }

TaskParams::TaskParams(QString owner, QString function, const Json &params, bool namesKind)
    : _owner(std::move(owner))
    , _function(std::move(function))
    , _params(params)
    , _namesKind(namesKind)
{ }

// Parameters that are not an array count as none, so at(0) then throws MissingTaskParameter.
qsizetype TaskParams::size() const
{
    return _params.is_array() ? qsizetype(_params.size()) : 0;
}

// An explicit null counts as absent: for [5, null], has(0) is true, while has(1) and has(2) are
// false.
bool TaskParams::has(qsizetype index) const
{
    return index < size() && !_params[size_t(index)].is_null();
}

// A null inside the array is returned as it is; the typed readers then reject it as a wrong kind.
const Json &TaskParams::at(qsizetype index) const
{
    if (index < 0 || index >= size())
        throw MissingTaskParameter(index);
    return _params[size_t(index)];
}

// Throws on both paths, so readers can convert right after their check.
void TaskParams::wrongType(qsizetype index, const char *expected) const
{
    if (!_namesKind) {
        throw TaskParameterTypeError(
            QStringLiteral("%1.%2 的第%3个参数类型错误").arg(_owner, _function).arg(index + 1));
    }
    throw TaskParameterTypeError(QStringLiteral("%1.%2 的第%3个参数类型错误，应为%4")
                                     .arg(_owner, _function)
                                     .arg(index + 1)
                                     .arg(QString::fromUtf8(expected)));
}

namespace {

bool isInteger(const Json &value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return true;
    return value.is_number_unsigned() && value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
}

} // namespace

qint64 TaskParams::integer(qsizetype index) const
{
    const Json &value = at(index);
    if (!isInteger(value))
        wrongType(index, "整数");
    return value.get<qint64>();
}

bool TaskParams::boolean(qsizetype index) const
{
    const Json &value = at(index);
    if (!value.is_boolean())
        wrongType(index, "布尔值");
    return value.get<bool>();
}

QString TaskParams::text(qsizetype index) const
{
    const Json &value = at(index);
    if (!message_text::isText(value))
        wrongType(index, "文本");
    return message_text::toQString(value);
}

QByteArray TaskParams::bytes(qsizetype index) const
{
    const Json &value = at(index);
    if (!message_text::isBytes(value))
        wrongType(index, "字节");
    const auto &binary = value.get_binary();
    return QByteArray(reinterpret_cast<const char *>(binary.data()), qsizetype(binary.size()));
}

// Returns a reference into the parameters, not a copy, so it must not outlive them.
const Json &TaskParams::list(qsizetype index) const
{
    const Json &value = at(index);
    if (!value.is_array())
        wrongType(index, "列表");
    return value;
}

// One bad item fails the whole read, and the error gives the list's position among the parameters,
// not the item's.
QList<std::int64_t> TaskParams::integers(qsizetype index) const
{
    const Json &value = list(index);
    QList<std::int64_t> result;
    result.reserve(qsizetype(value.size()));
    for (const Json &item : value) {
        if (!isInteger(item))
            wrongType(index, "整数列表");
        result.append(item.get<std::int64_t>());
    }
    return result;
}

QStringList TaskParams::texts(qsizetype index) const
{
    const Json &value = list(index);
    QStringList result;
    result.reserve(qsizetype(value.size()));
    for (const Json &item : value) {
        if (!message_text::isText(item))
            wrongType(index, "文本列表");
        result.append(message_text::toQString(item));
    }
    return result;
}

// Only an absent or null parameter gives nullopt; a present one of the wrong kind still throws.
std::optional<qint64> TaskParams::optionalInteger(qsizetype index) const
{
    if (!has(index))
        return std::nullopt;
    return integer(index);
}

std::optional<bool> TaskParams::optionalBoolean(qsizetype index) const
{
    if (!has(index))
        return std::nullopt;
    return boolean(index);
}

std::optional<QString> TaskParams::optionalText(qsizetype index) const
{
    if (!has(index))
        return std::nullopt;
    return text(index);
}

std::optional<QStringList> TaskParams::optionalTexts(qsizetype index) const
{
    if (!has(index))
        return std::nullopt;
    return texts(index);
}
