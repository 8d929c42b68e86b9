#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QWidget;
class SpellingRoom;
struct PlayerInfo;

// Small pieces the room's views share.
namespace race_room_parts {

// A label at a font size in logical pixels, in the text colour unless given. Its text is shown as
// it is, never as markup: names and lines come from other players.
QLabel *label(const QString &text, qreal size, std::optional<QColor> color = std::nullopt, bool bold = false,
    QWidget *parent = nullptr);
// Gives a label of another kind the look of `label`, plain text included.
void style(QLabel *view, qreal size, std::optional<QColor> color = std::nullopt, bool bold = false);
QWidget *line(QWidget *parent = nullptr);
// Replaces every child of the holder's layout with `child`.
void replaceContent(QWidget *holder, QWidget *child);
// A player's avatar of the size that opens the player card when tapped.
QWidget *playerAvatar(const std::shared_ptr<SpellingRoom> &room, const PlayerInfo &player, int size,
    bool vipBadge, QWidget *parent = nullptr);
// Draws `player`'s avatar (as playerAvatar, without a badge) into `holder` in place of the one
// drawn before; answers the new avatar.
QWidget *drawAvatar(
    QWidget *holder, const std::shared_ptr<SpellingRoom> &room, const PlayerInfo &player, int size);
// Covers a waived player's avatar with a white veil.
void veilAvatar(QWidget *avatar);
// A ranking entry's progress (0 to 1), in the inactive colour once the player waived.
QProgressBar *progressBar(double progress, bool waived);
// Opens the player card of `uid` (the cached profile, else the stand-by one).
void openPlayerCard(const std::shared_ptr<SpellingRoom> &room, qint64 uid);
// Makes a tap on `watched` open the player card of `uid` while the room lives.
void opensPlayerCard(QWidget *watched, const std::shared_ptr<SpellingRoom> &room, qint64 uid);

} // namespace race_room_parts
