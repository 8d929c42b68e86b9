/*
 * Builds labels and lines that take their colours from functions, so a theme switch can ask for
 * them again. Labels made here pass through style(), which sets format, font and colour; the
 * colour is kept current by a TextColourFollower child. Divider lines hold no colour and ask at
 * each paint, while the follow functions register directly on the widget they are given.
 */
#include "widget/display/themed_text.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"

#include <QLabel>
#include <QPainter>
#include <QTextDocument>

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

// The colour a label's text follows; one a label, so that a label styled again follows only its
// newest colour.
class TextColourFollower : public QObject
{
public:
    explicit TextColourFollower(QLabel *label)
        : QObject(label)
    {
        setObjectName(QStringLiteral("themedTextColour"));
    }

    // The label's earlier follower is found by its object name and deleted at once, so an old
    // colour cannot be applied after the new one. An empty `colour` just ends the following and
    // leaves the palette as it is.
    static void set(QLabel *label, std::function<QColor()> colour)
    {
        delete label->findChild<QObject *>(QStringLiteral("themedTextColour"), Qt::FindDirectChildrenOnly);
        if (!colour)
            return;
        // The follower is a child of the label, so it does not outlive the label the lambda
        // captures.
        ThemeProvider::follow(new TextColourFollower(label), [label, colour = std::move(colour)] {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colour());
            label->setPalette(palette);
        });
    }
};

void setFont(QLabel *label, qreal size, bool bold)
{
    QFont font = label->font();
    // A pixel size must be above zero: 0.4 rounds to 0 and is raised to 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

namespace ThemedText {

QLabel *text(const QString &content, qreal size, ThemeColour colour, bool bold, QWidget *parent)
{
    auto *label = new QLabel(parent);
    style(label, size, std::move(colour), bold);
    label->setText(content);
    return label;
}

QLabel *richText(const QString &markup, qreal size, ThemeColour colour, bool bold, QWidget *parent)
{
    // Made empty first, because style() sets the plain format; the markup goes in once the format
    // is rich.
    QLabel *label = text(QString(), size, std::move(colour), bold, parent);
    label->setTextFormat(Qt::RichText);
    label->setText(markup);
    return label;
}

QString plainToolTip(const QString &content)
{
    // Content that looks like markup is escaped into rich text that displays its literal
    // characters; other content already shows as it is and is returned unchanged.
    return Qt::mightBeRichText(content) ? Qt::convertFromPlainText(content, Qt::WhiteSpaceNormal) : content;
}

void style(QLabel *label, qreal size, ThemeColour colour, bool bold)
{
    label->setTextFormat(Qt::PlainText);
    setFont(label, size, bold);
    TextColourFollower::set(label, colour.orElse(themes::colorText));
}

QLabel *oneLine(const QString &content, qreal size, int width, ThemeColour colour, bool bold)
{
    // The font has to be set before the text, as setOneLine measures with it.
    QLabel *label = text(QString(), size, std::move(colour), bold);
    setOneLine(label, content, width);
    return label;
}

QLabel *wrapping(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

void setOneLine(QLabel *label, const QString &content, int width)
{
    QString line = content;
    // Each break character becomes one blank, so "a\r\nb" turns into "a", two blanks and "b".
    for (QChar &c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    label->setWordWrap(false);
    // The cut is made once, with the label's present font and this width; after a change of
    // either, call this again with the full content, since the label holds just the cut text.
    label->setText(label->fontMetrics().elidedText(line, Qt::ElideRight, width));
}

QWidget *divider(QWidget *parent, std::function<QColor()> colour, bool vertical)
{
    auto *line = new ThemedLineWidget(std::move(colour), parent);
    // Only the thickness is fixed; the length is left to the layout.
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

void follow(QLabel *label, std::function<TextStyle()> style)
{
    // Registered on the label itself, so a later style() call, which deletes just the
    // TextColourFollower, does not end it.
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
        // Changes a copy of the widget's present palette, so the other roles keep their colours.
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
