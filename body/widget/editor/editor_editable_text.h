#pragma once

#include "caretmend.h"
#include "editor_colors.h"
#include "editor_text_layout.h"
#include "module/editor/editor_editable_text_state.h"

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

enum class GridLine { solid, dash };

// The rich-text field: lays out the display text of its state one paragraph at a time (each paragraph
// laid out again only when its text or formats change), paints highlights, selection, text and caret,
// and turns keys, mouse and input-method events into editing values for the state's pipeline.
class EditorEditableText : public QWidget
{
    Q_OBJECT

public:
    explicit EditorEditableText(EditorEditableTextState *state = nullptr, QWidget *parent = nullptr);
    ~EditorEditableText() override;

    EditorEditableTextState *state() const { return _state; }

    void setTextFont(const QFont &font);
    QFont textFont() const { return _layout.font(); }
    void setLineHeightFactor(qreal factor);
    qreal lineHeightFactor() const { return _layout.lineHeightFactor(); }
    void setLetterSpacing(qreal spacing);
    qreal letterSpacing() const { return _layout.letterSpacing(); }
    void setJustify(bool justify);
    bool justify() const { return _layout.justify(); }
    // Colours of the owner's: the field no longer takes the theme's (which it draws in until then, following
    // every switch).
    void setColors(const EditorColors &colors);
    const EditorColors &colors() const { return _layout.colors(); }
    void setPadding(const QMargins &padding);
    QMargins padding() const { return _layout.padding(); }
    void setHint(const QString &hint)
    {
        _hint = hint;
        update();
    }
    void setGridLine(std::optional<GridLine> style, QColor color = {});
    std::optional<GridLine> gridLine() const { return _gridLine; }
    QColor gridLineColor() const { return _gridLineColor; }
    void setReadOnly(bool readOnly);
    void setCaretmend(Caretmend *caretmend) { _caretmend = caretmend; }
    void setCursorWidth(int width) { _layout.setCursorWidth(width); }

    // The caret rectangle at a text position, in widget coordinates; upstream, a position where a line
    // wraps shows at the end of the line before.
    QRectF caretRect(int position, bool upstream = false) const;
    // The rectangle around the text of a range, in widget coordinates (empty for an empty range).
    QRectF rangeRect(int start, int end) const;
    // The text position under a widget point.
    int positionAt(const QPointF &point) const;
    // The preferred line height.
    qreal lineHeight() const;
    int paragraphCount() const { return _layout.paragraphCount(); }
    // Paragraphs laid out since construction (a measure of relayout work).
    int layoutCount() const { return _layout.layoutCount(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Editing actions.
    void copy();
    void cut();
    void paste();
    void selectAll();
    void deleteSelection();
    // Ends an open input-method composition before anything else changes the caret or the text: the
    // input method is asked to commit it, and when it does not, the composed text is dropped. Answers
    // whether one was open.
    bool endComposition();

    // Lays out what changed now instead of at the next paint.
    void ensureLayout();

signals:
    void undoRequested();
    void redoRequested();
    void tabPressed();
    // The caret (or selection end) rectangle to keep in view, in widget coordinates.
    void revealRequested(const QRectF &rect);
    // The word count of a new non-empty selection, and one 0 when it collapses or the focus leaves.
    void selectionWordsChanged(int words);
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void showColors(const EditorColors &colors);
    void onValueChanged();
    void onDisplayInvalidated();
    void invalidate();
    // Whether the change from `before` draws only in the paragraphs it touched (no selection, pair,
    // shadow, hint or focus dimming reaching past them).
    bool drawsOnlyWhereChanged(const TextEditingValue &before, bool pairBefore) const;
    // Lays out what can be seen of the change and repaints its band; posted after the keystroke's work.
    void repaintChanged();
    // Asks the parent's layout again when the text's height is not the one last given to it.
    void followHeight();
    // The rows a band of changed heights covers, widened by what may reach past a line.
    QRect bandRect(std::pair<qreal, qreal> band) const;
    qreal contentWidth() const { return _layout.contentWidth(); }
    void moveTo(
        int position, bool extend, SelectionCause cause = SelectionCause::keyboard, bool upstream = false);
    int nextCursorPosition(int position, bool word) const;
    int previousCursorPosition(int position, bool word) const;
    int verticalMove(int position, bool upstream, int lines) const;
    // The height of what can be seen of the field at once: its scroll area's view, else itself.
    qreal visibleHeight() const;
    // The field's place in its window changed (a scroll, a move): the input method is told.
    void onWindowPositionChanged();
    void watchAncestors();
    void replaceSelection(const QString &text, bool typed);
    // A field without a caret gets one at the end of its text before a keystroke acts; true if placed.
    bool placeMissingCaret();
    void reportSelectionWords();
    void updateCompositionWindow();
    void revealSelection();
    void restartBlink();

    std::unique_ptr<EditorEditableTextState> _ownedState;
    QPointer<EditorEditableTextState> _state;
    QPointer<Caretmend> _caretmend;
    EditorTextLayout _layout;
    QString _hint;
    std::optional<GridLine> _gridLine;
    QColor _gridLineColor;
    // The value the layout follows, and whether the layout needs bringing up to date before use.
    TextEditingValue _shownValue;
    bool _dirty = true;
    bool _ownColours = false;
    // The height last given to the layout for the field's width.
    mutable int _heightGiven = -1;
    bool _focusLineRefresh = false;
    bool _changePosted = false;
    QRect _caretDrawn; // where the last paint drew the caret, a pixel wider
    bool _pairShown = false;

    bool _selectionCounted = false;
    bool _dragging = false;
    std::optional<qreal> _verticalX;
    std::optional<QRectF> _lastCompositionRect; // in window coordinates
    QList<QPointer<QWidget>> _watchedAncestors;
    QBasicTimer _blink;
    bool _caretShown = true;
};
