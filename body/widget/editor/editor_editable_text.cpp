/*
 * Turns keys, mouse and clipboard into new text values and draws the text with its caret. Input
 * does not change the text here: it goes to the state, whose valueChanged signal comes back to
 * onValueChanged, which updates the layout and picks a full or a partial repaint. Layout work is
 * lazy: changes set _dirty, and ensureLayout catches up before a position is asked for or anything
 * is painted. Paragraphs are laid out as they come into view, so the text's height can change
 * late; followHeight passes that on.
 */
#include "editor_editable_text.h"

#include "caretmend.h"
#include "module/editor/text_change.h"
#include "module/editor/word_boundary.h"
#include "tool/theme/theme_provider.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <cmath>

// Without a given state the field creates and owns one; a given state stays with its owner.
EditorEditableText::EditorEditableText(EditorEditableTextState *state, QWidget *parent)
    : QWidget(parent)
    , _ownedState(state ? nullptr : std::make_unique<EditorEditableTextState>())
    , _state(state ? state : _ownedState.get())
    , _layout(_state)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Growing or shrinking with the text repaints only what it uncovers.
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The first change needs a value to be compared with, so the current one counts as shown from
    // the start.
    _shownValue = _state->value();
    connect(_state, &EditorEditableTextState::valueChanged, this, &EditorEditableText::onValueChanged);
    connect(_state, &EditorEditableTextState::displayInvalidated, this,
        &EditorEditableText::onDisplayInvalidated);
    connect(_state, &EditorEditableTextState::selectionRevealRequested, this,
        &EditorEditableText::revealSelection);
    // The lines as laid out so far: asking never lays anything out.
    _state->setLineAt([this](int offset) { return _layout.laidOutLine(offset); });
    // Until its owner gives it colours of its own, the field draws in the theme's.
    ThemeProvider::follow(this, [this] {
        if (!_ownColours)
            showColors(EditorColors::ofTheme());
    });
}

// The function given to the state captures this field. A state owned elsewhere may live on, so the
// function is taken back; it may also be gone already, hence the check.
EditorEditableText::~EditorEditableText()
{
    if (_state)
        _state->setLineAt({});
}

void EditorEditableText::setTextFont(const QFont &font)
{
    // A restyle with the same values keeps the laid-out text.
    if (font == _layout.font())
        return;
    _layout.setFont(font);
    invalidate();
}

void EditorEditableText::setLineHeightFactor(qreal factor)
{
    if (qFuzzyCompare(factor, _layout.lineHeightFactor()))
        return;
    _layout.setLineHeightFactor(factor);
    invalidate();
}

void EditorEditableText::setLetterSpacing(qreal spacing)
{
    // qFuzzyCompare does not work against zero, a normal value for letter spacing, so both sides
    // are shifted by one.
    if (qFuzzyCompare(1 + spacing, 1 + _layout.letterSpacing()))
        return;
    _layout.setLetterSpacing(spacing);
    invalidate();
}

void EditorEditableText::setJustify(bool justify)
{
    if (justify == _layout.justify())
        return;
    _layout.setJustify(justify);
    invalidate();
}

// From the first call on, the field no longer follows the theme by itself; its owner has to bring
// new colours.
void EditorEditableText::setColors(const EditorColors &colors)
{
    _ownColours = true;
    showColors(colors);
}

void EditorEditableText::showColors(const EditorColors &colors)
{
    if (colors == _layout.colors())
        return;
    _layout.setColors(colors);
    invalidate();
}

void EditorEditableText::setPadding(const QMargins &padding)
{
    _layout.setPadding(padding);
    invalidate();
}

// Grid lines do not move the text, so a repaint is enough. An invalid colour becomes black.
void EditorEditableText::setGridLine(std::optional<GridLine> style, QColor color)
{
    _gridLine = style;
    _gridLineColor = color.isValid() ? color : QColor(Qt::black);
    update();
}

void EditorEditableText::setReadOnly(bool readOnly)
{
    // Letters left composing would stay in the text with nothing to commit or remove them.
    if (readOnly)
        endComposition();
    _state->setReadOnly(readOnly);
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
}

qreal EditorEditableText::lineHeight() const
{
    return _layout.lineHeight();
}

// Only marks the layout as out of date, so several setters in a row cost one layout, done by the
// next ensureLayout.
void EditorEditableText::invalidate()
{
    _dirty = true;
    updateGeometry();
    update();
}

// The caret is switched on first, so it can be seen right after a change. The flash time covers a
// full cycle, on and off: 1000 ms means a switch every 500 ms.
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
    // Only the caret is repainted, with a pixel around it for its fractional edges.
    if (sel.isValid())
        update(caretRect(sel.extent, sel.upstream).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// Reached for changes of text and of selection alike. It tells the layout what changed, then
// either queues a repaint of the changed band or invalidates the whole field.
void EditorEditableText::onValueChanged()
{
    // The previous value is taken out and the new one stored in one step, so the comparisons below
    // have both.
    const TextEditingValue before = std::exchange(_shownValue, _state->value());
    _layout.followValue(before, _state->lastChangeFrom(before.text));
    // Focus mode dims by where the caret is: everything may look different. A single lit line is found
    // again once the changed text is laid out, after the frame.
    if (_state->focusing() > 0 && !_state->hasMagicFocusListener()) {
        _layout.refreshFormats();
        // The flag folds several changes in one turn into a single refresh.
        if (_state->focusing() == 2 && !_focusLineRefresh) {
            _focusLineRefresh = true;
            QTimer::singleShot(0, this, [this] {
                _focusLineRefresh = false;
                if (_state)
                    _state->refreshDisplay();
            });
        }
    }
    restartBlink();
    // A change ends the run of vertical moves and forgets their column; the Up and Down keys put
    // it back after their own move.
    _verticalX.reset();
    // Must come before the test below, which reads _pairShown as the new state and takes the old
    // one as an argument.
    const bool pairBefore = std::exchange(_pairShown, _state->pairRange().has_value());
    if (drawsOnlyWhereChanged(before, pairBefore)) {
        // Typing inside a line leaves the field's height as it was: its layout is asked again only when
        // the height changes (here, once the caret's paragraph is laid out, or when painting).
        _dirty = true;
        followHeight();
        // Many changes before the next turn share one queued repaintChanged.
        if (!_changePosted) {
            _changePosted = true;
            QMetaObject::invokeMethod(this, &EditorEditableText::repaintChanged, Qt::QueuedConnection);
        }
    } else {
        invalidate();
    }
    reportSelectionWords();
    if (hasFocus()) {
        if (QInputMethod *im = QGuiApplication::inputMethod())
            im->update(Qt::ImQueryInput);
    }
}

// True when the change can alter the picture only near the changed text. Focus mode, a highlighted
// pair, a shadow, a selection before or after, and a hint that appears or vanishes rule that out.
bool EditorEditableText::drawsOnlyWhereChanged(const TextEditingValue &before, bool pairBefore) const
{
    const TextEditingValue &now = _state->value();
    const bool hinted = !_hint.isEmpty() && (before.text.isEmpty() || now.text.isEmpty());
    return _state->focusing() == 0 && !pairBefore && !_pairShown && !_layout.colors().shadow && !hinted
        && before.selection.isCollapsed() && now.selection.isCollapsed();
}

// Runs a turn after the change. If the layout has to be redone as a whole, the band means nothing
// and the entire field is repainted; otherwise the visible part is laid out first, so the band
// covers what moved.
void EditorEditableText::repaintChanged()
{
    _changePosted = false;
    if (_layout.needsUpdate()) {
        _layout.takeDamage();
        update();
        return;
    }
    ensureLayout();
    // Laying out what is seen now may move what lies below the change, so the paint finds it done.
    const QRect seen = visibleRegion().boundingRect();
    if (!seen.isEmpty())
        _layout.ensureVisible(seen.top(), seen.bottom());
    followHeight();
    if (const std::optional<std::pair<qreal, qreal>> band = _layout.takeDamage())
        update(bandRect(*band));
    // The caret drawn last may reach past the band into the next paragraph.
    update(_caretDrawn);
}

// Compares with the height last given in heightForWidth, rounded up the same way. A content height
// of 240.3 against a given 241 asks for nothing, while 241.2 does.
void EditorEditableText::followHeight()
{
    if (int(std::ceil(_layout.contentHeight())) != _heightGiven)
        updateGeometry();
}

QRect EditorEditableText::bandRect(std::pair<qreal, qreal> band) const
{
    // The padding covers strokes that reach out of their line. With no overhang, a band from 40.5
    // to 60.2 widens to 37.5 and 63.2 and becomes a rectangle from 37 with height 27.
    const qreal pad = 3 + _layout.overhang();
    const int top = int(std::floor(band.first - pad));
    const qreal bottom = std::min<qreal>(band.second + pad, height());
    return QRect(0, top, width(), int(std::ceil(bottom)) - top);
}

void EditorEditableText::onDisplayInvalidated()
{
    _layout.refreshFormats();
    invalidate();
}

// A zero is sent only if a count was sent before, so moving a plain caret does not keep telling
// listeners that nothing is selected.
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

void EditorEditableText::ensureLayout()
{
    // The width goes in before the test, as a new one can be what makes the layout need an update.
    _layout.setWidth(width());
    if (!_dirty && !_layout.needsUpdate())
        return;
    _dirty = false;
    if (_layout.update())
        updateGeometry();
}

QRectF EditorEditableText::caretRect(int position, bool upstream) const
{
    // Laying out late does not change what the field stands for, so the const queries cast to do
    // it. Without it the answer would describe the text before the last change.
    const_cast<EditorEditableText *>(this)->ensureLayout();
    return _layout.caretRect(position, upstream);
}

QRectF EditorEditableText::rangeRect(int start, int end) const
{
    const_cast<EditorEditableText *>(this)->ensureLayout();
    return _layout.rangeRect(start, end);
}

int EditorEditableText::positionAt(const QPointF &point) const
{
    const_cast<EditorEditableText *>(this)->ensureLayout();
    return _layout.positionAt(point);
}

// For a width other than the present one the answer is the current content height, at least one
// line with padding, and nothing is laid out. Only the answer for the present width is stored, as
// the value followHeight compares with.
int EditorEditableText::heightForWidth(int w) const
{
    const QMargins padding = _layout.padding();
    if (w != width())
        return std::max(
            int(std::ceil(_layout.contentHeight())), int(lineHeight()) + padding.top() + padding.bottom());
    const_cast<EditorEditableText *>(this)->ensureLayout();
    _heightGiven = int(std::ceil(_layout.contentHeight()));
    return _heightGiven;
}

QSize EditorEditableText::sizeHint() const
{
    const QMargins padding = _layout.padding();
    return QSize(
        400, std::max(heightForWidth(width()), int(lineHeight()) + padding.top() + padding.bottom()));
}

QSize EditorEditableText::minimumSizeHint() const
{
    const QMargins padding = _layout.padding();
    return QSize(50, int(lineHeight()) + padding.top() + padding.bottom());
}

void EditorEditableText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a new width lays the text out anew; a new height follows the text and leaves it in place.
    if (event->oldSize().width() != width())
        invalidate();
}

// Paints from back to front: background, grid lines, hint, text, caret. The layout of the clipped
// part is finished before the painter opens.
void EditorEditableText::paintEvent(QPaintEvent *event)
{
    ensureLayout();
    const QRect clip = event->rect();
    _layout.ensureVisible(clip.top(), clip.bottom());
    // Paragraphs laid out just now (or for a caret far away) may be taller or shorter than thought:
    // the field takes the height of the text, so its end can be scrolled to.
    followHeight();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_layout.colors().background.alpha() > 0)
        painter.fillRect(clip, _layout.colors().background);
    const TextEditingValue &value = _state->value();
    const QMargins padding = _layout.padding();
    const qreal L = lineHeight();

    if (_gridLine) {
        QPen pen(_gridLineColor, 1.0);
        pen.setCapStyle(Qt::RoundCap);
        if (*_gridLine == GridLine::dash)
            pen.setDashPattern({4, 4});
        painter.setPen(pen);
        // One line lies under each full row: with height 100, top padding 10 and line height 30
        // there are three, at 40, 70 and 100. Those more than a pixel outside the clip are
        // skipped.
        const int count = int((height() - padding.top()) / L);
        for (int k = 1; k <= count; ++k) {
            const qreal y = padding.top() + k * L;
            if (y < clip.top() - 1 || y > clip.bottom() + 1)
                continue;
            painter.drawLine(QPointF(padding.left(), y), QPointF(width() - padding.right(), y));
        }
    }

    if (value.text.isEmpty() && !_hint.isEmpty()) {
        painter.setPen(_layout.colors().hint);
        QFont hintFont = _layout.font();
        hintFont.setBold(true);
        painter.setFont(hintFont);
        painter.drawText(QRectF(padding.left(), padding.top(), contentWidth(), L), Qt::AlignVCenter, _hint);
    }

    const bool focused = _state->focused();
    _layout.draw(painter, clip, focused);
    const TextSelection sel = value.selection;
    // Remembered for repaintChanged, which has to wipe this caret; it stays empty when none is
    // drawn.
    _caretDrawn = QRect();
    if (focused && _caretShown && !_state->readOnly() && sel.isValid()) {
        const QRectF caret = caretRect(sel.extent, sel.upstream);
        painter.fillRect(caret, _layout.colors().cursor);
        _caretDrawn = caret.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    updateCompositionWindow();
    // What was laid out for this paint and lies in it is drawn; laying it out may have moved what lies
    // outside, which is painted next. A change still to be repainted keeps its band.
    if (!_changePosted) {
        if (const std::optional<std::pair<qreal, qreal>> band = _layout.takeDamage()) {
            const QRect rest = bandRect(*band) & visibleRegion().boundingRect();
            if (!rest.isEmpty() && !clip.contains(rest))
                update(rest);
        }
    }
}

int EditorEditableText::nextCursorPosition(int position, bool word) const
{
    // Word steps need only the text. Character steps come from the layout, which must be up to
    // date first.
    if (word)
        return WordBoundary::next(_state->value().text, position);
    const_cast<EditorEditableText *>(this)->ensureLayout();
    return _layout.characterStep(position, true);
}

int EditorEditableText::previousCursorPosition(int position, bool word) const
{
    if (word)
        return WordBoundary::previous(_state->value().text, position);
    const_cast<EditorEditableText *>(this)->ensureLayout();
    return _layout.characterStep(position, false);
}

// Aims at the middle of the line that many line heights away, in the remembered column if there is
// one. Above the first line the result is the start of the text, below the last its end: from a
// centre at 15 with lines of 30, one line up gives -15 and so position 0.
int EditorEditableText::verticalMove(int position, bool upstream, int lines) const
{
    const QRectF caret = caretRect(position, upstream);
    const qreal x = _verticalX.value_or(caret.left());
    const qreal y = caret.center().y() + lines * lineHeight();
    if (y < _layout.padding().top())
        return 0;
    if (y > _layout.contentHeight() - _layout.padding().bottom())
        return int(_state->value().text.size());
    return positionAt(QPointF(x, y));
}

// Takes any position and clamps it to the text. Extending keeps the base and moves the extent;
// with no valid selection to extend, a plain caret is set. The composing range is carried over
// unchanged.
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

// Shared by typing, Enter and paste, with typed telling the state which it was. The caret ends
// after the input: one character put over the selection 1 to 3 leaves it at 2.
void EditorEditableText::replaceSelection(const QString &input, bool typed)
{
    if (_state->readOnly())
        return;
    placeMissingCaret();
    // Read after the caret was placed, since that call may have changed the selection.
    const TextEditingValue v = _state->value();
    const int from = std::max(0, v.selection.start());
    const int to = std::max(from, v.selection.end());
    const TextEditingValue next(
        _state->replacedText(from, to, input), TextSelection::collapsed(from + int(input.size())));
    if (typed)
        _state->updateEditingValue(next);
    else
        _state->userUpdateTextEditingValue(next, SelectionCause::toolbar, false);
    revealSelection();
}

// Puts a caret at the end of the text if there is none. True means that it was placed just now;
// false means that there was one already or that the state did not take the new one.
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

// Works in stages: end the composition, make sure of a caret, try the shortcuts, then movement,
// deletion and plain text. A key that fits none of them goes to QWidget.
void EditorEditableText::keyPressEvent(QKeyEvent *event)
{
    // A key that reaches the field ends what the input method left composing first.
    switch (event->key()) {
    // Modifier keys pressed alone change nothing, so a composition goes on through them.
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
        // The caret starts at the end of the text, and the key then acts from there.
        placeMissingCaret();
        break;
    default:
        break;
    }
    // Must follow both steps above, as either can replace the value.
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
        // Without Shift an arrow first drops the selection at its edge instead of taking a step:
        // from 3 to 7, Left goes to 3 and Right to 7.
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
        // The column is taken before the move, because the value change resets it, and stored
        // again after. This way the caret returns to its column after passing through a short
        // line.
        const qreal x = _verticalX.value_or(caretRect(extent, v.selection.upstream).left());
        moveTo(verticalMove(extent, v.selection.upstream, event->key() == Qt::Key_Up ? -1 : 1), shift);
        _verticalX = x;
        return;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // One screen of what can be seen, less a line that stays in sight.
        const int lines = std::max(1, int(visibleHeight() / lineHeight()) - 1);
        // A view 600 high with lines of 30 moves by 19 lines; a view of less than three lines
        // still moves by one.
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
        // Line starts and ends are those of the laid-out text, wrapping included, so the layout
        // must be current.
        ensureLayout();
        const EditorTextLayout::VisualLine line = _layout.visualLine(extent, v.selection.upstream);
        const int lineStart = line.start;
        const int lineEnd = line.end;
        const bool wrapped = line.wrapped;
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
        int at = v.selection.start();
        if (at < 0)
            return;
        int end = v.selection.end();
        // A plain caret is widened to one step before or after it, a whole word with Ctrl; a
        // selection is removed as it is. At the edge of the text there is nothing to remove and
        // the value stays untouched.
        if (v.selection.isCollapsed()) {
            if (event->key() == Qt::Key_Backspace) {
                if (at == 0)
                    return;
                at = previousCursorPosition(at, ctrl);
            } else {
                if (at >= v.text.size())
                    return;
                end = nextCursorPosition(at, ctrl);
            }
        }
        const QString text = _state->replacedText(at, end, {});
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
        // Taken without effect, so that Shift+Tab does not move the focus away.
        return;
    default:
        break;
    }
    const QString text = event->text();
    // The first code point is tested, not the first QChar, so a character made of a surrogate pair
    // counts as printable. Control characters, such as the one Escape carries, fall through.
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
    // The position is found before the composition ends, while the text still stands where it was
    // clicked.
    int pos = positionAt(event->position());
    if (endComposition()) {
        // The characters clicked may have moved when the composed text went or was committed.
        const TextRange c = before.composing;
        // If a composition at 4 to 7 is removed, the text shrinks by 3: a click at 9 becomes 6,
        // and one at 5, inside the vanished letters, becomes 4. A click before it keeps its place.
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

// The base set by the press stays, and the pointer moves only the extent.
void EditorEditableText::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging)
        return;
    moveTo(positionAt(event->position()), true, SelectionCause::drag);
}

void EditorEditableText::mouseReleaseEvent(QMouseEvent *event)
{
    // A drag that selected something is no tap. Only a press that left a plain caret may open the
    // toolbar of the run under the pointer.
    if (_dragging && event->button() == Qt::LeftButton && _state->value().selection.isCollapsed()) {
        const int pos = positionAt(event->position());
        if (const std::optional<SpanItem> run = _state->findActionText(pos);
            run && _state->isActionTappable(*run))
            _state->showInteractionToolbar(*run);
    }
    _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Selects the piece between the word boundaries around the position. A click exactly on the start
// of a word keeps that start instead of going back to the word before.
void EditorEditableText::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int pos = positionAt(event->position());
    const QString &text = _state->value().text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(pos);
    int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
        ? pos
        : int(finder.toPreviousBoundary());
    // The search for the start may have moved the finder, so it is set back before the end is
    // looked for.
    finder.setPosition(pos);
    int end = int(finder.toNextBoundary());
    if (start < 0)
        start = 0;
    if (end < 0)
        end = int(text.size());
    _state->userUpdateTextEditingValue(TextEditingValue(text, {start, end}), SelectionCause::doubleTap);
    // Moving the mouse before the release must not change the selected word.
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
    // The counterpart of reportSelectionWords: listeners are told zero once when the focus really
    // leaves, and only if they hold a count.
    if (_selectionCounted) {
        _selectionCounted = false;
        emit selectionWordsChanged(0);
    }
    QWidget::focusOutEvent(event);
}

void EditorEditableText::contextMenuEvent(QContextMenuEvent *event)
{
    // The toolbar's actions change the text: what the input method composes ends first.
    endComposition();
    emit contextMenuRequested(event->globalPos());
}

// Asks the surroundings to scroll to the caret. A field without focus does not ask, so a change
// made from elsewhere leaves the view where it is.
void EditorEditableText::revealSelection()
{
    const TextSelection sel = _state->value().selection;
    if (!sel.isValid() || !hasFocus())
        return;
    const QRectF caret = caretRect(sel.extent, sel.upstream);
    // Laying out the caret's paragraph may have changed the text's height.
    followHeight();
    emit revealRequested(caret);
}

// The height of the nearest scroll area's viewport, or of the field if that is smaller. With no
// scroll area up to the window, the field's own height counts.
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

void EditorEditableText::copy()
{
    const QString text = _state->selectedCleanText();
    // With nothing to copy, the clipboard keeps what it has.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void EditorEditableText::cut()
{
    // Ending the composition can change text and selection, so both are looked at only afterwards.
    endComposition();
    if (_state->readOnly() || _state->value().selection.isCollapsed())
        return;
    copy();
    deleteSelection();
}

// Leaves the caret where the selection began. A read-only field or a missing selection leaves the
// value as it is.
void EditorEditableText::deleteSelection()
{
    endComposition();
    const TextEditingValue v = _state->value();
    if (_state->readOnly() || !v.selection.isValid() || v.selection.isCollapsed())
        return;
    const QString text = _state->replacedText(v.selection.start(), v.selection.end(), {});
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
    // Line ends from other programs are cut down to a plain newline: "a\r\nb" is pasted as "a\nb".
    // If nothing is left, the selection is not replaced.
    text.remove(QLatin1Char('\r'));
    if (text.isEmpty())
        return;
    replaceSelection(text, false);
}

// The selection runs from 0 to the length of the text. The value carries no composing range, which
// is why the composition is ended first.
void EditorEditableText::selectAll()
{
    endComposition();
    const TextEditingValue v = _state->value();
    _state->userUpdateTextEditingValue(
        TextEditingValue(v.text, {0, int(v.text.size())}), SelectionCause::toolbar);
}
