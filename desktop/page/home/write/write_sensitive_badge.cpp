/*
 * A painted pill button whose width follows its text: setCount() writes the label, then fixes the
 * width from sizeHint(), and paintEvent() centres the same text on a dark rounded ground.
 */
#include "desktop/page/home/write/write_sensitive_badge.h"

#include <QPainter>

WriteSensitiveBadge::WriteSensitiveBadge(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("SensitiveBadge"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QFont font = this->font();
    font.setPixelSize(9);
    font.setWeight(QFont::DemiBold);
    // The font has to be in place before setCount(), since the width is measured with it.
    setFont(font);
    setFixedHeight(badgeHeight);
}

void WriteSensitiveBadge::setCount(int count)
{
    const QString label = QStringLiteral("敏感词：") + QString::number(count) + QStringLiteral("个");
    setText(label);
    setAccessibleName(label);
    // Comes after setText(), because sizeHint() measures the current text; the other way round the
    // badge would keep the width of the previous count.
    setFixedWidth(sizeHint().width());
}

QSize WriteSensitiveBadge::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 2 * sidePadding, badgeHeight};
}

void WriteSensitiveBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 178));
    painter.drawRoundedRect(rect(), 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
