#pragma once

#include "util/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// Pictures that come from outside (an address from a link, a notice or the service, a file another
// device synced), read within bounds: the picture's bytes and its pixels (so the memory its
// decoding takes), and for an address the time its answer may take. A picture beyond them is refused with
// one log line that names it (its address cut short) and why.
class OutsidePicture
{
public:
    struct Limits
    {
        // Of the file or the answer.
        qint64 bytes = qint64(8) << 20;
        // Width times height, and each side, of the picture as its file declares it (32 M pixels
        // decode into 128 MB).
        qint64 pixels = qint64(32) << 20;
        int side = 32768;
        // The whole fetch of an address, from the request on.
        int fetchMs = 60000;
    };

    // Why a picture was not read: its size, its pixels, its time, or the transport.
    class Refused : public AppException
    {
    public:
        using AppException::AppException;
    };

    // The picture's decoded size for its original one (an invalid size: as it is).
    using Scale = std::function<QSize(QSize original)>;

    // The bytes at an http or https address; raises Refused for another scheme, a failed request, an
    // answer larger than the limit (cut off as soon as it says so or grows past it) or slower.
    static QCoro::Task<QByteArray> fetch(QString url, Limits limits);
    static QCoro::Task<QByteArray> fetch(QString url) { return fetch(std::move(url), Limits {}); }

    // The picture of the bytes or the file, decoded at the scaled size; a null image when it is
    // refused (logged, with `from` naming it) or cannot be decoded.
    static QImage decode(
        const QByteArray &bytes, const Scale &scale, const QString &from, const Limits &limits);
    static QImage decode(const QByteArray &bytes, const Scale &scale, const QString &from)
    {
        return decode(bytes, scale, from, Limits {});
    }
    static QImage decodeFile(const QString &path, const Scale &scale, const Limits &limits);
    static QImage decodeFile(const QString &path, const Scale &scale)
    {
        return decodeFile(path, scale, Limits {});
    }

    // The log line of a refused picture.
    static void logRefused(const QString &from, const QString &why);
};
