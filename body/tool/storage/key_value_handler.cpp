/*
 * Connects the worker bridge to the settings store, in two halves that share the call types of
 * KeyValueCalls. registerOn() fills a call table with handlers that run on the given store and
 * convert between Qt's strings and the wrappers PlainText and PlainTexts. The static operations
 * for the worker hold no store: they send the same calls through callUi() and give back a task for
 * the answer.
 */
#include "tool/storage/key_value_handler.h"

#include "tool/storage/key_value_calls.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/ui_call.h"
#include "util/app_exception.h"

namespace {

// The store's writes keep references to their arguments while they wait: each runs in a frame of
// its own that holds them.
QCoro::Task<bool> writeString(LocalValueStorage &store, QString key, QString value)
{
    // The frame holds the strings but only refers to the store, which therefore has to last until
    // the write has ended.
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
    // The whole list goes to the store in one call; a loop over setInt() would be separate writes,
    // of which some could fail after others had succeeded.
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

QCoro::Task<bool> removeKey(LocalValueStorage &store, QString key)
{
    const bool done = co_await store.remove(key);
    co_return done;
}

std::optional<PlainText> plain(const std::optional<QString> &text)
{
    // An empty string stays a set value; only an absent one becomes none. The explicit optional is
    // needed because a bare string and std::nullopt have no common type for the conditional.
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
    // The handlers below each copy this pointer, which owns nothing, so none of them may run once
    // the store is gone.
    LocalValueStorage *s = &store;
    // The handler returns the task without waiting for it. writeString() takes copies into its own
    // frame, so the parameters of the lambda may end before the write does.
    table.on<KeyValueCalls::SetString>(
        [s](QString key, QString value) { return writeString(*s, key, value); });
    table.on<KeyValueCalls::SetInt>([s](QString key, qint64 value) { return writeInt(*s, key, value); });
    table.on<KeyValueCalls::SetInts>(
        [s](QList<std::pair<QString, qint64>> values) { return writeInts(*s, values); });
    table.on<KeyValueCalls::SetBool>([s](QString key, bool value) { return writeBool(*s, key, value); });
    table.on<KeyValueCalls::SetStringList>(
        [s](QString key, QStringList value) { return writeStringList(*s, key, value); });
    // Reads are answered at once, with no task to wait for, so a reference to the key is enough
    // here.
    table.on<KeyValueCalls::GetString>([s](const QString &key) { return plain(s->getString(key)); });
    table.on<KeyValueCalls::GetInt>([s](const QString &key) { return s->getInt(key); });
    table.on<KeyValueCalls::GetBool>([s](const QString &key) { return s->getBool(key); });
    table.on<KeyValueCalls::GetStringList>([s](const QString &key) { return plain(s->getStringList(key)); });
    // A call without `save` counts as false, and a missing fallback is handed on as none, so that
    // the store and not this handler picks the value for it.
    table.on<KeyValueCalls::OptString>(
        [s](const QString &key, const std::optional<PlainText> &fallback, std::optional<bool> save) {
            return PlainText(s->optString(key, unwrapped(fallback), save.value_or(false)));
        });
    table.on<KeyValueCalls::OptInt>(
        [s](const QString &key, std::optional<qint64> fallback, std::optional<bool> save) {
            return s->optInt(key, fallback, save.value_or(false));
        });
    table.on<KeyValueCalls::OptBool>(
        [s](const QString &key, std::optional<bool> fallback, std::optional<bool> save) {
            return s->optBool(key, fallback, save.value_or(false));
        });
    table.on<KeyValueCalls::OptStringList>(
        [s](const QString &key, const std::optional<PlainTexts> &fallback, std::optional<bool> save) {
            return PlainTexts(s->optStringList(key, unwrapped(fallback), save.value_or(false)));
        });
    table.on<KeyValueCalls::ContainsKey>([s](const QString &key) { return s->containsKey(key); });
    table.on<KeyValueCalls::Remove>([s](QString key) { return removeKey(*s, key); });
    // There is no argument to keep alive during a wait, so this needs no coroutine of its own as
    // the other writes do.
    table.on<KeyValueCalls::ClearAll>([s] { return s->clearAll(); });
}

QCoro::Task<TaskValue> KeyValueHandler::execute(QString function, TaskValue params)
{
    return _calls.handle(std::move(function), std::move(params));
}

QCoro::Task<bool> KeyValueHandler::optBool(QString key)
{
    // The fallback is false and nothing is saved: asking for a key that is not set does not create
    // it.
    return callUi<KeyValueCalls::OptBool>(std::move(key), false, false);
}

QCoro::Task<qint64> KeyValueHandler::optInt(QString key)
{
    // A key that is not set answers 0, the same as a stored 0; a caller that must tell them apart
    // needs another operation.
    return callUi<KeyValueCalls::OptInt>(std::move(key), qint64(0), false);
}

QCoro::Task<bool> KeyValueHandler::setInt(QString key, qint64 value)
{
    // Not a coroutine: it passes on the task made by callUi(), so a failure reaches the caller who
    // awaits that task.
    return callUi<KeyValueCalls::SetInt>(std::move(key), value);
}

QCoro::Task<bool> KeyValueHandler::setInts(QList<std::pair<QString, qint64>> values)
{
    // The list crosses as one object with the keys as its names, so a key given twice arrives once
    // with its later value: ("a", 1), ("a", 2) arrives as "a" = 2.
    return callUi<KeyValueCalls::SetInts>(std::move(values));
}

QCoro::Task<bool> KeyValueHandler::setBool(QString key, bool value)
{
    return callUi<KeyValueCalls::SetBool>(std::move(key), value);
}

QCoro::Task<bool> KeyValueHandler::setString(QString key, QString value)
{
    return callUi<KeyValueCalls::SetString>(std::move(key), std::move(value));
}

QCoro::Task<std::optional<QString>> KeyValueHandler::getString(QString key)
{
    // A coroutine, unlike its neighbours, because the answer arrives as PlainText and has to be
    // unwrapped. A key that is not set stays none and is not turned into an empty string.
    auto asking = callUi<KeyValueCalls::GetString>(std::move(key));
    const std::optional<PlainText> value = co_await std::move(asking);
    co_return unwrapped(value);
}

QCoro::Task<bool> KeyValueHandler::remove(QString key)
{
    // Ends in removeKey() on the UI side, whose bool comes back as the answer.
    return callUi<KeyValueCalls::Remove>(std::move(key));
}
