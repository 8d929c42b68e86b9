#pragma once

#include "tool/tasks/task_call.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// Integers for one write of the settings file cross as one object of key and value.
template<> struct TaskCodec<QList<std::pair<QString, qint64>>>
{
    using Values = QList<std::pair<QString, qint64>>;

    static TaskValue encode(const Values &values)
    {
        TaskValue object = TaskValue::object();
        for (const auto &[key, value] : values)
            object[key.toStdString()] = value;
        return object;
    }
    static Values decode(const TaskValue &value)
    {
        if (!value.is_object())
            task_codec::wrongValue();
        Values values;
        for (const auto &[key, item] : value.items()) {
            if (!item.is_number_integer())
                task_codec::wrongValue();
            values.append({QString::fromStdString(key), item.get<qint64>()});
        }
        return values;
    }
    static Values read(const TaskParams &params, qsizetype index)
    {
        const TaskValue &value = params.at(index);
        if (!value.is_object())
            params.wrongType(index, "整数表");
        for (const auto &item : value)
            if (!item.is_number_integer())
                params.wrongType(index, "整数表");
        return decode(value);
    }
};

// "kv": the settings store's operations of the same name, for the worker. A write answers whether
// the file took it; `opt…` answers the fallback (the type's empty value without one) for a key
// that is not set, and stores it with `save`.
struct KeyValueCalls
{
    static constexpr CallName service = "kv";
    template<CallName Name, typename Signature> using Call = DeclaredCall<service, Name, Signature>;

    using SetString = Call<"setString", bool(PlainText key, PlainText value)>;
    using SetInt = Call<"setInt", bool(PlainText key, qint64 value)>;
    // Both reach the disk or neither.
    using SetInts = Call<"setInts", bool(QList<std::pair<QString, qint64>> values)>;
    // The integers set and the keys `removed` gone, in one write.
    using Change = Call<"change", bool(QList<std::pair<QString, qint64>> values, PlainTexts removed)>;
    using SetBool = Call<"setBool", bool(PlainText key, bool value)>;
    using SetStringList = Call<"setStringList", bool(PlainText key, PlainTexts value)>;
    using GetString = Call<"getString", std::optional<PlainText>(PlainText key)>;
    using GetInt = Call<"getInt", std::optional<qint64>(PlainText key)>;
    using GetBool = Call<"getBool", std::optional<bool>(PlainText key)>;
    using GetStringList = Call<"getStringList", std::optional<PlainTexts>(PlainText key)>;
    using OptString = Call<"optString",
        PlainText(PlainText key, std::optional<PlainText> fallback, std::optional<bool> save)>;
    using OptInt
        = Call<"optInt", qint64(PlainText key, std::optional<qint64> fallback, std::optional<bool> save)>;
    using OptBool
        = Call<"optBool", bool(PlainText key, std::optional<bool> fallback, std::optional<bool> save)>;
    using OptStringList = Call<"optStringList",
        PlainTexts(PlainText key, std::optional<PlainTexts> fallback, std::optional<bool> save)>;
    using ContainsKey = Call<"containsKey", bool(PlainText key)>;
    using Remove = Call<"remove", bool(PlainText key)>;
    using ClearAll = Call<"clearAll", bool()>;

    using All = CallList<SetString, SetInt, SetInts, Change, SetBool, SetStringList, GetString, GetInt,
        GetBool, GetStringList, OptString, OptInt, OptBool, OptStringList, ContainsKey, Remove, ClearAll>;
};
