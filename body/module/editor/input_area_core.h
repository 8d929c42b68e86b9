#pragma once

#include "content_change_cause.h"
#include "editor_editable_text_state.h"
#include "editor_history.h"
#include "tool/event/throttle.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

// What one save reports to the session: each field is none when it did not change.
struct ArticleUpdate
{
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<int> words;
    std::optional<int> cursor;
    bool force = false;
};

// The editing surface of one session without its widgets: the title, the content field state, the undo
// history, the save throttle and the text operations the editor controller forwards.
class InputAreaCore : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSaveThrottleMs = 600;
    static constexpr int kContentLimit = 100000;

    struct Callbacks
    {
        std::function<void(const QString &title, bool byUser)> titleChanging;
        std::function<void(const TextEditingValue &, const TextEditingValue &, int words, ContentChangeCause)>
            contentChange;
        std::function<void(const QString &title, const QString &content)> articleChange;
        std::function<QCoro::Task<void>(ArticleUpdate)> articleUpdate;
        EditorHistory::Listener historyListener;
    };

    InputAreaCore(bool outline, Callbacks callbacks, Scheduler &scheduler = Scheduler::system(),
        QObject *parent = nullptr);

    EditorEditableTextState *content() { return &_content; }
    const EditorEditableTextState *content() const { return &_content; }
    EditorHistory &history() { return _history; }
    bool isOutline() const { return _outline; }

    QString getTitle() const { return _title; }
    int getTitleLength() const { return int(_title.size()); }
    void setTitle(const QString &title) { updateTitle(title, true); }
    void updateTitle(const QString &title, bool mockUserInput = false);
    // The title field's own edits.
    void onTitleChanged(const QString &title);
    int titleLimit() const { return _outline ? 20 : 40; }
    // The title cut to the limit, at a character boundary.
    QString fitTitle(const QString &title) const;
    // The title field's text after an edit of the current title, within the limit: what the edit put in
    // is cut to the room left, at a character boundary, so the title already there keeps its end. The
    // cursor is moved to the end of what was kept of the edit when something was cut.
    QString fitTitleEdit(const QString &edited, int &cursor) const;

    QString getSourceContent() const { return _content.value().text; }
    int getContentLength() const { return int(_content.value().text.size()); }
    QString getContent(int start = 0, std::optional<int> end = {}, bool source = false) const;
    void setContent(const QString &text, std::optional<int> cursor = {})
    {
        updateContent(text, cursor, true);
    }
    void updateContent(const QString &text, std::optional<int> cursor = {}, bool mockUserInput = false);
    void insertContent(const QString &text, std::optional<int> start = {}, std::optional<int> end = {});
    void deleteContent(int start, int end) { insertContent(QString(), start, end); }
    QList<int> getSelection() const;
    void setSelection(int base, int extent);
    int getInputCursor() const;
    int contentWords() const { return _contentWords; }
    // The sessions' rewrite of the content: recorded in the history, not saved or announced.
    void replaceTextEditingValue(const TextEditingValue &value);

    void setupContent(
        const QString &title, const QString &content, int cursor, bool focus, bool jumpToBottom);
    QCoro::Task<void> saveContent() { return _articleUpdate.flush(); }
    QCoro::Task<void> dispose() { return _articleUpdate.destroy(); }
    bool savePending() const { return _articleUpdate.hasPendingInput(); }
    bool historyUndo();
    bool historyRedo();

    // Tab at the caret: two ideographic spaces.
    void insertIndent() { insertContent(QStringLiteral("　　")); }

signals:
    // The title was replaced other than by the title field's own edits.
    void titleUpdated(const QString &title);
    void caretRevealRequested();
    // After loading: whether to focus the content, else whether to jump to the end.
    void setupFocusRequested(bool focus, bool jumpToBottom);

private:
    void onContentChanged(const TextEditingValue &oldValue, const TextEditingValue &newValue);
    void notify(const TextEditingValue &oldValue, const TextEditingValue &newValue, ContentChangeCause cause);
    QCoro::Task<void> updateStep(qint64 sequence, bool force);
    bool locate(const TextSelection &selection);
    bool historyStep(
        bool (EditorHistory::*step)(const EditorHistory::Locate &, const EditorHistory::Apply &));

    bool _outline;
    Callbacks _callbacks;
    QString _title;
    EditorEditableTextState _content;
    EditorHistory _history;
    // Trailing: the last change of a burst is saved when the window ends, not only on a flush.
    Throttle<qint64> _articleUpdate;
    bool _titleChanged = false;
    bool _contentChanged = false;
    int _contentWords = 0;
};
