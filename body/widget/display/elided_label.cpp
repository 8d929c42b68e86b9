/*
 * Keeps the whole text in _full and gives QLabel a cut copy, made anew when the text, the size or
 * the font changes.
 */
#include "widget/display/elided_label.h"

#include <QEvent>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString &text)
{
    _full = text;
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Measured on _full, not on the text shown: a cut label would otherwise ask for its cut width
    // and not grow back.
    return {fontMetrics().horizontalAdvance(_full) + margins.left() + margins.right() + 2 * margin(),
        QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    const QString shown
        = fontMetrics().elidedText(_full, Qt::ElideRight, contentsRect().width() - 2 * margin());
    // An unchanged cut is not set again, which spares a layout pass during resizes.
    if (shown != text())
        setText(shown);
    setToolTip(shown == _full ? QString() : _full);
}
