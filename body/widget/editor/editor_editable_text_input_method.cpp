// The input-method side of EditorEditableText: compositions, the queries of the input method, and the
// composition rectangle told to the input method and the caret plug-in.
#include "caretmend.h"
#include "editor_editable_text.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>

#include <algorithm>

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
    const int extent = std::clamp(v.selection.extent, 0, int(v.text.size()));
    const int pStart = extent > 0 ? int(v.text.lastIndexOf(QLatin1Char('\n'), extent - 1) + 1) : 0;
    switch (query) {
    case Qt::ImEnabled:
        return !_state->readOnly();
    case Qt::ImCursorRectangle: {
        if (v.composing.isValid())
            return caretRect(std::max(v.composing.start, 0));
        return caretRect(std::max(v.selection.base, 0), v.selection.upstream);
    }
    case Qt::ImFont:
        return _layout.font();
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
    // The text as it would be without the composed text, or else without the selection that the input
    // replaces (the hole), keeps the offsets of the event: a replacement counts from where the hole
    // stood, and only its part inside that text is replaced.
    const int holeStart = v.hasComposing() ? v.composing.start : std::max(0, v.selection.start());
    const int hole = v.hasComposing() ? v.composing.length() : std::max(0, v.selection.end() - holeStart);
    const int length = int(v.text.size()) - hole;
    const int wanted = holeStart + replaceFrom;
    const int from = std::clamp(wanted, 0, length);
    const int to = std::clamp(wanted + std::max(replaceLength, 0), from, length);
    // One replacement of the stored text covers the hole and [from, to): what lies between them in the
    // text without the hole stays, around what is input.
    const int start = hole > 0 ? std::min(from, holeStart) : from;
    const int end = hole > 0 ? std::max(to, holeStart) : to;
    QString input;
    const auto appendWithoutHole = [&](int a, int b) {
        if (a < holeStart)
            input.append(QStringView(v.text).mid(a, std::min(b, holeStart) - a));
        if (b > holeStart) {
            const int s = std::max(a, holeStart);
            input.append(QStringView(v.text).mid(s + hole, b - s));
        }
    };
    appendWithoutHole(start, from);
    input.append(commit).append(preedit);
    appendWithoutHole(to, end);
    const QString text = _state->replacedText(start, end + hole, input);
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
