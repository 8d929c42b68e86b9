/*
 * Shows marked-up text in a widget, with an optional line limit and tappable parts. parse() turns
 * the text into spans and rebuild() pours them into a QTextDocument, which then serves measuring,
 * painting and hit testing. A new style or text scale needs rebuild() alone, since the spans do
 * not depend on them. The document has one width at a time, so code that measures or paints calls
 * layoutFor() first.
 */
#include "widget/rich_text/simple_rich_text.h"

#include "tool/log/common_log.h"
#include "util/app_exception.h"
#include "widget/display/text_scale.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

// Marks clickable characters inside the document, so clickableAt() can recognise them without
// going back to the spans.
constexpr int kClickProperty = QTextFormat::UserProperty + 1;

// Sizes from outside text stay in a range that lays out quickly.
qreal boundedSize(qreal size)
{
    return qBound(1.0, size, 200.0);
}

QTextCharFormat baseFormat(const TextStyle &style, qreal scale)
{
    QTextCharFormat format;
    QFont font = style.font();
    // Scaled first and bounded afterwards: size 14 at scale 1.5 gives 21 pixels, and size 300 at
    // scale 1 gives 200.
    font.setPixelSize(qMax(1, qRound(boundedSize(style.size * scale))));
    format.setFont(font);
    format.setForeground(style.color);
    return format;
}

QTextCharFormat spanFormat(const RichTextSpan &span, const TextStyle &style, qreal scale)
{
    QTextCharFormat format = baseFormat(style, scale);
    // A plain run takes the widget's style as it is. For other spans the weight is set outright,
    // so one that is not bold gets 400 even where the style is heavier.
    if (span.plain)
        return format;
    format.setFontWeight(span.bold ? 700 : 400);
    format.setFontItalic(span.italic);
    format.setFontUnderline(span.underline);
    format.setFontStrikeOut(span.strikeOut);
    const RichTextAttributes &a = span.attributes;
    if (a.color)
        format.setForeground(*a.color);
    if (a.backgroundColor)
        format.setBackground(*a.backgroundColor);
    if (a.decorationColor)
        format.setUnderlineColor(*a.decorationColor);
    // Setting an underline style draws an underline by itself, hence the test that the span asks
    // for one.
    if (a.decorationStyle && span.underline)
        format.setUnderlineStyle(*a.decorationStyle);
    if (a.fontSize) {
        // A format can carry a point size and a pixel size; the first is cleared so that the pixel
        // size decides.
        format.clearProperty(QTextFormat::FontPointSize);
        format.setProperty(QTextFormat::FontPixelSize, qMax(1, qRound(boundedSize(*a.fontSize * scale))));
    }
    // The style's families follow as fallbacks for glyphs the named family lacks or when it is not
    // installed.
    if (a.fontFamily)
        format.setFontFamilies(QStringList {*a.fontFamily} + style.families);
    if (a.letterSpacing) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(qBound(-50.0, *a.letterSpacing * scale, 200.0));
    }
    if (a.wordSpacing)
        format.setFontWordSpacing(qBound(-50.0, *a.wordSpacing * scale, 200.0));
    if (a.click)
        format.setProperty(kClickProperty, true);
    return format;
}

} // namespace

SimpleRichText::SimpleRichText(QString text, TextStyle style, QStringView delimiters,
    std::optional<int> maxLines, TextOverflow overflow, QWidget *parent)
    : QWidget(parent)
    , _text(std::move(text))
    , _style(std::move(style))
    , _parser(delimiters.toString())
    , _maxLines(maxLines)
    , _overflow(overflow)
{
    // Without a margin, document and widget coordinates are the same, which painting and hit
    // testing count on.
    _document.setDocumentMargin(0);
    _document.setUndoRedoEnabled(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Move events must arrive with no button held, or the hand cursor would not show on hover.
    setMouseTracking(true);
    connect(TextScale::instance(), &TextScale::factorChanged, this, [this] { rebuild(); });
    parse();
    rebuild();
}

void SimpleRichText::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    parse();
    rebuild();
}

void SimpleRichText::setTextStyle(const TextStyle &style)
{
    _style = style;
    rebuild();
}

void SimpleRichText::parse()
{
    _error.reset();
    try {
        _spans = _parser.parse(_text);
    } catch (const AppException &error) {
        // Shown as it stands rather than not at all; the markup is not interpreted.
        _error = error.message();
        CommonLog::logError(QStringLiteral("SimpleRichText: ") + error.message());
        // A throwing parse leaves the previous text's spans in place, so they are cleared before
        // the raw text goes in. An empty text ends up with no spans.
        _spans.clear();
        if (!_text.isEmpty())
            _spans.push_back(RichTextSpan::plainRun(_text));
    }
}

void SimpleRichText::rebuild()
{
    const qreal scale = TextScale::factor();
    _document.clear();
    _document.setDefaultFont(baseFormat(_style, scale).font());
    QTextCursor cursor(&_document);
    QTextBlockFormat block;
    // One line height serves the whole text: the largest among the style and the spans that are
    // not plain. A style of 1.2 with a span of 1.5 gives 150 percent; 0 means none was asked for.
    qreal lineHeight = _style.height.value_or(0);
    for (const RichTextSpan &span : _spans) {
        if (!span.plain && span.attributes.height)
            lineHeight = qMax(lineHeight, qBound(0.5, *span.attributes.height, 5.0));
    }
    if (lineHeight > 0)
        block.setLineHeight(lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    // Set before the text goes in, so that blocks started by line breaks inherit it.
    cursor.setBlockFormat(block);
    for (const RichTextSpan &span : _spans)
        cursor.insertText(span.text, spanFormat(span, _style, scale));
    // Before the widget has a width, -1 lays the text out without wrapping.
    _document.setTextWidth(width() > 0 ? width() : -1);
    updateGeometry();
    update();
}

void SimpleRichText::layoutFor(int width) const
{
    // Setting the width lays the text out again, so this is skipped when it already fits.
    if (!qFuzzyCompare(_document.textWidth(), qreal(width)))
        _document.setTextWidth(width);
}

qreal SimpleRichText::shownHeight(int *lastBlock, int *lastLine) const
{
    QAbstractTextDocumentLayout *layout = _document.documentLayout();
    int lines = 0;
    qreal height = 0;
    for (QTextBlock block = _document.begin(); block.isValid(); block = block.next()) {
        // Asking for the box makes sure the block is laid out; its line count is read afterwards.
        const QRectF box = layout->blockBoundingRect(block);
        QTextLayout *text = block.layout();
        for (int i = 0; i < text->lineCount(); ++i) {
            // The height is the bottom of the last line counted: with a limit of 2 and lines of 20
            // pixels it is 40. If no line is counted, lastBlock and lastLine keep the caller's
            // values.
            if (_maxLines && lines >= *_maxLines)
                return height;
            const QTextLine line = text->lineAt(i);
            height = box.top() + line.y() + line.height();
            ++lines;
            if (lastBlock)
                *lastBlock = block.blockNumber();
            if (lastLine)
                *lastLine = i;
        }
    }
    return _maxLines ? height : qMax(height, _document.size().height());
}

bool SimpleRichText::truncated() const
{
    if (!_maxLines)
        return false;
    layoutFor(width());
    int lines = 0;
    // Stops as soon as the limit is passed, so a long text is not walked to its end.
    for (QTextBlock block = _document.begin(); block.isValid() && lines <= *_maxLines; block = block.next()) {
        _document.documentLayout()->blockBoundingRect(block); // lays the block out
        lines += block.layout()->lineCount();
    }
    return lines > *_maxLines;
}

int SimpleRichText::heightForWidth(int width) const
{
    layoutFor(width);
    return qCeil(shownHeight());
}

QSize SimpleRichText::sizeHint() const
{
    const qreal saved = _document.textWidth();
    // Measured without wrapping to learn the natural width, which is then capped: a text 900
    // pixels wide asks for 640 and the height it needs there.
    _document.setTextWidth(-1);
    const int ideal = qCeil(_document.idealWidth());
    _document.setTextWidth(saved);
    const int width = qMin(ideal, 640);
    return QSize(width, heightForWidth(width));
}

QSize SimpleRichText::minimumSizeHint() const
{
    // Lets a layout make the widget narrower than its text, which then wraps.
    return QSize(0, 0);
}

void SimpleRichText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFor(width());
}

void SimpleRichText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        rebuild();
}

void SimpleRichText::paintEvent(QPaintEvent *)
{
    layoutFor(width());
    QPainter painter(this);
    int lastBlock = -1;
    int lastLine = -1;
    const qreal height = shownHeight(&lastBlock, &lastLine);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, _style.color);
    // lastBlock stays -1 when no line is shown, so there is nowhere to put an ellipsis.
    if (!truncated() || _overflow == TextOverflow::clip || lastBlock < 0) {
        context.clip = QRectF(0, 0, width(), height);
        painter.setClipRect(context.clip);
        _document.documentLayout()->draw(&painter, context);
        return;
    }
    // Ellipsis: everything above the last shown line whole, that line cut before "…".
    const QTextBlock block = _document.findBlockByNumber(lastBlock);
    const QRectF box = _document.documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineAt(lastLine);
    const qreal lineTop = box.top() + line.y();
    const int endPosition = block.position() + line.textStart() + qMax(0, line.textLength() - 1);
    QTextCursor at(&_document);
    // A cursor reports the format of the character before it, so it goes one past the line's last
    // character. The bound keeps it within the document.
    at.setPosition(qMin(endPosition + 1, _document.characterCount() - 1));
    const QFont endFont = at.charFormat().font();
    const QString ellipsis = QStringLiteral("…");
    const qreal ellipsisWidth = QFontMetricsF(endFont).horizontalAdvance(ellipsis);
    // In a width of 200 with an ellipsis of 12, a line of 195 is cut at 188, while a line of 90
    // stays whole and the ellipsis follows it directly.
    const qreal keep = qMax(0.0, qMin(line.naturalTextWidth(), width() - ellipsisWidth));
    painter.save();
    // The document is drawn twice under different clips, since one rectangle cannot hold both the
    // full lines and the shortened one.
    painter.setClipRect(QRectF(0, 0, width(), lineTop));
    _document.documentLayout()->draw(&painter, context);
    painter.restore();
    painter.save();
    painter.setClipRect(QRectF(0, lineTop, keep, line.height()));
    _document.documentLayout()->draw(&painter, context);
    painter.restore();
    painter.setFont(endFont);
    painter.setPen(at.charFormat().foreground().color());
    painter.drawText(QPointF(box.left() + line.x() + keep, lineTop + line.ascent()), ellipsis);
}

int SimpleRichText::clickableAt(const QPointF &point) const
{
    // Lines past the limit are still in the document; this keeps them from reacting to the mouse.
    if (point.y() > shownHeight())
        return -1;
    const int position = _document.documentLayout()->hitTest(point, Qt::ExactHit);
    if (position < 0)
        return -1;
    QTextCursor cursor(const_cast<QTextDocument *>(&_document));
    // One past the hit character, because charFormat() describes the character before the cursor.
    cursor.setPosition(position + 1);
    return cursor.charFormat().property(kClickProperty).toBool() ? position : -1;
}

void SimpleRichText::mouseMoveEvent(QMouseEvent *event)
{
    if (clickableAt(event->position()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void SimpleRichText::mousePressEvent(QMouseEvent *event)
{
    // Remembers the document position of a left press on clickable text, or -1, for the release to
    // judge.
    _pressedAt = event->button() == Qt::LeftButton ? clickableAt(event->position()) : -1;
    if (_pressedAt >= 0)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void SimpleRichText::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = _pressedAt;
    // Cleared before any return, so a press counts for one release at most.
    _pressedAt = -1;
    // Press and release must both be on clickable text; the segment reported is the one that was
    // pressed.
    if (pressed < 0 || clickableAt(event->position()) < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The tapped segment: the run of characters around the press that share its format.
    QTextCursor cursor(&_document);
    cursor.setPosition(pressed + 1);
    const QTextBlock block = cursor.block();
    // Fragments end at a block's edge, so a span with a line break reports just the part in the
    // pressed block. Neighbouring spans with equal formats form one fragment and are reported
    // together.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(pressed)) {
            emit spanTapped(fragment.text());
            break;
        }
    }
    event->accept();
}
