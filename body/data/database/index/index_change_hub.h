#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Carries "these patterns were committed in this store file" from the thread that wrote them to
// the handles of the same file on other threads. It holds no state; receivers connect queued.
class IndexChangeHub : public QObject
{
    Q_OBJECT

public:
    static IndexChangeHub &instance();

signals:
    void patternsCommitted(const QString &storePath, const QList<qint64> &bids);

private:
    IndexChangeHub() = default;
};
