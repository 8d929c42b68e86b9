/*
 * Keeps the bound sessions and passes the page's text operations to the active one. _activeIndex
 * picks a session from _tabs, the editor supplies the input area for it, and the area's core does
 * the work. Commands that change the content or the selection first end an open composition; plain
 * reads leave it alone. Binding a session or unbinding a tab redraws the editor before the index
 * and count are reported. Search and Sensitive are attached to _changer as listeners.
 */
#include "edit_controller.h"

#include "editor.h"
#include "editor_settings.h"
#include "input_area.h"
#include "util/app_exception.h"
#include "util/novel/composing.h"

#include <QTimer>

#include <stdexcept>

EditController::EditController(
    IndexCallback activeIndexCallback, IndexCallback countCallback, QObject *parent)
    : QObject(parent)
    , _activeIndexCallback(std::move(activeIndexCallback))
    , _countCallback(std::move(countCallback))
{ }

EditController::~EditController() = default;

void EditController::attachEditor(Editor *editor)
{
    _editor = editor;
}

Editor *EditController::editor() const
{
    return _editor;
}

QCoro::Task<void> EditController::bindSession(EditSession *session)
{
    for (const QList<EditSession *> *list : {&_tabs, &_floating})
        for (EditSession *s : *list)
            if (s->equals(*session))
                throw AppException(QStringLiteral("重复绑定 editId:%1").arg(session->editId()));
    // One counter serves both keys, so no key is handed out twice by this controller.
    session->tabKey = _nextKey++;
    session->inputKey = _nextKey++;
    // Either object may be destroyed while onBinding() waits, so both are tested before they are
    // touched again.
    QPointer<EditSession> guard(session);
    QPointer<EditController> alive(this);
    co_await session->onBinding();
    if (!guard)
        co_return;
    if (!alive) {
        // The page closed while the chapter loaded; the session outlives it to finish its saves.
        session->onUnBind();
        co_return;
    }
    session->initData = session->makeInitData();
    // A session that goes away while bound leaves the lists without any call on it.
    connect(session, &QObject::destroyed, this, [this, session] {
        // The signal comes from the QObject destructor, so the pointer only serves to find the
        // entry and is not dereferenced.
        const qsizetype i = _tabs.indexOf(session);
        if (i >= 0) {
            _tabs.removeAt(i);
            // Losing the only tab gives -1; with three tabs and index 2, losing tab 0 gives 1,
            // still the same session.
            if (i < _activeIndex || _activeIndex >= _tabs.size())
                _activeIndex = std::max(-1, _activeIndex - 1);
            rebuild();
        }
        _floating.removeAll(session);
    });
    if (_activeIndex == -1) {
        _tabs.append(session);
        _activeIndex = 0;
    } else {
        // The new session takes the place of the active tab. The old one's destroyed handler is
        // cut, or binding that session again later would leave it with two.
        EditSession *old = _tabs[_activeIndex];
        disconnect(old, &QObject::destroyed, this, nullptr);
        old->onUnBind();
        _tabs[_activeIndex] = session;
    }
    rebuild();
    // Also true when the only tab was replaced, so onBind() runs again then with no onUnbind()
    // before it.
    if (_tabs.size() == 1)
        _changer.onBind(this);
    if (_activeIndexCallback)
        _activeIndexCallback(_activeIndex);
    if (_countCallback)
        _countCallback(int(_tabs.size()));
}

void EditController::unbindSession(EditSession *session)
{
    if (const qsizetype i = _tabs.indexOf(session); i >= 0) {
        disconnect(session, &QObject::destroyed, this, nullptr);
        session->onUnBind();
        _tabs.removeAt(i);
        // Closing an earlier tab keeps the same session active. Closing the active one lets its
        // follower slide into the index, or, at the end, the tab before it take over: with A, B, C
        // and C active, closing C gives 1. The last tab leaves -1.
        if (i < _activeIndex)
            --_activeIndex;
        else if (i == _activeIndex && _activeIndex >= _tabs.size())
            _activeIndex = int(_tabs.size()) - 1;
        rebuild();
        if (_tabs.isEmpty())
            _changer.onUnbind();
        if (_activeIndexCallback)
            _activeIndexCallback(_activeIndex);
        if (_countCallback)
            _countCallback(int(_tabs.size()));
        return;
    }
    if (_floating.removeOne(session)) {
        session->onUnBind();
        rebuild();
    }
}

// A tab becomes active, and its index is reported even if it already was. A floating session moves
// to the end of its list.
void EditController::showSession(EditSession *session, bool animateTo)
{
    if (const qsizetype i = _tabs.indexOf(session); i >= 0) {
        if (i != _activeIndex) {
            _activeIndex = int(i);
            rebuild();
        }
        if (_activeIndexCallback)
            _activeIndexCallback(_activeIndex);
        return;
    }
    const qsizetype f = _floating.indexOf(session);
    if (f >= 0 && f != _floating.size() - 1) {
        _floating.move(f, _floating.size() - 1);
        rebuild();
    }
}

void EditController::reorderSession(int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= _tabs.size())
        return;
    EditSession *s = _tabs.takeAt(oldIndex);
    // newIndex counts places as they were before the removal: moving tab 0 of three to 3 gives 2,
    // the last place. The moved tab becomes the active one.
    const int target = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, int(_tabs.size()));
    _tabs.insert(target, s);
    _activeIndex = target;
    rebuild();
}

EditSession *EditController::getSessionById(int editId) const
{
    for (const QList<EditSession *> *list : {&_tabs, &_floating})
        for (EditSession *s : *list)
            if (s->editId() == editId)
                return s;
    return nullptr;
}

QList<EditSession *> EditController::sessions() const
{
    return _tabs + _floating;
}

void EditController::clearSessions()
{
    // The lists are emptied before the calls, so a session that asks the controller from
    // onUnBind() finds no tabs, and a destroyed handler that runs later finds nothing to remove.
    const QList<EditSession *> tabs = std::exchange(_tabs, {});
    for (EditSession *s : tabs)
        s->onUnBind();
    _activeIndex = -1;
    if (!tabs.isEmpty())
        _changer.onUnbind();
    const QList<EditSession *> floating = std::exchange(_floating, {});
    for (EditSession *s : floating)
        s->onUnBind();
}

void EditController::afterContentChange(
    const TextEditingValue &oldValue, const TextEditingValue &newValue, ContentChangeCause cause)
{
    _changer.onContentChange(oldValue, newValue, cause);
}

void EditController::rebuild()
{
    if (_editor)
        _editor->updateState();
}

EditSession *EditController::activeSession() const
{
    // The upper bound matters while clearSessions() runs: the list is already empty but the index
    // is not yet reset.
    return _activeIndex >= 0 && _activeIndex < _tabs.size() ? _tabs[_activeIndex] : nullptr;
}

// Commands built on this do nothing when it gives null, whereas those built on input() raise an
// exception.
InputArea *EditController::inputOpt() const
{
    EditSession *s = activeSession();
    return s && _editor ? _editor->inputFor(s) : nullptr;
}

InputAreaCore *EditController::inputCoreOf(const EditSession *session) const
{
    InputArea *area = _editor ? _editor->inputFor(session) : nullptr;
    return area ? area->core() : nullptr;
}

InputArea *EditController::input() const
{
    if (!activeSession())
        throw AppException(QStringLiteral("无编辑会话"));
    InputArea *area = inputOpt();
    if (!area)
        throw AppException(QStringLiteral("无编辑区域"));
    return area;
}

InputAreaCore *EditController::editorController() const
{
    return input()->core();
}

InputAreaCore *EditController::composedController() const
{
    InputArea *area = input();
    area->contentField()->endComposition();
    return area->core();
}

EditorEditableTextState *EditController::magicController()
{
    return input()->core()->content();
}

QString EditController::getContent(int start, std::optional<int> end, bool source) const
{
    return editorController()->getContent(start, end, source);
}

QString EditController::getSourceContent() const
{
    return editorController()->getSourceContent();
}

int EditController::getContentLength() const
{
    return editorController()->getContentLength();
}

int EditController::getTitleLength() const
{
    return editorController()->getTitleLength();
}

int EditController::getWords() const
{
    return editorController()->contentWords();
}

QString EditController::getTitle() const
{
    return editorController()->getTitle();
}

void EditController::setTitle(const QString &title)
{
    input()->core()->setTitle(title);
}

void EditController::setContent(const QString &text, std::optional<int> cursor)
{
    composedController()->setContent(text, cursor);
}

void EditController::insertContent(const QString &text, std::optional<int> start, std::optional<int> end)
{
    composedController()->insertContent(text, start, end);
}

void EditController::deleteContent(int start, int end)
{
    composedController()->deleteContent(start, end);
}

QList<int> EditController::getSelection() const
{
    return editorController()->getSelection();
}

void EditController::setSelection(int base, int extent)
{
    composedController()->setSelection(base, extent);
}

// Without a session or an area the exception is kept in the task and reaches whoever awaits it.
QCoro::Task<void> EditController::saveContent()
{
    co_await editorController()->saveContent();
}

// Ends the composition before the history step, like the other changing commands, but without an
// input area it does nothing instead of raising.
void EditController::undo()
{
    if (InputArea *area = inputOpt()) {
        area->contentField()->endComposition();
        area->core()->historyUndo();
    }
}

void EditController::redo()
{
    if (InputArea *area = inputOpt()) {
        area->contentField()->endComposition();
        area->core()->historyRedo();
    }
}

void EditController::scrollToTop()
{
    if (InputArea *area = inputOpt())
        area->scrollToTop();
}

void EditController::scrollToBottom()
{
    if (InputArea *area = inputOpt())
        area->scrollToBottom();
}

void EditController::scrollToPercent(double fraction)
{
    if (InputArea *area = inputOpt())
        area->scrollToPercent(fraction);
}

void EditController::visibleCaretOnScreen()
{
    if (InputArea *area = inputOpt())
        area->visibleCaretOnScreen();
}

void EditController::hideInteractionToolbar()
{
    if (InputArea *area = inputOpt())
        area->core()->content()->hideInteractionToolbar();
}

bool EditController::hasFocus() const
{
    InputArea *area = inputOpt();
    return area && area->hasFocus();
}

void EditController::showKeyboard()
{
    if (InputArea *area = inputOpt())
        area->showKeyboard();
}

void EditController::hideKeyboard()
{
    hideInteractionToolbar();
    if (InputArea *area = inputOpt())
        area->hideKeyboard();
}

namespace {

// Adapts the built-in layout to the result type of Composer, so that format() can use either one.
std::pair<QString, int> composeText(
    const QString &text, int cursor, bool indent, bool singleSpace, int keepLine)
{
    FormatResult result = Composing::format(text, cursor, indent, singleSpace, keepLine);
    return {std::move(result.text), result.cursor};
}

} // namespace

void EditController::format(std::optional<QString> text)
{
    InputAreaCore *core = composedController();
    const QString source = text.value_or(core->getSourceContent());
    // The selection's base goes in as the cursor, and the composer returns where it lands in the
    // new text.
    const int cursor = core->content()->value().selection.base;
    const auto [formatted, newCursor] = _composer
        ? _composer(source, cursor, isIndent(), isSingleSpace(), getKeepLine())
        : composeText(source, cursor, isIndent(), isSingleSpace(), getKeepLine());
    // An unchanged result is not written back, so the content and its magics stay as they are;
    // formatDone is emitted either way.
    if (formatted != source) {
        if (!core->content()->magics().isEmpty())
            core->content()->clearMagic();
        core->setContent(formatted, newCursor);
    }
    emit formatDone(QStringLiteral("排版完成"));
}

void EditController::editable(bool editable)
{
    // Runs on a later turn of the event loop, so isEditable() keeps its old value until then. With
    // this as its context the call is dropped if the controller goes first, and the editor is
    // tested inside because it may go in between.
    QTimer::singleShot(0, this, [this, editable] {
        if (!_editor)
            return;
        hideKeyboard();
        _editable = editable;
        _editor->setEditable(editable);
        emit editableChanged(editable);
    });
}

QColor EditController::fontColor() const
{
    return EditorSettings::fontColor();
}

std::optional<GridLine> EditController::gridLine() const
{
    return EditorSettings::gridLine();
}

QColor EditController::gridLineColor() const
{
    return EditorSettings::gridLineColor();
}

bool EditController::textJustify() const
{
    return EditorSettings::textJustify();
}

qreal EditController::letterSpace() const
{
    return EditorSettings::letterSpace();
}

int EditController::editFontSize() const
{
    return EditorSettings::editFontSize();
}

bool EditController::isIndent() const
{
    return EditorSettings::isIndent();
}

int EditController::getKeepLine() const
{
    return EditorSettings::getKeepLine();
}

bool EditController::isSingleSpace() const
{
    return EditorSettings::isSingleSpace();
}

// Callers share one Search, which is registered once. After destroySearch() the next call makes a
// new one.
std::shared_ptr<Search> EditController::createSearch()
{
    if (!_search) {
        _search = std::make_shared<Search>();
        _changer.addListener(_search, true, false);
    }
    return _search;
}

void EditController::destroySearch()
{
    if (_search) {
        _changer.delListener(_search);
        _search.reset();
    }
}

// The signal is emitted on each call, also when the notifier is the same or null.
void EditController::setPageVisibleNotifier(PageVisibleNotifier *notifier)
{
    _pageVisible = notifier;
    emit pageVisibleNotifierChanged();
}

// Needs setSensitiveListener() first. The factory is read only here, so one set later has no
// effect until changeDetectSensitive() drops the object and a new one is built.
void EditController::createSensitive()
{
    if (_sensitive)
        return;
    if (!_sensitiveListener)
        throw std::logic_error("_sensitiveListener is not initialised");
    _sensitive
        = std::make_shared<Sensitive>(_detectorFactory ? _detectorFactory() : nullptr, _sensitiveListener);
    _changer.addListener(_sensitive, true, true);
}

// With automatic detection on, the object is built right away, so setSensitiveDetectorFactory()
// has to come earlier for its factory to be used.
void EditController::setSensitiveListener(std::function<void(int)> listener)
{
    if (_sensitiveListener)
        throw std::logic_error("_sensitiveListener is already initialised");
    _sensitiveListener = std::move(listener);
    if (EditorSettings::optBool(QStringLiteral("AutoDetectSensitive"), false))
        createSensitive();
}

void EditController::detectSensitive(std::shared_ptr<SensitiveDetector> detector)
{
    createSensitive();
    // The timer holds its own reference, so the object outlives a changeDetectSensitive() that
    // drops _sensitive before the next turn.
    std::shared_ptr<Sensitive> sensitive = _sensitive;
    // The listener joins on a later turn; detect once it has.
    QTimer::singleShot(0, this, [sensitive, detector] { sensitive->detectSensitive(detector); });
}

// autoChanged takes precedence over refresh: with the setting on, the object is built if needed
// and detection runs; with it off, the object is removed. refresh alone acts only when the object
// exists.
void EditController::changeDetectSensitive(bool autoChanged, bool refresh)
{
    if (autoChanged) {
        if (EditorSettings::optBool(QStringLiteral("AutoDetectSensitive"), false)) {
            detectSensitive();
        } else if (_sensitive) {
            _changer.delListener(_sensitive);
            _sensitive.reset();
            // The listener's own report goes with it: the count is cleared here.
            if (_sensitiveListener)
                _sensitiveListener(-1);
        }
    } else if (refresh && _sensitive) {
        _sensitive->detectSensitive();
    }
}

namespace {

// A slot counts as set once it tests true, so an empty function leaves it open for a later call.
template<typename T> void setOnce(T &slot, T value, const char *name)
{
    if (slot)
        throw std::logic_error(std::string(name) + " is already initialised");
    slot = std::move(value);
}

} // namespace

void EditController::setSelectChangeListener(std::function<void(int)> listener)
{
    setOnce(_selectChangeListener, std::move(listener), "selectChangeListener");
}

void EditController::setWriteWordsListener(std::function<void(bool)> listener)
{
    setOnce(_writeWordsListener, std::move(listener), "_writeWordsListener");
}

void EditController::setHistoryListener(std::function<void(bool, bool)> listener)
{
    setOnce(_historyListener, std::move(listener), "historyListener");
}

// Raises on an empty slot, unlike the getters of the other two, which return it as it is and leave
// the test to the caller.
const std::function<void(bool)> &EditController::writeWordsListener() const
{
    if (!_writeWordsListener)
        throw std::logic_error("_writeWordsListener is not initialised");
    return _writeWordsListener;
}

// _clock is a QPointer and turns null when the clock is destroyed; the unit then falls back to
// characters per minute.
QString EditController::writeSpeedUnit() const
{
    return _clock ? _clock->writeSpeedUnit() : QStringLiteral(" 字/分");
}

void EditController::resetWriteSpeed()
{
    if (_clock)
        _clock->resetWriteSpeed(EditorSettings::optBool(QStringLiteral("WriteSpeedHour"), false));
}

// nullopt tells the caller that there is no clock and so nothing to wait for.
std::optional<QCoro::Task<void>> EditController::flushWriteWords()
{
    if (!_clock)
        return std::nullopt;
    return _clock->flushWriteWords();
}
