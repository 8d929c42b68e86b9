#pragma once

#include "editor_editable_text.h"
#include "module/editor/edit_actions.h"
#include "module/editor/edit_session.h"
#include "module/editor/editor_content_changer.h"
#include "module/editor/formatter_config.h"
#include "module/editor/search.h"
#include "module/editor/sensitive.h"
#include "module/editor/session_editor.h"
#include "module/editor/write_clock.h"
#include "tool/event/page_visible_notifier.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class Editor;
class InputArea;

// The text interface of the editor for the writing page, the sessions and the feature engine: the
// sessions shown, the text operations on the active one, the content listeners and the writing clock.
class EditController
    : public QObject
    , public FormatterConfig
    , public ContentHost
    , public SessionEditor
    , public EditActions
{
    Q_OBJECT

public:
    using IndexCallback = std::function<void(int)>;
    // One-key layout: (text, cursor, indent, single space, keep line) to the new text and cursor;
    // the program's own layout unless another one is set.
    using Composer = std::function<std::pair<QString, int>(const QString &, int, bool, bool, int)>;

    EditController(
        IndexCallback activeIndexCallback = {}, IndexCallback countCallback = {}, QObject *parent = nullptr);
    ~EditController() override;

    // Sessions.
    QCoro::Task<void> bindSession(EditSession *session) override;
    void unbindSession(EditSession *session) override;
    void showSession(EditSession *session, bool animateTo = true) override;
    void reorderSession(int oldIndex, int newIndex);
    EditSession *getSessionById(int editId) const override;
    QList<EditSession *> sessions() const override;
    EditSession *currentSession() const override { return activeSession(); }
    InputAreaCore *inputCoreOf(const EditSession *session) const override;
    int activeIndex() const { return _activeIndex; }
    const QList<EditSession *> &tabs() const { return _tabs; }
    const QList<EditSession *> &floating() const { return _floating; }
    // The editor ends: every session hears onUnBind and the lists empty, with no callbacks.
    void clearSessions();
    void afterContentChange(
        const TextEditingValue &oldValue, const TextEditingValue &newValue, ContentChangeCause cause);

    // The active input area; raises "无编辑会话" without a session and "无编辑区域" without an area.
    InputArea *input() const;
    InputArea *inputOpt() const;
    InputAreaCore *editorController() const;
    EditorEditableTextState *magicController() override;

    QString getContent(int start = 0, std::optional<int> end = {}, bool source = false) const override;
    QString getSourceContent() const override;
    int getContentLength() const override;
    int getTitleLength() const override;
    int getWords() const override;
    QString getTitle() const override;
    void setTitle(const QString &title) override;
    void setContent(const QString &text, std::optional<int> cursor = {}) override;
    void insertContent(
        const QString &text, std::optional<int> start = {}, std::optional<int> end = {}) override;
    void deleteContent(int start, int end) override;
    QList<int> getSelection() const override;
    void setSelection(int base, int extent) override;
    QCoro::Task<void> saveContent() override;
    void undo() override;
    void redo() override;
    void scrollToTop() override;
    void scrollToBottom() override;
    void scrollToPercent(double fraction);
    void visibleCaretOnScreen() override;
    void hideInteractionToolbar();
    bool hasFocus() const override;
    void showKeyboard() override;
    void hideKeyboard() override;
    void format(std::optional<QString> text = {}) override;
    void editable(bool editable);
    bool isEditable() const { return _editable; }

    void setComposer(Composer composer) { _composer = std::move(composer); }

    // Settings, read at every call.
    QColor fontColor() const;
    std::optional<GridLine> gridLine() const;
    QColor gridLineColor() const;
    bool textJustify() const;
    qreal letterSpace() const;
    int editFontSize() const;
    bool isIndent() const override;
    int getKeepLine() const override;
    bool isSingleSpace() const override;

    // Content listeners.
    std::shared_ptr<Search> createSearch();
    void destroySearch();
    using DetectorFactory = std::function<std::shared_ptr<SensitiveDetector>()>;
    void setSensitiveDetectorFactory(DetectorFactory factory) { _detectorFactory = std::move(factory); }
    void setSensitiveListener(std::function<void(int)> listener);
    void detectSensitive(std::shared_ptr<SensitiveDetector> detector = {});
    void changeDetectSensitive(bool autoChanged = false, bool refresh = false);
    std::shared_ptr<Sensitive> sensitive() const { return _sensitive; }
    EditorContentChanger *contentChanger() override { return &_changer; }

    // Listener slots, each set once.
    void setSelectChangeListener(std::function<void(int)> listener);
    void setWriteWordsListener(std::function<void(bool)> listener);
    void setHistoryListener(std::function<void(bool, bool)> listener);
    const std::function<void(int)> &selectChangeListener() const { return _selectChangeListener; }
    const std::function<void(bool, bool)> &historyListener() const { return _historyListener; }
    const std::function<void(bool)> &writeWordsListener() const;

    // The writing clock, owned by the editor control.
    void setWriteClock(WriteClock *clock) { _clock = clock; }
    int writeWord() const { return _clock ? _clock->writeWord() : 0; }
    // The words typed here today that today's writing record does not hold yet.
    int unrecordedWords() const { return _clock ? _clock->unrecordedWords() : 0; }
    int writeWork() const { return _clock ? _clock->writeWork() : 0; }
    int writeFree() const { return _clock ? _clock->writeFree() : -1; }
    int writeLazy() const { return _clock ? _clock->writeLazy() : 0; }
    int writeSpeed() const { return _clock ? _clock->writeSpeed() : 0; }
    QString writeSpeedUnit() const;
    void resetWriteSpeed();
    std::optional<QCoro::Task<void>> flushWriteWords();

    // Set by the writing model; the editor's clock follows it.
    void setPageVisibleNotifier(PageVisibleNotifier *notifier);
    PageVisibleNotifier *pageVisibleNotifier() const { return _pageVisible; }

    void attachEditor(Editor *editor);
    Editor *editor() const;

signals:
    void formatDone(const QString &message);
    void editableChanged(bool editable);
    void pageVisibleNotifierChanged();

private:
    void rebuild();
    EditSession *activeSession() const;
    // The active input area's core, once an open composition of its content field has ended, so that an
    // operation never takes composed letters for text.
    InputAreaCore *composedController() const;

    IndexCallback _activeIndexCallback;
    IndexCallback _countCallback;
    QPointer<Editor> _editor;
    QList<EditSession *> _tabs;
    QList<EditSession *> _floating;
    int _activeIndex = -1;
    int _nextKey = 1;
    bool _editable = true;
    EditorContentChanger _changer;
    std::shared_ptr<Search> _search;
    std::shared_ptr<Sensitive> _sensitive;
    DetectorFactory _detectorFactory;
    std::function<void(int)> _sensitiveListener;
    void createSensitive();
    Composer _composer;
    QPointer<WriteClock> _clock;
    QPointer<PageVisibleNotifier> _pageVisible;
    std::function<void(int)> _selectChangeListener;
    std::function<void(bool)> _writeWordsListener;
    std::function<void(bool, bool)> _historyListener;
};
