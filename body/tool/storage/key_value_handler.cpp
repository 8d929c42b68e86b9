#include "tool/storage/key_value_handler.h"

#include "tool/storage/local_value_storage.h"
#include "tool/tasks/task_params.h"
#include "tool/tasks/task_sender.h"
#include "util/app_exception.h"
#include "util/message_text.h"

using Json = nlohmann::ordered_json;

namespace {

[[noreturn]] void wrongParameter(const QString &function, qsizetype index)
{
    throw TaskParameterTypeError(QStringLiteral("kv.%1 的第%2个参数类型错误").arg(function).arg(index + 1));
}

const Json &param(const Json &params, const QString &function, qsizetype index)
{
    if (!params.is_array() || qsizetype(params.size()) <= index)
        throw MissingTaskParameter(index);
    return params[size_t(index)];
}

bool hasParam(const Json &params, qsizetype index)
{
    return params.is_array() && qsizetype(params.size()) > index && !params[size_t(index)].is_null();
}

QString text(const Json &params, const QString &function, qsizetype index)
{
    const Json &value = param(params, function, index);
    if (!message_text::isText(value))
        wrongParameter(function, index);
    return message_text::toQString(value);
}

qint64 integer(const Json &params, const QString &function, qsizetype index)
{
    const Json &value = param(params, function, index);
    if (!value.is_number_integer())
        wrongParameter(function, index);
    return value.get<qint64>();
}

// An object of keys and integer values.
QList<std::pair<QString, qint64>> integers(const Json &params, const QString &function, qsizetype index)
{
    const Json &value = param(params, function, index);
    if (!value.is_object())
        wrongParameter(function, index);
    QList<std::pair<QString, qint64>> values;
    for (const auto &[key, item] : value.items()) {
        if (!item.is_number_integer())
            wrongParameter(function, index);
        values.append({QString::fromStdString(key), item.get<qint64>()});
    }
    return values;
}

bool boolean(const Json &params, const QString &function, qsizetype index)
{
    const Json &value = param(params, function, index);
    if (!value.is_boolean())
        wrongParameter(function, index);
    return value.get<bool>();
}

QStringList textList(const Json &params, const QString &function, qsizetype index)
{
    const Json &value = param(params, function, index);
    if (!value.is_array())
        wrongParameter(function, index);
    QStringList list;
    for (const Json &item : value) {
        if (!message_text::isText(item))
            wrongParameter(function, index);
        list.append(message_text::toQString(item));
    }
    return list;
}

Json listJson(const QStringList &list)
{
    Json array = Json::array();
    for (const QString &item : list)
        array.push_back(item.toStdString());
    return array;
}

template<typename T> Json optionalJson(const std::optional<T> &value)
{
    if (!value)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return value->toStdString();
    else if constexpr (std::is_same_v<T, QStringList>)
        return listJson(*value);
    else
        return *value;
}

TaskSender &sender()
{
    TaskSender *current = workTaskSender();
    if (!current)
        throw AppException(QStringLiteral("工作线程未连接"));
    return *current;
}

QCoro::Task<Json> send(QString function, Json params)
{
    TaskSender &bridge = sender();
    auto pending = bridge.executeTask(KeyValueHandler::handlerName, std::move(function), std::move(params));
    Json answer = co_await std::move(pending);
    co_return answer;
}

bool answerBool(const Json &answer)
{
    if (!answer.is_boolean())
        throw AppException(QStringLiteral("kv 的结果类型错误"));
    return answer.get<bool>();
}

} // namespace

KeyValueHandler::KeyValueHandler(LocalValueStorage &store)
    : _store(store)
{ }

QCoro::Task<Json> KeyValueHandler::execute(QString function, Json params)
{
    const QString &f = function;
    // The store's writes keep references to their arguments while they wait: name them first.
    if (f == QLatin1String("setString")) {
        const QString key = text(params, f, 0);
        const QString value = text(params, f, 1);
        const bool done = co_await _store.setString(key, value);
        co_return done;
    }
    if (f == QLatin1String("setInt")) {
        const QString key = text(params, f, 0);
        const bool done = co_await _store.setInt(key, integer(params, f, 1));
        co_return done;
    }
    if (f == QLatin1String("setInts")) {
        const QList<std::pair<QString, qint64>> values = integers(params, f, 0);
        const bool done = co_await _store.setInts(values);
        co_return done;
    }
    if (f == QLatin1String("setBool")) {
        const QString key = text(params, f, 0);
        const bool done = co_await _store.setBool(key, boolean(params, f, 1));
        co_return done;
    }
    if (f == QLatin1String("setStringList")) {
        const QString key = text(params, f, 0);
        const QStringList value = textList(params, f, 1);
        const bool done = co_await _store.setStringList(key, value);
        co_return done;
    }
    if (f == QLatin1String("getString"))
        co_return optionalJson(_store.getString(text(params, f, 0)));
    if (f == QLatin1String("getInt"))
        co_return optionalJson(_store.getInt(text(params, f, 0)));
    if (f == QLatin1String("getBool"))
        co_return optionalJson(_store.getBool(text(params, f, 0)));
    if (f == QLatin1String("getStringList"))
        co_return optionalJson(_store.getStringList(text(params, f, 0)));

    const bool save = hasParam(params, 2) && boolean(params, f, 2);
    if (f == QLatin1String("optString")) {
        auto fallback = hasParam(params, 1) ? std::optional(text(params, f, 1)) : std::nullopt;
        co_return _store.optString(text(params, f, 0), fallback, save).toStdString();
    }
    if (f == QLatin1String("optInt")) {
        auto fallback = hasParam(params, 1) ? std::optional(integer(params, f, 1)) : std::nullopt;
        co_return _store.optInt(text(params, f, 0), fallback, save);
    }
    if (f == QLatin1String("optBool")) {
        auto fallback = hasParam(params, 1) ? std::optional(boolean(params, f, 1)) : std::nullopt;
        co_return _store.optBool(text(params, f, 0), fallback, save);
    }
    if (f == QLatin1String("optStringList")) {
        auto fallback = hasParam(params, 1) ? std::optional(textList(params, f, 1)) : std::nullopt;
        co_return listJson(_store.optStringList(text(params, f, 0), fallback, save));
    }
    if (f == QLatin1String("containsKey"))
        co_return _store.containsKey(text(params, f, 0));
    if (f == QLatin1String("remove")) {
        const QString key = text(params, f, 0);
        const bool done = co_await _store.remove(key);
        co_return done;
    }
    if (f == QLatin1String("clearAll")) {
        const bool done = co_await _store.clearAll();
        co_return done;
    }
    throw AppException(handlerName + QStringLiteral("处理器未找到") + function + QStringLiteral("方法"));
}

QCoro::Task<bool> KeyValueHandler::optBool(QString key)
{
    auto pending = send(QStringLiteral("optBool"), Json::array({key.toStdString(), false, false}));
    const Json answer = co_await std::move(pending);
    co_return answerBool(answer);
}

QCoro::Task<qint64> KeyValueHandler::optInt(QString key)
{
    auto pending = send(QStringLiteral("optInt"), Json::array({key.toStdString(), 0, false}));
    const Json answer = co_await std::move(pending);
    if (!answer.is_number_integer())
        throw AppException(QStringLiteral("kv 的结果类型错误"));
    co_return answer.get<qint64>();
}

QCoro::Task<bool> KeyValueHandler::setInt(QString key, qint64 value)
{
    auto pending = send(QStringLiteral("setInt"), Json::array({key.toStdString(), value}));
    const Json answer = co_await std::move(pending);
    co_return answerBool(answer);
}

QCoro::Task<bool> KeyValueHandler::setInts(QList<std::pair<QString, qint64>> values)
{
    Json object = Json::object();
    for (const auto &[key, value] : values)
        object[key.toStdString()] = value;
    auto pending = send(QStringLiteral("setInts"), Json::array({std::move(object)}));
    const Json answer = co_await std::move(pending);
    co_return answerBool(answer);
}

QCoro::Task<bool> KeyValueHandler::setBool(QString key, bool value)
{
    auto pending = send(QStringLiteral("setBool"), Json::array({key.toStdString(), value}));
    const Json answer = co_await std::move(pending);
    co_return answerBool(answer);
}

QCoro::Task<bool> KeyValueHandler::setString(QString key, QString value)
{
    auto pending = send(QStringLiteral("setString"), Json::array({key.toStdString(), value.toStdString()}));
    const Json answer = co_await std::move(pending);
    co_return answerBool(answer);
}

QCoro::Task<std::optional<QString>> KeyValueHandler::getString(QString key)
{
    auto pending = send(QStringLiteral("getString"), Json::array({key.toStdString()}));
    const Json answer = co_await std::move(pending);
    if (answer.is_null())
        co_return std::nullopt;
    if (!message_text::isText(answer))
        throw AppException(QStringLiteral("kv 的结果类型错误"));
    co_return message_text::toQString(answer);
}

QCoro::Task<bool> KeyValueHandler::remove(QString key)
{
    auto pending = send(QStringLiteral("remove"), Json::array({key.toStdString()}));
    const Json answer = co_await std::move(pending);
    co_return answerBool(answer);
}
