#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QWidget;
class SpellingRoom;
struct PlayerInfo;

// Small pieces the room's views share.
namespace race_room_parts {

// A label at a font size in logical pixels, in the text colour unless given.
QLabel *label(const QString &text, qreal size, std::optional<QColor> color = std::nullopt, bool bold = false,
    QWidget *parent = nullptr);
QWidget *line(QWidget *parent = nullptr);
// Replaces every child of the holder's layout with `child`.
void replaceContent(QWidget *holder, QWidget *child);
// A player's avatar of the size that opens the player card when tapped.
QWidget *playerAvatar(const std::shared_ptr<SpellingRoom> &room, const PlayerInfo &player, int size,
    bool vipBadge, QWidget *parent = nullptr);
// Opens the player card of `uid` (the cached profile, else the stand-by one).
void openPlayerCard(const std::shared_ptr<SpellingRoom> &room, qint64 uid);

} // namespace race_room_parts
