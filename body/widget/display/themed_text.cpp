#include "widget/display/themed_text.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"

#include <QLabel>
#include <QPainter>

namespace {

// A line whose colour is asked at each paint: a repaint after a switch of the theme draws the new one.
class ThemedLineWidget : public QWidget
{
public:
    ThemedLineWidget(std::function<QColor()> colour, QWidget *parent)
        : QWidget(parent)
        , _colour(std::move(colour))
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), _colour ? _colour() : themes::colorDivider());
    }

private:
    std::function<QColor()> _colour;
};

} // namespace

namespace ThemedText {

QLabel *text(const QString &content, qreal size, ThemeColour color, bool bold, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    QFont font = label->font();
    font.setPointSizeF(size * 0.75);
    font.setBold(bold);
    label->setFont(font);
    followColour(label, QPalette::WindowText, color.orElse(themes::colorText));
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

QWidget *divider(QWidget *parent, std::function<QColor()> colour, bool vertical)
{
    auto *line = new ThemedLineWidget(std::move(colour), parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

void follow(QLabel *label, std::function<TextStyle()> style)
{
    ThemeProvider::follow(label, [label, style = std::move(style)] {
        const TextStyle shown = style();
        label->setFont(shown.font());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, shown.color);
        label->setPalette(palette);
    });
}

void followColour(QWidget *widget, QPalette::ColorRole role, std::function<QColor()> colour)
{
    ThemeProvider::follow(widget, [widget, role, colour = std::move(colour)] {
        QPalette palette = widget->palette();
        palette.setColor(role, colour());
        widget->setPalette(palette);
    });
}

void followSheet(QWidget *widget, std::function<QString()> sheet)
{
    ThemeProvider::follow(widget, [widget, sheet = std::move(sheet)] { widget->setStyleSheet(sheet()); });
}

} // namespace ThemedText
