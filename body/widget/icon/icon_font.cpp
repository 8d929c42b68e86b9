/*
 * Draws SVG icons in colours chosen at run time. IconFont fills the numbered colour slots of an
 * icon and keeps the finished SVG until its colours change; GlyphIcon, its QIcon engine and
 * paintBesideText() all go through paintGlyph(), which puts a single colour into a shape on each
 * call. The static caches hold the uncoloured sources, so colouring works on copies. A colour
 * source is asked again at each paint, so a changed colour shows with the next repaint.
 */
#include "widget/icon/icon_font.h"

#include "tool/theme/themes.h"
#include "widget/icon/glyphs.h"

#include <QAbstractButton>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace {

// An unreadable file gives an empty array. The caches keep that result too, so a missing file is
// tried once and then draws nothing.
QByteArray readAsset(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The reference points into the cache and may not outlast the next insertion; svgText() converts
// it at once.
const QByteArray &iconSource(IconNames icon)
{
    // Fixed assets, read once per process (no test changes them).
    static QHash<int, QByteArray> cache;
    const int key = static_cast<int>(icon);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(
            key, readAsset(QStringLiteral(":/assets/icons/") + iconName(icon) + QStringLiteral(".svg")));
    return *it;
}

// Leaves the alpha out: half-transparent red becomes #FF0000, and paintGlyph() applies the alpha
// as opacity.
QString colorText(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

} // namespace

IconFont::IconFont(IconArg icon, qreal size, std::optional<QStringList> colors, QWidget *parent)
    : QWidget(parent)
    , _name(getIconNames(icon))
    , _size(size)
    , _colors(std::move(colors))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(qCeil(size), qCeil(size));
    _svg = svgText(_name, _colors);
}

IconFont::IconArg IconFont::getIconNames(const IconArg &icon)
{
    // A text that names no icon is returned unchanged; svgText() then gives an empty result and
    // paintEvent() draws nothing.
    if (const auto *text = std::get_if<QString>(&icon)) {
        if (auto found = iconByName(*text))
            return *found;
    }
    return icon;
}

QString IconFont::getColor(int slot, const std::optional<QStringList> &colors, const QString &defaultColor)
{
    // The list may be shorter than the number of slots. With one colour given, slot 0 takes it and
    // slot 1 keeps its default.
    if (colors && !colors->isEmpty() && colors->size() > slot)
        return colors->at(slot);
    return defaultColor;
}

QByteArray IconFont::svgText(const IconArg &icon, const std::optional<QStringList> &colors)
{
    const auto resolved = getIconNames(icon);
    const auto *name = std::get_if<IconNames>(&resolved);
    if (!name)
        return {};
    const auto &definition = iconDefinition(*name);
    QString text = QString::fromUtf8(iconSource(*name));
    // A slot colours the fill or the stroke of the element that names it.
    static const QRegularExpression slotFill(
        QStringLiteral("data-slot=\"(\\d+)\" (fill|stroke)=\"#[0-9A-Fa-f]{6}\""));
    QString out;
    qsizetype last = 0;
    auto it = slotFill.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const int slot = match.captured(1).toInt();
        // Black stands in for a slot that the definition has no default for.
        const QString fallback = definition.defaults.value(slot, QStringLiteral("#000000"));
        // Copies the text between two matches. With matches at 10 to 40 and 60 to 90 this takes 0
        // to 10 and 40 to 60, and the rest from 90 is added after the loop.
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += QStringLiteral("data-slot=\"%1\" %2=\"%3\"")
                   .arg(slot)
                   .arg(match.captured(2), getColor(slot, colors, fallback));
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toUtf8();
}

void IconFont::setColors(std::optional<QStringList> colors)
{
    _colors = std::move(colors);
    // paintEvent() draws only the stored SVG, so new colours have no effect until it is rebuilt.
    _svg = svgText(_name, _colors);
    update();
}

QSize IconFont::sizeHint() const
{
    return QSize(qCeil(_size), qCeil(_size));
}

void IconFont::paintEvent(QPaintEvent *)
{
    if (_svg.isEmpty())
        return;
    QSvgRenderer renderer(_svg);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Contain fit, centred: the view box is square, so the square of the smaller side.
    const qreal side = qMin(width(), height());
    renderer.render(&painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

GlyphIcon::GlyphIcon(uint codePoint, qreal size, QColor color, QWidget *parent)
    : QWidget(parent)
    , _codePoint(codePoint)
    , _size(size)
    , _color(std::move(color))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(qCeil(size), qCeil(size));
}

// The button must not have a layout yet, and colorSource must be callable, as it is called right
// here. The icon becomes a child of the button and lets the mouse through, so clicks still reach
// the button.
GlyphIcon *GlyphIcon::onButton(
    QAbstractButton *button, uint codePoint, qreal size, std::function<QColor()> colorSource)
{
    button->setText(QString());
    auto *icon = new GlyphIcon(codePoint, size, colorSource(), button);
    icon->setColorSource(std::move(colorSource));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *centre = new QHBoxLayout(button);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(icon, 0, Qt::AlignCenter);
    return icon;
}

GlyphIcon *GlyphIcon::following(
    uint codePoint, qreal size, std::function<QColor()> colorSource, QWidget *parent)
{
    // Asked once for the starting colour, before the source is moved into the icon.
    auto *icon = new GlyphIcon(codePoint, size, colorSource(), parent);
    icon->_colorSource = std::move(colorSource);
    return icon;
}

void GlyphIcon::setGlyph(uint codePoint)
{
    _codePoint = codePoint;
    update();
}

void GlyphIcon::setColorSource(std::function<QColor()> colorSource)
{
    _colorSource = std::move(colorSource);
    update();
}

// Shows only while no colour source is set, because paintEvent() prefers the source.
void GlyphIcon::setColor(QColor color)
{
    _color = std::move(color);
    update();
}

QSize GlyphIcon::sizeHint() const
{
    return QSize(qCeil(_size), qCeil(_size));
}

// Returns false and leaves the painter untouched when the code point has no shape.
bool GlyphIcon::paintGlyph(QPainter &painter, const QRectF &rect, uint codePoint, const QColor &color)
{
    // Fixed assets, read once per process.
    static QHash<uint, QByteArray> cache;
    auto it = cache.find(codePoint);
    if (it == cache.end()) {
        const QString path = QStringLiteral(":/assets/icons/glyph/%1.svg").arg(codePoint, 0, 16);
        it = cache.insert(codePoint, readAsset(path));
    }
    if (it->isEmpty())
        return false;
    // The copy keeps the cached source free of any colour, ready for the next one.
    QByteArray svg = *it;
    svg.replace("currentColor", colorText(color).toLatin1());
    QSvgRenderer renderer(svg);
    // The opacity below is multiplied into the painter's own, 0.6 with an alpha of 0.5 giving 0.3,
    // and must not stay set for the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A translucent colour covers the whole glyph once, where its parts overlap too.
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, rect);
    painter.restore();
    return true;
}

QPixmap GlyphIcon::pixmap(uint codePoint, int size, const QColor &color, qreal pixelRatio)
{
    // Size is in logical pixels: 16 at a ratio of 1.5 makes a picture of 24 by 24, while the
    // drawing below still uses 16.
    QPixmap picture(QSize(size, size) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintGlyph(painter, QRectF(0, 0, size, size), codePoint, color);
    return picture;
}

namespace {

class GlyphIconEngine final : public QIconEngine
{
public:
    GlyphIconEngine(uint codePoint, std::function<QColor()> colorSource)
        : _codePoint(codePoint)
        , _colorSource(std::move(colorSource))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = _colorSource();
        // Fades the colour's own alpha, so an opaque colour goes to 0.4 and one at 0.5 to 0.2.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4);
        // The largest centred square: a rectangle of 30 by 20 gets a side of 20, starting 5 from
        // its left edge.
        const int side = qMin(rect.width(), rect.height());
        GlyphIcon::paintGlyph(*painter,
            QRectF(
                rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side),
            _codePoint, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Without a scale given, one logical pixel is one picture pixel.
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap picture(size * scale);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(_codePoint, _colorSource); }

private:
    uint _codePoint;
    std::function<QColor()> _colorSource;
};

} // namespace

QIcon GlyphIcon::icon(uint codePoint, std::function<QColor()> colorSource)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(codePoint, std::move(colorSource)));
}

QIcon GlyphIcon::checkMark(bool chosen)
{
    // A code point without a shape draws nothing.
    return icon(chosen ? Glyphs::check : 0, [] { return themes::colorIconSelect(); });
}

void GlyphIcon::paintBesideText(
    QPainter &painter, const QRect &rect, uint codePoint, int size, const QString &text, const QColor &color)
{
    constexpr int gap = 4;
    const int textWidth = painter.fontMetrics().horizontalAdvance(text);
    // Centres icon, gap and text as one block. In a width of 100, an icon of 16 and a text of 40
    // take 60, so the icon starts at 20 and the text at 40.
    const qreal left = rect.x() + (rect.width() - (size + gap + textWidth)) / 2.0;
    paintGlyph(painter, QRectF(left, rect.y() + (rect.height() - size) / 2.0, size, size), codePoint, color);
    painter.save();
    painter.setPen(color);
    painter.drawText(QRectF(left + size + gap, rect.y(), textWidth + 1, rect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void GlyphIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The glyph stays square and centred even if the widget is not.
    const qreal side = qMin(width(), height());
    paintGlyph(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), _codePoint,
        _colorSource ? _colorSource() : _color);
}
