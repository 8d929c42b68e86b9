/*
 * Draws a sign-in button as a coloured disc with a white glyph in its middle. The platform given
 * at construction picks both colour and glyph at each paint, while the press goes to the callback
 * handed to the base button.
 */
#include "third_login_button.h"

#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The system sign-in has no brand here: it leaves the switch and gets the grey below, and
// brandGlyph gives it 0 instead of a glyph.
QColor brandColor(OpenPlatform platform)
{
    switch (platform) {
    case OpenPlatform::qq:
        return QColor(0x12, 0xB7, 0xF5);
    case OpenPlatform::wx:
        return QColor(0x28, 0xC4, 0x45);
    case OpenPlatform::wb:
        return QColor(0xE6, 0x16, 0x2D);
    case OpenPlatform::systemLogin:
        break;
    }
    return QColor(0x88, 0x88, 0x88);
}

// The platform's mark, drawn white on its colour.
uint brandGlyph(OpenPlatform platform)
{
    switch (platform) {
    case OpenPlatform::qq:
        return Glyphs::qq;
    case OpenPlatform::wx:
        return Glyphs::weChat;
    case OpenPlatform::wb:
        return Glyphs::weibo;
    case OpenPlatform::systemLogin:
        break;
    }
    return 0;
}

} // namespace

ThirdLoginButton::ThirdLoginButton(OpenPlatform platform, std::function<void()> onPressed, QWidget *parent)
    : StableBtn(parent)
    , _platform(platform)
{
    setFixedSize(40, 40);
    // Half of the 40 pixel side, so the feedback has the same round outline as shape and the
    // painted disc.
    setFeedbackRadius(20);
    setAccessibleName(openPlatformLabel(platform));
    setOnPressed(std::move(onPressed));
}

QPainterPath ThirdLoginButton::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void ThirdLoginButton::paintContent(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brandColor(_platform));
    painter.drawEllipse(QRectF(rect()));
    // Centres the glyph's square: in the 40 pixel button it starts at (40 - 22) / 2 = 9 and ends
    // at 31 on both axes.
    constexpr qreal side = 22;
    GlyphIcon::paintGlyph(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
        brandGlyph(_platform), Qt::white);
}
