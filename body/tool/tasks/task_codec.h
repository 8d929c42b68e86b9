#pragma once

#include "tool/tasks/task_params.h"
#include "tool/tasks/task_value.h"
#include "util/app_exception.h"
#include "util/message_text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <type_traits>
#include <vector>

// How one type of value crosses between the threads: `encode` makes the value that crosses,
// `decode` reads an answer, and `read` (where present) reads a positional parameter with the
// bridge's own type errors ("sync.countDocument 的第2个参数类型错误，应为布尔值"). A type without
// `read` is read by `decode` from the parameter. Each type that crosses has its codec once.
template<typename T> struct TaskCodec;

namespace task_codec {

// An answer (or a list's item) of another kind than the call gives.
[[noreturn]] inline void wrongValue()
{
    throw AppException(QStringLiteral("传来的值类型错误"));
}

template<typename T> TaskValue encode(const T &value)
{
    return TaskCodec<T>::encode(value);
}

template<typename T> T decode(const TaskValue &value)
{
    return TaskCodec<T>::decode(value);
}

template<typename T> T read(const TaskParams &params, qsizetype index)
{
    if constexpr (requires { TaskCodec<T>::read(params, index); })
        return TaskCodec<T>::read(params, index);
    else
        return TaskCodec<T>::decode(params.at(index));
}

} // namespace task_codec

// A value as it is, for the few functions whose values have no type of their own.
template<> struct TaskCodec<TaskValue>
{
    static TaskValue encode(const TaskValue &value) { return value; }
    static TaskValue encode(TaskValue &&value) { return std::move(value); }
    static TaskValue decode(const TaskValue &value) { return value; }
    static TaskValue decode(TaskValue &&value) { return std::move(value); }
};

// A large value that crosses as it is and is read where it lies: the sender moves it into the
// message, and the handler reads it in the message for as long as its call runs, without a copy.
class BorrowedValue
{
public:
    BorrowedValue(TaskValue value)
        : _owned(std::move(value))
    { }
    static BorrowedValue in(const TaskValue &value)
    {
        BorrowedValue borrowed;
        borrowed._borrowed = &value;
        return borrowed;
    }

    const TaskValue &value() const { return _borrowed ? *_borrowed : _owned; }
    // The value for a message: its own moved, or a copy of the one it borrows.
    TaskValue take() && { return _borrowed ? *_borrowed : std::move(_owned); }

private:
    BorrowedValue() = default;

    TaskValue _owned;
    const TaskValue *_borrowed = nullptr;
};

template<> struct TaskCodec<BorrowedValue>
{
    static TaskValue encode(const BorrowedValue &value) { return value.value(); }
    static TaskValue encode(BorrowedValue &&value) { return std::move(value).take(); }
    static BorrowedValue decode(const TaskValue &value) { return BorrowedValue(value); }
    static BorrowedValue read(const TaskParams &params, qsizetype index)
    {
        return BorrowedValue::in(params.at(index));
    }
};

template<> struct TaskCodec<bool>
{
    static TaskValue encode(bool value) { return value; }
    static bool decode(const TaskValue &value)
    {
        if (!value.is_boolean())
            task_codec::wrongValue();
        return value.get<bool>();
    }
    static bool read(const TaskParams &params, qsizetype index) { return params.boolean(index); }
};

template<typename T>
requires std::integral<T> &&(!std::same_as<T, bool>)struct TaskCodec<T>
{
    static TaskValue encode(T value) { return value; }
    static T decode(const TaskValue &value)
    {
        if (!value.is_number_integer())
            task_codec::wrongValue();
        return value.get<T>();
    }
    static T read(const TaskParams &params, qsizetype index) { return T(params.integer(index)); }
};

template<> struct TaskCodec<QString>
{
    static TaskValue encode(const QString &text) { return message_text::from(text); }
    static QString decode(const TaskValue &value) { return message_text::toQString(value); }
    static QString read(const TaskParams &params, qsizetype index) { return params.text(index); }
};

// A short text that crosses as a plain UTF-8 string rather than as UTF-16: the form the settings
// store's keys and values, the account's words and the log levels have always crossed in. Read in
// either form.
struct PlainText
{
    PlainText() = default;
    PlainText(QString value)
        : text(std::move(value))
    { }
    PlainText(const char *value)
        : text(QString::fromUtf8(value))
    { }
    operator const QString &() const { return text; }

    QString text;
};

template<> struct TaskCodec<PlainText>
{
    static TaskValue encode(const PlainText &value) { return value.text.toStdString(); }
    static PlainText decode(const TaskValue &value) { return message_text::toQString(value); }
    static PlainText read(const TaskParams &params, qsizetype index) { return params.text(index); }
};

template<> struct TaskCodec<QByteArray>
{
    static TaskValue encode(const QByteArray &bytes)
    {
        const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        return TaskValue::binary(std::vector<std::uint8_t>(data, data + bytes.size()));
    }
    static QByteArray decode(const TaskValue &value)
    {
        if (!value.is_binary())
            task_codec::wrongValue();
        const auto &binary = value.get_binary();
        return QByteArray(reinterpret_cast<const char *>(binary.data()), qsizetype(binary.size()));
    }
    static QByteArray read(const TaskParams &params, qsizetype index) { return params.bytes(index); }
};

// A list crosses as a list of its items.
template<typename T> struct TaskCodec<QList<T>>
{
    static TaskValue encode(const QList<T> &items)
    {
        TaskValue list = TaskValue::array();
        for (const T &item : items)
            list.push_back(TaskCodec<T>::encode(item));
        return list;
    }
    static QList<T> decode(const TaskValue &value)
    {
        if (!value.is_array())
            throw AppException(QStringLiteral("无法读取传来的列表"));
        QList<T> items;
        items.reserve(qsizetype(value.size()));
        for (const TaskValue &item : value)
            items.append(TaskCodec<T>::decode(item));
        return items;
    }
    static QList<T> read(const TaskParams &params, qsizetype index)
    {
        if constexpr (std::same_as<T, QString>)
            return params.texts(index);
        else if constexpr (std::same_as<T, std::int64_t>)
            return params.integers(index);
        else
            return decode(params.list(index));
    }
};

// A list of plain texts.
struct PlainTexts
{
    PlainTexts() = default;
    PlainTexts(QStringList value)
        : texts(std::move(value))
    { }
    operator const QStringList &() const { return texts; }

    QStringList texts;
};

template<> struct TaskCodec<PlainTexts>
{
    static TaskValue encode(const PlainTexts &value)
    {
        TaskValue list = TaskValue::array();
        for (const QString &text : value.texts)
            list.push_back(text.toStdString());
        return list;
    }
    static PlainTexts decode(const TaskValue &value)
    {
        QStringList texts;
        for (const QString &text : TaskCodec<QList<QString>>::decode(value))
            texts.append(text);
        return texts;
    }
    static PlainTexts read(const TaskParams &params, qsizetype index) { return params.texts(index); }
};

// None crosses as null; an absent trailing parameter reads as none too.
template<typename T> struct TaskCodec<std::optional<T>>
{
    static TaskValue encode(const std::optional<T> &value)
    {
        return value ? TaskCodec<T>::encode(*value) : TaskValue(nullptr);
    }
    static std::optional<T> decode(const TaskValue &value)
    {
        if (value.is_null())
            return std::nullopt;
        return TaskCodec<T>::decode(value);
    }
    static std::optional<T> read(const TaskParams &params, qsizetype index)
    {
        if (!params.has(index))
            return std::nullopt;
        return task_codec::read<T>(params, index);
    }
};
