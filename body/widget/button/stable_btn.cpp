/*
 * Draws and drives the program's clickable buttons: a base widget that turns mouse and key input
 * into one action, and the outlined, filled, close and check box buttons built on it. A left
 * click, Space and Enter all end in press(), which sets a time guard and then runs the stored
 * action. A button counts as enabled when it holds an action, so the text buttons switch state by
 * storing or clearing it. Painting goes through paintEvent, which calls the subclass's
 * paintContent between the fill and the hover overlay.
 */
#include "widget/button/stable_btn.h"

#include "page/frame_clock.h"
#include "tool/route/routes.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/button/keyboard_focus_mark.h"
#include "widget/icon/icon_font.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

// The cursor and focus policy set here are those of an enabled button and hold until setOnPressed
// chooses again.
StableBtn::StableBtn(QWidget *parent)
    : QWidget(parent)
    , _clock(FrameClock::system())
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    KeyboardFocusMark::watch();
    // A button's text is measured in the theme's fonts: another font (a font picked in the settings)
    // asks the layout for its room again.
    connect(ThemeProvider::instance(), &ThemeProvider::themeChanged, this, [this] {
        updateGeometry();
        update();
    });
}

// An empty function disables the button: press() returns early and paintEvent leaves out the hover
// overlay.
void StableBtn::setOnPressed(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    setCursor(_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A disabled button is passed over by Tab.
    setFocusPolicy(_onPressed ? Qt::TabFocus : Qt::NoFocus);
    update();
}

bool StableBtn::showsFocus() const
{
    // The window marks a focus the keyboard moved (Tab); a mouse press clears the mark.
    return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void StableBtn::keyPressEvent(QKeyEvent *event)
{
    // Enter on the number pad carries KeypadModifier, so that flag is masked out; with Ctrl, Shift
    // or Alt held the key is not plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    if (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // A held key repeats: the repeats are accepted without a press, so holding Space fires
        // once and the parent does not see the rest.
        if (!event->isAutoRepeat())
            press();
        event->accept();
        return;
    }
    // QWidget leaves other keys unaccepted, so they travel on to the parent, such as Escape to a
    // dialog's layer.
    QWidget::keyPressEvent(event);
}

void StableBtn::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void StableBtn::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void StableBtn::paintFocusFrame(QPainter &painter) const
{
    if (!showsFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themes::colorPrimary(), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2 px pen is centred on its line, so the inset of 1 keeps the stroke inside the widget.
    // The radius shrinks by the same 1 (5 becomes 4) and stops at 0 for square buttons.
    const qreal radius = qMax<qreal>(0, _radius - 1);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void StableBtn::press()
{
    if (!_onPressed || !_ready)
        return;
    if (_guarded) {
        // Set before the action runs, so a press made from within the action is dropped too. The
        // QPointer covers a button that is deleted before the 500 ms are over.
        _ready = false;
        QPointer<StableBtn> guard(this);
        _clock->schedule(guardMs, [guard] {
            if (guard)
                guard->_ready = true;
        });
    }
    // Run a copy: the action may replace or delete this button.
    auto action = _onPressed;
    action();
}

QSize StableBtn::minimumSizeHint() const
{
    // With a layout the minimum comes from the children; otherwise the preferred size is also the
    // minimum.
    if (layout())
        return QWidget::minimumSizeHint();
    return sizeHint();
}

void StableBtn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _down = true;
    event->accept();
}

void StableBtn::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before press(), whose action may delete the button; no member is touched after that
    // call.
    const bool wasDown = _down;
    _down = false;
    if (wasDown && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        press();
    event->accept();
}

void StableBtn::enterEvent(QEnterEvent *)
{
    // Tracked for a disabled button as well; paintEvent checks the action, so one that is set
    // while the pointer rests here shows the hover at its next paint.
    _hovered = true;
    update();
}

void StableBtn::leaveEvent(QEvent *)
{
    _hovered = false;
    update();
}

QPainterPath StableBtn::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), _radius, _radius);
    return path;
}

void StableBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = shape();
    // A default QColor is invalid, so a button whose fill was never set paints none.
    if (_fill.isValid() && _fill.alpha() > 0)
        painter.fillPath(path, _fill);
    paintContent(painter);
    if (_hovered && _onPressed)
        painter.fillPath(path, themes::colorHover());
    paintFocusFrame(painter);
}

namespace {

void drawText(QPainter &painter, const QRect &rect, const QString &text, const TextStyle &style, qreal size,
    const QColor &color)
{
    QFont font = style.copyWith(size).font();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
}

} // namespace

OutlineBtn::OutlineBtn(QString text, bool enabled, std::function<void()> onPressed, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _action(std::move(onPressed))
{
    setFeedbackRadius(4);
    setButtonEnabled(enabled);
    // Screen readers (and anything else that looks for the button) know it by its text.
    setAccessibleName(_text);
}

// The action is kept here as well as in the base: disabling empties the base's copy, and enabling
// again restores it from _action.
void OutlineBtn::setButtonEnabled(bool enabled)
{
    _enabled = enabled;
    setOnPressed(enabled ? _action : std::function<void()>());
}

QSize OutlineBtn::minimumSizeHint() const
{
    // The text whole, with a little room at both ends.
    const QFontMetrics metrics(themes::overline().copyWith(_fontSize).font());
    // Measured at _fontSize, the size paintContent draws with: a text 60 px wide gives 68 x 24.
    return QSize(metrics.horizontalAdvance(_text) + 8, 24);
}

void OutlineBtn::paintContent(QPainter &painter)
{
    QColor border = themes::colorDialogDivider();
    // Scales the theme's own alpha instead of replacing it: a divider of alpha 0.5 at opacity 0.4
    // is drawn at 0.2.
    border.setAlphaF(border.alphaF() * _borderOpacity);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // The half pixel inset puts the 1 px line on pixel centres, so it stays sharp and is not cut
    // at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    drawText(painter, rect(), _text, themes::overline(), _fontSize,
        _enabled ? themes::colorText() : themes::colorTextDisable());
}

ModalBtn::ModalBtn(QString text, bool enabled, std::function<void()> onPressed, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _action(std::move(onPressed))
{
    setFeedbackRadius(5);
    setFixedHeight(36);
    setButtonEnabled(enabled);
    // Screen readers (and anything else that looks for the button) know it by its text.
    setAccessibleName(_text);
}

void ModalBtn::setButtonEnabled(bool enabled)
{
    _enabled = enabled;
    setOnPressed(enabled ? _action : std::function<void()>());
}

// The disabled colour wins over a colour set with setActiveColor.
QColor ModalBtn::currentFill() const
{
    if (!_enabled)
        return themes::colorBtnInactivate();
    return _activeColor.orElse(themes::colorBtnActivate)();
}

QSize ModalBtn::sizeHint() const
{
    const QFontMetrics metrics(themes::button().copyWith(13).font());
    // Leaves 15 px at either end: a text 60 px wide asks for 90 x 36.
    return QSize(metrics.horizontalAdvance(_text) + 30, 36);
}

QSize ModalBtn::minimumSizeHint() const
{
    // The text whole, with a little room at both ends.
    const QFontMetrics metrics(themes::button().copyWith(13).font());
    return QSize(metrics.horizontalAdvance(_text) + 8, 24);
}

void ModalBtn::paintContent(QPainter &painter)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(path, currentFill());
    drawText(painter, rect(), _text, themes::button(), 13, themes::button().color);
}

CloseBtn::CloseBtn(std::function<void()> onPressed, QWidget *parent)
    : StableBtn(parent)
{
    setFixedSize(36, 36);
    setOnPressed(onPressed ? std::move(onPressed) : [] { Routes::routeBack(); });
}

QPainterPath CloseBtn::shape() const
{
    // Rounded only where it meets the dialog's top-right corner.
    const QRectF r(rect());
    const qreal radius = 6;
    QPainterPath path;
    // Runs clockwise from the top-left. The top-right and bottom-left corners are curved, the
    // other two stay square.
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + radius);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - radius);
    path.closeSubpath();
    return path;
}

void CloseBtn::paintContent(QPainter &painter)
{
    // A 20 px glyph centred in the 36 px button: (36 - 20) / 2 = 8.
    GlyphIcon::paintGlyph(painter, QRectF(8, 8, 20, 20), 0xE698, themes::colorIconActivate());
}

AppCheckboxText::AppCheckboxText(
    QString text, bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _value(value)
{
    // The click only reports the wanted value; _value stays as it is until the owner calls
    // setValue.
    setOnPressed([this, onChanged = std::move(onChanged)] {
        if (onChanged)
            onChanged(!_value);
    });
    setFixedSize(sizeHint());
}

void AppCheckboxText::setValue(bool value)
{
    _value = value;
    update();
}

QSize AppCheckboxText::sizeHint() const
{
    // Margin 5, icon 16, gap 8, text, margin 5: a text 100 px wide and 18 px high gives 134 x 28.
    // paintContent uses the same offsets, so change both together.
    const QFontMetrics metrics(themes::overline().font());
    return QSize(5 + 16 + 8 + metrics.horizontalAdvance(_text) + 5, qMax(16, metrics.height()) + 10);
}

void AppCheckboxText::paintContent(QPainter &painter)
{
    const QRectF icon(5, (height() - 16) / 2.0, 16, 16);
    GlyphIcon::paintGlyph(painter, icon, _value ? 0xE6FF : 0xE700,
        _value ? themes::colorIconSelect() : themes::colorIconInactivate());
    painter.setFont(themes::overline().font());
    painter.setPen(themes::overline().color);
    painter.drawText(QRect(5 + 16 + 8, 0, width() - 29, height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
}
