#pragma once

#include "tool/theme/text_style.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

// The pages' texts and lines, drawn in the theme's colours. Each follows a switch of the theme while
// the program runs: the colours are asked again, not kept from when the widget was made. Sizes are
// pixels, as the theme's text styles read them. A text is plain unless made with richText: names,
// chats and notices come from outside and are shown as they are.
namespace ThemedText {

// A colour the theme answers (themes::colorError, or a lambda), asked again after every switch.
using Colour = std::function<QColor()>;

// A text of `size` pixels, in the theme's text colour unless another is given. The text is shown as
// it is, never as markup.
QLabel *text(const QString &content, qreal size, std::optional<QColor> color = std::nullopt,
    bool bold = false, QWidget *parent = nullptr);
// The same in the colour `colour` answers, now and after every switch.
QLabel *text(const QString &content, qreal size, Colour colour, bool bold = false, QWidget *parent = nullptr);
// A text whose markup is read: only for the program's own texts that carry it (a link, a bold word).
QLabel *richText(const QString &markup, qreal size, std::optional<QColor> color = std::nullopt,
    bool bold = false, QWidget *parent = nullptr);
// A tool tip that shows `content` as it is, never as markup (a tool tip reads markup wherever it finds it).
QString plainToolTip(const QString &content);
// Gives a label (of any kind) the look of `text`: plain text, `size` pixels, the colour.
void style(QLabel *label, qreal size, std::optional<QColor> color = std::nullopt, bool bold = false);
void style(QLabel *label, qreal size, Colour colour, bool bold = false);
// A text on one line, cut with "…" at `width` pixels (setOneLine).
QLabel *oneLine(const QString &content, qreal size, int width, std::optional<QColor> color = std::nullopt,
    bool bold = false);
QLabel *oneLine(const QString &content, qreal size, int width, Colour colour, bool bold = false);
// Lets `label` wrap its text at its width; answers it.
QLabel *wrapping(QLabel *label);
// A line, 1 px thick (a horizontal one unless `vertical`), in the colour `colour` answers at each paint
// (the theme's divider colour when none).
QWidget *divider(QWidget *parent = nullptr, std::function<QColor()> colour = {}, bool vertical = false);
// Gives the label the font and the colour of the style `style` answers, now and after every switch.
void follow(QLabel *label, std::function<TextStyle()> style);
// Gives the widget's palette role the colour `colour` answers, now and after every switch.
void followColour(QWidget *widget, QPalette::ColorRole role, std::function<QColor()> colour);
// Shows `content` in `label` on one line (line breaks as blanks), cut with "…" at `width` pixels of the
// label's font.
void setOneLine(QLabel *label, const QString &content, int width);

} // namespace ThemedText
