/*
 * Lays out the editor's text one paragraph at a time and answers where carets, ranges and points
 * fall in it. Paragraphs start with an estimated height and get a real layout when
 * ensureParagraph() reaches them, which may move those below. The setters only raise flags, which
 * update() applies; followValue() takes over edits by splicing the changed paragraphs and marking
 * those whose display may differ. draw() lays nothing out, so ensureVisible() has to come before
 * it for the band to be painted. What must be repainted gathers in one vertical band until
 * takeDamage() collects it.
 */
#include "editor_text_layout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The index of the last paragraph whose key (start offset or top) is not after the value; -1 with no
// paragraphs.
template<typename Paragraphs, typename V, typename Key>
int lastParagraphNotAfter(const Paragraphs &paras, V value, Key key)
{
    if (paras.empty())
        return -1;
    // The keys must ascend. With starts 0, 5 and 9 the value 7 stops at 9, the first key after it,
    // and gives index 1; a value before the first key gives 0.
    auto it
        = std::upper_bound(paras.begin(), paras.end(), value, [&](V v, const auto &p) { return v < key(p); });
    if (it == paras.begin())
        return 0;
    return int(std::distance(paras.begin(), it) - 1);
}

} // namespace

std::optional<qreal> EditorTextLayout::caretRatio(qreal h)
{
    static const QList<QPair<qreal, qreal>> table {{1.0, 0.0}, {1.25, 0.15}, {1.5, 0.5}, {1.75, 0.6},
        {2.0, 0.65}, {2.25, 0.65}, {2.5, 0.7}, {2.75, 0.7}, {3.0, 0.7}, {3.25, 0.7}, {3.5, 0.73},
        {3.75, 0.73}, {4.0, 0.75}};
    // The exact comparison works because quarters have an exact binary form. A factor outside the
    // table gives nothing, and caretRect() then draws a caret as high as the line.
    for (const auto &[key, ratio] : table)
        if (key == h)
            return ratio;
    return std::nullopt;
}

EditorTextLayout::EditorTextLayout(EditorEditableTextState *state)
    : _state(state)
{
    _font.setPixelSize(16);
    measureFont();
}

void EditorTextLayout::setFont(const QFont &font)
{
    _font = font;
    // A font sized in points reports a pixel size of -1, which would make the line height
    // negative.
    if (_font.pixelSize() <= 0)
        _font.setPixelSize(16);
    // The new font brings its own letter spacing, so the one set earlier is put on it again.
    _font.setLetterSpacing(QFont::AbsoluteSpacing, _letterSpacing);
    _relayoutAll = true;
    _remeasure = true;
    measureFont();
}

void EditorTextLayout::setLineHeightFactor(qreal factor)
{
    _lineHeightFactor = factor;
    _relayoutAll = true;
    _remeasure = true;
    measureFont();
}

void EditorTextLayout::setLetterSpacing(qreal spacing)
{
    _letterSpacing = spacing;
    _font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    _relayoutAll = true;
    _remeasure = true;
    measureFont();
}

void EditorTextLayout::measureFont()
{
    const qreal L = lineHeight();
    // How far a caret or ordinary glyphs may stick out of their line. With a 16 pixel font at
    // factor 1.0 the line is 16 high and the caret 20, so the overhang is at least 4.
    const qreal fs = _font.pixelSize() > 0 ? _font.pixelSize() : 16;
    // A caret of fs + 4 at tight spacing; a line's glyphs are centred on its pitch.
    _overhang = std::max({qreal(0), fs + 4 - L, (QFontMetricsF(_font).height() - L) / 2});
}

void EditorTextLayout::setJustify(bool justify)
{
    _justify = justify;
    _relayoutAll = true;
}

void EditorTextLayout::setColors(const EditorColors &colors)
{
    // The colours are baked into the formats of each layout, so new ones need a new layout, but
    // the line breaks and heights stay.
    _colors = colors;
    _relayoutAll = true;
}

void EditorTextLayout::setPadding(const QMargins &padding)
{
    // Only the side paddings change the width at which lines break; the top and bottom ones just
    // shift the paragraphs.
    if (padding.left() != _padding.left() || padding.right() != _padding.right())
        _remeasure = true;
    _padding = padding;
    _relayoutAll = true;
}

void EditorTextLayout::setWidth(int width)
{
    if (_width == width)
        return;
    _width = width;
    _relayoutAll = true;
    _remeasure = true;
}

qreal EditorTextLayout::lineHeight() const
{
    return std::round(_font.pixelSize() * _lineHeightFactor);
}

qreal EditorTextLayout::contentWidth() const
{
    // Never below 1, since estimateHeight() divides by it.
    return std::max(1, _width - _padding.left() - _padding.right());
}

QTextCharFormat EditorTextLayout::charFormat(const DisplayFormat &f) const
{
    QTextCharFormat cf;
    // An index outside the markup palette, such as a negative one, means the plain text colour.
    QColor color = f.color >= 0 && f.color < _colors.markup.size() ? _colors.markup[f.color] : _colors.text;
    if (f.hidden) {
        // Hidden characters drop the letter spacing of the font, which would otherwise still widen
        // the line. The other styles are left out for them too.
        cf.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        cf.setFontLetterSpacing(0);
        if (f.color >= 0)
            cf.setForeground(color);
        return cf;
    }
    if (f.bold)
        cf.setFontWeight(QFont::Bold);
    if (f.italic)
        cf.setFontItalic(true);
    if (f.underline || f.composing)
        cf.setFontUnderline(true);
    if (f.strike)
        cf.setFontStrikeOut(true);
    if (f.hasHighlight) {
        if (f.highlight.background.isValid())
            cf.setBackground(f.highlight.background);
        if (f.highlight.textOpacity < 1.0)
            color.setAlphaF(float(color.alphaF() * f.highlight.textOpacity));
    }
    // A foreground is set only where it differs from the plain text; elsewhere the pen that draw()
    // sets gives the colour.
    if (f.color >= 0 || (f.hasHighlight && f.highlight.textOpacity < 1.0))
        cf.setForeground(color);
    return cf;
}

qreal EditorTextLayout::estimateHeight(QStringView text) const
{
    const qreal px = _font.pixelSize() > 0 ? _font.pixelSize() : 16;
    qreal width = 0;
    // Characters from 0x2E80 up count as a full em, others as 0.55 of it. At 16 pixels without
    // spacing, 100 Latin letters make 880, which in a width of 400 is 2.2 and so 3 lines.
    for (const QChar c : text)
        width += (c.unicode() >= 0x2E80 ? px : px * 0.55) + _letterSpacing;
    const int lines = std::max(1, int(std::ceil(width / contentWidth())));
    return lines * lineHeight();
}

void EditorTextLayout::splitAll()
{
    const QString text = shownText();
    _paras.clear();
    qsizetype s = 0;
    while (true) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), s);
        // The newline belongs to neither paragraph: "a\n\nb" gives starts 0, 2, 3 and lengths 1,
        // 0, 1. Empty text still gives one empty paragraph, so the list is not empty after a
        // split.
        const qsizetype e = nl < 0 ? text.size() : nl;
        Paragraph p;
        p.start = int(s);
        p.length = int(e - s);
        p.height = estimateHeight(QStringView(text).mid(s, e - s));
        _paras.push_back(std::move(p));
        if (nl < 0)
            break;
        s = nl + 1;
    }
    _structureStale = false;
}

void EditorTextLayout::splice(const TextChange &change)
{
    const QString text = shownText();
    // The paragraphs still have their old offsets here while the text is already the new one, so
    // the change is looked up by its old ends.
    const int i0 = std::max(0, paragraphAt(change.start));
    const int i1 = std::max(i0, paragraphAt(change.oldEnd));
    const int from = _paras[size_t(i0)].start;
    // The end of the last touched paragraph, in offsets of the new text. Deleting the newline of
    // "ab\ncd" touches both paragraphs and gives 3 + 2 - 1 = 4, so the loop below makes one
    // paragraph of "abcd".
    const int to = _paras[size_t(i1)].start + _paras[size_t(i1)].length + change.delta();
    const qreal top = _paras[size_t(i0)].y;
    const qreal oldBottom = _paras[size_t(i1)].y + _paras[size_t(i1)].height;
    qreal reach = 0;
    for (int i = i0; i <= i1; ++i)
        reach = std::max(reach, _paras[size_t(i)].tallReach);
    std::vector<Paragraph> fresh;
    qsizetype s = from;
    while (true) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), s);
        // A newline at or after the end belongs to an untouched paragraph, so the search stops
        // short of it.
        const qsizetype e = nl < 0 || nl >= to ? to : nl;
        Paragraph p;
        p.start = int(s);
        p.length = int(e - s);
        p.height = estimateHeight(QStringView(text).mid(s, e - s));
        fresh.push_back(std::move(p));
        if (e >= to)
            break;
        s = e + 1;
    }
    // One paragraph edited in place keeps its layout object and, until laid out again, its height.
    if (i0 == i1 && fresh.size() == 1) {
        Paragraph &old = _paras[size_t(i0)];
        // The old paragraph is erased or overwritten below, so its layout can be moved out.
        fresh[0].layout = std::move(old.layout);
        fresh[0].height = old.height;
        fresh[0].tallReach = old.tallReach;
    }
    qreal freshHeight = 0;
    for (const Paragraph &p : fresh)
        freshHeight += p.height;
    // What lies below moves when the replaced paragraphs change their height.
    damage(top - reach,
        qFuzzyCompare(1 + top + freshHeight, 1 + oldBottom) ? oldBottom + reach
                                                            : std::numeric_limits<qreal>::infinity());
    const size_t removed = size_t(i1 - i0 + 1);
    const auto first = _paras.begin() + i0;
    if (removed == fresh.size()) {
        // As many paragraphs as before (typing inside one): the ones after it stay where they are.
        std::move(fresh.begin(), fresh.end(), first);
    } else {
        _paras.erase(first, first + qsizetype(removed));
        _paras.insert(_paras.begin() + i0, std::make_move_iterator(fresh.begin()),
            std::make_move_iterator(fresh.end()));
    }
    // Only the offsets are carried on here. The tops of the new and the following paragraphs are
    // wrong until placeParagraphs() runs, which followValue() does next.
    for (size_t k = size_t(i0) + fresh.size(); k < _paras.size(); ++k)
        _paras[k].start += change.delta();
}

void EditorTextLayout::markRange(int from, int to)
{
    if (_paras.empty() || from > to)
        return;
    // The end is inclusive: a paragraph that starts exactly at it is marked as well, so an empty
    // range still marks the paragraph it stands in.
    for (int i = std::max(0, paragraphAt(from)); i < int(_paras.size()) && _paras[size_t(i)].start <= to;
         ++i) {
        Paragraph &p = _paras[size_t(i)];
        // Makes ensureParagraph() fetch the text and runs again. It lays the paragraph out anew
        // only if they turn out different, so marking too much costs little.
        p.formatStamp = -1;
        damageParagraph(p, p.tallReach);
    }
}

void EditorTextLayout::markAround(int offset)
{
    // A run shows its edges while the selection touches it, so the paragraphs of the runs at the
    // selection's ends are looked at again.
    if (offset < 0)
        return;
    markRange(offset, offset);
    // Both sides of the offset are asked, to find the run that ends there as well as the one that
    // starts there.
    for (const int at : {offset - 1, offset})
        if (const SpanItem *item = _state->spanAt(at); item && item->isRun())
            markRange(item->start, item->end);
}

void EditorTextLayout::followValue(const TextEditingValue &before, std::optional<TextChange> change)
{
    const TextEditingValue &now = _state->value();
    // The next update() splits the whole text anyway, so there is nothing to follow.
    if (_structureStale || _paras.empty()) {
        _structureStale = true;
        return;
    }
    if (!change)
        change = TextChange::between(before.text, now.text);
    if (!change->isEmpty()) {
        splice(*change);
        placeParagraphs();
    }
    // Carries an offset of the old text into the new one. When [4, 8) is replaced by one
    // character, 10 becomes 7, 6 falls back to 4, and 3 stays.
    const auto moved = [&](int offset) {
        if (offset < 0 || offset <= change->start)
            return offset;
        return offset >= change->oldEnd ? offset + change->delta() : change->start;
    };
    // The old ends are marked as well as the new ones, so that a run the selection has left can
    // hide its edges again.
    for (const int offset : {before.selection.start(), before.selection.end()})
        markAround(moved(offset));
    for (const int offset : {now.selection.start(), now.selection.end()})
        markAround(offset);
    if (before.composing.isValid())
        markRange(moved(before.composing.start), moved(before.composing.end));
    if (now.composing.isValid())
        markRange(now.composing.start, now.composing.end);
}

bool EditorTextLayout::update()
{
    const qreal before = _contentHeight;
    const bool split = _structureStale || _paras.empty();
    if (split)
        splitAll();
    if (_relayoutAll) {
        // Where lines break changed: heights found before would stand for the paragraphs not laid out
        // again yet (most of a long chapter), giving the scroll bar a length the text does not have.
        // Other changes keep them, so the text under the view stays where it is.
        const bool remeasure = _remeasure && !split;
        const QString text = remeasure ? shownText() : QString();
        for (Paragraph &p : _paras) {
            p.laidOut = false;
            if (remeasure)
                p.height = estimateHeight(QStringView(text).mid(p.start, p.length));
        }
        _relayoutAll = false;
    }
    _remeasure = false;
    placeParagraphs();
    // Tells whether the content height changed. The 1 is added because qFuzzyCompare() does not
    // work against zero.
    return !qFuzzyCompare(before + 1, _contentHeight + 1);
}

void EditorTextLayout::damageParagraph(const Paragraph &p, qreal reach, std::optional<qreal> bottom) const
{
    damage(p.y - reach, bottom.value_or(p.y + p.height + reach));
}

void EditorTextLayout::damage(qreal top, qreal bottom) const
{
    // A top below the bottom stands for no damage yet, so the first band replaces it instead of
    // being joined with it.
    if (_damageTop > _damageBottom) {
        _damageTop = top;
        _damageBottom = bottom;
        return;
    }
    _damageTop = std::min(_damageTop, top);
    _damageBottom = std::max(_damageBottom, bottom);
}

std::optional<std::pair<qreal, qreal>> EditorTextLayout::takeDamage()
{
    if (_damageTop > _damageBottom)
        return std::nullopt;
    const std::pair<qreal, qreal> band {_damageTop, _damageBottom};
    // Back to the empty band, 0 to -1.
    _damageTop = 0;
    _damageBottom = -1;
    return band;
}

void EditorTextLayout::placeParagraphs() const
{
    qreal y = _padding.top();
    for (Paragraph &p : _paras) {
        // One walk over the paragraphs keeps the tops ascending, which the search in
        // paragraphAtY() relies on.
        p.y = y;
        y += p.height;
    }
    _contentHeight = y + _padding.bottom();
}

int EditorTextLayout::paragraphAt(int position) const
{
    return lastParagraphNotAfter(_paras, position, [](const Paragraph &p) { return p.start; });
}

int EditorTextLayout::paragraphAtY(qreal y) const
{
    return lastParagraphNotAfter(_paras, y, [](const Paragraph &p) { return p.y; });
}

void EditorTextLayout::layoutParagraph(Paragraph &p) const
{
    ++_layoutCount;
    if (!p.layout)
        p.layout = std::make_unique<QTextLayout>();
    QString shown = p.display;
    // Fonts rarely draw the private-use edge and link marks: show them as plain marks of the same length.
    for (QChar &c : shown) {
        if (c == EditorMarkup::kEdgeOpen)
            c = QChar(0x2039);
        else if (c == EditorMarkup::kEdgeClose)
            c = QChar(0x203A);
        else if (c == EditorMarkup::kLinkIcon)
            c = QChar(0x2022);
    }
    p.layout->setText(shown);
    p.layout->setFont(_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(_justify ? Qt::AlignJustify : Qt::AlignLeft);
    p.layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(p.runs.size());
    // The runs already count from the paragraph's start, as the layout does. The marks swapped
    // above are one character for one, so these ranges still fit.
    for (const DisplayRun &r : std::as_const(p.runs))
        formats.append({r.start, r.end - r.start, charFormat(r.format)});
    p.layout->setFormats(formats);
    // Without the cache QTextLayout drops most of its shaping after endLayout() and would do it
    // again at each draw.
    p.layout->setCacheEnabled(true);
    const qreal L = lineHeight();
    const qreal w = contentWidth();
    qreal y = 0;
    qreal tallest = 0;
    p.layout->beginLayout();
    for (QTextLine line = p.layout->createLine(); line.isValid(); line = p.layout->createLine()) {
        line.setLineWidth(w);
        line.setPosition(QPointF(0, y + (L - line.height()) / 2));
        tallest = std::max(tallest, line.height());
        y += L;
    }
    p.layout->endLayout();
    p.height = std::max(y, L);
    // What the tallest line sticks out beyond the usual overhang. With a pitch of 24, a height of
    // 30 and an overhang of 1 it is 2.
    p.tallReach = std::max(qreal(0), (tallest - L) / 2 - _overhang);
    p.laidOut = true;
}

bool EditorTextLayout::ensureParagraph(int index) const
{
    // Returns true only when the height changed and the paragraphs below moved, so callers know
    // that tops they read before are out of date.
    if (index < 0 || size_t(index) >= _paras.size())
        return false;
    Paragraph &p = _paras[size_t(index)];
    if (p.formatStamp != _formatStamp) {
        const int end = p.start + p.length;
        QString display = _state->displayText(p.start, end);
        QList<DisplayRun> runs;
        const DisplayFormat plain;
        for (const DisplayRun &r : _state->displayRuns(p.start, end))
            if (r.format != plain)
                runs.append({r.start - p.start, r.end - p.start, r.format});
        // An equal display keeps the layout, so moving the caret through plain text lays out
        // nothing.
        if (!p.layout || display != p.display || runs != p.runs) {
            p.display = std::move(display);
            p.runs = std::move(runs);
            p.laidOut = false;
        }
        p.formatStamp = _formatStamp;
    }
    if (p.laidOut)
        return false;
    const qreal before = p.height;
    // What it drew before is cleared as far as it reached.
    const qreal reachBefore = p.tallReach;
    layoutParagraph(p);
    const qreal reach = std::max(reachBefore, p.tallReach);
    if (qFuzzyCompare(before + 1, p.height + 1)) {
        damageParagraph(p, reach);
        return false;
    }
    // With a new height everything below shifts, so the damage has no lower end.
    damageParagraph(p, reach, std::numeric_limits<qreal>::infinity());
    placeParagraphs();
    return true;
}

void EditorTextLayout::ensureVisible(qreal top, qreal bottom)
{
    // Laying out may change heights and so what is visible: repeat until stable.
    for (int round = 0; round < 8; ++round) {
        bool moved = false;
        for (int i = std::max(0, paragraphAtY(top)); i < int(_paras.size()); ++i) {
            if (_paras[size_t(i)].y > bottom)
                break;
            // The call stands first so that it still runs once something has moved; the other way
            // round the rest of the band would be skipped in this round.
            moved = ensureParagraph(i) || moved;
        }
        if (!moved)
            return;
    }
}

QTextLine EditorTextLayout::lineAt(const Paragraph &p, int local, bool upstream) const
{
    QTextLine line = p.layout->lineForTextPosition(local);
    // At a soft wrap one offset is both the end of a line and the start of the next. Qt gives the
    // next line; an upstream caret belongs at the end of the one before.
    if (upstream && line.isValid() && line.lineNumber() > 0 && line.textStart() == local)
        line = p.layout->lineAt(line.lineNumber() - 1);
    return line;
}

QRectF EditorTextLayout::caretRect(int position, bool upstream) const
{
    const qreal L = lineHeight();
    const int i = paragraphAt(position);
    ensureParagraph(i);
    qreal x = 0;
    qreal T = _padding.top();
    if (i >= 0) {
        const Paragraph &p = _paras[size_t(i)];
        const int local = std::clamp(position - p.start, 0, p.length);
        const QTextLine line = lineAt(p, local, upstream);
        if (line.isValid()) {
            x = line.cursorToX(local);
            T = p.y + line.lineNumber() * L;
        } else {
            T = p.y;
        }
    }
    const qreal margin = 1 + _cursorWidth;
    const qreal scrollable = std::max(contentWidth() + margin, contentWidth());
    // The margin cancels out, which leaves x between 0 and the content width, so spaces hanging
    // past the edge do not carry the caret away.
    x = std::clamp(x, 0.0, std::max(scrollable - margin, 0.0)) + _padding.left();
    const qreal fs = _font.pixelSize() > 0 ? _font.pixelSize() : 16;
    // For a 16 pixel font at factor 1.5 the line is 24 and the ratio 0.5: the caret is 20 high and
    // starts 2 + (24 - 20) * 0.5 = 4 below the line's top.
    if (const std::optional<qreal> r = caretRatio(_lineHeightFactor))
        return QRectF(x, T + 2 + (L - (fs + 4)) * *r, _cursorWidth, fs + 4);
    return QRectF(x, T, _cursorWidth, L);
}

QList<QRectF> EditorTextLayout::lineBoxes(const Paragraph &p, int start, int end) const
{
    QList<QRectF> boxes;
    const qreal L = lineHeight();
    // The range is cut to this paragraph. If nothing remains, the loop ends before it touches the
    // layout, which may not exist yet.
    const int a = std::max(start, p.start) - p.start;
    const int b = std::min(end, p.start + p.length) - p.start;
    for (int ln = 0; a < b && ln < p.layout->lineCount(); ++ln) {
        const QTextLine line = p.layout->lineAt(ln);
        const int ls = std::max(a, line.textStart());
        const int le = std::min(b, line.textStart() + line.textLength());
        if (ls >= le)
            continue;
        const qreal x1 = line.cursorToX(ls);
        const qreal x2 = line.cursorToX(le);
        // In right-to-left text the end lies left of the start, hence the smaller x and the
        // absolute width.
        boxes.append(QRectF(_padding.left() + std::min(x1, x2), p.y + ln * L + (L - line.height()) / 2,
            std::abs(x2 - x1), line.height()));
    }
    return boxes;
}

QRectF EditorTextLayout::rangeRect(int start, int end) const
{
    QRectF out;
    for (int i = std::max(0, paragraphAt(start)); i < int(_paras.size()); ++i) {
        // A new height here moves only the paragraphs below, so the boxes already joined stay
        // right.
        ensureParagraph(i);
        const Paragraph &p = _paras[size_t(i)];
        if (p.start >= end)
            break;
        for (const QRectF &box : lineBoxes(p, start, end))
            out |= box;
    }
    return out;
}

int EditorTextLayout::positionAt(const QPointF &point) const
{
    int i = paragraphAtY(point.y());
    if (i < 0)
        return 0;
    // Laying out may have moved another paragraph under the point, so it is looked up once more
    // with the new tops.
    if (ensureParagraph(i))
        i = paragraphAtY(point.y());
    ensureParagraph(i);
    const Paragraph &p = _paras[size_t(i)];
    const qreal L = lineHeight();
    const int lineNo = std::clamp(int((point.y() - p.y) / L), 0, std::max(0, p.layout->lineCount() - 1));
    const QTextLine line = p.layout->lineAt(lineNo);
    if (!line.isValid())
        return p.start;
    return p.start + line.xToCursor(point.x() - _padding.left());
}

EditorTextLayout::VisualLine EditorTextLayout::visualLine(int position, bool upstream) const
{
    const int i = std::max(0, paragraphAt(position));
    ensureParagraph(i);
    const Paragraph &p = _paras[size_t(i)];
    const QTextLine l = lineAt(p, std::clamp(position - p.start, 0, p.length), upstream);
    if (!l.isValid())
        return {p.start, p.start + p.length, false};
    // True when the line ends at a soft wrap. A paragraph at 10 of length 30 whose first line
    // holds 12 characters gives 10 to 22, wrapped; its last line ends at 40, not wrapped.
    const bool wrapped = l.textStart() + l.textLength() < p.length;
    return {p.start + l.textStart(), wrapped ? p.start + l.textStart() + l.textLength() : p.start + p.length,
        wrapped};
}

int EditorTextLayout::characterStep(int position, bool forward) const
{
    const int i = paragraphAt(position);
    ensureParagraph(i);
    if (i < 0)
        return position;
    const Paragraph &p = _paras[size_t(i)];
    const int local = position - p.start;
    if (forward) {
        // At the paragraph's end the step crosses the newline, which the layout does not know, and
        // stops at the end of the text.
        if (local >= p.length)
            return std::min(position + 1, int(_state->value().text.size()));
        // Qt steps over whole characters, so a surrogate pair moves the caret by two and is not
        // split.
        return p.start + p.layout->nextCursorPosition(local, QTextLayout::SkipCharacters);
    }
    if (local <= 0)
        return std::max(position - 1, 0);
    return p.start + p.layout->previousCursorPosition(local, QTextLayout::SkipCharacters);
}

std::pair<int, int> EditorTextLayout::laidOutLine(int offset) const
{
    const int i = paragraphAt(offset);
    if (i < 0)
        return {0, 0};
    const Paragraph &p = _paras[size_t(i)];
    // Lays nothing out, unlike visualLine(): a paragraph without a current layout counts as one
    // line.
    if (!p.laidOut || !p.layout)
        return {p.start, p.start + p.length};
    const QTextLine line = p.layout->lineForTextPosition(std::clamp(offset - p.start, 0, p.length));
    if (!line.isValid())
        return {p.start, p.start + p.length};
    return {p.start + line.textStart(), p.start + line.textStart() + line.textLength()};
}

namespace {

// The text's glyphs once more under it, in the shadow's colour; a blurred shadow spreads over a ring
// of copies that share its opacity.
void drawShadow(
    QPainter &painter, const QTextLayout &layout, QPointF origin, const EditorColors::TextShadow &shadow)
{
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return;
    QList<QPointF> taps = {QPointF(0, 0)};
    const qreal spread = shadow.blurRadius / 2;
    if (spread >= 0.5) {
        for (int k = 0; k < 8; ++k) {
            const qreal angle = k * M_PI / 4;
            taps.append(QPointF(spread * std::cos(angle), spread * std::sin(angle)));
        }
    }
    QColor colour = shadow.color;
    // The copies overlap, so each takes twice its even share: with 9 copies an alpha of 0.9
    // becomes 0.2. A lone copy would be doubled, so it gets the plain colour back below.
    colour.setAlphaF(float(std::min(1.0, colour.alphaF() * 2.0 / taps.size())));
    if (taps.size() == 1)
        colour = shadow.color;
    painter.save();
    painter.setPen(colour);
    for (const QPointF &tap : std::as_const(taps)) {
        const QPointF at = origin + shadow.offset + tap;
        for (const QGlyphRun &run : runs)
            painter.drawGlyphRun(at, run);
    }
    // Gives back the text pen, which draw() sets once for the whole loop.
    painter.restore();
}

} // namespace

void EditorTextLayout::draw(QPainter &painter, const QRect &clip, bool focused) const
{
    const TextEditingValue &value = _state->value();
    const TextSelection sel = value.selection;
    const std::optional<TextRange> pair = _state->pairRange();
    painter.setPen(_colors.text);
    for (int i = std::max(0, paragraphAtY(clip.top())); i < int(_paras.size()); ++i) {
        const Paragraph &p = _paras[size_t(i)];
        if (p.y > clip.bottom())
            break;
        if (!p.laidOut || !p.layout)
            continue;
        const QPointF origin(_padding.left(), p.y);
        if (focused && pair && pair->end > pair->start) {
            for (const QRectF &box : lineBoxes(p, pair->start, pair->end)) {
                QPainterPath path;
                path.addRoundedRect(box, 4, 4);
                painter.fillPath(path, _colors.selection);
                QColor outline = _colors.selection;
                outline.setAlphaF(outline.alphaF() * 0.8f);
                painter.strokePath(path, QPen(outline, 1.5));
            }
        }
        QList<QTextLayout::FormatRange> selections;
        if (focused && sel.isValid() && !sel.isCollapsed()) {
            const int a = std::max(sel.start(), p.start) - p.start;
            // The extra 1 counts the newline, so an empty paragraph inside the selection still
            // gets the range 0 to 1, while one that starts where the selection ends gets none.
            const int b = std::min(sel.end(), p.start + p.length + 1) - p.start;
            if (b > a) {
                QTextCharFormat f;
                f.setBackground(_colors.selection);
                selections.append({a, b - a, f});
            }
        }
        // Painted before the text so that the glyphs, and the selection's background with them,
        // cover it.
        if (_colors.shadow)
            drawShadow(painter, *p.layout, origin, *_colors.shadow);
        p.layout->draw(&painter, origin, selections);
    }
}
