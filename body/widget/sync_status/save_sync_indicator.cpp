/*
 * Turns a save and upload status into one or two lines of text and fades them in or out.
 * setStatus() leads to rebuild(), which compares the status with the one before it, takes the text
 * from bodyOf() and starts the fade from the present opacity. The labels are hidden when a
 * fade-out ends, so _bodyShown stays true until then, and firstLine() and secondLine() follow it.
 */
#include "widget/sync_status/save_sync_indicator.h"

#include "module/account/master.h"
#include "tool/theme/themes.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

SaveSyncIndicator::Body SaveSyncIndicator::bodyOf(IndicateStatus status, bool guest)
{
    switch (status) {
    case IndicateStatus::synced:
    case IndicateStatus::syncSuccess:
        return {QStringLiteral("上传成功"), {}, false, false};
    case IndicateStatus::syncFailure:
        return {QStringLiteral("上传失败"), {}, true, false};
    default:
        break;
    }
    Body body;
    // Relies on the order of the enumerators: whatever comes after waitSync and was not returned
    // above counts as uploading. A new status has to be placed with this in mind.
    if (int(status) > int(IndicateStatus::waitSync))
        body.first = QStringLiteral("正在上传");
    else
        body.first = guest ? QStringLiteral("单机模式") : QStringLiteral("待上传");
    if (status == IndicateStatus::saveFailure) {
        body.second = QStringLiteral("内容保存失败");
        body.secondError = true;
    } else if (status == IndicateStatus::waitSave) {
        body.second = QStringLiteral("等待保存...");
    } else {
        body.second = QStringLiteral("内容已保存");
    }
    return body;
}

SaveSyncIndicator::SaveSyncIndicator(IndicateStatus status, QWidget *parent)
    : QWidget(parent)
    , _status(status)
    , _first(new QLabel(this))
    , _second(new QLabel(this))
    , _opacity(new QGraphicsOpacityEffect(this))
    , _fade(new QPropertyAnimation(_opacity, "opacity", this))
{
    _first->setTextFormat(Qt::PlainText);
    _second->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(_first);
    layout->addWidget(_second);
    layout->addStretch(1);
    setGraphicsEffect(_opacity);
    _fade->setDuration(fadeMs);
    connect(_fade, &QPropertyAnimation::finished, this, [this] {
        // The signal also comes at the end of a fade-in, where the labels have to stay.
        if (_fadingOut) {
            _bodyShown = false;
            _first->hide();
            _second->hide();
        }
    });
    rebuild();
}

void SaveSyncIndicator::setStatus(IndicateStatus status)
{
    _status = status;
    rebuild();
}

QString SaveSyncIndicator::firstLine() const
{
    return _bodyShown ? _first->text() : QString();
}

QString SaveSyncIndicator::secondLine() const
{
    // isVisibleTo() asks whether the label would show if this widget did, so the answer holds
    // while the window itself is hidden.
    return _bodyShown && _second->isVisibleTo(this) ? _second->text() : QString();
}

void SaveSyncIndicator::rebuild()
{
    // Read before _lastShown is overwritten below. syncSuccess followed by synced fades the text
    // out; a second synced no longer counts as following a success and leaves that fade alone,
    // while waitSave followed by synced hides the text at once.
    const bool afterSuccess = _lastShown == IndicateStatus::syncSuccess;
    _lastShown = _status;
    if (_status == IndicateStatus::synced && !afterSuccess) {
        // Nothing to tell (a fade already running ends by itself).
        if (!_fadingOut) {
            _bodyShown = false;
            _first->hide();
            _second->hide();
        }
        return;
    }
    // The guest mode is looked up at each rebuild, so a change of it shows with the next
    // setStatus().
    const Body body = bodyOf(_status, Master::isAloneMode());
    const bool twoLines = !body.second.isEmpty();
    QFont font = this->font();
    font.setPixelSize(twoLines ? 9 : 10);
    _first->setFont(font);
    _second->setFont(font);
    const QString error = QStringLiteral("color:%1;").arg(themes::colorError().name());
    // The empty sheet matters: it takes the error colour off a label that was red for the previous
    // status.
    _first->setStyleSheet(body.firstError ? error : QString());
    _second->setStyleSheet(body.secondError ? error : QString());
    _first->setText(body.first);
    _second->setText(body.second);
    _first->setAlignment(twoLines ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    _first->show();
    _second->setVisible(twoLines);
    _bodyShown = true;
    // The quiet synced has returned above, so synced here means that an upload has just succeeded.
    _fadingOut = _status == IndicateStatus::synced;
    // Stopping early does not emit finished, so a fade-out interrupted by a new status cannot hide
    // the labels just shown.
    _fade->stop();
    // Starting from the current opacity avoids a jump: a fade-out caught at 0.4 turns back from
    // 0.4 to 1.
    _fade->setStartValue(_opacity->opacity());
    _fade->setEndValue(_fadingOut ? 0.0 : 1.0);
    _fade->start();
}

void SaveSyncIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    // The widget that was pressed also gets releases outside its area; dragging off before letting
    // go is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}
