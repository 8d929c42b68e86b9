#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>

// Serves the program links zerapond://<page>/<path>?<query> of one page name.
class LinkHandler
{
public:
    virtual ~LinkHandler() = default;

    virtual QString page() const = 0;
    // Query values are decoded texts. A failure is logged by the router and the link dropped.
    virtual QCoro::Task<> handler(QString path, QMap<QString, QString> query) = 0;
};
