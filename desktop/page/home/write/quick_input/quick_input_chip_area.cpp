/*
 * Lays phrases out as wrapping chips with a delete mark on each, and reports edits, deletions and
 * drags through callbacks. It does not change the order itself: a drop reports two indexes, and a
 * new order appears when setPhrases is called again. layoutFor is the single source of positions,
 * shared by painting places, height and drop target, so these agree. Chips and marks are parallel
 * lists with the same index, and the event filter on the chips tells a drag from a click.
 */
#include "desktop/page/home/write/quick_input/quick_input_chip_area.h"

#include "tool/theme/themes.h"
#include "widget/display/themed_text.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

QuickInputChipArea::QuickInputChipArea(Actions actions, QWidget *parent)
    : QWidget(parent)
    , _actions(std::move(actions))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth, and wrapped rows could be
    // cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QuickInputChipArea::setPhrases(const QStringList &phrases)
{
    // A chip's own click may have led here: the old ones go once their events are done.
    auto drop = [](QWidget *old) {
        old->hide();
        old->deleteLater();
    };
    std::for_each(_chips.begin(), _chips.end(), drop);
    std::for_each(_marks.begin(), _marks.end(), drop);
    _chips.clear();
    _marks.clear();
    // The pressed index refers to the old list, so a press or drag under way is forgotten.
    _pressed = -1;
    _dragging = false;
    const auto chipStyle = [] {
        return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; padding: 0 16px;"
                              " background: %2; color: %3; }")
            .arg(themes::colorDialogDivider().name(), themes::colorBackground().name(),
                themes::colorText().name());
    };
    for (const QString &phrase : phrases) {
        auto *chip = new QPushButton(phrase, this);
        chip->setFixedHeight(chipHeight);
        ThemedText::followSheet(chip, chipStyle);
        chip->setCursor(Qt::PointingHandCursor);
        chip->installEventFilter(this);
        // The phrase is captured by value and the call is queued, so the callback may replace all
        // chips without deleting the one still handling its click.
        connect(
            chip, &QPushButton::clicked, this,
            [this, phrase] {
                if (_actions.edit)
                    _actions.edit(phrase);
            },
            Qt::QueuedConnection);
        // Children added to a parent that is already visible stay hidden until shown.
        chip->show();
        _chips.append(chip);

        auto *mark = new QToolButton(this);
        mark->setAccessibleName(QStringLiteral("删除"));
        mark->setFixedSize(16, 16);
        GlyphIcon::onButton(mark, Glyphs::close, 10, [] { return themes::colorIconActivate(); });
        mark->setAutoRaise(true);
        mark->setCursor(Qt::PointingHandCursor);
        connect(
            mark, &QToolButton::clicked, this,
            [this, phrase] {
                if (_actions.remove)
                    _actions.remove(phrase);
            },
            Qt::QueuedConnection);
        mark->show();
        _marks.append(mark);
    }
    // Called directly because new phrases at an unchanged size bring no resize event.
    place();
    updateGeometry();
}

QList<QRect> QuickInputChipArea::layoutFor(int width) const
{
    QList<QRect> places;
    int x = 0;
    // The 8 pixels above the first row, and the 8 kept free at the right, leave room for the
    // marks, which stick out 6 above and 5 to the right of their chip.
    int y = 8;
    for (QPushButton *chip : _chips) {
        const int w = std::min(chip->sizeHint().width(), std::max(width - 8, 40));
        // At width 300 the limit is 292: after a chip of 150 the next starts at 162, so one of 140
        // would end at 302 and wraps to y = 52. A row's first chip never wraps, which avoids an
        // empty row.
        if (x > 0 && x + w > width - 8) {
            x = 0;
            y += chipHeight + spacing;
        }
        places.append(QRect(x, y, w, chipHeight));
        x += w + spacing;
    }
    return places;
}

int QuickInputChipArea::heightForWidth(int width) const
{
    const QList<QRect> places = layoutFor(width);
    // QRect's bottom is inclusive, hence the + 1: one row gives 39 + 1 = 40.
    return places.isEmpty() ? 0 : places.last().bottom() + 1;
}

QSize QuickInputChipArea::sizeHint() const
{
    // Before the first layout the width may be tiny; 200 as a minimum keeps the hint from counting
    // nearly one row per chip.
    return {width(), heightForWidth(std::max(width(), 200))};
}

void QuickInputChipArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void QuickInputChipArea::place()
{
    const QList<QRect> places = layoutFor(width());
    for (qsizetype i = 0; i < _chips.size(); ++i) {
        _chips[i]->setGeometry(places[i]);
        // The mark sits on the chip's top-right corner.
        _marks[i]->move(places[i].right() - 10, places[i].top() - 6);
        // Raised again each time, as a dragged chip was lifted over the marks.
        _marks[i]->raise();
    }
}

int QuickInputChipArea::dropIndex(const QPoint &point) const
{
    const QList<QRect> places = layoutFor(width());
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QRect &place = places[i];
        // Half the spacing goes to each row: the first reaches y = 45 and the second begins at 46.
        // A point right of a row's last chip falls through to here and gets the next row's first
        // index.
        if (point.y() < place.top() - spacing / 2)
            return int(i);
        if (point.y() <= place.bottom() + spacing / 2 && point.x() <= place.right() + spacing / 2)
            return int(i);
    }
    return int(places.size()) - 1;
}

bool QuickInputChipArea::eventFilter(QObject *watched, QEvent *event)
{
    auto *chip = qobject_cast<QPushButton *>(watched);
    const int index = chip ? int(_chips.indexOf(chip)) : -1;
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            _pressed = index;
            // Kept in the area's coordinates, because the chip moves under the pointer and its own
            // would shift with it.
            _pressPoint = chip->mapTo(this, mouse->position().toPoint());
            _dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_pressed == index && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint at = chip->mapTo(this, mouse->position().toPoint());
            // Below the platform's drag distance the moves still go to the chip, so a slightly
            // shaky click remains a click.
            if (!_dragging && (at - _pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
                _dragging = true;
                chip->raise();
            }
            if (_dragging) {
                // The lifted chip follows the pointer.
                chip->move(layoutFor(width())[index].topLeft() + at - _pressPoint);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (_pressed == index && _dragging) {
            const QPoint at = chip->mapTo(this, mouse->position().toPoint());
            const int from = _pressed;
            const int to = dropIndex(at);
            _pressed = -1;
            _dragging = false;
            // The release is swallowed below, so the button would otherwise stay drawn as pressed.
            chip->setDown(false);
            // All chips return to their places in the current order, also when the drop changes
            // nothing.
            place();
            if (from != to && _actions.move) {
                // Queued because the callback may lead to setPhrases while this chip's release is
                // still being handled.
                QMetaObject::invokeMethod(
                    this, [this, from, to] { _actions.move(from, to); }, Qt::QueuedConnection);
            }
            // A drag is not a click.
            return true;
        }
        // No drag took place: the release goes on to the chip, which then emits its click.
        _pressed = -1;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
