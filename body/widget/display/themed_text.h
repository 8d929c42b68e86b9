#pragma once

#include "tool/theme/text_style.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

// The colour a themed text is drawn in: a colour of the theme that a function answers, asked again at every
// switch of the theme, or a fixed one (a colour of its own, the same in every theme).
class ThemeColour
{
public:
    ThemeColour() = default;
    ThemeColour(std::nullopt_t) { }
    ThemeColour(QColor (*source)())
        : _source(source)
    { }
    ThemeColour(std::function<QColor()> source)
        : _source(std::move(source))
    { }
    ThemeColour(const QColor &fixed)
        : _source([fixed] { return fixed; })
    { }
    ThemeColour(const std::optional<QColor> &fixed)
    {
        if (fixed)
            _source = [colour = *fixed] { return colour; };
    }

    explicit operator bool() const { return bool(_source); }
    // The colour now, or `otherwise`'s when none was given.
    std::function<QColor()> orElse(std::function<QColor()> otherwise) const
    {
        return _source ? _source : std::move(otherwise);
    }

private:
    std::function<QColor()> _source;
};

// Texts and lines drawn in the theme's colours, as the dialogs lay them out. Each follows a switch of the
// theme while the program runs: the colours are asked again, not kept from when the widget was made.
namespace ThemedText {

// A text of `size` design pixels, in the theme's text colour unless another is given. The text is
// shown as it is, never as markup.
QLabel *text(
    const QString &content, qreal size, ThemeColour color = {}, bool bold = false, QWidget *parent = nullptr);
// A line, 1 px thick (a horizontal one unless `vertical`), in the colour `colour` answers at each paint
// (the theme's divider colour when none).
QWidget *divider(QWidget *parent = nullptr, std::function<QColor()> colour = {}, bool vertical = false);
// Gives the label the font and the colour of the style `style` answers, now and after every switch.
void follow(QLabel *label, std::function<TextStyle()> style);
// Gives the widget's palette role the colour `colour` answers, now and after every switch.
void followColour(QWidget *widget, QPalette::ColorRole role, std::function<QColor()> colour);
// Gives the widget the style sheet `sheet` writes with the theme's colours, now and after every switch.
void followSheet(QWidget *widget, std::function<QString()> sheet);
// Shows `content` in `label` on one line (line breaks as blanks), cut with "…" at `width` pixels of the
// label's font.
void setOneLine(QLabel *label, const QString &content, int width);

} // namespace ThemedText
