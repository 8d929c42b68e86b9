/*
 * Draws the stay's progress as a rounded bar and answers tooltip requests near its end. Painting
 * and tooltip both go through progress(), so the bar's end and the hover zone agree; each change
 * of the moder schedules a repaint.
 */
#include "desktop/page/rooming/write_room_progress_view.h"

#include "tool/theme/themes.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

WriteRoomProgressView::WriteRoomProgressView(WriteRoomLocking locking, QWidget *parent)
    : QWidget(parent)
    , _locking(std::move(locking))
{
    setObjectName(QStringLiteral("WriteRoomProgressView"));
    setFixedHeight(20);
    connect(_locking.moder.get(), &WriteModer::changed, this, qOverload<>(&QWidget::update));
}

double WriteRoomProgressView::progress() const
{
    // Keeps the filled part within the track: a value of 1.3 draws as 1.0.
    return std::clamp(_locking.moder->progressValue(), 0.0, 1.0);
}

QString WriteRoomProgressView::tipText() const
{
    return QStringLiteral("小黑屋") + _locking.moder->progressInfo();
}

void WriteRoomProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal barHeight = 6;
    const QRectF track(0, (height() - barHeight) / 2, width(), barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themes::colorDivider());
    painter.drawRoundedRect(track, barHeight / 2, barHeight / 2);
    QRectF done = track;
    done.setWidth(track.width() * progress());
    painter.setBrush(themes::colorPrimary());
    painter.drawRoundedRect(done, barHeight / 2, barHeight / 2);
}

bool WriteRoomProgressView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const qreal point = width() * progress();
        // At a width of 400 and progress 0.25 the point is x = 100, so the tooltip shows from x =
        // 25 to 175.
        if (std::abs(help->pos().x() - point) <= 75)
            QToolTip::showText(help->globalPos(), tipText(), this);
        else
            QToolTip::hideText();
        // Handled here, so QWidget does not show a tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}
