/*
 * Shows a two-line card near a point of its parent and hides it after shownMs. showTips fills and
 * styles the labels, sizes and places the card, then starts a timer; a counter tells each timer
 * whether its showing is still the latest.
 */
#include "desktop/page/home/mine/tooltip_behavior_card.h"

#include "tool/theme/themes.h"
#include "widget/scaffold/box_decoration.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

TooltipBehaviorCard::TooltipBehaviorCard(QWidget *parent)
    : QWidget(parent)
    , _title(new QLabel(this))
    , _value(new QLabel(this))
{
    // Clicks pass through to whatever lies beneath the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 8, 4, 8);
    column->setSpacing(3);
    column->addWidget(_title);
    column->addWidget(_value);
    hide();
}

void TooltipBehaviorCard::showTips(
    const QString &title, const QString &value, const QColor &valueColor, QPoint at)
{
    QFont titleFont = font();
    titleFont.setPointSizeF(10);
    _title->setFont(titleFont);
    QPalette titlePalette = _title->palette();
    titlePalette.setColor(QPalette::WindowText, themes::colorText());
    _title->setPalette(titlePalette);
    _title->setText(title);
    QFont valueFont = font();
    valueFont.setPointSizeF(11);
    _value->setFont(valueFont);
    QPalette valuePalette = _value->palette();
    valuePalette.setColor(QPalette::WindowText, valueColor);
    _value->setPalette(valuePalette);
    _value->setText(value);
    // The placement below uses width() and height(), so the card must take its new size first.
    adjustSize();
    if (QWidget *area = parentWidget()) {
        // In a parent 300 wide, an 80-wide card asked for at x 280 moves to 220. The qMax keeps
        // the range valid when the card is larger than the parent.
        at.setX(qBound(0, at.x(), qMax(0, area->width() - width())));
        at.setY(qBound(0, at.y() - height(), qMax(0, area->height() - height())));
    }
    move(at);
    raise();
    show();
    // With calls at 0 and 2 seconds, the first timer fires at 3 seconds holding 1 while _shown is
    // 2, so the card stays until 5.
    const quint64 shown = ++_shown;
    QPointer<TooltipBehaviorCard> self(this);
    QTimer::singleShot(shownMs, this, [self, shown] {
        if (self && self->_shown == shown)
            self->hide();
    });
}

QStringList TooltipBehaviorCard::lines() const
{
    return {_title->text(), _value->text()};
}

void TooltipBehaviorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    cardShadow(8).paint(painter, QRectF(rect()));
}
