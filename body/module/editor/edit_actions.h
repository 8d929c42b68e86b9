#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The text operations of the page's editor that the writing tools (the feature engine's editor and
// composing modules) call. Text operations work on the active session and raise "无编辑会话" without
// one; view operations do nothing then.
class EditActions
{
public:
    virtual ~EditActions() = default;

    // The content from start (below 0 counts as 0) to end (none or beyond the length: the end), as
    // clean text unless source is set.
    virtual QString getContent(int start = 0, std::optional<int> end = {}, bool source = false) const = 0;
    virtual QString getSourceContent() const = 0;
    virtual int getContentLength() const = 0;
    virtual int getTitleLength() const = 0;
    virtual int getWords() const = 0;
    virtual QString getTitle() const = 0;
    virtual void setTitle(const QString &title) = 0;
    // Replaces the content as typed, without "\r"; the caret goes to the cursor capped at the length,
    // to the end without one, to the old caret start when it is negative.
    virtual void setContent(const QString &text, std::optional<int> cursor = {}) = 0;
    // Without start: at the caret (nothing without a caret); else over start..end (end defaults to start).
    virtual void insertContent(
        const QString &text, std::optional<int> start = {}, std::optional<int> end = {})
        = 0;
    virtual void deleteContent(int start, int end) = 0;
    // Base and extent offset of the selection.
    virtual QList<int> getSelection() const = 0;
    virtual void setSelection(int base, int extent) = 0;
    // Flushes the pending save of the active session at once.
    virtual QCoro::Task<void> saveContent() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // Animated scrolls of the active content; nothing without an input area.
    virtual void scrollToTop() = 0;
    virtual void scrollToBottom() = 0;
    // Scrolls the active content so that the caret is in view; nothing without a caret.
    virtual void visibleCaretOnScreen() { }
    virtual bool hasFocus() const = 0;
    virtual void showKeyboard() = 0;
    virtual void hideKeyboard() = 0;
    // One-key layout of the given text (the active content when none) with the layout settings.
    virtual void format(std::optional<QString> text = {}) = 0;
    virtual bool isIndent() const = 0;
    virtual bool isSingleSpace() const = 0;
    virtual int getKeepLine() const = 0;

    // The page's text import; a bare editor has none and completes at once.
    virtual QCoro::Task<void> importText() { co_return; }
    // The page's word-statistics dialog; a bare editor has none.
    virtual void showWordsInfo() { }
};
