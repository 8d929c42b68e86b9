#include "widget/display/themed_text.h"

#include "tool/theme/themes.h"

#include <QLabel>

namespace ThemedText {

QLabel *text(const QString &content, qreal size, std::optional<QColor> color, bool bold, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    QFont font = label->font();
    font.setPointSizeF(size * 0.75);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color.value_or(themes::colorText()));
    label->setPalette(palette);
    return label;
}

void setOneLine(QLabel *label, const QString &content, int width)
{
    QString line = content;
    for (QChar &c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    label->setWordWrap(false);
    label->setText(label->fontMetrics().elidedText(line, Qt::ElideRight, width));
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
