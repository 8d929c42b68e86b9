#pragma once

#include "tool/tasks/call_table.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class LocalValueStorage;

// The settings store for the worker thread (KeyValueCalls). On the UI thread it is the handler "kv"
// of the worker bridge: each call runs the operation of the store with the same name. On the worker
// thread its static operations send the call through workTaskSender() and complete with the
// answer; a failure on the UI side fails them. Real values are not offered over the bridge.
class KeyValueHandler
{
public:
    KeyValueHandler() = delete;

    static inline const QString handlerName = QStringLiteral("kv");
    // The table of "kv" reports a parameter of the wrong type without naming the kind expected
    // ("kv.setInt 的第2个参数类型错误"), unlike the other handlers.
    static constexpr bool namesKind = false;

    // The store's operations into the table of "kv" (made with handlerName and namesKind); the store
    // outlives the table.
    static void registerOn(CallTable &table, LocalValueStorage &store);

    // Worker side.
    static QCoro::Task<bool> optBool(QString key);
    static QCoro::Task<qint64> optInt(QString key);
    static QCoro::Task<bool> setInt(QString key, qint64 value);
    // The integers in one write of the settings file (both reach the disk or neither).
    static QCoro::Task<bool> setInts(QList<std::pair<QString, qint64>> values);
    // The integers set and the keys `removed` gone, in one write of the settings file.
    static QCoro::Task<bool> change(QList<std::pair<QString, qint64>> values, QStringList removed);
    static QCoro::Task<bool> setBool(QString key, bool value);
    static QCoro::Task<bool> setString(QString key, QString value);
    static QCoro::Task<std::optional<QString>> getString(QString key);
    static QCoro::Task<bool> remove(QString key);
};
