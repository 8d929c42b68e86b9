/*
 * Finds the navigator for a call, the root one or a nested one by id, and opens or closes routes
 * on it; outside URLs go to the system and program links to the life cycle's router. The
 * navigators are held by weak pointers in shared tables, so one that was deleted reads as null and
 * the call does nothing or answers with an empty value. A caller of routeTo waits until its route
 * is closed by any of the closing paths.
 */
#include "tool/route/routes.h"

#include "tool/app/app_lifecycle.h"
#include "tool/route/route_link.h"
#include "tool/route/route_navigator.h"
#include "tool/toast/toasts.h"
#include "util/global_slate.h"
#include "util/own_files.h"

#include <QDesktopServices>
#include <QHash>
#include <QPointer>
#include <QUrl>

namespace {

QPointer<RouteNavigator> &rootNavigator()
{
    static QPointer<RouteNavigator> navigator;
    static const GlobalSlate::Member joined("Routes.root", [] { navigator = nullptr; });
    return navigator;
}

QHash<int, QPointer<RouteNavigator>> &nestedNavigators()
{
    static QHash<int, QPointer<RouteNavigator>> table;
    static const GlobalSlate::Member joined("Routes.nested", [] { table.clear(); });
    return table;
}

void popOn(RouteNavigator *navigator, const QVariant &result, bool finishPage)
{
    // pop closes without asking the route's guard; maybePop leaves the route open when the guard
    // refuses.
    if (finishPage)
        navigator->pop(result);
    else
        navigator->maybePop(result);
}

} // namespace

void Routes::setRoot(RouteNavigator *navigator)
{
    rootNavigator() = navigator;
}

RouteNavigator *Routes::root()
{
    return rootNavigator();
}

void Routes::registerNested(int id, RouteNavigator *navigator)
{
    nestedNavigators().insert(id, navigator);
}

void Routes::unregisterNested(int id, RouteNavigator *navigator)
{
    auto &table = nestedNavigators();
    // An entry whose navigator is already deleted reads as null and is dropped too, whoever asks.
    auto it = table.find(id);
    // A navigator reopened while its previous instance is closing keeps the newer entry.
    if (it != table.end() && (it.value() == navigator || it.value().isNull()))
        table.erase(it);
}

RouteNavigator *Routes::nested(int id)
{
    return nestedNavigators().value(id);
}

QCoro::Task<QVariant> Routes::routeTo(
    QString name, QVariant data, bool preventDuplicates, std::optional<int> routeId)
{
    RouteNavigator *navigator = routeId ? nested(*routeId) : root();
    if (!navigator)
        co_return QVariant();
    if (preventDuplicates && root() && root()->currentName() == name)
        co_return QVariant();
    // The completion is taken out of the route, because the route is deleted after closing while
    // this coroutine may still be waiting.
    auto completion = navigator->push(name, data)->completion();
    co_return co_await completion;
}

bool Routes::canRouteTo(const QString &name, std::optional<int> routeId)
{
    RouteNavigator *navigator = routeId ? nested(*routeId) : root();
    // A navigator without a known-pages check accepts every name, so false then means only that no
    // navigator is registered.
    return navigator && navigator->knowsPage(name);
}

void Routes::routeReplace(const QString &name)
{
    if (auto *navigator = root(); navigator && navigator->currentName() != name)
        navigator->replace(name);
}

void Routes::routeBack(const QVariant &result, std::optional<int> routeId, bool closePage, bool finishPage)
{
    RouteNavigator *navigator = routeId ? nested(*routeId) : root();
    if (!navigator)
        return;
    // Pop-ups go first and unguarded, so the close below meets the page: [home, page, menu]
    // becomes [home, page], then [home].
    if (closePage)
        navigator->closePopupsAbovePage();
    if (navigator->canPop()) {
        popOn(navigator, result, finishPage);
    } else if (routeId && root() && root()->canPop()) {
        // The nested navigator is at its first page: close the route that holds it.
        popOn(root(), result, finishPage);
    }
}

void Routes::routeBackPage()
{
    auto *navigator = root();
    // Guards are not asked here. canPop also ends the loop when no route is named "/home", leaving
    // the bottom route.
    while (navigator && navigator->canPop() && navigator->currentName() != QLatin1String("/home"))
        navigator->pop();
}

void Routes::routeClosePage()
{
    auto *navigator = root();
    while (navigator && navigator->canPop()) {
        // The name is read before the pop, since afterwards the top is another route. With [/home,
        // /a, /write_page, /b] the loop closes /b and /write_page and leaves /a on top; without a
        // writing page it goes on down to /home or the bottom route.
        const QString name = navigator->currentName();
        if (name == QLatin1String("/home"))
            break;
        navigator->pop();
        if (name == QLatin1String("/write_page"))
            break;
    }
}

QVariant Routes::getPageData(std::optional<int> routeId)
{
    RouteNavigator *navigator = routeId ? nested(*routeId) : root();
    // These are the arguments of the top route, so while a pop-up is open its own data is
    // returned, not that of the page below.
    return navigator ? navigator->currentArguments() : QVariant();
}

QCoro::Task<bool> Routes::launch(QString url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    // A bare host name parses as a valid relative URL, so the scheme is checked as well.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        co_return false;
    // A browser this starts keeps the author's own umask.
    co_return OwnFiles::launchAsUser([&parsed] { return QDesktopServices::openUrl(parsed); });
}

QCoro::Task<bool> Routes::launchOrTell(QString url)
{
    const bool opened = co_await launch(url);
    if (!opened)
        Toasts::showFail(QStringLiteral("无法打开链接：") + url);
    co_return opened;
}

// Does nothing while there is no life cycle. A text that cannot be parsed as a URL makes the
// router throw LinkFormatException, which reaches the caller.
void Routes::openLink(const QString &link)
{
    if (auto *lifecycle = appLifecycle())
        lifecycle->routeLink()->open(link);
}
