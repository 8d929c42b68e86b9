#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

// An HTTP server on 127.0.0.1 that answers each request as the test says: any status and headers, a
// body of any size (a prefix, a unit repeated, a suffix: made as it is written, never held whole),
// written at any pace, with or without its length. So a test meets the big, slow and redirected
// answers of a hostile WebDAV share or picture server. It keeps what it was asked and how much it
// wrote. Served on the test's event loop (QTcpServer: PROPFIND and MKCOL are no methods cpp-httplib's
// server accepts).
class HostileServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        qint64 bodyBytes = 0;
    };

    struct Answer
    {
        QByteArray status = "200 OK";
        QList<QByteArray> headers; // "Location: http://…"
        QByteArray prefix;
        QByteArray unit; // written `times` times after the prefix
        qint64 times = 0;
        QByteArray suffix;
        bool declareLength = true; // else the end of the connection ends the body
        int chunk = 64 << 10;
        int paceMs = 0; // between chunks; 0: as fast as the client takes them

        qint64 size() const
        {
            return qint64(prefix.size()) + qint64(unit.size()) * times + qint64(suffix.size());
        }

        // These bytes, with the status.
        static Answer of(QByteArray bytes, QByteArray status = "200 OK")
        {
            Answer answer;
            answer.status = std::move(status);
            answer.prefix = std::move(bytes);
            return answer;
        }
        // About `bytes` of filler sent as fast as the client takes them, with or without their length.
        static Answer flood(qint64 bytes, bool declareLength = true)
        {
            Answer answer;
            answer.unit = QByteArray(64 << 10, 'x');
            answer.times = bytes / answer.unit.size();
            answer.declareLength = declareLength;
            return answer;
        }
        // `bytes` of filler, a byte each 20 ms: the transport's time-out for a silent connection never
        // fires.
        static Answer trickle(qint64 bytes = 1500)
        {
            Answer answer;
            answer.unit = "x";
            answer.times = bytes;
            answer.chunk = 1;
            answer.paceMs = 20;
            return answer;
        }
        static Answer redirect(const QByteArray &location, QByteArray status = "302 Found")
        {
            Answer answer = of(QByteArray(), std::move(status));
            answer.headers = {"Location: " + location};
            return answer;
        }
    };

    using Rule = std::function<Answer(const Request &)>;

    explicit HostileServer(Rule rule)
        : _rule(std::move(rule))
    {
        if (!_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the hostile server cannot listen");
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection())
                serve(socket);
        });
    }

    QString url(const QString &path = QStringLiteral("/dav")) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()) + path;
    }

    // What was asked, in order ("PUT /dav/x.bak").
    QList<Request> requests;
    // Body bytes written, over every answer.
    qint64 written = 0;

    QStringList asked() const
    {
        QStringList lines;
        for (const Request &request : requests)
            lines << QString::fromUtf8(request.method + ' ' + request.path);
        return lines;
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (socket->property("answering").toBool())
                return; // the rest of a body the answer did not wait for
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request request;
            qint64 length = 0;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (const QByteArray &line : lines) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer->size() - end - 4 < length)
                return; // the body is still coming
            request.bodyBytes = length;
            buffer->clear();
            socket->setProperty("answering", true);
            requests << request;
            answer(socket, _rule(request));
        });
    }

    void answer(QTcpSocket *socket, const Answer &answer)
    {
        QByteArray head = "HTTP/1.1 " + answer.status + "\r\n";
        for (const QByteArray &header : answer.headers)
            head += header + "\r\n";
        if (answer.declareLength)
            head += "Content-Length: " + QByteArray::number(answer.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        auto *pace = new QTimer(socket);
        pace->setInterval(answer.paceMs);
        const QPointer<QTcpSocket> guarded(socket);
        auto offset = std::make_shared<qint64>(0);
        QObject::connect(pace, &QTimer::timeout, socket, [this, guarded, pace, answer, offset] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState) {
                pace->stop();
                return;
            }
            if (guarded->bytesToWrite() > 4 * answer.chunk)
                return; // the client has not taken the last ones yet
            const QByteArray piece = slice(answer, *offset, answer.chunk);
            if (piece.isEmpty()) {
                pace->stop();
                guarded->disconnectFromHost();
                return;
            }
            guarded->write(piece);
            *offset += piece.size();
            written += piece.size();
        });
        pace->start();
    }

    // `length` bytes of the body from `offset` on (fewer at its end).
    static QByteArray slice(const Answer &answer, qint64 offset, qint64 length)
    {
        QByteArray piece;
        const qint64 prefixEnd = qint64(answer.prefix.size());
        const qint64 unitEnd = prefixEnd + answer.unit.size() * answer.times;
        for (qint64 at = offset; piece.size() < length && at < answer.size(); at = offset + piece.size()) {
            const qint64 room = length - piece.size();
            if (at < prefixEnd) {
                piece += answer.prefix.mid(at, room);
            } else if (at < unitEnd) {
                const qint64 inUnit = (at - prefixEnd) % answer.unit.size();
                piece += answer.unit.mid(
                    inUnit, std::min<qint64>({qint64(answer.unit.size()) - inUnit, room, unitEnd - at}));
            } else {
                piece += answer.suffix.mid(at - unitEnd, room);
            }
        }
        return piece;
    }

    Rule _rule;
    QTcpServer _server;
};
