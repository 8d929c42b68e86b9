#pragma once

#include "widget/display/themed_text.h"
#include "widget/input/input_box.h"

#include <QColor>
#include <QPixmap>
#include <QString>

#include <optional>

class QLabel;
class QWidget;
struct SpellingRoomDto;

// Small pieces the race home's screens and dialogs share.
namespace HallParts {

// A themed text (ThemedText::text) that wraps.
QLabel *text(const QString &content, qreal size, std::optional<QColor> color = std::nullopt,
    bool bold = false, QWidget *parent = nullptr);
// A themed text on one line, cut with "…" at `width` pixels.
QLabel *oneLine(const QString &content, qreal size, int width, std::optional<QColor> color = std::nullopt,
    bool bold = false);
using ThemedText::divider;
// A digits-only input of at most `maxLength` characters.
InputBox *digitsBox(const QString &hint, int maxLength, std::function<void(const QString &)> onChanged);
InputBox *textBox(const QString &hint, int maxLength, std::function<void(const QString &)> onChanged = {});
// The icon of the assets' name, `size` square, in the colour.
QPixmap icon(const QString &name, int size, const QColor &color);
// The midway-join heading and warning of a started room, or nothing.
QWidget *halfJoinNotice(const SpellingRoomDto &room);

} // namespace HallParts
