#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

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

signals:
    void duplicateStart(const QStringList &arguments);

private:
    QString _name;
    QLocalServer *_server = nullptr;
};
