#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// Texts and lines drawn in the theme's colours, as the dialogs lay them out.
namespace ThemedText {

// A text of `size` design pixels, in the theme's text colour unless another is given.
QLabel *text(const QString &content, qreal size, std::optional<QColor> color = std::nullopt,
    bool bold = false, QWidget *parent = nullptr);
// A horizontal line, 1 px high, in the theme's divider colour.
QWidget *divider(QWidget *parent = nullptr);

} // namespace ThemedText
