#pragma once

#include "widget/display/themed_text.h"
#include "widget/input/input_box.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QWidget;
struct SpellingRoomDto;

// Small pieces the race home's screens and dialogs share.
namespace HallParts {

// A themed text (ThemedText::text) that wraps.
QLabel *text(
    const QString &content, qreal size, ThemeColour color = {}, bool bold = false, QWidget *parent = nullptr);
// A themed text on one line, cut with "…" at `width` pixels.
QLabel *oneLine(const QString &content, qreal size, int width, ThemeColour color = {}, bool bold = false);
using ThemedText::divider;
// A digits-only input of at most `maxLength` characters.
InputBox *digitsBox(const QString &hint, int maxLength, std::function<void(const QString &)> onChanged);
InputBox *textBox(const QString &hint, int maxLength, std::function<void(const QString &)> onChanged = {});
// The menu icon of the assets' name, `size` square, as a mark in `color` on `fill`: its dark parts in
// the colour, its light ones (the frame, and what is cut out of the mark) in the fill.
QPixmap icon(const QString &name, int size, const QColor &color, const QColor &fill);
// The midway-join heading and warning of a started room, or nothing.
QWidget *halfJoinNotice(const SpellingRoomDto &room);
// The race's picture "spelling/<name>", `width` x `height`, its proportions kept.
QWidget *picture(const QString &name, int width, int height, QWidget *parent = nullptr);

} // namespace HallParts

// An empty list or a blocked page: the empty-list picture above a centred text, or only a small
// waiting mark while loading.
class HallEmptyView : public QWidget
{
public:
    explicit HallEmptyView(QWidget *parent = nullptr);

    QLabel *label() const { return _label; }
    QWidget *picture() const { return _picture; }
    void showText(const QString &text);
    void showLoading();

private:
    QWidget *_picture;
    QLabel *_label;
};
