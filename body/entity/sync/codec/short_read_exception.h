#pragma once

#include "util/app_exception.h"

#include <QtGlobal>

// A read that found fewer bytes in the file than the format requires.
class ShortReadException : public AppException
{
public:
    ShortReadException(qint64 wanted, qint64 got);

    qint64 wanted() const noexcept { return _wanted; }
    qint64 got() const noexcept { return _got; }

private:
    qint64 _wanted;
    qint64 _got;
};

// Writing to the file failed or wrote fewer bytes than given.
class ShortWriteException : public AppException
{
public:
    ShortWriteException(qint64 wanted, qint64 written, const QString &reason);
};
