#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// Texts and lines drawn in the theme's colours, as the dialogs lay them out.
namespace ThemedText {

// A text of `size` design pixels, in the theme's text colour unless another is given. The text is
// shown as it is, never as markup.
QLabel *text(const QString &content, qreal size, std::optional<QColor> color = std::nullopt,
    bool bold = false, QWidget *parent = nullptr);
// Shows `content` in `label` on one line (line breaks as blanks), cut with "…" at `width` pixels of the
// label's font.
void setOneLine(QLabel *label, const QString &content, int width);
// A horizontal line, 1 px high, in the theme's divider colour.
QWidget *divider(QWidget *parent = nullptr);

} // namespace ThemedText
