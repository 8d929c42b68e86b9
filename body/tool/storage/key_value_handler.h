#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

class LocalValueStorage;

// The settings store for the worker thread. On the UI thread it is the handler "kv" of the worker
// bridge: execute() runs the operation of the store with the same name. On the worker thread its
// static operations send the task "kv"/<operation> through workTaskSender() and complete with the
// answer; a failure on the UI side fails them. Real values are not offered over the bridge.
class KeyValueHandler
{
public:
    explicit KeyValueHandler(LocalValueStorage &store);

    static inline const QString handlerName = QStringLiteral("kv");
    const QString &name() const { return handlerName; }

    // Parameters are a JSON array. An unknown function fails with
    // "kv处理器未找到<function>方法"; a parameter of the wrong type fails too.
    QCoro::Task<nlohmann::ordered_json> execute(QString function, nlohmann::ordered_json params);

    // Worker side.
    static QCoro::Task<bool> optBool(QString key);
    static QCoro::Task<qint64> optInt(QString key);
    static QCoro::Task<bool> setInt(QString key, qint64 value);
    // The integers in one write of the settings file (both reach the disk or neither).
    static QCoro::Task<bool> setInts(QList<std::pair<QString, qint64>> values);
    static QCoro::Task<bool> setBool(QString key, bool value);
    static QCoro::Task<bool> setString(QString key, QString value);
    static QCoro::Task<std::optional<QString>> getString(QString key);
    static QCoro::Task<bool> remove(QString key);

private:
    LocalValueStorage &_store;
};
