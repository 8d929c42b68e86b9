/*
 * Paints the option controls of settings and forms: radios, a switch, a row that leads on and a
 * selectable chip. They all build on StableBtn and turn its guard off, so quick repeated clicks
 * each count. The radios and the switch hand the opposite of their state to a callback and do not
 * change it themselves, so the picture follows only when the owner sets or rebuilds the control.
 * The row and the chip just run their tap action.
 */
#include "widget/button/toggles.h"

#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/icon/icon_font.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Uses the style's own colour; a caller that wants another one changes the style first, as
// SelectBtn does.
void drawText(QPainter &painter, const QRect &rect, int flags, const QString &text, const TextStyle &style)
{
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect, flags, text);
}

QColor toggleColor(bool on)
{
    return on ? themes::colorIconSelect() : themes::colorIconInactivate();
}

} // namespace

AppRadioText::AppRadioText(QString text, bool selected, std::function<void(bool)> onChanged, int height,
    int iconSize, int gap, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _selected(selected)
    , _iconSize(iconSize)
    , _gap(gap)
{
    setGuarded(false);
    setFixedHeight(height);
    // Without a callback no action is stored, so hover and press stay off; the hand cursor from
    // the base constructor has to be taken back here.
    if (onChanged)
        setOnPressed([this, onChanged] { onChanged(!_selected); });
    else
        setCursor(Qt::ArrowCursor);
}

QSize AppRadioText::sizeHint() const
{
    const QFontMetrics metrics(themes::overline().font());
    // With the default icon and gap, a text 100 px wide needs 5 + 16 + 8 + 100 + 5 = 134. The
    // height is the one fixed in the constructor.
    return QSize(5 + _iconSize + _gap + metrics.horizontalAdvance(_text) + 5, height());
}

void AppRadioText::paintContent(QPainter &painter)
{
    GlyphIcon::paintGlyph(painter, QRectF(5, (height() - _iconSize) / 2.0, _iconSize, _iconSize),
        _selected ? 0xE6C0 : 0xE69C, toggleColor(_selected));
    drawText(painter, rect().adjusted(5 + _iconSize + _gap, 0, -5, 0), Qt::AlignVCenter | Qt::AlignLeft,
        _text, themes::overline());
}

TextRadio::TextRadio(QString text, bool selected, std::function<void(bool)> onChanged, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _selected(selected)
{
    setGuarded(false);
    setFixedHeight(64);
    // An action is stored even when onChanged is empty, so the row still shows hover; the check
    // inside keeps the empty function from being called.
    setOnPressed([this, onChanged] {
        if (onChanged)
            onChanged(!_selected);
    });
}

void TextRadio::paintContent(QPainter &painter)
{
    drawText(painter, rect().adjusted(24, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft, _text,
        themes::headline5());
    GlyphIcon::paintGlyph(painter, QRectF(width() - 24 - 16, (height() - 16) / 2.0, 16, 16),
        _selected ? 0xE6C0 : 0xE69C, toggleColor(_selected));
}

TextSwitch::TextSwitch(QString text, bool value, std::function<void(bool)> onChanged, int height,
    std::optional<QString> subText, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _subText(std::move(subText))
    , _value(value)
{
    setGuarded(false);
    // The row fills its whole width, so the hover overlay and focus frame get square corners.
    setFeedbackRadius(0);
    setFixedHeight(height);
    setOnPressed([this, onChanged] {
        if (onChanged)
            onChanged(!_value);
    });
}

// Does not call onChanged, so the owner can set the value from within that callback without a
// loop.
void TextSwitch::setValue(bool value)
{
    _value = value;
    update();
}

void TextSwitch::paintContent(QPainter &painter)
{
    const TextStyle style = themes::headline6();
    const QFontMetrics metrics(style.font());
    drawText(painter, rect().adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, _text, style);
    if (_subText) {
        // The second text starts 4 px after the first, so its place depends on the width measured
        // in the first text's font.
        const int x = 24 + metrics.horizontalAdvance(_text) + 4;
        drawText(painter, rect().adjusted(x, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, *_subText,
            themes::subtitle1().copyWith(12));
    }
    const QRectF track(width() - 24 - 40, (height() - 24) / 2.0, 40, 24);
    QPainterPath path;
    path.addRoundedRect(track, 12, 12);
    painter.fillPath(path, _value ? themes::colorIconSelect() : themes::colorSwitchInactive());
    // The 20 px knob keeps 3 px from the track's end. In a row 300 px wide the track spans 236 to
    // 276, so the knob starts at 253 when on and at 239 when off.
    const qreal knobX = _value ? track.right() - 3 - 20 : track.left() + 3;
    painter.setBrush(themes::colorLight());
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(knobX, track.top() + 2, 20, 20));
}

TextMore::TextMore(QString label, QString value, std::function<void()> onTap, int height, bool highlighted,
    bool hideArrow, QWidget *parent)
    : StableBtn(parent)
    , _label(std::move(label))
    , _value(std::move(value))
    , _highlighted(highlighted)
    , _hideArrow(hideArrow)
{
    setGuarded(false);
    setFeedbackRadius(0);
    setFixedHeight(height);
    setOnPressed(std::move(onTap));
    if (_highlighted) {
        // The base stores a plain colour, not a function, so the fill is worked out in a callback
        // given to the theme provider instead of once here.
        ThemeProvider::follow(this, [this] {
            QColor fill = themes::colorDialogBackground();
            fill.setAlphaF(0.6);
            setFillColor(fill);
        });
    }
}

void TextMore::paintContent(QPainter &painter)
{
    drawText(
        painter, rect().adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, _label, themes::overline());
    // Keeps the value clear of the chevron: margin 24, icon 16 and gap 12 make 52, so in a 300 px
    // row the value ends at 248 and the chevron starts at 260.
    const int right = _hideArrow ? 24 : 24 + 16 + 12;
    drawText(painter, rect().adjusted(0, 0, -right, 0), Qt::AlignVCenter | Qt::AlignRight, _value,
        themes::subtitle1().copyWith(13));
    if (!_hideArrow)
        GlyphIcon::paintGlyph(painter, QRectF(width() - 24 - 16, (height() - 16) / 2.0, 16, 16), 0xE680,
            themes::colorIconSilence());
}

SelectBtn::SelectBtn(QString text, bool selected, std::function<void()> onTap, QWidget *parent)
    : StableBtn(parent)
    , _text(std::move(text))
    , _selected(selected)
{
    setGuarded(false);
    setFeedbackRadius(4);
    setFixedSize(64, 32);
    // An empty onTap leaves the chip disabled: no hover, and Tab passes it over.
    setOnPressed(std::move(onTap));
}

void SelectBtn::paintContent(QPainter &painter)
{
    painter.setPen(QPen(_selected ? themes::colorPrimary() : themes::colorDivider(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    TextStyle style = themes::headline6().copyWith(12);
    if (_selected)
        style.color = themes::colorPrimary();
    drawText(painter, rect(), Qt::AlignCenter, _text, style);
}
