#pragma once

#include "tool/route/link_handler.h"
#include "util/app_exception.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

// A text that is not a link.
class LinkFormatException : public AppException
{
public:
    using AppException::AppException;
};

// A link split into the handler's page name, its path and its decoded query.
struct ParsedLink
{
    QString page;
    QString path;
    QMap<QString, QString> query;
};

// Dispatches program links to the link handler registered for the link's host name.
class RouteLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A later handler with the same page replaces the earlier one.
    void addHandler(std::shared_ptr<LinkHandler> handler);
    QStringList pages() const { return _order; }
    LinkHandler *handlerOf(const QString &page) const;

    // Throws LinkFormatException for a text that is not a URI.
    static ParsedLink parse(const QString &link);

    // Parses the link and runs its handler without waiting; an empty text does nothing.
    void open(const QString &link);
    QCoro::Task<> handle(QString page, QString path, QMap<QString, QString> query);

public slots:
    // Links the operating system passes to the running program.
    void onProtocolUrlReceived(const QString &link) { open(link); }

private:
    QMap<QString, std::shared_ptr<LinkHandler>> _handlers;
    QStringList _order;
};
