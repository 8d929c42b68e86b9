#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

// What a view model needs of the screen state it is bound to; the widget layer's BaseState provides it.
class ViewModelHost
{
public:
    virtual ~ViewModelHost() = default;

    virtual bool isMounted() const = 0;
    // Rebuilds (repaints and re-reads) the screen.
    virtual void rebuild() = 0;
    virtual QCoro::Task<bool> showWaiting(QString msg) = 0;
    virtual void hideWaiting() = 0;
    virtual void handleError(const QString &text) = 0;
    virtual void back(const QVariant &result) = 0;
    virtual QVariant pageData() const = 0;
};
