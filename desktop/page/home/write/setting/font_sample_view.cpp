/*
 * Shows a fixed sample text in a label above a painted page background. The font is put together
 * once in the constructor, while colour and shadow arrive through setLook, which may be called
 * again for each change. The backdrop is set through the theme callback, and paintEvent draws it
 * beneath the label, a child widget that paints itself.
 */
#include "font_sample_view.h"

#include "desktop/page/home/write/background/write_background.h"
#include "module/write/write_setting.h"
#include "tool/theme/theme_provider.h"
#include "tool/theme/themes.h"
#include "widget/editor/editor_settings.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

FontSampleView::FontSampleView(QWidget *parent)
    : QWidget(parent)
    , _backdrop(this)
{
    setMinimumHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 12, 8);
    _label = new QLabel(sampleText, this);
    _label->setWordWrap(true);
    _label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = themes::headline1()
                     .copyWith(qreal(WriteSetting::contentFontSize()), std::nullopt,
                         WriteSetting::isFontBold() ? 700 : 400)
                     .font();
    // Set before the font is measured below, so label and height limit use the same finished font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, EditorSettings::letterSpace());
    _label->setFont(font);
    // At most two lines.
    _label->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    row->addWidget(_label);
    // The page's own decoration, as the page shows it in the theme now current; its picture is decoded
    // off the UI thread and shared with the page.
    ThemeProvider::follow(this, [this] {
        _backdrop.setBackground(WriteBackground::displayBackground(WriteBackground::nightBackground()));
    });
}

void FontSampleView::setLook(const QColor &color, const std::optional<FontShadow::Shadow> &shadow)
{
    _color = color;
    _shadow = shadow;
    // QLabel draws plain text in the WindowText colour, so changing a copy of its palette and
    // setting it back recolours the text.
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, color);
    _label->setPalette(palette);
    if (!shadow) {
        // Qt deletes the installed effect here, so the next shadow finds none and creates a new
        // one.
        _label->setGraphicsEffect(nullptr);
        return;
    }
    // An effect already in place is reused and only gets new values, which saves replacing it at
    // every small change of the shadow.
    auto *effect = qobject_cast<QGraphicsDropShadowEffect *>(_label->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect(_label);
        // The label owns the effect from here on, so no pointer to it is kept in the view.
        _label->setGraphicsEffect(effect);
    }
    effect->setColor(shadow->color);
    effect->setBlurRadius(shadow->blurRadius);
    effect->setOffset(shadow->offset);
}

void FontSampleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The page frame's colour, then what the page lies on.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    // Filled first, so this colour remains visible wherever the backdrop paints nothing.
    painter.fillPath(clip, themes::colorBackground());
    _backdrop.paint(painter, rect(), 4);
}
