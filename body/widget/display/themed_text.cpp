#include "widget/display/themed_text.h"

#include "tool/theme/themes.h"

#include <QLabel>

namespace ThemedText {

QLabel *text(const QString &content, qreal size, std::optional<QColor> color, bool bold, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    QFont font = label->font();
    font.setPointSizeF(size * 0.75);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.value_or(themes::colorText()));
    label->setPalette(palette);
    return label;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, themes::colorDivider());
    line->setPalette(palette);
    return line;
}

} // namespace ThemedText
