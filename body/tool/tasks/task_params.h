#pragma once

#include "util/app_exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// A task read a positional parameter that its list does not have. The bridge answers it with its
// own text, which names the service and the function.
class MissingTaskParameter : public AppException
{
public:
    explicit MissingTaskParameter(qsizetype index);
    qsizetype index() const { return _index; }

private:
    qsizetype _index;
};

// A task's parameter holds a value of another kind than the function reads.
class TaskParameterTypeError : public AppException
{
public:
    using AppException::AppException;
};

// The positional parameters of one task, read with their expected kinds. `owner` and `function`
// name the service and function in the type errors ("sync.countDocument 的第2个参数类型错误，应为
// 布尔值"); without `namesKind` the errors stop before the kind ("kv.setInt 的第2个参数类型错误").
class TaskParams
{
public:
    TaskParams(QString owner, QString function, const nlohmann::ordered_json &params, bool namesKind = true);

    qsizetype size() const;
    // Present and not null.
    bool has(qsizetype index) const;
    const nlohmann::ordered_json &at(qsizetype index) const;

    qint64 integer(qsizetype index) const;
    bool boolean(qsizetype index) const;
    QString text(qsizetype index) const;
    QByteArray bytes(qsizetype index) const;
    QList<std::int64_t> integers(qsizetype index) const;
    QStringList texts(qsizetype index) const;
    // An array parameter as it is.
    const nlohmann::ordered_json &list(qsizetype index) const;

    // The value, or none when the parameter is absent or null.
    std::optional<qint64> optionalInteger(qsizetype index) const;
    std::optional<bool> optionalBoolean(qsizetype index) const;
    std::optional<QString> optionalText(qsizetype index) const;
    std::optional<QStringList> optionalTexts(qsizetype index) const;

    [[noreturn]] void wrongType(qsizetype index, const char *expected) const;

private:
    QString _owner;
    QString _function;
    const nlohmann::ordered_json &_params;
    bool _namesKind;
};
