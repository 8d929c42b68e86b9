#pragma once

#include "article_cheat_monitor.h"
#include "editor_clock.h"
#include "editor_markup.h"
#include "formatter_config.h"
#include "increase_text.h"
#include "magic_text.h"
#include "text_editing_value.h"
#include "word_counter.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

enum class SelectionCause { keyboard, longPress, toolbar, tap, doubleTap, drag, forcePress, scribble };

struct FormatFlags
{
    bool adjustSpan = true;
    bool textEditing = true;
    bool userEditing = false;
    bool userInteraction = false;
};

// The format of one stretch of the display text.
struct DisplayFormat
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = -1; // markup colour index, -1 none
    bool link = false;
    bool hidden = false; // markup characters: no decoration, no letter spacing
    bool composing = false;
    bool hasHighlight = false;
    HighlightStyle highlight;

    bool operator==(const DisplayFormat &) const = default;
};

struct DisplayRun
{
    int start = 0;
    int end = 0;
    DisplayFormat format;
    bool operator==(const DisplayRun &) const = default;
};

// The headless state of one rich-text field: its editing value, the edit pipeline every change passes,
// the markup runs, the highlight ranges and focus mode. The widget draws what this state holds.
class EditorEditableTextState : public QObject
{
    Q_OBJECT

public:
    using ChangeCallback = std::function<void(const TextEditingValue &, const TextEditingValue &)>;
    using WriteWordsCallback = std::function<void(int delta, qint64 compositionMs)>;
    using PairingCallback = std::function<std::optional<IncreaseText>(const QString &, std::optional<QChar>)>;
    using InputFormatter
        = std::function<TextEditingValue(const TextEditingValue &, const TextEditingValue &)>;
    using MagicFocusListener = std::function<void(MagicPtr)>;
    using LineAt = std::function<std::pair<int, int>(int offset)>;

    explicit EditorEditableTextState(QObject *parent = nullptr);

    // Inputs of the field.
    void setFormatterConfig(const FormatterConfig *config) { _formatterConfig = config; }
    void setPairingCallback(PairingCallback cb) { _increaseText = std::move(cb); }
    void setOnContentChanged(ChangeCallback cb) { _onContentChanged = std::move(cb); }
    void setOnWriteWords(WriteWordsCallback cb) { _onWriteWords = std::move(cb); }
    void setCheatMonitor(ArticleCheatMonitor *monitor) { _cheatMonitor = monitor; }
    void setClock(const EditorClock *clock) { _clock = clock ? clock : EditorClock::system(); }
    void setInputFormatters(QList<InputFormatter> formatters) { _formatters = std::move(formatters); }
    void setMaxLength(int maxLength);
    void setFocusing(int focusing);
    int focusing() const { return _focusing; }
    void setReadOnly(bool readOnly);
    bool readOnly() const { return _readOnly; }
    void setFocused(bool focused);
    bool focused() const { return _focused; }
    void setBoldFont(bool bold) { _boldFont = bold; }
    void setLineAt(LineAt lineAt) { _lineAt = std::move(lineAt); }

    const TextEditingValue &value() const { return _value; }
    int valueVersion() const { return _valueVersion; }
    // The field's text with [from, to) replaced by the input, made in one copy. A value with exactly this
    // text is known to differ from the field's there, so the two texts need not be compared.
    QString replacedText(int from, int to, QStringView input);
    // The text change of the last value set, when the value before it had this text.
    std::optional<TextChange> lastChangeFrom(const QString &text) const;
    std::optional<TextRange> pairRange() const { return _pairRange; }

    // The pipeline.
    void formatAndSet(TextEditingValue value, SelectionCause cause, FormatFlags flags);
    // A value from typing or the input method.
    void updateEditingValue(const TextEditingValue &value);
    // A value from an editing action (caret moves, Backspace, Delete, cut, paste, select all).
    void userUpdateTextEditingValue(
        const TextEditingValue &value, SelectionCause cause, bool userEditing = false);
    void setTextEditingValue(
        const TextEditingValue &value, std::optional<TextSelection> overrideOldSelection = {});
    void replaceTextEditingValue(const TextEditingValue &value);
    void setTextSelection(const TextSelection &selection);
    // Sets the value as it stands, outside the pipeline (loading a session, moving the caret for undo).
    void setValueDirect(const TextEditingValue &value);
    // Drops an open input-method composition: the value goes back to what it was before the composition
    // began, of which nothing was reported yet. Answers whether one was open.
    bool cancelComposition();

    TextEditingValue handleTextEditing(TextEditingValue value, bool userEditing);
    TextEditingValue applyFormatters(const TextEditingValue &oldValue, TextEditingValue value);
    TextEditingValue composingTextValue(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    void handleWriteWords(
        const TextEditingValue &oldValue, const TextEditingValue &newValue, qint64 compositionMs);
    void handleTextChange(const TextEditingValue &oldValue, const TextEditingValue &newValue);

    int inputBurst() const { return _inputBurst; }

    // The word count of the text (markup and white space left out), kept up to date with every change.
    int wordCount() const;
    // The word count of another text, counted over where it differs from the field's text.
    int wordCountOf(const QString &text) const;
    qint64 lastInputTime() const { return _lastInputTime; }

    // Markup.
    const QList<SpanItem> &spans() const;
    // The top-level piece that holds the character at the offset, if any.
    const SpanItem *spanAt(int offset) const;
    std::optional<SpanRule> currentSpan() const;
    bool canBold() const { return !_boldFont; }
    // Nothing while the field is read-only.
    void setSelectionSpan(const SpanRule &rule);
    bool isFocusBlock() const;
    // The selected text without markup, or an empty text.
    QString selectedCleanText() const;

    // Display.
    // Something the display reads from outside changed (the laid-out lines): it is built again.
    void refreshDisplay() { touchDisplay(); }
    QString displayText() const;
    QList<DisplayRun> buildDisplayRuns();
    // The same for the stretch [from, to) only (display runs keep text offsets).
    QString displayText(int from, int to) const;
    QList<DisplayRun> displayRuns(int from, int to);

    // Element-link runs: a tap puts the caret after the run and opens (or, on the same run, closes) its
    // interaction toolbar.
    std::optional<SpanItem> findActionText(int offset) const;
    bool isActionTappable(const SpanItem &run);
    void showInteractionToolbar(const SpanItem &run);
    void hideInteractionToolbar();
    const std::optional<SpanItem> &interactionRun() const { return _interactionRun; }

    // Highlight ranges.
    void setMagics(QList<MagicPtr> magics, bool adjustSpecial = true, std::function<void()> callback = {});
    void clearMagic();
    void delMagic(const MagicPtr &magic);
    void magicFocus(const MagicPtr &magic);
    void setOnMagicFocus(MagicFocusListener listener);
    bool hasMagicFocusListener() const { return bool(_magicFocusListener); }
    std::optional<int> getFocusMagicIndex() const;
    const QList<MagicPtr> &magics() const { return _magics; }
    MagicPtr focusedMagic() const { return _focusedMagic; }
    void visitMagic(std::optional<int> position = {});
    void visitNextMagic(
        std::optional<int> position = {}, std::optional<SelectionCause> cause = {}, bool loop = true);
    void visitPreviousMagic(
        std::optional<int> position = {}, std::optional<SelectionCause> cause = {}, bool loop = true);
    // The focus-mode region of the last build.
    std::pair<int, int> focusingRegion() const { return {_focusingStart, _focusingEnd}; }

signals:
    void valueChanged();
    // A selection change the view should bring into sight.
    void selectionRevealRequested();
    void displayInvalidated();

private:
    void setValue(const TextEditingValue &value);
    void touchDisplay();
    // The change from the field's text to another, and that text's word count.
    std::pair<TextChange, int> changeTo(const QString &text) const;
    int countFor(const QString &text) const;
    const QList<MagicPtr> &displayRanges();
    bool repairSingleDeletion(TextEditingValue &oldValue, TextEditingValue &newValue);
    bool repairOtherChange(const TextEditingValue &oldValue, TextEditingValue &newValue);
    void shiftMagics(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    TextEditingValue applyCaretRules(
        const TextEditingValue &oldValue, TextEditingValue value, SelectionCause cause) const;
    bool isCompositionWrapper(const SpanItem &item, const TextRange &composing) const;
    bool magicDrawn(const MagicText &magic) const;
    // The laid-out text that shows a range: its part of the visible text of the piece it starts in, or a
    // whole element-link run; none for a range in hidden markup.
    std::optional<std::pair<int, int>> magicPiece(const MagicText &magic) const;
    // The drawn ranges with their pieces, in text order.
    QList<std::pair<MagicPtr, std::pair<int, int>>> visitablePieces() const;
    void refreshMagicFocus();
    QList<MagicPtr> drawnMagics() const;
    QList<MagicPtr> focusingMagics();
    void moveCaretTo(int offset, SelectionCause cause);

    TextEditingValue _value;
    int _valueVersion = 0;
    const FormatterConfig *_formatterConfig = nullptr;
    PairingCallback _increaseText;
    ChangeCallback _onContentChanged;
    WriteWordsCallback _onWriteWords;
    ArticleCheatMonitor *_cheatMonitor = nullptr;
    const EditorClock *_clock;
    QList<InputFormatter> _formatters;
    int _maxLength = -1;
    int _focusing = 0;
    bool _readOnly = false;
    bool _focused = false;
    bool _boldFont = false;
    LineAt _lineAt;

    std::optional<TextRange> _pairRange;
    std::optional<SpanItem> _interactionRun;
    std::optional<TextEditingValue> _composingStartValue;
    qint64 _composingStartTime = 0;
    qint64 _lastInputTime = 0;
    int _inputBurst = 0;

    QString _lastChangeBase;
    TextChange _lastChange;
    mutable QList<SpanItem> _spans;
    mutable int _spansVersion = -1;
    mutable WordCounter _counter;
    mutable bool _counterValid = false;
    // The last text made by replacedText, from which text, and where they differ.
    QString _madeText;
    QString _madeFrom;
    TextChange _madeChange;
    // The last text measured against the value: its change and word count.
    mutable QString _memoText;
    mutable TextChange _memoChange;
    mutable int _memoCount = 0;
    mutable int _memoVersion = -1;
    int _composingStartWords = 0;
    // Anything that changes what is drawn moves the stamp; the ranges drawn are kept for one stamp.
    int _displayStamp = 0;
    int _rangesStamp = -1;
    QList<MagicPtr> _ranges;

    QList<MagicPtr> _magics;
    MagicPtr _focusedMagic;
    MagicFocusListener _magicFocusListener;
    std::optional<TextEditingValue> _previousValue;
    int _focusingStart = 0;
    int _focusingEnd = 0;
};
