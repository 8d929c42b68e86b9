#include "tool/route/route.h"

Route::Route(QString name, QVariant arguments, RouteKind kind, QObject *parent)
    : QObject(parent)
    , _name(std::move(name))
    , _arguments(std::move(arguments))
    , _kind(kind)
{ }

Route::~Route()
{
    // Whoever waits for this route must not wait forever.
    _completion.complete(QVariant());
}

void Route::finish(const QVariant &result)
{
    if (_completion.complete(result))
        emit finished(result);
}
