#pragma once

#include "util/app_exception.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Raised when a key is read with another type than it holds.
class ValueTypeError : public AppException
{
public:
    using AppException::AppException;
};

// The program's settings: a typed key-value store (integer, bool, real, text, text list) kept in
// memory and persisted as one JSON file, "settings.json" in the data folder. Reads never wait; a
// written value is visible at once and the set operation completes when the file is replaced
// (atomically, only once every byte is on the disk: a full disk keeps the previous file) on disk. A
// file that cannot be parsed at start is kept aside as "settings.json.corrupt" (".corrupt.1" and so on
// when earlier copies exist) and the store starts empty, which the author is told once
// (RecoveryNotices); a file that cannot be read is left alone
// and the store runs on defaults without saving. UI thread only; the worker goes through "kv".
class LocalValueStorage
{
public:
    using Value = std::variant<qint64, bool, double, QString, QStringList>;
    // Replaces the file at the path with the bytes on the writer thread; the reason of a failure, or
    // an empty text.
    using FileWriter = std::function<QString(const QString &path, const QByteArray &bytes)>;

    // Writes through SafeSave::write.
    LocalValueStorage();
    explicit LocalValueStorage(FileWriter write);
    ~LocalValueStorage();

    // Opens the store in `folder` (the data folder of storage() when none) and moves settings that
    // older versions wrote under older key names. May be run again to open another folder.
    QCoro::Task<void> preInit(std::optional<QString> folder = std::nullopt);
    bool isOpen() const { return _open; }
    QString filePath() const;

    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    QCoro::Task<bool> setInt(const QString &key, qint64 value);
    QCoro::Task<bool> setBool(const QString &key, bool value);
    QCoro::Task<bool> setDouble(const QString &key, double value);
    QCoro::Task<bool> setString(const QString &key, const QString &value);
    QCoro::Task<bool> setStringList(const QString &key, const QStringList &value);
    // Several integers in one replacement of the file: all of them reach the disk or none.
    QCoro::Task<bool> setInts(const QList<std::pair<QString, qint64>> &values);
    // Sets the integers and removes the keys `removed` in one replacement of the file.
    QCoro::Task<bool> change(const QList<std::pair<QString, qint64>> &values, const QStringList &removed);

    // The stored value; for an absent key the default (0, false, "", empty list), which is also
    // written (not awaited) when `save` is true.
    qint64 optInt(const QString &key, std::optional<qint64> defaultValue = std::nullopt, bool save = false);
    bool optBool(const QString &key, std::optional<bool> defaultValue = std::nullopt, bool save = false);
    double optDouble(const QString &key, double defaultValue, bool save = false);
    QString optString(
        const QString &key, std::optional<QString> defaultValue = std::nullopt, bool save = false);
    QStringList optStringList(
        const QString &key, std::optional<QStringList> defaultValue = std::nullopt, bool save = false);

    // For the settings the program reads to start and to close: a value of another type (edited by
    // hand, left by another version) reads as the default, with a log line, instead of failing.
    bool readBool(const QString &key, bool fallback) const;
    qint64 readInt(const QString &key, qint64 fallback) const;
    double readDouble(const QString &key, double fallback) const;
    QString readString(const QString &key, const QString &fallback) const;

    bool containsKey(const QString &key) const;
    // The keys in the store's order (the order of their first writing).
    QStringList keys() const;

    QCoro::Task<bool> remove(const QString &key);
    QCoro::Task<bool> clearAll();
    // Removes every key whose name begins with "cache", one after another.
    QCoro::Task<void> clearCache();

    // Completes when every write started so far has reached the disk (or failed).
    QCoro::Task<void> waitForWrites();

    static inline const QString fileName = QStringLiteral("settings.json");

private:
    struct Entry
    {
        Value value;
        quint64 order = 0;
    };

    void requireOpen() const;
    const Value *find(const QString &key) const;
    template<typename T> std::optional<T> typed(const QString &key, const char *typeName) const;
    template<typename T> T lenient(const QString &key, T fallback, const char *typeName) const;
    // Sets the value in memory only: a new key goes last in the file, a known one keeps its place.
    void assign(const QString &key, Value value);
    QCoro::Task<bool> put(const QString &key, Value value);
    QCoro::Task<bool> persist();
    using Entries = QHash<QString, Entry>;
    // Runs on the writer thread over a shallow copy of the values.
    static QByteArray serialize(const Entries &values);
    static QStringList orderedKeys(const Entries &values);
    void load(const QByteArray &bytes);
    void migrate();

    // What the writer thread writes next: the newest values, numbered by the changes made so far.
    // A write serves every change made before it starts, so changes made while one write runs
    // share the next one.
    struct Pending;

    bool _open = false;
    bool _unreadable = false; // the file exists but could not be read: never overwrite it
    QString _folder;
    Entries _values;
    quint64 _nextOrder = 0;
    std::shared_ptr<Pending> _pending;
    std::unique_ptr<QThreadPool> _writer; // one thread: writes land in the order they were made
};

// The process-wide store.
LocalValueStorage &kv();
