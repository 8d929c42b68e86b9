#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// What the pattern-lock page is opened for: setting a pattern, removing it, unlocking.
enum class GesturePageType { open, close, verify };

// The pattern-lock page's routes on the main window.
class GestureRoutes
{
public:
    static inline const QString recognize = QStringLiteral("/gesture_recognize");
    // The same page without a transition.
    static inline const QString verifyRoute = QStringLiteral("/gesture_verify");

    // Opens the page for `type`; answers the type it closed with, none when the user left it (or, in
    // verify, when it closed after the unlock).
    static QCoro::Task<std::optional<GesturePageType>> gotoRecognize(GesturePageType type);
    // The page's type from its page data (verify when there is none).
    static GesturePageType typeOf(const QVariant &data);
};
