/*
 * Shows the model's current face as a small widget and turns mouse input into drags or clicks. The
 * model's changed signal leads to relayout(), which sets the size, the accessible texts and the
 * spinner timer and then asks for a repaint. paintEvent() and click() read the face from the model
 * again, so no copy of it is kept here. Press, move and release share _dragging, which decides
 * whether the release counts as a click.
 */
#include "widget/sync_status/sync_island.h"

#include "tool/event/scheduler.h"
#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/icon/icon_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

constexpr int offlineWidth = 32;
constexpr int offlineHeight = 20;

} // namespace

SyncIsland::SyncIsland(SyncManager &manager, Scheduler *scheduler, QWidget *parent)
    : QWidget(parent)
    , _model(new SyncIslandModel(manager, scheduler, this))
    , _spinner(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    _spinner->setInterval(40);
    connect(_spinner, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms make a full turn in 30 ticks, about 1.2 s; fmod brings 348 + 12
        // back to 0.
        _spin = std::fmod(_spin + 12, 360);
        update();
    });
    connect(_model, &SyncIslandModel::changed, this, &SyncIsland::relayout);
    relayout();
    // Pages opened over the window later come under the island, not over it.
    if (parent)
        parent->installEventFilter(this);
}

bool SyncIsland::event(QEvent *event)
{
    // Why the push connection is down may change while the badge shows: read when asked.
    if (event->type() == QEvent::ToolTip)
        setToolTip(ThemedText::plainToolTip(_model->toolTip()));
    // The base class shows the tooltip, so its text has to be set before this call.
    return QWidget::event(event);
}

bool SyncIsland::eventFilter(QObject *watched, QEvent *event)
{
    // A new child is stacked on top and may still be under construction here, so the raise waits
    // for the event loop. With the island as context, the timer is dropped if the island goes
    // first.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        QTimer::singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(watched, event);
}

void SyncIsland::relayout()
{
    switch (_model->face()) {
    case SyncIslandModel::Face::Offline:
        // The extra 8 pixels are a 4 pixel margin on each side for the shadow, which paintEvent()
        // takes off again: 32 x 20 becomes 40 x 28.
        setFixedSize(offlineWidth + 8, offlineHeight + 8);
        break;
    case SyncIslandModel::Face::Error:
    case SyncIslandModel::Face::Progress:
        setFixedSize(capsuleWidth + 8, capsuleHeight + 8);
        break;
    case SyncIslandModel::Face::Nothing:
        setFixedSize(capsuleWidth + 8, 1);
        break;
    }
    // The capsule paints its own text; an accessibility client reads its title.
    switch (_model->face()) {
    case SyncIslandModel::Face::Offline:
        setAccessibleName(QStringLiteral("云同步已离线"));
        break;
    case SyncIslandModel::Face::Error:
        setAccessibleName(_model->errorTitle());
        break;
    case SyncIslandModel::Face::Progress:
        setAccessibleName(_model->progress()->name);
        break;
    case SyncIslandModel::Face::Nothing:
        setAccessibleName(QString());
        break;
    }
    setToolTip(ThemedText::plainToolTip(_model->toolTip()));
    setAccessibleDescription(_model->toolTip());
    // The endless spinner turns only while it is on screen.
    const bool spinning = _model->face() == SyncIslandModel::Face::Progress && !_model->progress()->percent;
    // start() on a running timer begins its interval anew, so changes arriving faster than every
    // 40 ms would hold the arc still.
    if (spinning && !_spinner->isActive())
        _spinner->start();
    else if (!spinning)
        _spinner->stop();
    update();
}

void SyncIsland::click()
{
    switch (_model->face()) {
    case SyncIslandModel::Face::Offline:
        // The show callback may run after the island is gone; its QPointer is null then and
        // nothing is emitted.
        _model->clickOffline([this] { emit hideRequested(); },
            [island = QPointer<SyncIsland>(this)] {
                if (island)
                    emit island->showRequested();
            });
        break;
    case SyncIslandModel::Face::Error:
        _model->clickError();
        break;
    case SyncIslandModel::Face::Progress:
        _model->clickProgress();
        break;
    case SyncIslandModel::Face::Nothing:
        break;
    }
}

void SyncIsland::paintEvent(QPaintEvent *)
{
    const SyncIslandModel::Face face = _model->face();
    if (face == SyncIslandModel::Face::Nothing)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Half the height rounds the ends to semicircles: 22 for the capsule, 10 for the badge.
    const qreal radius = capsule.height() / 2;
    // A soft shadow, then the capsule.
    for (int i = 1; i <= 3; ++i) {
        // Each pass is 1 pixel larger on every side, and all sit 1 pixel low, so the faint layers
        // add up towards the capsule. The third reaches 4 pixels below it, just filling the
        // margin.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(capsule.adjusted(-i, -i + 1, i, i + 1), radius + i, radius + i);
    }
    painter.setBrush(themes::colorBackground());
    painter.drawRoundedRect(capsule, radius, radius);
    if (face == SyncIslandModel::Face::Offline) {
        const QRectF icon(capsule.center().x() - 8, capsule.center().y() - 8, 16, 16);
        GlyphIcon::paintGlyph(painter, icon, 0xE717, themes::colorError());
        return;
    }
    QFont font = this->font();
    // The text gets what the paddings, the gap and the icon leave: 136 - 16 - 8 - 28 - 6 = 78
    // pixels.
    const QRectF text(
        capsule.left() + 16, capsule.top() + 6, capsule.width() - 16 - 8 - 28 - 6, capsule.height() - 12);
    const QRectF icon(capsule.right() - 8 - 28, capsule.center().y() - 14, 28, 28);
    QString title;
    QString detail;
    QColor titleColor = themes::colorText();
    QColor detailColor = themes::colorTextDisable();
    if (face == SyncIslandModel::Face::Error) {
        title = _model->errorTitle();
        detail = _model->errorMessage();
        titleColor = themes::colorError();
        detailColor = themes::colorError();
        detailColor.setAlphaF(0.6);
        GlyphIcon::paintGlyph(painter, icon, 0xE718, themes::colorError());
    } else {
        const SyncIslandModel::Progress &progress = *_model->progress();
        title = progress.name;
        detail = progress.detail;
        QPen track(themes::colorDivider(), 4);
        painter.setPen(track);
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = icon.adjusted(2, 2, -2, -2);
        painter.drawEllipse(ring);
        QPen bar(themes::colorPrimary(), 4);
        bar.setCapStyle(Qt::RoundCap);
        painter.setPen(bar);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. A known
        // percentage starts at the top and runs clockwise, so 25 gives a span of -1440; without
        // one, a quarter arc follows _spin.
        if (progress.percent)
            painter.drawArc(ring, 90 * 16, -int(*progress.percent / 100.0 * 360 * 16));
        else
            painter.drawArc(ring, int(-_spin * 16), 90 * 16);
    }
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(titleColor);
    painter.drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2),
        Qt::AlignLeft | Qt::AlignTop,
        QFontMetrics(font).elidedText(title, Qt::ElideRight, int(text.width())));
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(detailColor);
    painter.drawText(QRectF(text.left(), text.center().y(), text.width(), text.height() / 2),
        Qt::AlignLeft | Qt::AlignBottom,
        QFontMetrics(font).elidedText(detail, Qt::ElideRight, int(text.width())));
}

void SyncIsland::mousePressEvent(QMouseEvent *event)
{
    _pressOffset = event->position().toPoint();
    _pressGlobal = event->globalPosition().toPoint();
    _dragging = false;
}

void SyncIsland::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !parentWidget())
        return;
    // Horizontal and vertical travel are added: (2, 2) is still a click, (3, 2) starts a drag.
    // Coming back to the start does not undo it.
    if ((event->globalPosition().toPoint() - _pressGlobal).manhattanLength() > 4)
        _dragging = true;
    if (!_dragging)
        return;
    // Global coordinates are used because the island moves under the pointer; taking off the press
    // offset keeps the grabbed point beneath it.
    QPoint target = parentWidget()->mapFromGlobal(event->globalPosition().toPoint()) - _pressOffset;
    // std::clamp needs an upper bound not below the lower one, so a parent smaller than the island
    // pins it to 0.
    target.setX(std::clamp(target.x(), 0, std::max(0, parentWidget()->width() - width())));
    target.setY(std::clamp(target.y(), 0, std::max(0, parentWidget()->height() - height())));
    move(target);
}

void SyncIsland::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_dragging && rect().contains(event->position().toPoint()))
        click();
    _dragging = false;
}
