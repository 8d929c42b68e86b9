#include "editor_editable_text.h"

#include "caretmend.h"
#include "widget/editor/core/word_boundary.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

std::optional<qreal> EditorEditableText::caretRatio(qreal h)
{
    static const QList<QPair<qreal, qreal>> table {{1.0, 0.0}, {1.25, 0.15}, {1.5, 0.5}, {1.75, 0.6},
        {2.0, 0.65}, {2.25, 0.65}, {2.5, 0.7}, {2.75, 0.7}, {3.0, 0.7}, {3.25, 0.7}, {3.5, 0.73},
        {3.75, 0.73}, {4.0, 0.75}};
    for (const auto &[key, ratio] : table)
        if (key == h)
            return ratio;
    return std::nullopt;
}

EditorEditableText::EditorEditableText(EditorEditableTextState *state, QWidget *parent)
    : QWidget(parent)
{
    if (!state) {
        _ownedState = std::make_unique<EditorEditableTextState>();
        state = _ownedState.get();
    }
    _state = state;
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _font.setPixelSize(16);
    connect(_state, &EditorEditableTextState::valueChanged, this, &EditorEditableText::onValueChanged);
    connect(_state, &EditorEditableTextState::displayInvalidated, this, &EditorEditableText::invalidate);
    connect(_state, &EditorEditableTextState::selectionRevealRequested, this,
        &EditorEditableText::revealSelection);
    _state->setLineAt([this](int offset) -> std::pair<int, int> {
        ensureLayout();
        const int i = paragraphAt(offset);
        if (i < 0)
            return {0, 0};
        ensureParagraph(i);
        const Paragraph &p = _paras[size_t(i)];
        const QTextLine line = p.layout->lineForTextPosition(std::clamp(offset - p.start, 0, p.length));
        if (!line.isValid())
            return {p.start, p.start + p.length};
        return {p.start + line.textStart(), p.start + line.textStart() + line.textLength()};
    });
}

EditorEditableText::~EditorEditableText()
{
    if (_state)
        _state->setLineAt({});
}

void EditorEditableText::setTextFont(const QFont &font)
{
    _font = font;
    if (_font.pixelSize() <= 0)
        _font.setPixelSize(16);
    _relayoutAll = true;
    invalidate();
}

void EditorEditableText::setLineHeightFactor(qreal factor)
{
    _lineHeightFactor = factor;
    _relayoutAll = true;
    invalidate();
}

void EditorEditableText::setLetterSpacing(qreal spacing)
{
    _letterSpacing = spacing;
    _font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    _relayoutAll = true;
    invalidate();
}

void EditorEditableText::setJustify(bool justify)
{
    _justify = justify;
    _relayoutAll = true;
    invalidate();
}

void EditorEditableText::setColors(const EditorColors &colors)
{
    _colors = colors;
    _relayoutAll = true;
    invalidate();
}

void EditorEditableText::setPadding(const QMargins &padding)
{
    _padding = padding;
    _relayoutAll = true;
    invalidate();
}

void EditorEditableText::setGridLine(std::optional<GridLine> style, QColor color)
{
    _gridLine = style;
    _gridLineColor = color.isValid() ? color : QColor(Qt::black);
    update();
}

void EditorEditableText::setReadOnly(bool readOnly)
{
    _state->setReadOnly(readOnly);
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
}

qreal EditorEditableText::lineHeight() const
{
    return std::round(_font.pixelSize() * _lineHeightFactor);
}

qreal EditorEditableText::contentWidth() const
{
    return std::max(1, width() - _padding.left() - _padding.right());
}

void EditorEditableText::invalidate()
{
    _dirty = true;
    updateGeometry();
    update();
}

void EditorEditableText::restartBlink()
{
    _caretShown = true;
    if (hasFocus() && !_state->readOnly())
        _blink.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
    else
        _blink.stop();
}

void EditorEditableText::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != _blink.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    _caretShown = !_caretShown;
    const TextSelection sel = _state->value().selection;
    if (sel.isValid())
        update(caretRect(sel.extent, sel.upstream).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void EditorEditableText::onValueChanged()
{
    restartBlink();
    _verticalX.reset();
    invalidate();
    reportSelectionWords();
    if (hasFocus()) {
        if (QInputMethod *im = QGuiApplication::inputMethod())
            im->update(Qt::ImQueryInput);
    }
}

void EditorEditableText::onSelectionChanged()
{
    reportSelectionWords();
}

void EditorEditableText::reportSelectionWords()
{
    const TextSelection sel = _state->value().selection;
    if (sel.isValid() && !sel.isCollapsed()) {
        _selectionCounted = true;
        emit selectionWordsChanged(EditorMarkup::wordCount(
            QStringView(_state->value().text).mid(sel.start(), sel.end() - sel.start())));
    } else if (_selectionCounted) {
        _selectionCounted = false;
        emit selectionWordsChanged(0);
    }
}

QTextCharFormat EditorEditableText::charFormat(const DisplayFormat &f) const
{
    QTextCharFormat cf;
    QColor color = f.color >= 0 && f.color < _colors.markup.size() ? _colors.markup[f.color] : _colors.text;
    if (f.hidden) {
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
    if (f.color >= 0 || (f.hasHighlight && f.highlight.textOpacity < 1.0))
        cf.setForeground(color);
    return cf;
}

void EditorEditableText::layoutParagraph(Paragraph &p)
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
    for (const DisplayRun &r : std::as_const(p.runs))
        formats.append({r.start, r.end - r.start, charFormat(r.format)});
    p.layout->setFormats(formats);
    p.layout->setCacheEnabled(true);
    const qreal L = lineHeight();
    const qreal w = contentWidth();
    qreal y = 0;
    p.layout->beginLayout();
    for (QTextLine line = p.layout->createLine(); line.isValid(); line = p.layout->createLine()) {
        line.setLineWidth(w);
        line.setPosition(QPointF(0, y + (L - line.height()) / 2));
        y += L;
    }
    p.layout->endLayout();
    p.height = std::max(y, L);
    p.laidOut = true;
}

qreal EditorEditableText::estimateHeight(const Paragraph &p) const
{
    const qreal px = _font.pixelSize() > 0 ? _font.pixelSize() : 16;
    qreal width = 0;
    for (const QChar c : QStringView(p.display))
        width += (c.unicode() >= 0x2E80 ? px : px * 0.55) + _letterSpacing;
    const int lines = std::max(1, int(std::ceil(width / contentWidth())));
    return lines * lineHeight();
}

bool EditorEditableText::ensureParagraph(int index)
{
    if (index < 0 || size_t(index) >= _paras.size())
        return false;
    Paragraph &p = _paras[size_t(index)];
    if (p.laidOut)
        return false;
    const qreal before = p.height;
    layoutParagraph(p);
    if (qFuzzyCompare(before + 1, p.height + 1))
        return false;
    placeParagraphs();
    updateGeometry();
    return true;
}

void EditorEditableText::ensureVisible(qreal top, qreal bottom)
{
    // Laying out may change heights and so what is visible: repeat until stable.
    for (int round = 0; round < 8; ++round) {
        bool moved = false;
        for (int i = std::max(0, paragraphAtY(top)); i < int(_paras.size()); ++i) {
            if (_paras[size_t(i)].y > bottom)
                break;
            moved = ensureParagraph(i) || moved;
        }
        if (!moved)
            return;
    }
}

void EditorEditableText::rebuild()
{
    const QString display = _state->displayText();
    const QList<DisplayRun> runs = _state->buildDisplayRuns();
    std::vector<Paragraph> next;
    next.reserve(_paras.size() + 1);
    qsizetype runIndex = 0;
    qsizetype s = 0;
    const qsizetype n = display.size();
    const DisplayFormat plain;
    while (true) {
        const qsizetype nl = display.indexOf(QLatin1Char('\n'), s);
        const qsizetype e = nl < 0 ? n : nl;
        Paragraph p;
        p.start = int(s);
        p.length = int(e - s);
        while (runIndex < runs.size() && runs[runIndex].end <= s)
            ++runIndex;
        for (qsizetype k = runIndex; k < runs.size() && runs[k].start < e; ++k) {
            const DisplayRun &r = runs[k];
            if (r.format == plain)
                continue;
            const int rs = int(std::max<qsizetype>(r.start, s) - s);
            const int re = int(std::min<qsizetype>(r.end, e) - s);
            if (re > rs)
                p.runs.append({rs, re, r.format});
        }
        next.push_back(std::move(p));
        if (nl < 0)
            break;
        s = nl + 1;
    }
    auto sameText = [&](const Paragraph &old, const Paragraph &fresh) {
        return old.layout && old.length == fresh.length
            && QStringView(old.display) == QStringView(display).mid(fresh.start, fresh.length);
    };
    auto adopt = [&](Paragraph &old, Paragraph &fresh) {
        fresh.display = std::move(old.display);
        fresh.layout = std::move(old.layout);
        fresh.height = old.height;
        // Same text with other formats (highlights, an active run) is laid out again when needed.
        fresh.laidOut = old.laidOut && old.runs == fresh.runs;
    };
    size_t prefix = 0;
    if (!_relayoutAll) {
        while (prefix < _paras.size() && prefix < next.size() && sameText(_paras[prefix], next[prefix])) {
            adopt(_paras[prefix], next[prefix]);
            ++prefix;
        }
        size_t oi = _paras.size();
        size_t ni = next.size();
        while (oi > prefix && ni > prefix && sameText(_paras[oi - 1], next[ni - 1])) {
            --oi;
            --ni;
            adopt(_paras[oi], next[ni]);
        }
    }
    for (Paragraph &p : next) {
        if (p.layout)
            continue;
        p.display = display.mid(p.start, p.length);
        p.layout = std::make_unique<QTextLayout>();
        p.height = estimateHeight(p);
    }
    _paras = std::move(next);
    _relayoutAll = false;
    placeParagraphs();
}

void EditorEditableText::placeParagraphs()
{
    qreal y = _padding.top();
    for (Paragraph &p : _paras) {
        p.y = y;
        y += p.height;
    }
    _contentHeight = y + _padding.bottom();
}

void EditorEditableText::ensureLayout()
{
    if (_layoutWidth != width()) {
        _layoutWidth = width();
        _relayoutAll = true;
        _dirty = true;
    }
    if (!_dirty)
        return;
    _dirty = false;
    const qreal before = _contentHeight;
    rebuild();
    if (!qFuzzyCompare(before + 1, _contentHeight + 1))
        updateGeometry();
}

namespace {

// The index of the last paragraph whose key (start offset or top) is not after the value; -1 with no
// paragraphs.
template<typename Paragraphs, typename V, typename Key>
int lastParagraphNotAfter(const Paragraphs &paras, V value, Key key)
{
    if (paras.empty())
        return -1;
    auto it
        = std::upper_bound(paras.begin(), paras.end(), value, [&](V v, const auto &p) { return v < key(p); });
    if (it == paras.begin())
        return 0;
    return int(std::distance(paras.begin(), it) - 1);
}

} // namespace

int EditorEditableText::paragraphAt(int position) const
{
    return lastParagraphNotAfter(_paras, position, [](const Paragraph &p) { return p.start; });
}

int EditorEditableText::paragraphAtY(qreal y) const
{
    return lastParagraphNotAfter(_paras, y, [](const Paragraph &p) { return p.y; });
}

QTextLine EditorEditableText::lineAt(const Paragraph &p, int local, bool upstream) const
{
    QTextLine line = p.layout->lineForTextPosition(local);
    if (upstream && line.isValid() && line.lineNumber() > 0 && line.textStart() == local)
        line = p.layout->lineAt(line.lineNumber() - 1);
    return line;
}

QRectF EditorEditableText::caretRect(int position, bool upstream) const
{
    const_cast<EditorEditableText *>(this)->ensureLayout();
    const qreal L = lineHeight();
    const int i = paragraphAt(position);
    const_cast<EditorEditableText *>(this)->ensureParagraph(i);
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
    x = std::clamp(x, 0.0, std::max(scrollable - margin, 0.0)) + _padding.left();
    const qreal fs = _font.pixelSize() > 0 ? _font.pixelSize() : 16;
    if (const std::optional<qreal> r = caretRatio(_lineHeightFactor))
        return QRectF(x, T + 2 + (L - (fs + 4)) * *r, _cursorWidth, fs + 4);
    return QRectF(x, T, _cursorWidth, L);
}

QRectF EditorEditableText::rangeRect(int start, int end) const
{
    const_cast<EditorEditableText *>(this)->ensureLayout();
    QRectF out;
    const qreal L = lineHeight();
    for (int i = std::max(0, paragraphAt(start)); i < int(_paras.size()); ++i) {
        const_cast<EditorEditableText *>(this)->ensureParagraph(i);
        const Paragraph &p = _paras[size_t(i)];
        if (p.start >= end)
            break;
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
            out |= QRectF(_padding.left() + std::min(x1, x2), p.y + ln * L + (L - line.height()) / 2,
                std::abs(x2 - x1), line.height());
        }
    }
    return out;
}

int EditorEditableText::positionAt(const QPointF &point) const
{
    const_cast<EditorEditableText *>(this)->ensureLayout();
    int i = paragraphAtY(point.y());
    if (i < 0)
        return 0;
    if (const_cast<EditorEditableText *>(this)->ensureParagraph(i))
        i = paragraphAtY(point.y());
    const_cast<EditorEditableText *>(this)->ensureParagraph(i);
    const Paragraph &p = _paras[size_t(i)];
    const qreal L = lineHeight();
    const int lineNo = std::clamp(int((point.y() - p.y) / L), 0, std::max(0, p.layout->lineCount() - 1));
    const QTextLine line = p.layout->lineAt(lineNo);
    if (!line.isValid())
        return p.start;
    return p.start + line.xToCursor(point.x() - _padding.left());
}

int EditorEditableText::heightForWidth(int w) const
{
    if (w != width())
        return std::max(
            int(std::ceil(_contentHeight)), int(lineHeight()) + _padding.top() + _padding.bottom());
    const_cast<EditorEditableText *>(this)->ensureLayout();
    return int(std::ceil(_contentHeight));
}

QSize EditorEditableText::sizeHint() const
{
    return QSize(
        400, std::max(heightForWidth(width()), int(lineHeight()) + _padding.top() + _padding.bottom()));
}

QSize EditorEditableText::minimumSizeHint() const
{
    return QSize(50, int(lineHeight()) + _padding.top() + _padding.bottom());
}

void EditorEditableText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    invalidate();
}

void EditorEditableText::paintEvent(QPaintEvent *event)
{
    ensureLayout();
    const QRect clip = event->rect();
    ensureVisible(clip.top(), clip.bottom());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_colors.background.alpha() > 0)
        painter.fillRect(clip, _colors.background);
    const TextEditingValue &value = _state->value();
    const qreal L = lineHeight();

    if (_gridLine) {
        QPen pen(_gridLineColor, 1.0);
        pen.setCapStyle(Qt::RoundCap);
        if (*_gridLine == GridLine::dash)
            pen.setDashPattern({4, 4});
        painter.setPen(pen);
        const int count = int((height() - _padding.top()) / L);
        for (int k = 1; k <= count; ++k) {
            const qreal y = _padding.top() + k * L;
            if (y < clip.top() - 1 || y > clip.bottom() + 1)
                continue;
            painter.drawLine(QPointF(_padding.left(), y), QPointF(width() - _padding.right(), y));
        }
    }

    if (value.text.isEmpty() && !_hint.isEmpty()) {
        painter.setPen(_colors.hint);
        QFont hintFont = _font;
        hintFont.setBold(true);
        painter.setFont(hintFont);
        painter.drawText(QRectF(_padding.left(), _padding.top(), contentWidth(), L), Qt::AlignVCenter, _hint);
    }

    const bool focused = _state->focused();
    const TextSelection sel = value.selection;
    const std::optional<TextRange> pair = _state->pairRange();
    painter.setPen(_colors.text);
    int i = std::max(0, paragraphAtY(clip.top()));
    for (; i < int(_paras.size()); ++i) {
        const Paragraph &p = _paras[size_t(i)];
        if (p.y > clip.bottom())
            break;
        if (!p.laidOut)
            continue;
        const QPointF origin(_padding.left(), p.y);
        if (focused && pair && pair->end > pair->start) {
            const int a = std::max(pair->start, p.start) - p.start;
            const int b = std::min(pair->end, p.start + p.length) - p.start;
            for (int ln = 0; a < b && ln < p.layout->lineCount(); ++ln) {
                const QTextLine line = p.layout->lineAt(ln);
                const int ls = std::max(a, line.textStart());
                const int le = std::min(b, line.textStart() + line.textLength());
                if (ls >= le)
                    continue;
                const qreal x1 = line.cursorToX(ls);
                const qreal x2 = line.cursorToX(le);
                const QRectF box(
                    origin.x() + x1, p.y + ln * L + (L - line.height()) / 2, x2 - x1, line.height());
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
            const int b = std::min(sel.end(), p.start + p.length + 1) - p.start;
            if (b > a) {
                QTextCharFormat f;
                f.setBackground(_colors.selection);
                selections.append({a, b - a, f});
            }
        }
        p.layout->draw(&painter, origin, selections);
    }

    if (focused && _caretShown && !_state->readOnly() && sel.isValid()) {
        painter.fillRect(caretRect(sel.extent, sel.upstream), _colors.cursor);
    }
    updateCompositionWindow();
}

void EditorEditableText::updateCompositionWindow()
{
    if (!hasFocus() || _state->readOnly())
        return;
    const TextEditingValue &v = _state->value();
    // The composed text while there is one, else the caret where it would start.
    QRectF rect;
    if (v.hasComposing())
        rect = rangeRect(v.composing.start, v.composing.end);
    if (rect.isEmpty()) {
        const int at = v.composing.isValid() ? v.composing.start : v.selection.base;
        if (at < 0)
            return;
        rect = caretRect(at, !v.composing.isValid() && v.selection.upstream);
    }
    // Compared where it shows in the window, so that a scroll that moves it sends it again.
    QWidget *root = window();
    const QPointF offset = mapTo(root, QPointF(0, 0));
    const QRectF inWindow = rect.translated(offset);
    if (_lastCompositionRect && *_lastCompositionRect == inWindow)
        return;
    _lastCompositionRect = inWindow;
    if (QInputMethod *im = QGuiApplication::inputMethod())
        im->update(Qt::ImCursorRectangle);
    if (_caretmend)
        _caretmend->send(inWindow, devicePixelRatioF());
}

QVariant EditorEditableText::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const TextEditingValue &v = _state->value();
    const int i = paragraphAt(std::max(0, v.selection.extent));
    const int pStart = i >= 0 && size_t(i) < _paras.size() ? _paras[size_t(i)].start : 0;
    switch (query) {
    case Qt::ImEnabled:
        return !_state->readOnly();
    case Qt::ImCursorRectangle: {
        if (v.composing.isValid())
            return caretRect(std::max(v.composing.start, 0));
        return caretRect(std::max(v.selection.base, 0), v.selection.upstream);
    }
    case Qt::ImFont:
        return _font;
    case Qt::ImCursorPosition:
        return std::max(0, v.selection.extent - pStart);
    case Qt::ImAnchorPosition:
        return std::max(0, v.selection.base - pStart);
    case Qt::ImSurroundingText: {
        const qsizetype nl = v.text.indexOf(QLatin1Char('\n'), pStart);
        return v.text.mid(pStart, nl < 0 ? -1 : nl - pStart);
    }
    case Qt::ImCurrentSelection:
        return _state->selectedCleanText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void EditorEditableText::inputMethodEvent(QInputMethodEvent *event)
{
    if (_state->readOnly()) {
        event->ignore();
        return;
    }
    TextEditingValue v = _state->value();
    // Carriage returns reach the text by no way in, this one neither.
    QString commit = event->commitString();
    commit.remove(QLatin1Char('\r'));
    QString preedit = event->preeditString();
    int cursor = int(preedit.size());
    for (const QInputMethodEvent::Attribute &a : event->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            cursor = std::clamp(a.start, 0, int(preedit.size()));
    cursor -= int(QStringView(preedit).left(cursor).count(QLatin1Char('\r')));
    preedit.remove(QLatin1Char('\r'));
    const int replaceFrom = event->replacementStart();
    const int replaceLength = event->replacementLength();
    if (!v.hasComposing() && commit.isEmpty() && preedit.isEmpty() && replaceLength <= 0) {
        // Nothing is input (an event carrying only attributes): the selected text stays.
        event->accept();
        return;
    }
    if (!v.hasComposing() && placeMissingCaret())
        v = _state->value();
    QString text = v.text;
    int from;
    int to;
    if (v.hasComposing()) {
        // The composed text goes; a replacement counts from where it stood.
        text.remove(v.composing.start, v.composing.length());
        from = std::clamp(v.composing.start + replaceFrom, 0, int(text.size()));
        to = std::clamp(from + std::max(replaceLength, 0), from, int(text.size()));
    } else {
        from = std::max(0, v.selection.start());
        to = std::max(from, v.selection.end());
        if (replaceLength > 0) {
            from = std::clamp(from + replaceFrom, 0, int(text.size()));
            to = std::clamp(from + replaceLength, from, int(text.size()));
        }
    }
    text.replace(from, to - from, commit + preedit);
    TextEditingValue next;
    if (!preedit.isEmpty()) {
        const int cs = from + int(commit.size());
        next = TextEditingValue(
            text, TextSelection::collapsed(cs + std::max(cursor, 0)), {cs, cs + int(preedit.size())});
    } else {
        next = TextEditingValue(text, TextSelection::collapsed(from + int(commit.size())));
    }
    _state->updateEditingValue(next);
    revealSelection();
    event->accept();
}

int EditorEditableText::nextCursorPosition(int position, bool word) const
{
    if (word)
        return WordBoundary::next(_state->value().text, position);
    const int i = paragraphAt(position);
    const_cast<EditorEditableText *>(this)->ensureParagraph(i);
    if (i < 0)
        return position;
    const Paragraph &p = _paras[size_t(i)];
    const int local = position - p.start;
    if (local >= p.length)
        return std::min(position + 1, int(_state->value().text.size()));
    return p.start + p.layout->nextCursorPosition(local, QTextLayout::SkipCharacters);
}

int EditorEditableText::previousCursorPosition(int position, bool word) const
{
    if (word)
        return WordBoundary::previous(_state->value().text, position);
    const int i = paragraphAt(position);
    const_cast<EditorEditableText *>(this)->ensureParagraph(i);
    if (i < 0)
        return position;
    const Paragraph &p = _paras[size_t(i)];
    const int local = position - p.start;
    if (local <= 0)
        return std::max(position - 1, 0);
    return p.start + p.layout->previousCursorPosition(local, QTextLayout::SkipCharacters);
}

int EditorEditableText::verticalMove(int position, bool upstream, int lines) const
{
    const QRectF caret = caretRect(position, upstream);
    const qreal x = _verticalX.value_or(caret.left());
    const qreal y = caret.center().y() + lines * lineHeight();
    if (y < _padding.top())
        return 0;
    if (y > _contentHeight - _padding.bottom())
        return int(_state->value().text.size());
    return positionAt(QPointF(x, y));
}

void EditorEditableText::moveTo(int position, bool extend, SelectionCause cause, bool upstream)
{
    const TextEditingValue v = _state->value();
    const int length = int(v.text.size());
    position = std::clamp(position, 0, length);
    TextSelection sel = extend && v.selection.isValid() ? TextSelection {v.selection.base, position, upstream}
                                                        : TextSelection::collapsed(position, upstream);
    _state->userUpdateTextEditingValue(TextEditingValue(v.text, sel, v.composing), cause);
    revealSelection();
}

void EditorEditableText::replaceSelection(const QString &input, bool typed)
{
    if (_state->readOnly())
        return;
    placeMissingCaret();
    const TextEditingValue v = _state->value();
    const int from = std::max(0, v.selection.start());
    const int to = std::max(from, v.selection.end());
    QString text = v.text;
    text.replace(from, to - from, input);
    const TextEditingValue next(text, TextSelection::collapsed(from + int(input.size())));
    if (typed)
        _state->updateEditingValue(next);
    else
        _state->userUpdateTextEditingValue(next, SelectionCause::toolbar, false);
    revealSelection();
}

bool EditorEditableText::placeMissingCaret()
{
    const TextEditingValue v = _state->value();
    if (v.selection.isValid())
        return false;
    _state->userUpdateTextEditingValue(
        TextEditingValue(v.text, TextSelection::collapsed(int(v.text.size())), v.composing),
        SelectionCause::keyboard);
    return _state->value().selection.isValid();
}

void EditorEditableText::keyPressEvent(QKeyEvent *event)
{
    // A key that reaches the field ends what the input method left composing first.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        break;
    default:
        endComposition();
        break;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Without a caret nothing the author can see is next to it: only the caret is placed.
        if (!_state->readOnly() && placeMissingCaret()) {
            revealSelection();
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
        placeMissingCaret();
        break;
    default:
        break;
    }
    const TextEditingValue v = _state->value();
    const int extent = std::max(0, v.selection.extent);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::Undo)) {
        if (!_state->readOnly())
            emit undoRequested();
        return;
    }
    if (event->matches(QKeySequence::Redo) || (ctrl && event->key() == Qt::Key_Y)) {
        if (!_state->readOnly())
            emit redoRequested();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        if (!shift && !v.selection.isCollapsed())
            moveTo(v.selection.start(), false);
        else
            moveTo(previousCursorPosition(extent, ctrl), shift);
        return;
    case Qt::Key_Right:
        if (!shift && !v.selection.isCollapsed())
            moveTo(v.selection.end(), false);
        else
            moveTo(nextCursorPosition(extent, ctrl), shift);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const qreal x = _verticalX.value_or(caretRect(extent, v.selection.upstream).left());
        moveTo(verticalMove(extent, v.selection.upstream, event->key() == Qt::Key_Up ? -1 : 1), shift);
        _verticalX = x;
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // One screen of what can be seen, less a line that stays in sight.
        const int lines = std::max(1, int(visibleHeight() / lineHeight()) - 1);
        moveTo(verticalMove(extent, v.selection.upstream, event->key() == Qt::Key_PageUp ? -lines : lines),
            shift);
        return;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool home = event->key() == Qt::Key_Home;
        if (ctrl) {
            moveTo(home ? 0 : int(v.text.size()), shift);
            return;
        }
        ensureLayout();
        const int pi = std::max(0, paragraphAt(extent));
        ensureParagraph(pi);
        const Paragraph &p = _paras[size_t(pi)];
        const QTextLine l = lineAt(p, std::clamp(extent - p.start, 0, p.length), v.selection.upstream);
        int lineStart = p.start;
        int lineEnd = p.start + p.length;
        bool wrapped = false;
        if (l.isValid()) {
            lineStart = p.start + l.textStart();
            wrapped = l.textStart() + l.textLength() < p.length;
            if (wrapped)
                lineEnd = p.start + l.textStart() + l.textLength();
        }
        // The end of a wrapped line is after its last character, shown at the end of that line.
        if (home)
            moveTo(lineStart, shift);
        else
            moveTo(lineEnd, shift, SelectionCause::keyboard, wrapped);
        return;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        if (_state->readOnly())
            return;
        QString text = v.text;
        int at = v.selection.start();
        if (at < 0)
            return;
        if (!v.selection.isCollapsed()) {
            text.remove(at, v.selection.end() - at);
        } else if (event->key() == Qt::Key_Backspace) {
            if (at == 0)
                return;
            const int prev = previousCursorPosition(at, ctrl);
            text.remove(prev, at - prev);
            at = prev;
        } else {
            if (at >= text.size())
                return;
            text.remove(at, nextCursorPosition(at, ctrl) - at);
        }
        _state->userUpdateTextEditingValue(
            TextEditingValue(text, TextSelection::collapsed(at)), SelectionCause::keyboard, true);
        revealSelection();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        replaceSelection(QStringLiteral("\n"), true);
        return;
    case Qt::Key_Tab:
        if (!_state->readOnly())
            emit tabPressed();
        return;
    case Qt::Key_Backtab:
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !ctrl && QChar::isPrint(text.toUcs4().value(0))) {
        replaceSelection(text, true);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool EditorEditableText::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange && isVisible())
        watchAncestors();
    // Tab belongs to the field, not to focus navigation.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void EditorEditableText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const TextEditingValue before = _state->value();
    int pos = positionAt(event->position());
    if (endComposition()) {
        // The characters clicked may have moved when the composed text went or was committed.
        const TextRange c = before.composing;
        const int delta = int(_state->value().text.size() - before.text.size());
        if (pos >= c.end)
            pos += delta;
        else if (pos > c.start)
            pos = c.start;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    moveTo(pos, shift, SelectionCause::tap);
    _dragging = true;
}

void EditorEditableText::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging)
        return;
    moveTo(positionAt(event->position()), true, SelectionCause::drag);
}

void EditorEditableText::mouseReleaseEvent(QMouseEvent *event)
{
    if (_dragging && event->button() == Qt::LeftButton && _state->value().selection.isCollapsed()) {
        const int pos = positionAt(event->position());
        if (const std::optional<SpanItem> run = _state->findActionText(pos);
            run && _state->isActionTappable(*run))
            _state->showInteractionToolbar(*run);
    }
    _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void EditorEditableText::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int pos = positionAt(event->position());
    const QString &text = _state->value().text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(pos);
    int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
        ? pos
        : int(finder.toPreviousBoundary());
    finder.setPosition(pos);
    int end = int(finder.toNextBoundary());
    if (start < 0)
        start = 0;
    if (end < 0)
        end = int(text.size());
    _state->userUpdateTextEditingValue(TextEditingValue(text, {start, end}), SelectionCause::doubleTap);
    _dragging = false;
}

void EditorEditableText::focusInEvent(QFocusEvent *event)
{
    _state->setFocused(true);
    restartBlink();
    _lastCompositionRect.reset();
    QWidget::focusInEvent(event);
    revealSelection();
}

void EditorEditableText::focusOutEvent(QFocusEvent *event)
{
    // A popup (the selection toolbar, a menu) only borrows the focus: the selection and the run edges
    // stay shown and the selected words stay counted.
    if (event->reason() == Qt::PopupFocusReason) {
        _blink.stop();
        QWidget::focusOutEvent(event);
        return;
    }
    _state->setFocused(false);
    _blink.stop();
    if (_selectionCounted) {
        _selectionCounted = false;
        emit selectionWordsChanged(0);
    }
    QWidget::focusOutEvent(event);
}

void EditorEditableText::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuRequested(event->globalPos());
}

void EditorEditableText::revealSelection()
{
    const TextSelection sel = _state->value().selection;
    if (!sel.isValid() || !hasFocus())
        return;
    emit revealRequested(caretRect(sel.extent, sel.upstream));
}

bool EditorEditableText::endComposition()
{
    if (!_state->value().hasComposing())
        return false;
    QInputMethod *im = QGuiApplication::inputMethod();
    const bool current = im && QGuiApplication::focusObject() == this;
    if (current)
        im->commit();
    if (_state->cancelComposition() && current)
        im->reset();
    return true;
}

qreal EditorEditableText::visibleHeight() const
{
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(w))
            return std::min<qreal>(area->viewport()->height(), height());
        if (w->isWindow())
            break;
    }
    return height();
}

void EditorEditableText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchAncestors();
}

void EditorEditableText::watchAncestors()
{
    for (const QPointer<QWidget> &w : std::as_const(_watchedAncestors))
        if (w)
            w->removeEventFilter(this);
    _watchedAncestors.clear();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow())
            break;
        w->installEventFilter(this);
        _watchedAncestors.append(w);
    }
}

bool EditorEditableText::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::ParentChange) {
        if (event->type() == QEvent::ParentChange)
            watchAncestors();
        onWindowPositionChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void EditorEditableText::onWindowPositionChanged()
{
    if (QGuiApplication::focusObject() != this)
        return;
    // What the toolkit does when the field itself moves, also when a scroll moves what holds it.
    if (QInputMethod *im = QGuiApplication::inputMethod()) {
        const QPoint offset = mapTo(window(), QPoint(0, 0));
        im->setInputItemTransform(QTransform::fromTranslate(offset.x(), offset.y()));
        im->setInputItemRectangle(rect());
        im->update(Qt::ImCursorRectangle | Qt::ImInputItemClipRectangle);
    }
    updateCompositionWindow();
}

void EditorEditableText::copy()
{
    const QString text = _state->selectedCleanText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void EditorEditableText::cut()
{
    endComposition();
    if (_state->readOnly() || _state->value().selection.isCollapsed())
        return;
    copy();
    deleteSelection();
}

void EditorEditableText::deleteSelection()
{
    endComposition();
    const TextEditingValue v = _state->value();
    if (_state->readOnly() || !v.selection.isValid() || v.selection.isCollapsed())
        return;
    QString text = v.text;
    text.remove(v.selection.start(), v.selection.end() - v.selection.start());
    _state->userUpdateTextEditingValue(
        TextEditingValue(text, TextSelection::collapsed(v.selection.start())), SelectionCause::toolbar, true);
    revealSelection();
}

void EditorEditableText::paste()
{
    if (_state->readOnly())
        return;
    endComposition();
    QString text = QGuiApplication::clipboard()->text();
    text.remove(QLatin1Char('\r'));
    if (text.isEmpty())
        return;
    replaceSelection(text, false);
}

void EditorEditableText::selectAll()
{
    endComposition();
    const TextEditingValue v = _state->value();
    _state->userUpdateTextEditingValue(
        TextEditingValue(v.text, {0, int(v.text.size())}), SelectionCause::toolbar);
}
