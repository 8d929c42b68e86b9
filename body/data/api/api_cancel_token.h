#pragma once

#include <QObject>
#include <QString>

// Cancels the calls it was given to: their replies are aborted and they fail with the message
// ("请求被取消" when none is given).
class ApiCancelToken : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void cancel(const QString &message = {});
    bool isCancelled() const { return _cancelled; }
    const QString &message() const { return _message; }

signals:
    void cancelled();

private:
    bool _cancelled = false;
    QString _message;
};
