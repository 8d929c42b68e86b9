#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;

// One running program per user: the first start serves a local channel under the name "zerapond";
// a second start writes its arguments to it (one JSON array of texts, UTF-8, one write) and exits.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QString name = QStringLiteral("zerapond"), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another process serves the channel; then the arguments were handed to it.
    bool handOver(const QStringList &arguments);
    // Serves the channel; false when it could not be opened.
    bool listen();

    // Where the channel lives: the name itself on Windows (the pipe \\.\pipe\<name>), a socket in the
    // user's runtime folder elsewhere.
    static QString serverName(const QString &name);
    QString fullServerName() const { return _name; }

    static QByteArray encode(const QStringList &arguments);
    // The texts of a message; items that are not texts are written as their JSON text.
    static QStringList decode(const QByteArray &message);
    // "请勿重复启动墨岚创作！", followed by "(" + [a, b] + ")" when there are arguments.
    static QString duplicateText(const QStringList &arguments);

    // Where the arguments of each second start go while `context` lives (the main window). Starts
    // that arrived before, or while no context lives, are kept and handed over here, in order.
    void deliverTo(QObject *context, std::function<void(const QStringList &)> handler);
    int pendingCount() const { return int(_pending.size()); }

signals:
    void duplicateStart(const QStringList &arguments);

private:
    void receive(const QStringList &arguments);

    QString _name;
    QLocalServer *_server = nullptr;
    QPointer<QObject> _context;
    std::function<void(const QStringList &)> _handler;
    QList<QStringList> _pending;
};
