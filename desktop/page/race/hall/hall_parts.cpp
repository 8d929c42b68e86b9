#include "desktop/page/race/hall/hall_parts.h"

#include "desktop/page/race/hall/vm/spelling_hall_texts.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace HallParts {

QLabel *text(const QString &content, qreal size, std::optional<QColor> color, bool bold, QWidget *parent)
{
    QLabel *label = ThemedText::text(content, size, color, bold, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *oneLine(const QString &content, qreal size, int width, std::optional<QColor> color, bool bold)
{
    QLabel *label = ThemedText::text(QString(), size, color, bold);
    ThemedText::setOneLine(label, content, width);
    return label;
}

InputBox *digitsBox(const QString &hint, int maxLength, std::function<void(const QString &)> onChanged)
{
    InputBox::BoxOptions options;
    options.input.hint = hint;
    options.input.maxLength = maxLength;
    options.input.numbers = true;
    options.input.inputFormatters = {InputFormatters::digitsOnly()};
    options.input.onChanged = std::move(onChanged);
    options.fontSize = 14;
    return new InputBox(options);
}

InputBox *textBox(const QString &hint, int maxLength, std::function<void(const QString &)> onChanged)
{
    InputBox::BoxOptions options;
    options.input.hint = hint;
    options.input.maxLength = maxLength;
    options.input.onChanged = std::move(onChanged);
    options.fontSize = 14;
    return new InputBox(options);
}

QPixmap icon(const QString &name, int size, const QColor &color)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(IconFont::svgText(name, QStringList {color.name(QColor::HexRgb).toUpper()}));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QWidget *halfJoinNotice(const SpellingRoomDto &room)
{
    if (!room.started)
        return nullptr;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 8);
    column->addWidget(text(SpellingHallTexts::halfJoinTitle(room), 15, std::nullopt, true));
    column->addWidget(text(SpellingHallTexts::halfJoinWarning(), 13, themes::colorError()));
    return box;
}

} // namespace HallParts
