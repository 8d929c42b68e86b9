#pragma once

#include "tool/theme/text_style.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

class QLabel;
class QWidget;

// The colour a themed text is drawn in: a colour of the theme that a function answers (themes::colorError,
// or a lambda), asked again at every switch of the theme, or a fixed one (the same in every theme).
class ThemeColour
{
public:
    ThemeColour() = default;
    ThemeColour(std::nullopt_t) { }
    template<typename Source>
    requires std::is_invocable_r_v<QColor, Source &> ThemeColour(Source source)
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

// The pages' texts and lines, drawn in the theme's colours. Each follows a switch of the theme while
// the program runs: the colours are asked again, not kept from when the widget was made. Sizes are
// pixels, as the theme's text styles read them. A text is plain unless made with richText: names,
// chats and notices come from outside and are shown as they are.
namespace ThemedText {

// A text of `size` pixels, in the theme's text colour unless another is given. The text is shown as
// it is, never as markup.
QLabel *text(const QString &content, qreal size, ThemeColour colour = {}, bool bold = false,
    QWidget *parent = nullptr);
// A text whose markup is read: only for the program's own texts that carry it (a link, a bold word).
QLabel *richText(
    const QString &markup, qreal size, ThemeColour colour = {}, bool bold = false, QWidget *parent = nullptr);
// A tool tip that shows `content` as it is, never as markup (a tool tip reads markup wherever it finds it).
QString plainToolTip(const QString &content);
// Gives a label (of any kind) the look of `text`: plain text, `size` pixels, the colour.
void style(QLabel *label, qreal size, ThemeColour colour = {}, bool bold = false);
// A text on one line, cut with "…" at `width` pixels (setOneLine).
QLabel *oneLine(const QString &content, qreal size, int width, ThemeColour colour = {}, bool bold = false);
// Lets `label` wrap its text at its width; answers it.
QLabel *wrapping(QLabel *label);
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
