/*
 * Keeps typed settings in a hash on the UI thread and saves the whole set as one JSON file through
 * a single writer thread. preInit() has to complete first: it reads the file in the background,
 * fills the hash through load() and fromJson(), and lets migrate() rename old keys. Reads go
 * through find() and are answered from memory. Setters and removals change the hash, then await
 * persist(), which leaves a snapshot in Pending, the mutex-guarded state shared with the writer,
 * where a job turns it into bytes with serialize() and writes them.
 */
#include "tool/storage/local_value_storage.h"

#include "tool/app/recovery_notices.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "tool/tasks/detach_logged.h"
#include "util/damaged_file.h"
#include "util/global_slate.h"
#include "util/safe_save.h"
#include "util/ui_thread.h"
#include "util/utf8_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Indexed by Value::index(), so the order must match the alternatives of the variant: index 3 is
// QString and reads "string" here. The names are also the tags in the file and are compared
// literally in fromJson(); changing one makes stored values of that type unreadable.
const char *const typeNames[] = {"int", "bool", "double", "string", "stringList"};

// Settings that older versions wrote under other names, moved once when "master_uid" is present.
const char *const renamedKeys[][2] = {
    {"master_uid", "MasterUid"},
    {"editor_background", "EditorBackground"},
    {"auto_backup_value", "AutoSnapshot"},
    {"auto_backup_duration", "AutoSnapshotDuration"},
    {"web_dav_config", "WebDavConfig"},
    {"web_dav_only_wifi", "WebDavOnlyWifi"},
    {"keyKeepRecent", "KeepRecent"},
};

// Wraps a value in an object with one member whose name is its type, so the integer 5 becomes
// {"int": 5} and the real 5 becomes {"double": 5.0}. The tag lets fromJson() restore the same
// alternative instead of guessing it from the JSON number.
Json toJson(const LocalValueStorage::Value &value)
{
    Json entry = Json::object();
    const std::string type = typeNames[value.index()];
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                entry[type] = v.toStdString();
            } else if constexpr (std::is_same_v<T, QStringList>) {
                Json list = Json::array();
                for (const QString &item : v)
                    list.push_back(item.toStdString());
                entry[type] = std::move(list);
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no infinity or NaN: those are written as words.
                if (std::isnan(v))
                    entry[type] = "NaN";
                else if (std::isinf(v))
                    entry[type] = v > 0 ? "Infinity" : "-Infinity";
                else
                    entry[type] = v;
            } else {
                // Only qint64 and bool get here; both have a JSON form of their own.
                entry[type] = v;
            }
        },
        value);
    return entry;
}

// The inverse of toJson(). An unknown tag, a tag that does not fit its value, or an object with
// more or fewer than one member gives nullopt, which makes load() drop that one setting and keep
// the others.
std::optional<LocalValueStorage::Value> fromJson(const Json &entry)
{
    if (!entry.is_object() || entry.size() != 1)
        return std::nullopt;
    const std::string &type = entry.begin().key();
    const Json &v = entry.begin().value();
    if (type == "int" && v.is_number_integer())
        return LocalValueStorage::Value(std::in_place_index<0>, v.get<qint64>());
    if (type == "bool" && v.is_boolean())
        return LocalValueStorage::Value(std::in_place_index<1>, v.get<bool>());
    // Accepts whole numbers too, so a hand-written {"double": 3} reads as 3.0. The "int" case is
    // stricter: {"int": 3.0} is refused.
    if (type == "double" && v.is_number())
        return LocalValueStorage::Value(std::in_place_index<2>, v.get<double>());
    if (type == "double" && v.is_string()) {
        const std::string &word = v.get_ref<const std::string &>();
        if (word == "NaN")
            return LocalValueStorage::Value(std::in_place_index<2>, std::numeric_limits<double>::quiet_NaN());
        if (word == "Infinity" || word == "-Infinity") {
            const double infinity = std::numeric_limits<double>::infinity();
            return LocalValueStorage::Value(
                std::in_place_index<2>, word == "Infinity" ? infinity : -infinity);
        }
    }
    if (type == "string" && v.is_string())
        return LocalValueStorage::Value(
            std::in_place_index<3>, utf8_text::decode(v.get_ref<const std::string &>()));
    if (type == "stringList" && v.is_array()) {
        QStringList list;
        for (const Json &item : v) {
            // One item that is not text rejects the whole list, so a shortened list is never taken
            // for the stored one.
            if (!item.is_string())
                return std::nullopt;
            list.append(utf8_text::decode(item.get_ref<const std::string &>()));
        }
        return LocalValueStorage::Value(std::in_place_index<4>, list);
    }
    return std::nullopt;
}

} // namespace

// Shared by the UI thread and the writer's jobs. The mutex guards everything but `write`, which is
// const. `changes` counts the snapshots handed over and `written` is the highest of them that a
// finished write has covered, whether that write succeeded or failed; hence `written` does not
// exceed `changes`.
struct LocalValueStorage::Pending
{
    const FileWriter write;
    std::mutex mutex;
    QString path;
    Entries values; // shared, not copied: the next change on the UI thread detaches
    quint64 changes = 0;
    quint64 written = 0;
    QString failure; // of the write that served changes up to `written`
};

LocalValueStorage &kv()
{
    // Its writes land before it goes.
    CORVANE_UI_THREAD_ONLY("kv() (the settings store)");
    static GlobalSlate::Lazy<LocalValueStorage> instance("kv()");
    return instance.get();
}

LocalValueStorage::LocalValueStorage()
    : LocalValueStorage(
        [](const QString &path, const QByteArray &bytes) { return SafeSave::write(path, bytes); })
{ }

LocalValueStorage::LocalValueStorage(FileWriter write)
    : _pending(std::make_shared<Pending>(std::move(write)))
    , _writer(std::make_unique<QThreadPool>())
{
    // Besides keeping the writes in order, the single thread is what waitForWrites() relies on:
    // with two threads its empty job could finish while an earlier write was still running.
    _writer->setMaxThreadCount(1);
}

LocalValueStorage::~LocalValueStorage()
{
    // Blocks until the queued writes are done, so a change made just before the store goes still
    // gets its attempt at the disk.
    _writer->waitForDone();
}

QString LocalValueStorage::filePath() const
{
    return QDir(_folder).filePath(fileName);
}

// Works in three steps: read the bytes in the background, replace the members once the read is
// back, then parse. A missing file gives an empty store that can be saved, an unreadable one an
// empty store that is not saved, and a damaged one is moved aside before the store may write
// again.
QCoro::Task<void> LocalValueStorage::preInit(std::optional<QString> folder)
{
    const QString dir = folder ? *folder : storage().dataDir();
    const QString path = QDir(dir).filePath(fileName);
    _writer->waitForDone(); // a store reopened elsewhere must not receive the old folder's writes
    struct Read
    {
        bool exists = false;
        QString failure; // set when the file is there but cannot be read
        QByteArray bytes;
    };
    auto job = [path]() -> Read {
        // A folder closed to this user also hides whether the file exists: that is not "absent".
        std::error_code code;
        const auto status = std::filesystem::status(std::filesystem::path(path.toStdU16String()), code);
        // Asked before `code`, because a missing file also sets the error code. In the other order
        // a first start without a settings file would count as unreadable, and nothing would be
        // saved.
        if (status.type() == std::filesystem::file_type::not_found)
            return {};
        if (code)
            return {true, QString::fromStdString(code.message()), {}};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {true, file.errorString(), {}};
        QByteArray bytes = file.readAll();
        // readAll() returns whatever it got before an error, so the error state has to be checked
        // afterwards; otherwise a partly read file would be parsed and treated as damaged.
        if (file.error() != QFileDevice::NoError)
            return {true, file.errorString(), {}};
        return {true, QString(), std::move(bytes)};
    };
    const Read read = co_await runInBackground(std::move(job));
    _folder = dir;
    _values.clear();
    _nextOrder = 0;
    // A null text means no failure. The test is isNull() rather than isEmpty(), so an error whose
    // description is empty would still count as one.
    _unreadable = !read.failure.isNull();
    if (_unreadable) {
        // Not damaged, only out of reach (permissions, a folder in its place): the file stays as it
        // is and this run neither reads nor replaces it.
        CommonLog::logError(QStringLiteral("LocalValueStorage: cannot read ") + path + QStringLiteral(" (")
            + read.failure
            + QStringLiteral("); the file is left untouched, defaults are used and no setting is saved"));
    } else if (read.exists) {
        QString failure;
        try {
            load(read.bytes);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
            // load() inserts entry by entry, so whatever an exception left behind is dropped and
            // the numbering starts again at 0.
            _values.clear();
            _nextOrder = 0;
        }
        if (!failure.isNull()) {
            auto job = [path] { return DamagedFile::keepAside(path); };
            const QString aside = co_await runInBackground(std::move(job));
            // A file that could not be moved aside is not replaced either: this run saves nothing.
            _unreadable = aside.isEmpty();
            CommonLog::logWarn(QStringLiteral("LocalValueStorage: settings file could not be parsed (")
                + failure + QStringLiteral("), kept as ")
                + (aside.isEmpty()
                        ? QStringLiteral("(nowhere: ") + path + QStringLiteral(" could not be renamed)")
                        : aside)
                + QStringLiteral("; starting from defaults"));
            // Everything kept there is gone from this run: the signed-in account, the WebDAV account
            // and the pattern lock among it.
            RecoveryNotices::post({QStringLiteral("设置文件已损坏，已恢复为默认设置")
                    + (aside.isEmpty()
                            ? QStringLiteral("（原文件无法另存：") + QDir::toNativeSeparators(path)
                            : QStringLiteral("（原文件已另存为 ") + QDir::toNativeSeparators(aside))
                    + QStringLiteral("）。"),
                QStringLiteral("登录状态、WebDAV 配置、图案密码等设置已清空：如曾登录账号，请重新登录；"
                               "如曾设置 WebDAV 或图案密码，请重新设置。")});
        }
    }
    // Has to come before migrate(), whose find(), remove() and put() all throw on a store that is
    // not open.
    _open = true;
    migrate();
}

// Throws when the text is not JSON or has no "values" object, which preInit() treats as a damaged
// file. A single bad entry is only logged and skipped. Order numbers follow the file's own
// sequence, which ordered_json preserves, so keys keep their places across restarts.
void LocalValueStorage::load(const QByteArray &bytes)
{
    const Json root = Json::parse(bytes.constBegin(), bytes.constEnd());
    if (!root.is_object() || !root.contains("values") || !root["values"].is_object())
        throw std::runtime_error("no values");
    for (const auto &[key, entry] : root["values"].items()) {
        std::optional<Value> value = fromJson(entry);
        if (!value) {
            CommonLog::logWarn(QStringLiteral("LocalValueStorage: dropped unreadable value of ")
                + QString::fromStdString(key));
            continue;
        }
        _values.insert(QString::fromStdString(key), Entry {std::move(*value), _nextOrder++});
    }
}

QByteArray LocalValueStorage::serialize(const Entries &entries)
{
    Json values = Json::object();
    for (const QString &key : orderedKeys(entries))
        values[key.toStdString()] = toJson(entries.value(key).value);
    Json root = Json::object();
    root["version"] = 1;
    root["values"] = std::move(values);
    return QByteArray::fromStdString(root.dump(1, '\t', false, Json::error_handler_t::replace));
}

// Runs only while "master_uid" holds an integer. Removing that key marks the move as done, so once
// the new file is on disk later starts return early. A moved value replaces one already stored
// under the new name.
void LocalValueStorage::migrate()
{
    const std::optional<qint64> oldUid = [&]() -> std::optional<qint64> {
        const Value *value = find(QStringLiteral("master_uid"));
        if (value && value->index() == 0)
            return std::get<0>(*value);
        return std::nullopt;
    }();
    if (!oldUid)
        return;
    // Capture the old values before "master_uid" goes.
    QList<std::pair<QString, Value>> moves;
    // Copies the values, because find() returns a pointer into the hash that the removal and
    // insertions below may invalidate. "master_uid" is itself in the table, so its value is
    // captured here before it is removed.
    for (const auto &row : renamedKeys) {
        if (const Value *value = find(QString::fromLatin1(row[0])))
            moves.append({QString::fromLatin1(row[1]), *value});
    }
    detachLogged(remove(QStringLiteral("master_uid")), QStringLiteral("LocalValueStorage.remove"));
    for (const auto &[key, value] : moves)
        // visible at once; persisted in the background
        detachLogged(put(key, value), QStringLiteral("LocalValueStorage.put"));
}

void LocalValueStorage::requireOpen() const
{
    if (!_open)
        throw AppException(QStringLiteral("设置存储尚未初始化"));
}

// The pointer is valid only until the hash next changes; callers copy the value at once. Null
// means the key is absent.
const LocalValueStorage::Value *LocalValueStorage::find(const QString &key) const
{
    requireOpen();
    const auto it = _values.constFind(key);
    return it == _values.cend() ? nullptr : &it->value;
}

// Keeps two cases apart: an absent key gives nullopt, while a key holding another type throws
// ValueTypeError. There is no conversion, so getDouble() on a stored integer throws as well.
template<typename T> std::optional<T> LocalValueStorage::typed(const QString &key, const char *typeName) const
{
    const Value *value = find(key);
    if (!value)
        return std::nullopt;
    if (!std::holds_alternative<T>(*value))
        throw ValueTypeError(
            QStringLiteral("设置项“%1”不是%2类型，而是%3类型")
                .arg(key, QLatin1String(typeName), QLatin1String(typeNames[value->index()])));
    return std::get<T>(*value);
}

template<typename T> T LocalValueStorage::lenient(const QString &key, T fallback, const char *typeName) const
{
    try {
        // typed() throws before value_or() can take the fallback, so the fallback is still intact
        // in the handler. Only ValueTypeError is caught: reading a store that is not open still
        // throws.
        return typed<T>(key, typeName).value_or(std::move(fallback));
    } catch (const ValueTypeError &error) {
        CommonLog::logWarn(
            QStringLiteral("LocalValueStorage: ") + error.message() + QStringLiteral("，使用默认值"));
        return fallback;
    }
}

bool LocalValueStorage::readBool(const QString &key, bool fallback) const
{
    return lenient<bool>(key, fallback, "bool");
}

qint64 LocalValueStorage::readInt(const QString &key, qint64 fallback) const
{
    return lenient<qint64>(key, fallback, "int");
}

double LocalValueStorage::readDouble(const QString &key, double fallback) const
{
    return lenient<double>(key, fallback, "double");
}

QString LocalValueStorage::readString(const QString &key, const QString &fallback) const
{
    return lenient<QString>(key, fallback, "string");
}

std::optional<qint64> LocalValueStorage::getInt(const QString &key) const
{
    return typed<qint64>(key, "int");
}

std::optional<bool> LocalValueStorage::getBool(const QString &key) const
{
    return typed<bool>(key, "bool");
}

std::optional<double> LocalValueStorage::getDouble(const QString &key) const
{
    return typed<double>(key, "double");
}

std::optional<QString> LocalValueStorage::getString(const QString &key) const
{
    return typed<QString>(key, "string");
}

std::optional<QStringList> LocalValueStorage::getStringList(const QString &key) const
{
    return typed<QStringList>(key, "stringList");
}

QCoro::Task<bool> LocalValueStorage::setInt(const QString &key, qint64 value)
{
    return put(key, Value(std::in_place_index<0>, value));
}

QCoro::Task<bool> LocalValueStorage::setInts(const QList<std::pair<QString, qint64>> &values)
{
    co_return co_await change(values, {});
}

// All edits happen in memory before the single persist(), so no snapshot holds only part of them.
// Removals come last: a key in both lists ends up removed.
QCoro::Task<bool> LocalValueStorage::change(
    const QList<std::pair<QString, qint64>> &values, const QStringList &removed)
{
    requireOpen();
    for (const auto &[key, value] : values)
        assign(key, Value(std::in_place_index<0>, value));
    for (const QString &key : removed)
        _values.remove(key);
    co_return co_await persist();
}

QCoro::Task<bool> LocalValueStorage::setBool(const QString &key, bool value)
{
    return put(key, Value(std::in_place_index<1>, value));
}

QCoro::Task<bool> LocalValueStorage::setDouble(const QString &key, double value)
{
    return put(key, Value(std::in_place_index<2>, value));
}

QCoro::Task<bool> LocalValueStorage::setString(const QString &key, const QString &value)
{
    return put(key, Value(std::in_place_index<3>, value));
}

QCoro::Task<bool> LocalValueStorage::setStringList(const QString &key, const QStringList &value)
{
    return put(key, Value(std::in_place_index<4>, value));
}

// Unlike readInt(), this lets ValueTypeError through when the key holds another type. With `save`,
// the default is in memory before the function returns, since the task runs at once up to its
// first wait; only the disk write is left to finish later. The other opt functions work the same
// way.
qint64 LocalValueStorage::optInt(const QString &key, std::optional<qint64> defaultValue, bool save)
{
    if (auto value = getInt(key))
        return *value;
    const qint64 fallback = defaultValue.value_or(0);
    if (save)
        detachLogged(setInt(key, fallback), QStringLiteral("LocalValueStorage.optInt"));
    return fallback;
}

bool LocalValueStorage::optBool(const QString &key, std::optional<bool> defaultValue, bool save)
{
    if (auto value = getBool(key))
        return *value;
    const bool fallback = defaultValue.value_or(false);
    if (save)
        detachLogged(setBool(key, fallback), QStringLiteral("LocalValueStorage.optBool"));
    return fallback;
}

double LocalValueStorage::optDouble(const QString &key, double defaultValue, bool save)
{
    if (auto value = getDouble(key))
        return *value;
    if (save)
        detachLogged(setDouble(key, defaultValue), QStringLiteral("LocalValueStorage.optDouble"));
    return defaultValue;
}

QString LocalValueStorage::optString(const QString &key, std::optional<QString> defaultValue, bool save)
{
    if (auto value = getString(key))
        return *value;
    const QString fallback = defaultValue.value_or(QString());
    if (save)
        detachLogged(setString(key, fallback), QStringLiteral("LocalValueStorage.optString"));
    return fallback;
}

QStringList LocalValueStorage::optStringList(
    const QString &key, std::optional<QStringList> defaultValue, bool save)
{
    if (auto value = getStringList(key))
        return *value;
    const QStringList fallback = defaultValue.value_or(QStringList());
    if (save)
        detachLogged(setStringList(key, fallback), QStringLiteral("LocalValueStorage.optStringList"));
    return fallback;
}

bool LocalValueStorage::containsKey(const QString &key) const
{
    return find(key) != nullptr;
}

QStringList LocalValueStorage::keys() const
{
    requireOpen();
    return orderedKeys(_values);
}

// QHash iterates in no dependable order, so the keys are sorted by their order number: b=2, c=0,
// a=5 gives c, b, a. The numbers are unique, so the key text never decides, and gaps left by
// removed keys do no harm.
QStringList LocalValueStorage::orderedKeys(const Entries &values)
{
    QList<std::pair<quint64, QString>> ordered;
    ordered.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ordered.append({it->order, it.key()});
    std::sort(ordered.begin(), ordered.end());
    QStringList result;
    result.reserve(ordered.size());
    for (const auto &pair : ordered)
        result.append(pair.second);
    return result;
}

void LocalValueStorage::assign(const QString &key, Value value)
{
    auto it = _values.find(key);
    if (it == _values.end())
        _values.insert(key, Entry {std::move(value), _nextOrder++});
    else
        it->value = std::move(value); // another type replaces the old value
}

QCoro::Task<bool> LocalValueStorage::put(const QString &key, Value value)
{
    requireOpen();
    assign(key, std::move(value));
    co_return co_await persist();
}

// Removing an absent key is no error but still writes the file. A key that is removed and set
// again gets a new order number and goes last.
QCoro::Task<bool> LocalValueStorage::remove(const QString &key)
{
    requireOpen();
    _values.remove(key);
    co_return co_await persist();
}

QCoro::Task<bool> LocalValueStorage::clearAll()
{
    requireOpen();
    _values.clear();
    co_return co_await persist();
}

QCoro::Task<void> LocalValueStorage::clearCache()
{
    // Iterates over a copy, because each remove() changes the hash and other code may change it
    // during the wait. Keys added meanwhile are not visited. The prefix is case-sensitive:
    // "cacheSize" goes, "Cache" stays.
    const QStringList present = keys();
    for (const QString &key : present) {
        if (key.startsWith(QLatin1String("cache")))
            co_await remove(key);
    }
}

QCoro::Task<void> LocalValueStorage::waitForWrites()
{
    // An empty job queued behind the earlier writes on the one writer thread: when it has run,
    // they have finished.
    auto job = [] {};
    co_await runInBackground(std::move(job), _writer.get());
}

// Called after the hash has changed. False therefore means the value is visible in this run but
// not on disk; it is not rolled back. As each write carries the whole store, a later successful
// one saves it too.
QCoro::Task<bool> LocalValueStorage::persist()
{
    const QString path = filePath();
    if (_unreadable) {
        CommonLog::logError(QStringLiteral("LocalValueStorage: not saved, ") + path
            + QStringLiteral(" could not be read at start and is left as it is"));
        co_return false;
    }
    quint64 change = 0;
    {
        // Snapshot, path and number are set under one lock, so a job never pairs the values of one
        // change with the number of another.
        const std::lock_guard lock(_pending->mutex);
        _pending->path = path;
        _pending->values = _values;
        change = ++_pending->changes;
    }
    try {
        // The job holds its own reference to Pending and does not touch the store's members, which
        // belong to the UI thread.
        auto job = [pending = _pending, change] {
            std::unique_lock lock(pending->mutex);
            // An earlier job already wrote this change, with those made after it.
            if (pending->written >= change)
                return pending->failure;
            const QString path = pending->path;
            const Entries values = std::move(pending->values);
            const quint64 newest = pending->changes;
            // Released during serializing and writing, so a setter on the UI thread does not wait
            // for the disk. `newest` was read beforehand: changes arriving during the write are
            // not in this snapshot and must not be counted as written.
            lock.unlock();
            QString failure = pending->write(path, serialize(values));
            lock.lock();
            // Advances after a failed write too, so the jobs it covered report the same failure
            // rather than trying again one by one.
            pending->written = newest;
            pending->failure = failure;
            return failure;
        };
        const QString failure = co_await runInBackground(std::move(job), _writer.get());
        if (!failure.isEmpty()) {
            CommonLog::logError(QStringLiteral("LocalValueStorage: cannot write ") + path
                + QStringLiteral(" (") + failure + QStringLiteral("); the previous file is kept"));
        }
        co_return failure.isEmpty();
    } catch (const std::exception &error) {
        CommonLog::logError(QStringLiteral("LocalValueStorage: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}
