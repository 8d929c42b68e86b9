#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

// The handle through which code opens and closes a menu; listeners hear every change.
class CustomMenuController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isShown() const { return _shown; }
    std::optional<QPointF> explicitPosition() const { return _position; }

    // Opens the menu, at `position` (window coordinates) when given.
    void showMenu(std::optional<QPointF> position = std::nullopt);
    void hideMenu();

signals:
    void changed();

private:
    bool _shown = false;
    std::optional<QPointF> _position;
};
