/*
 * Lets a second start pass its arguments to the instance already running. The starting process
 * tries handOver first and calls listen only when nobody answered, because listen removes a
 * channel name it finds taken. On the serving side each connection is read until it disconnects,
 * decoded and passed to receive, which emits the signal and then either calls the handler or
 * queues the arguments until deliverTo supplies one.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , _name(serverName(name))
{ }

QString SingleInstance::serverName(const QString &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    // Not the shared temporary folder, where another account could hold the name first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
#endif
}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::encode(const QStringList &arguments)
{
    // An empty list still encodes to the two bytes "[]", so the receiver can tell a start without
    // arguments from a connection that sent nothing.
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

QStringList SingleInstance::decode(const QByteArray &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message);
    QStringList texts;
    if (!document.isArray())
        return texts;
    for (const auto &item : document.array()) {
        // A JSON document holds only an array or object at the top, so any other item is wrapped
        // in an array and the brackets are cut off again: 5 becomes "[5]", then "5".
        if (item.isString())
            texts << item.toString();
        else
            texts << QString::fromUtf8(QJsonDocument(QJsonArray {item}).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1);
    }
    return texts;
}

QString SingleInstance::duplicateText(const QStringList &arguments)
{
    QString text = QStringLiteral("请勿重复启动墨岚创作！");
    if (!arguments.isEmpty())
        text += QStringLiteral("([") + arguments.join(QStringLiteral(", ")) + QStringLiteral("])");
    return text;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(_name);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(encode(arguments));
    // These waits block, so the message goes out without a running event loop.
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(500);
    return true;
}

bool SingleInstance::listen()
{
    _server = new QLocalServer(this);
    // Access options take effect only when set before listen creates the channel.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(_name)) {
        // A channel left behind by a program that crashed: nobody answered handOver, so take it.
        QLocalServer::removeServer(_name);
        if (!_server->listen(_name))
            return false;
    }
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = _server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            // A start's arguments are far smaller; more is not a start, and is not kept.
            constexpr qsizetype maxMessage = 1024 * 1024;
            // Data may arrive in pieces, so both handlers share one buffer, and the disconnect
            // marks the end of the message.
            connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->size() > maxMessage) {
                    *buffer = QByteArray();
                    // The buffer is emptied first because abort can emit disconnected at once, and
                    // that handler must find nothing to deliver.
                    socket->abort();
                }
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                // Picks up bytes that were not yet read when the connection ended.
                buffer->append(socket->readAll());
                socket->deleteLater();
                // The starter's probe whether the program runs says nothing; a start always says "[]".
                if (!buffer->isEmpty())
                    receive(decode(*buffer));
            });
        }
    });
    return true;
}

void SingleInstance::receive(const QStringList &arguments)
{
    emit duplicateStart(arguments);
    if (_context && _handler)
        _handler(arguments);
    else
        _pending << arguments;
}

void SingleInstance::deliverTo(QObject *context, std::function<void(const QStringList &)> handler)
{
    _context = context;
    _handler = std::move(handler);
    // The conditions are tested again on each round because a handler may destroy the context; the
    // remaining starts then stay queued.
    while (_context && _handler && !_pending.isEmpty())
        _handler(_pending.takeFirst());
}
