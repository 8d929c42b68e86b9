#include "tool/storage/key_value_handler.h"

#include "tool/storage/key_value_calls.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/ui_call.h"
#include "util/app_exception.h"

namespace {

using Calls = KeyValueCalls;

// The store's writes keep references to their arguments while they wait: each runs in a frame of
// its own that holds them.
QCoro::Task<bool> writeString(LocalValueStorage &store, QString key, QString value)
{
    const bool done = co_await store.setString(key, value);
    co_return done;
}

QCoro::Task<bool> writeInt(LocalValueStorage &store, QString key, qint64 value)
{
    const bool done = co_await store.setInt(key, value);
    co_return done;
}

QCoro::Task<bool> writeInts(LocalValueStorage &store, QList<std::pair<QString, qint64>> values)
{
    const bool done = co_await store.setInts(values);
    co_return done;
}

QCoro::Task<bool> writeBool(LocalValueStorage &store, QString key, bool value)
{
    const bool done = co_await store.setBool(key, value);
    co_return done;
}

QCoro::Task<bool> writeStringList(LocalValueStorage &store, QString key, QStringList value)
{
    const bool done = co_await store.setStringList(key, value);
    co_return done;
}

QCoro::Task<bool> writeChange(
    LocalValueStorage &store, QList<std::pair<QString, qint64>> values, QStringList removed)
{
    const bool done = co_await store.change(values, removed);
    co_return done;
}

QCoro::Task<bool> removeKey(LocalValueStorage &store, QString key)
{
    const bool done = co_await store.remove(key);
    co_return done;
}

std::optional<PlainText> plain(const std::optional<QString> &text)
{
    return text ? std::optional<PlainText>(*text) : std::nullopt;
}

std::optional<PlainTexts> plain(const std::optional<QStringList> &texts)
{
    return texts ? std::optional<PlainTexts>(*texts) : std::nullopt;
}

std::optional<QString> unwrapped(const std::optional<PlainText> &text)
{
    return text ? std::optional<QString>(text->text) : std::nullopt;
}

std::optional<QStringList> unwrapped(const std::optional<PlainTexts> &texts)
{
    return texts ? std::optional<QStringList>(texts->texts) : std::nullopt;
}

} // namespace

KeyValueHandler::KeyValueHandler(LocalValueStorage &store)
    : _calls(handlerName, false)
{
    registerOn(_calls, store);
}

void KeyValueHandler::registerOn(CallTable &table, LocalValueStorage &store)
{
    LocalValueStorage *s = &store;
    table.on<Calls::SetString>([s](QString key, QString value) { return writeString(*s, key, value); });
    table.on<Calls::SetInt>([s](QString key, qint64 value) { return writeInt(*s, key, value); });
    table.on<Calls::SetInts>([s](QList<std::pair<QString, qint64>> values) { return writeInts(*s, values); });
    table.on<Calls::Change>([s](QList<std::pair<QString, qint64>> values, QStringList removed) {
        return writeChange(*s, values, removed);
    });
    table.on<Calls::SetBool>([s](QString key, bool value) { return writeBool(*s, key, value); });
    table.on<Calls::SetStringList>(
        [s](QString key, QStringList value) { return writeStringList(*s, key, value); });
    table.on<Calls::GetString>([s](const QString &key) { return plain(s->getString(key)); });
    table.on<Calls::GetInt>([s](const QString &key) { return s->getInt(key); });
    table.on<Calls::GetBool>([s](const QString &key) { return s->getBool(key); });
    table.on<Calls::GetStringList>([s](const QString &key) { return plain(s->getStringList(key)); });
    table.on<Calls::OptString>(
        [s](const QString &key, const std::optional<PlainText> &fallback, std::optional<bool> save) {
            return PlainText(s->optString(key, unwrapped(fallback), save.value_or(false)));
        });
    table.on<Calls::OptInt>(
        [s](const QString &key, std::optional<qint64> fallback, std::optional<bool> save) {
            return s->optInt(key, fallback, save.value_or(false));
        });
    table.on<Calls::OptBool>([s](const QString &key, std::optional<bool> fallback, std::optional<bool> save) {
        return s->optBool(key, fallback, save.value_or(false));
    });
    table.on<Calls::OptStringList>(
        [s](const QString &key, const std::optional<PlainTexts> &fallback, std::optional<bool> save) {
            return PlainTexts(s->optStringList(key, unwrapped(fallback), save.value_or(false)));
        });
    table.on<Calls::ContainsKey>([s](const QString &key) { return s->containsKey(key); });
    table.on<Calls::Remove>([s](QString key) { return removeKey(*s, key); });
    table.on<Calls::ClearAll>([s] { return s->clearAll(); });
}

QCoro::Task<TaskValue> KeyValueHandler::execute(QString function, TaskValue params)
{
    return _calls.handle(std::move(function), std::move(params));
}

QCoro::Task<bool> KeyValueHandler::optBool(QString key)
{
    return callUi<Calls::OptBool>(std::move(key), false, false);
}

QCoro::Task<qint64> KeyValueHandler::optInt(QString key)
{
    return callUi<Calls::OptInt>(std::move(key), qint64(0), false);
}

QCoro::Task<bool> KeyValueHandler::setInt(QString key, qint64 value)
{
    return callUi<Calls::SetInt>(std::move(key), value);
}

QCoro::Task<bool> KeyValueHandler::setInts(QList<std::pair<QString, qint64>> values)
{
    return callUi<Calls::SetInts>(std::move(values));
}

QCoro::Task<bool> KeyValueHandler::change(QList<std::pair<QString, qint64>> values, QStringList removed)
{
    return callUi<Calls::Change>(std::move(values), std::move(removed));
}

QCoro::Task<bool> KeyValueHandler::setBool(QString key, bool value)
{
    return callUi<Calls::SetBool>(std::move(key), value);
}

QCoro::Task<bool> KeyValueHandler::setString(QString key, QString value)
{
    return callUi<Calls::SetString>(std::move(key), std::move(value));
}

QCoro::Task<std::optional<QString>> KeyValueHandler::getString(QString key)
{
    auto asking = callUi<Calls::GetString>(std::move(key));
    const std::optional<PlainText> value = co_await std::move(asking);
    co_return unwrapped(value);
}

QCoro::Task<bool> KeyValueHandler::remove(QString key)
{
    return callUi<Calls::Remove>(std::move(key));
}
