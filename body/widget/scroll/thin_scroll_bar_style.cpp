/*
 * Replaces the geometry and painting of Qt scroll bars and leaves other controls to the proxied
 * platform style. handleRect() turns the bar's range, page step and position into the handle's
 * rectangle, and subControlRect() derives the groove and the two page areas from it. Qt uses those
 * rectangles for hit testing, and drawComplexControl() asks for the same slider rectangle, so what
 * is painted stays in step with what can be grabbed. apply() puts the one shared instance on both
 * bars of a scroll area.
 */
#include "widget/scroll/thin_scroll_bar_style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {

// Where the handle lies along the bar, in the bar's own coordinates.
QRect handleRect(const QStyleOptionSlider &bar)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    // Widened to 64 bits before subtracting, since a range that spans most of int would overflow,
    // as would the product of length and page step below.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int handle = length;
    if (range > 0) {
        // The handle takes the page's share of the whole content: a 400 long bar with range 1000
        // and page step 400 gives 400 * 400 / 1400 = 114.
        handle = int(qint64(length) * bar.pageStep / (range + bar.pageStep));
        // A long list would shrink the handle too far: page step 10 in the same bar gives 3,
        // raised to 32. The inner qMin keeps the lower bound from exceeding the upper one when the
        // bar itself is shorter than minHandle.
        handle = qBound(qMin(ThinScrollBarStyle::minHandle, length), handle, length);
    }
    // The handle's start travels over length - handle, so at the maximum its end meets the bar's
    // end. With an empty range the handle fills the bar and the start is 0.
    const int start = QStyle::sliderPositionFromValue(
        bar.minimum, bar.maximum, bar.sliderPosition, length - handle, bar.upsideDown);
    return horizontal ? QRect(bar.rect.x() + start, bar.rect.y(), handle, bar.rect.height())
                      : QRect(bar.rect.x(), bar.rect.y() + start, bar.rect.width(), handle);
}

} // namespace

ThinScrollBarStyle::ThinScrollBarStyle() = default;

ThinScrollBarStyle *ThinScrollBarStyle::instance()
{
    // Made again should the application (its owner) have gone and come back.
    static QPointer<ThinScrollBarStyle> shared;
    if (!shared) {
        shared = new ThinScrollBarStyle;
        // The application deletes the style, and the QPointer then reads as null, so a later call
        // makes a new one instead of returning a dangling pointer.
        shared->setParent(qApp);
    }
    return shared;
}

void ThinScrollBarStyle::apply(QAbstractScrollArea *area)
{
    if (!area)
        return;
    // QWidget::setStyle() does not take ownership, which is what lets many bars share one object.
    area->verticalScrollBar()->setStyle(instance());
    area->horizontalScrollBar()->setStyle(instance());
}

int ThinScrollBarStyle::pixelMetric(
    PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return extent;
    case PM_ScrollBarSliderMin:
        return minHandle;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ThinScrollBarStyle::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    // A click in the groove jumps there, as the bar has no buttons to step with.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return 1;
    // Keeps a right click on the bar from opening Qt's scroll menu.
    if (hint == SH_ScrollBar_ContextMenu)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect ThinScrollBarStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex *option, SubControl sub, const QWidget *widget) const
{
    // The cast gives null for a null option or one of another type, and both then go to the base
    // style.
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect handle = handleRect(*bar);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    QRect rect;
    switch (sub) {
    case SC_ScrollBarGroove:
        rect = bar->rect;
        break;
    case SC_ScrollBarSlider:
        rect = handle;
        break;
    case SC_ScrollBarSubPage:
        rect = horizontal
            ? QRect(bar->rect.left(), bar->rect.top(), handle.left() - bar->rect.left(), bar->rect.height())
            : QRect(bar->rect.left(), bar->rect.top(), bar->rect.width(), handle.top() - bar->rect.top());
        break;
    case SC_ScrollBarAddPage:
        // QRect::right() is the last pixel inside, hence the + 1. With a bar over 0 to 399 and a
        // handle over 100 to 213, this area starts at 214 and is 399 - 213 = 186 wide; 100 + 114 +
        // 186 fills the 400 without gap or overlap.
        rect = horizontal ? QRect(handle.right() + 1, bar->rect.top(), bar->rect.right() - handle.right(),
                   bar->rect.height())
                          : QRect(bar->rect.left(), handle.bottom() + 1, bar->rect.width(),
                              bar->rect.bottom() - handle.bottom());
        break;
    default:
        // No step buttons, no first and last buttons.
        return {};
    }
    // The rectangles above are laid out left to right; this mirrors them within the bar for
    // right-to-left layouts.
    return visualRect(bar->direction, bar->rect, rect);
}

void ThinScrollBarStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return;
    // The handle darkens while hovered and more while dragged.
    QColor colour = bar->palette.color(QPalette::WindowText);
    const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
    const bool hovered = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver);
    const bool enabled = bar->state & State_Enabled;
    // Disabled wins over pressed and pressed over hovered, as a dragged handle is usually hovered
    // too.
    colour.setAlpha(!enabled ? 35 : (pressed ? 150 : (hovered ? 110 : 70)));
    // The painted handle is inset by 2 on each side, so a 10 wide bar shows a 6 wide handle with
    // radius 3, while the area that reacts to the mouse keeps the full width.
    const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget).adjusted(2, 2, -2, -2);
    if (handle.isEmpty())
        return;
    const qreal radius = qMin(handle.width(), handle.height()) / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(QRectF(handle), radius, radius);
    painter->restore();
}
