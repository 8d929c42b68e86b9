/*
 * Draws a book page that curls away to the left. animateTo() feeds an animation into setValue(),
 * which schedules a repaint, and paintEvent() derives the geometry from the stored value through
 * turnOf(). Close to flat, the text is painted straight onto the widget; further into the turn,
 * strips are cut from the picture cachedImage() holds. Both ways use paintText(), so they show the
 * same content.
 */
#include "widget/reader/page_turn_effect_with_text_page.h"

#include "module/book/reader/novel_reader.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double infoMargin = 24;

// The turned-away share a of the width and the curl b at a value.
std::pair<double, double> turnOf(double value)
{
    const double a = (1 - value) * 0.85;
    // Below a = 0.2 the curl grows in step with a, and at 0.2 the factor a * 5 reaches 1, so the
    // branches meet without a jump. At value 0.9, a is 0.085 and b is 0.18 * 0.425 = 0.0765.
    const double b = a >= 0.2 ? PageTurnEffectWithTextPage::curl : PageTurnEffectWithTextPage::curl * a * 5;
    return {a, b};
}

// A soft black edge around the visible part, wider as the page turns.
void paintShadow(QPainter &painter, const QRectF &rect, double a, double b)
{
    const double c = 8 + 32 * (a + b);
    const double sigma = c * 0.57735 + 0.5;
    if (c <= 0)
        return;
    // Translucent boxes are stacked from widest to narrowest, so the black adds up towards the
    // edge. At value 0.5, c is 27.36 and sigma about 16.3, which gives 17 boxes of alpha 117 / 18,
    // cut to 6.
    const int steps = std::max(1, int(std::ceil(sigma)));
    for (int i = steps; i >= 1; --i) {
        const double spread = sigma * i / steps;
        QColor shade(0, 0, 0, int(0x75 / double(steps + 1)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(rect.adjusted(-spread, -spread, spread, spread), spread, spread);
    }
}

} // namespace

PageTurnEffectWithTextPage::PageTurnEffectWithTextPage(
    TextPage page, PageStyle style, ThemeColour background, QWidget *parent)
    : QWidget(parent)
    , _page(std::move(page))
    , _style(std::move(style))
    , _background(background.orElse([] { return QColor(Qt::white); }))
    , _animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _animation->setDuration(turnMs);
    connect(_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { setValue(value.toDouble()); });
    connect(_animation, &QVariantAnimation::finished, this, &PageTurnEffectWithTextPage::animationFinished);
}

void PageTurnEffectWithTextPage::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (value == _value)
        return;
    _value = value;
    update();
}

void PageTurnEffectWithTextPage::animateTo(double target)
{
    // A turn interrupted halfway goes on from its current value. Stopping it early does not raise
    // finished, so no animationFinished() comes for the turn that was replaced.
    _animation->stop();
    _animation->setStartValue(_value);
    _animation->setEndValue(target);
    _animation->start();
}

bool PageTurnEffectWithTextPage::isAnimating() const
{
    return _animation->state() == QAbstractAnimation::Running;
}

double PageTurnEffectWithTextPage::visibleWidth(double width, double value)
{
    // Must match the visible rectangle in paintEvent(). At value 0.5 and width 400 it gives 400 *
    // (1 - 0.18 - 0.425) = 158.
    const auto [a, b] = turnOf(value);
    return width * (1 - b - a);
}

QStringList PageTurnEffectWithTextPage::infoTexts() const
{
    const NovelReader *reader = _page._reader;
    // The result holds either four texts or none, and paintText() relies on that.
    if (!reader || _page.chapterIndex < 0 || _page.chapterIndex >= reader->chapters().size())
        return {};
    const NovelChapter &chapter = reader->chapters().at(_page.chapterIndex);
    return {chapter.volume, chapter.title,
        QStringLiteral("%1/%2").arg(_page.pageIndex + 1).arg(reader->getChapterPageCount(_page)),
        QStringLiteral("本章：%1字").arg(chapter.words)};
}

void PageTurnEffectWithTextPage::paintText(QPainter &painter) const
{
    // The page's ink: a picture's painter would otherwise draw in black whatever the theme.
    painter.setPen(palette().color(foregroundRole()));
    for (const TextLine &line : _page.lines) {
        QFont font = line.isTitle ? _style.title.font : _style.content.font;
        if (line.letterSpacing && std::abs(*line.letterSpacing) > 0.1)
            font.setLetterSpacing(QFont::AbsoluteSpacing, *line.letterSpacing);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        painter.drawText(QPointF(line.dx, line.dy + metrics.ascent()), line.text);
    }
    const QStringList info = infoTexts();
    if (info.size() != 4)
        return;
    painter.setFont(_style.info.font);
    const QFontMetricsF metrics(_style.info.font);
    const double w = width();
    const double h = height();
    painter.drawText(QPointF(infoMargin, infoMargin + metrics.ascent()), info.at(0));
    painter.drawText(
        QPointF(w - infoMargin - metrics.horizontalAdvance(info.at(1)), infoMargin + metrics.ascent()),
        info.at(1));
    const double footer = h - infoMargin - metrics.descent();
    painter.drawText(QPointF(infoMargin, footer), info.at(2));
    painter.drawText(QPointF(w - infoMargin - metrics.horizontalAdvance(info.at(3)), footer), info.at(3));
}

const QImage &PageTurnEffectWithTextPage::cachedImage()
{
    const QColor background = _background();
    const QColor ink = palette().color(foregroundRole());
    // Paper and ink are baked into the picture, so a change of either drops it. With an empty
    // widget size the result is null, which paintEvent() checks.
    if (background != _imageBackground || ink != _imageInk)
        _image = QImage();
    if (_image.isNull() && !size().isEmpty()) {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintText(painter);
        painter.end();
        _image = std::move(image);
        _imageBackground = background;
        _imageInk = ink;
    }
    return _image;
}

void PageTurnEffectWithTextPage::paintEvent(QPaintEvent *)
{
    if (_value <= 0)
        return;
    const double w = width();
    const double h = height();
    const auto [a, b] = turnOf(_value);
    const QRectF visible(0, 0, w * (1 - b - a), h);
    QPainter painter(this);
    // Painted before the paper, which then covers the shadow's inner part.
    if (_value < 1)
        paintShadow(painter, visible, a, b);
    painter.fillRect(visible, _background());
    if (_value <= 0.99) {
        const QImage &image = cachedImage();
        if (image.isNull())
            return;
        const double r = double(image.height()) / image.width();
        for (int x = 0; x < w; ++x) {
            const double f = x / w;
            // How far the strip reaches past the page at top and bottom. The 1.1 outweighs the
            // sine's lowest value of -1, so the second factor never turns negative; the wave moves
            // across the page as the value changes.
            const double s = (h * b * a * r - (r - 1) / 2)
                * (b * std::sin(2 * std::numbers::pi * (f - (1 - _value))) + b * 1.1);
            // Strips start 1 - b pixels apart but are one pixel wide, so they overlap and leave no
            // gaps. The first lies at -a * w, left of the widget, and the last ends near the right
            // edge of the visible part.
            const QRectF target((f * (1 - b) - a) * w, -s, 1, h + 2 * s);
            painter.drawImage(target, image, QRectF(f * image.width(), 0, 1, image.height()));
        }
        return;
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintText(painter);
    // Fills the cache while the page is still flat, so that a turn's first frame finds the picture
    // ready.
    cachedImage();
}
