#include "tool/route/route_link.h"

#include "tool/log/common_log.h"
#include "tool/log/log_excerpt.h"

#include <QUrl>
#include <QUrlQuery>

void RouteLink::addHandler(std::shared_ptr<LinkHandler> handler)
{
    const QString page = handler->page();
    if (!_handlers.contains(page))
        _order.append(page);
    _handlers.insert(page, std::move(handler));
}

LinkHandler *RouteLink::handlerOf(const QString &page) const
{
    const auto it = _handlers.find(page);
    return it == _handlers.end() ? nullptr : it->get();
}

ParsedLink RouteLink::parse(const QString &link)
{
    // Read tolerantly: links written by hand hold spaces, braces ({uid}) and bars unencoded.
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid())
        throw LinkFormatException(QStringLiteral("链接格式错误：") + logExcerpt(link));
    ParsedLink parsed;
    parsed.page = url.host().toLower();
    parsed.path = url.path(QUrl::FullyDecoded);
    if (parsed.path.startsWith(QLatin1Char('/')))
        parsed.path.remove(0, 1);
    // A plus sign in a query stands for a space, as browsers send it.
    const QUrlQuery query(url.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QLatin1String("%20")));
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        parsed.query.insert(item.first, item.second);
    return parsed;
}

void RouteLink::open(const QString &link)
{
    if (link.isEmpty())
        return;
    auto parsed = parse(link);
    handle(parsed.page, parsed.path, parsed.query);
}

QCoro::Task<> RouteLink::handle(QString page, QString path, QMap<QString, QString> query)
{
    // Keep the handler alive while it runs even if it is replaced meanwhile.
    const auto it = _handlers.find(page);
    if (it == _handlers.end())
        co_return;
    std::shared_ptr<LinkHandler> handler = *it;
    try {
        co_await handler->handler(path, query);
    } catch (const std::exception &error) {
        CommonLog::logError(
            QStringLiteral("RouteLink#handle:") + logExcerpt(QString::fromUtf8(error.what())));
    }
}
