/*
 * Builds the labels, inputs, icons, notices and pictures from which the hall's screens and dialogs
 * are put together. The functions keep no state of their own; a widget made without a parent
 * belongs to the caller until a layout or parent takes it. HallEmptyView is made from the same
 * helpers and switches one label and one picture between a message and a waiting mark.
 */
#include "desktop/page/race/hall/hall_parts.h"

#include "desktop/page/race/hall/vm/spelling_hall_texts.h"
#include "tool/theme/themes.h"
#include "widget/display/app_image.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace HallParts {

QLabel *text(const QString &content, qreal size, ThemeColour color, bool bold, QWidget *parent)
{
    QLabel *label = ThemedText::text(content, size, color, bold, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *oneLine(const QString &content, qreal size, int width, ThemeColour color, bool bold)
{
    // Starts with no text because setOneLine supplies it together with the width it is cut to.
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

// Recolours the SVG by replacing its default colour slots, then draws it once into a pixmap sized
// for the screen.
QPixmap icon(const QString &name, int size, const QColor &color, const QColor &fill)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // Sized in device pixels: size 20 at ratio 2 gives 40 x 40, and the SVG is drawn over all of
    // it.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    QStringList colors;
    const IconFont::IconArg resolved = IconFont::getIconNames(name);
    // A name that resolves to something other than an IconNames value leaves the colour list
    // empty.
    if (const auto *known = std::get_if<IconNames>(&resolved)) {
        for (const QString &slot : iconDefinition(*known).defaults) {
            // Lightness runs from 0 to 255: a slot of #333333 (51) takes the mark's colour,
            // #FFFFFF (255) the fill. Each slot adds one entry, so the list keeps the slots'
            // order.
            const bool dark = QColor(slot).lightness() < 128;
            colors << (dark ? color : fill).name(QColor::HexRgb).toUpper();
        }
    }
    QSvgRenderer renderer(IconFont::svgText(name, colors));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Set after drawing, so the painter works in plain device pixels and the 40 x 40 result then
    // shows as 20 x 20.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QWidget *halfJoinNotice(const SpellingRoomDto &room)
{
    // Callers must expect null here; only a started room gets a widget.
    if (!room.started)
        return nullptr;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 8);
    column->addWidget(text(SpellingHallTexts::halfJoinTitle(room), 15, std::nullopt, true));
    column->addWidget(text(SpellingHallTexts::halfJoinWarning(), 13, themes::colorError));
    return box;
}

QWidget *picture(const QString &name, int width, int height, QWidget *parent)
{
    AppImage::Box box {width, height};
    box.fit = Qt::KeepAspectRatio;
    auto *view = AppImage::asset(
        QStringLiteral("assets/images/spelling/") + name + QStringLiteral(".svg"), box, parent);
    view->setFixedSize(width, height);
    return view;
}

} // namespace HallParts

HallEmptyView::HallEmptyView(QWidget *parent)
    : QWidget(parent)
    , _picture(HallParts::picture(QStringLiteral("pic_pc_spelling_roomlist_none"), 160, 120, this))
    , _label(HallParts::text(QString(), 13, themes::colorTextDisable, false, this))
{
    _label->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addWidget(_picture, 0, Qt::AlignHCenter);
    column->addWidget(_label);
    column->addStretch();
}

void HallEmptyView::showText(const QString &text)
{
    // An earlier showLoading may have hidden the picture.
    _picture->setVisible(true);
    _label->setText(text);
}

void HallEmptyView::showLoading()
{
    _picture->setVisible(false);
    _label->setText(QStringLiteral("…"));
}
