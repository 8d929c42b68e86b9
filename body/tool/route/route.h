#pragma once

#include "tool/app/completer.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// What a route shows: a page of the page table, or a pop-up (dialog, menu) pushed over the pages.
enum class RouteKind { Page, Popup };

// One entry of a navigator: name, the data handed to its page, and the value it is closed with.
class Route : public QObject
{
    Q_OBJECT

public:
    Route(QString name, QVariant arguments, RouteKind kind = RouteKind::Page, QObject *parent = nullptr);
    ~Route() override;

    const QString &name() const { return _name; }
    const QVariant &arguments() const { return _arguments; }
    RouteKind kind() const { return _kind; }
    bool isPage() const { return _kind == RouteKind::Page; }

    // A page that guards against leaving answers false here; only non-forced closes ask.
    void setPopGuard(std::function<bool()> guard) { _popGuard = std::move(guard); }
    bool willPop() const { return !_popGuard || _popGuard(); }

    // Completes with the value the route was closed with (an invalid QVariant for none).
    Completer<QVariant> completion() const { return _completion; }
    void finish(const QVariant &result);

    // The view the widget layer made for this route (owned by that layer).
    QObject *view() const { return _view; }
    void setView(QObject *view) { _view = view; }

signals:
    void finished(const QVariant &result);

private:
    QString _name;
    QVariant _arguments;
    RouteKind _kind;
    std::function<bool()> _popGuard;
    Completer<QVariant> _completion;
    QObject *_view = nullptr;
};
