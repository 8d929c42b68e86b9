/*
 * Wraps an optional child in a layout without margins and paints a rounded themed background
 * beneath it, with a graphics effect casting the shadow.
 */
#include "desktop/page/race/common/spelling_card.h"

#include "tool/theme/themes.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVBoxLayout>

SpellingCard::SpellingCard(
    QWidget *child, std::optional<int> width, std::optional<int> height, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SpellingCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    if (width)
        setFixedWidth(*width);
    if (height)
        setFixedHeight(*height);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    // qRound(255 * 0.05) gives an alpha of 13, a black of about 5 %.
    shadow->setColor(QColor(0, 0, 0, qRound(255 * 0.05)));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(8);
    // The effect works on the widget as rendered, so the shadow follows the rounded corners
    // painted below, not the full rectangle.
    setGraphicsEffect(shadow);
}

void SpellingCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themes::colorBackground());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}
