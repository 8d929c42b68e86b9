/*
 * Lays out an optional child inside a painted rounded border, with the margin kept outside the
 * line and the padding inside it. The layout and box() must use the same margin, or the border
 * would shift against the child.
 */
#include "desktop/page/race/common/spelling_outline.h"

#include "tool/theme/themes.h"

#include <QPainter>
#include <QVBoxLayout>

SpellingOutline::SpellingOutline(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent)
    , _margin(options.margin)
{
    setObjectName(QStringLiteral("SpellingOutline"));
    auto *layout = new QVBoxLayout(this);
    // The extra pixel on each side is the border's own width: margin 10 and padding 8 put the
    // child 19 px in.
    layout->setContentsMargins(options.margin + options.padding + QMargins(1, 1, 1, 1));
    if (child)
        layout->addWidget(child);
    // A given size is that of the whole widget, so margin, border and padding come out of it.
    if (options.width)
        setFixedWidth(*options.width);
    if (options.height)
        setFixedHeight(*options.height);
}

QRect SpellingOutline::box() const
{
    return rect().marginsRemoved(_margin);
}

void SpellingOutline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themes::colorDivider(), 1));
    painter.setBrush(themes::colorBackground2());
    // Half a pixel in, so the one-pixel line covers whole pixels.
    painter.drawRoundedRect(QRectF(box()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
