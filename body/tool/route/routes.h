#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <optional>

class RouteNavigator;

// The one entry for opening, replacing and closing routes, the data handed to pages, outside URLs
// and the program's own links. UI thread only.
class Routes
{
public:
    // The root navigator (the page table) and the live nested navigators by id.
    static void setRoot(RouteNavigator *navigator);
    static RouteNavigator *root();
    static void registerNested(int id, RouteNavigator *navigator);
    static void unregisterNested(int id, RouteNavigator *navigator);
    static RouteNavigator *nested(int id);

    // Pushes the route and completes with the value it is closed with, or none (invalid QVariant).
    static QCoro::Task<QVariant> routeTo(QString name, QVariant data = {}, bool preventDuplicates = true,
        std::optional<int> routeId = std::nullopt);
    // Whether the navigator is on screen and its view can build the page `name`.
    static bool canRouteTo(const QString &name, std::optional<int> routeId = std::nullopt);
    static void routeReplace(const QString &name);
    static void routeBack(const QVariant &result = {}, std::optional<int> routeId = std::nullopt,
        bool closePage = false, bool finishPage = false);
    // Closes root routes down to the home page.
    static void routeBackPage();
    // Closes root routes down to and including the topmost writing page.
    static void routeClosePage();
    static QVariant getPageData(std::optional<int> routeId = std::nullopt);

    // Asks the system to open the URL; false when that fails. The address is read tolerantly (a
    // space, a brace or a bar in it is encoded for the system's handler).
    static QCoro::Task<bool> launch(QString url);
    // launch, telling the author with a failure toast when the system cannot open the address.
    static QCoro::Task<bool> launchOrTell(QString url);
    // Hands the link to the life cycle's link router (nothing for an empty text).
    static void openLink(const QString &link);
};
