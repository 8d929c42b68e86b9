/*
 * A button that paints its own box and text, with the colours and font read from the theme at each
 * paint. The enabled flag lives in this class and reaches only currentFill(); presses are left to
 * the base class, which receives the action in the constructor.
 */
#include "desktop/page/race/common/spelling_main_btn.h"

#include "tool/theme/themes.h"

#include <QPainter>
#include <QPainterPath>

SpellingMainBtn::SpellingMainBtn(
    QString text, bool enabled, std::optional<int> width, std::function<void()> onPressed, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _enabled(enabled)
{
    setObjectName(QStringLiteral("SpellingMainBtn"));
    setFeedbackRadius(4);
    setFixedHeight(barHeight);
    if (width)
        setFixedWidth(*width);
    setOnPressed(std::move(onPressed));
}

void SpellingMainBtn::setText(const QString &text)
{
    _text = text;
    // The size hint depends on the text, so the layout has to ask for it again; a change of the
    // flag needs only a repaint.
    updateGeometry();
    update();
}

void SpellingMainBtn::setButtonEnabled(bool enabled)
{
    _enabled = enabled;
    update();
}

QColor SpellingMainBtn::currentFill() const
{
    return _enabled ? themes::colorBtnActivate() : themes::colorBtnInactivate();
}

QSize SpellingMainBtn::sizeHint() const
{
    const QFontMetrics metrics(themes::button().font());
    // Leaves 16 px on each side: text 56 px wide asks for 88 by 40. Measured in the font that
    // paintContent() draws with, or the two would disagree.
    return {metrics.horizontalAdvance(_text) + 32, barHeight};
}

void SpellingMainBtn::paintContent(QPainter &painter)
{
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 4, 4);
    // Painted here rather than as the fill, so the colour follows the theme.
    painter.fillPath(box, currentFill());
    const TextStyle &style = themes::button();
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignCenter, _text);
}
