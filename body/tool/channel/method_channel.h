#pragma once

#include "util/app_exception.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

// A named channel between the program and a plug-in: the program invokes a method with arguments
// and completes with the plug-in's result. Values are QVariant trees (null, bool, integers, reals,
// texts, lists and maps); the host layer encodes them for the plug-in.
class MethodChannel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString name() const = 0;

    // Completes with the result; fails with MethodChannelError when the plug-in answers an error or
    // does not implement the method.
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) = 0;
};

// An error answer of a method channel: its code, message and optional details.
class MethodChannelError : public AppException
{
public:
    MethodChannelError(QString code, QString message, QVariant details = {})
        : AppException(std::move(message))
        , _code(std::move(code))
        , _details(std::move(details))
    { }

    const QString &code() const noexcept { return _code; }
    const QVariant &details() const noexcept { return _details; }

private:
    QString _code;
    QVariant _details;
};
