/*
 * Opens the pattern-lock page and turns its untyped page data and result into a GesturePageType.
 */
#include "gesture_routes.h"

#include "tool/route/routes.h"

#include <QVariant>

QCoro::Task<std::optional<GesturePageType>> GestureRoutes::gotoRecognize(GesturePageType type)
{
    auto routing = Routes::routeTo(recognize, int(type));
    const QVariant result = co_await std::move(routing);
    // Tested before typeOf, which would turn a missing result into verify.
    if (!result.isValid())
        co_return std::nullopt;
    co_return typeOf(result);
}

GesturePageType GestureRoutes::typeOf(const QVariant &data)
{
    bool ok = false;
    const int value = data.toInt(&ok);
    // The enum runs from 0 to 2, so -1, 3 or text that is no number falls back to verify, the type
    // whose page can't be closed.
    if (!data.isValid() || !ok || value < int(GesturePageType::open) || value > int(GesturePageType::verify))
        return GesturePageType::verify;
    return GesturePageType(value);
}
