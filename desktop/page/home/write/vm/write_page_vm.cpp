/*
 * Holds the writing page's view state and joins it to the writing model, the editor's actions and
 * the key-value settings. Flag changes are made on a copy and published when they differ, while
 * bar visibility and split weights go to storage, from which the columns are worked out.
 * Keystrokes come in through onWriteWords and leave as signals after the frame. setActions has to
 * run before ready for the actions to be mounted on the engine; dispose and the destructor take
 * them off again.
 */
#include "write_page_vm.h"

#include "module/editor/edit_actions.h"
#include "module/write/engine/chapter_action_delegate.h"
#include "module/write/engine/outline_action_delegate.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/interact_editing.h"
#include "module/write/session/outline_session.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_setting.h"
#include "quick_input_rule.h"
#include "tool/event/after_frame.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"

#include <utility>

namespace {

void storeDouble(const QString &key, double value)
{
    // The write is not waited for. Callers such as resetPluginOutlineWeight read the key back at
    // once, so they count on the store showing the new value before the detached write ends.
    detachLogged(kv().setDouble(key, value), QStringLiteral("WritePageVm.store ") + key);
}

void storeBool(const QString &key, bool value)
{
    detachLogged(kv().setBool(key, value), QStringLiteral("WritePageVm.store ") + key);
}

double storedContents()
{
    return kv().optDouble(WriteSettingKey::EditorSplitContents, SplitWeights::defaultContents, true);
}

double storedPlugin()
{
    return kv().optDouble(WriteSettingKey::EditorSplitPlugin, SplitWeights::defaultPlugin, true);
}

bool adjustPlugin()
{
    return kv().optBool(WriteSettingKey::EditorAdjustPlugin, true);
}

} // namespace

WritePageVm::WritePageVm(WriteChapterParam param, SessionEditor *editor, QObject *parent)
    : BaseViewModel(false, parent)
    , _param(param)
{
    // The contents bar's visibility is read once here and then kept in the flags, while
    // showPluginBar asks the storage at each call.
    _flags.contentsVisible = kv().optBool(WriteSettingKey::EditorShowContents, true);
    // Without an editor there is no model, which is why the methods below test _model before using
    // it.
    if (editor) {
        _model = std::make_unique<WriterModel>(param, editor);
        connect(_model.get(), &WriterModel::bookGone, this, &WritePageVm::bookGone);
        connect(_model.get(), &WriterModel::pageChanged, this, &WritePageVm::figuresChanged);
        connect(_model.get(), &WriterModel::editWordsChanged, this, &WritePageVm::figuresChanged);
        connect(_model.get(), &WriterModel::bookWordsChanged, this, &WritePageVm::figuresChanged);
        connect(_model.get(), &WriterModel::indicatorChanged, this, &WritePageVm::figuresChanged);
        connect(_model.get(), &WriterModel::quickInputsChanged, this, &WritePageVm::quickInputsChanged);
    }
}

WritePageVm::~WritePageVm()
{
    // The engine was given raw pointers to the delegates owned here, so they are taken off before
    // the members are destroyed. After dispose this is a second unmount.
    _engine.unmountAction();
    // The editor goes after this view model and hands its last edit to the sessions: the open book
    // stays until they have stored it.
    WriterModel::release(std::move(_model));
}

void WritePageVm::setActions(EditActions *edit, std::unique_ptr<ChapterActionDelegate> chapterAction,
    std::unique_ptr<OutlineActionDelegate> outlineAction)
{
    _edit = edit;
    _chapterAction = std::move(chapterAction);
    _outlineAction = std::move(outlineAction);
    // With a model present both delegates must be given, as each of them receives it here.
    if (_model) {
        _chapterAction->setModel(_model.get());
        _outlineAction->setModel(_model.get());
    }
}

WriteData WritePageVm::writeData() const
{
    // Starts from the view flags and takes the parameter from the open session. With no session,
    // or one of another kind, both casts give null and the parameter stays as the flags hold it.
    WriteData data = _flags;
    ArticleSession *session = _model ? _model->sessionOpt() : nullptr;
    if (const auto *chapter = qobject_cast<ChapterSession *>(session))
        data.param = chapter->param();
    else if (const auto *outline = qobject_cast<OutlineSession *>(session))
        data.param = outline->param();
    return data;
}

void WritePageVm::ready()
{
    // Mounting needs all three actions; the model is started with or without them.
    if (_edit && _chapterAction && _outlineAction)
        _engine.mountAction(_edit, _edit, _chapterAction.get(), _outlineAction.get());
    if (_model)
        detachLogged(_model->ready(), QStringLiteral("WritePageVm.ready"));
}

void WritePageVm::dispose()
{
    _engine.unmountAction();
    if (_model)
        _model->dispose();
    BaseViewModel::dispose();
}

QStringList WritePageVm::quickInputs() const
{
    return _model ? _model->quickInputs() : QStringList();
}

// The phrase comes by value because a reference could dangle while the coroutine is suspended. The
// count is checked first, so a full list is reported even for an empty phrase. True means that
// storing finished without an exception.
QCoro::Task<bool> WritePageVm::createQuickInput(QString phrase)
{
    if (!_model)
        co_return false;
    const QStringList existing = _model->quickInputs();
    std::optional<QString> refused = QuickInputRule::countRefusal(existing);
    if (!refused)
        refused = QuickInputRule::refusal(phrase, existing);
    if (refused) {
        showFail(*refused);
        co_return false;
    }
    auto storing = _model->createQuickInput(phrase);
    co_await std::move(storing);
    co_return true;
}

QCoro::Task<bool> WritePageVm::openChapter(std::int64_t volumeId, std::int64_t chapterId, bool created)
{
    if (!_model)
        co_return false;
    // The book comes from the page's own parameter; callers choose just the volume and the chapter
    // in it.
    WriteChapterParam request;
    request.bookId = _param.bookId;
    request.displayMode = DisplayMode::tab;
    request.volumeId = volumeId;
    request.chapterId = chapterId;
    request.created = created;
    auto opening = _model->openChapter(request);
    const bool opened = co_await std::move(opening);
    co_return opened;
}

// Callers change a copy and pass it here, so several flags can change with one signal, and an
// unchanged set sends none.
void WritePageVm::publish(const Flags &flags)
{
    if (flags == _flags)
        return;
    _flags = flags;
    emit flagsChanged();
}

void WritePageVm::setHistory(bool canUndo, bool canRedo)
{
    Flags next = _flags;
    next.canUndo = canUndo;
    next.canRedo = canRedo;
    publish(next);
}

void WritePageVm::setShowContentsBar(bool shown)
{
    storeBool(WriteSettingKey::EditorShowContents, shown);
    Flags next = _flags;
    next.contentsVisible = shown;
    publish(next);
}

bool WritePageVm::showPluginBar() const
{
    return kv().optBool(WriteSettingKey::EditorShowPlugin, true);
}

void WritePageVm::setShowPluginBar(bool shown)
{
    storeBool(WriteSettingKey::EditorShowPlugin, shown);
}

QList<SplitArea> WritePageVm::getWeights() const
{
    return SplitWeights::areas(storedContents(), storedPlugin(), _flags.contentsVisible, showPluginBar());
}

void WritePageVm::onWriteSettingChange()
{
    if (_model)
        _model->interactEditing().updateSpeaker();
    emit pageRebuild();
}

void WritePageVm::refreshShortcuts(bool state)
{
    emit shortcutsChanged();
    if (state)
        emit pageRebuild();
}

void WritePageVm::updateSplitWeight()
{
    _areas = getWeights();
    emit splitAreasChanged(*_areas);
}

// Worked out at the first request and then kept; updateSplitWeight and onSplitDragged replace the
// kept list.
const QList<SplitArea> &WritePageVm::splitAreas()
{
    if (!_areas)
        _areas = getWeights();
    return *_areas;
}

void WritePageVm::resetPluginOutlineWeight()
{
    // With this setting off, the width the user chose for the plug-in column is left alone.
    if (!adjustPlugin())
        return;
    storeDouble(WriteSettingKey::EditorSplitPlugin, SplitWeights::outlinePlugin);
    updateSplitWeight();
}

void WritePageVm::resetPluginGeneralWeight()
{
    if (!adjustPlugin())
        return;
    storeDouble(WriteSettingKey::EditorSplitPlugin, SplitWeights::generalPlugin);
    updateSplitWeight();
}

void WritePageVm::onSplitDragged(const QList<double> &weights)
{
    if (weights.isEmpty())
        return;
    // The weights come in column order, so the contents column, when shown, is first and the
    // plug-in column, when shown, is last. A single weight belongs to the centre and is not
    // stored.
    if (_flags.contentsVisible && weights.size() >= 2)
        storeDouble(WriteSettingKey::EditorSplitContents, weights.first());
    if (showPluginBar() && weights.size() >= 2)
        storeDouble(WriteSettingKey::EditorSplitPlugin, weights.last());
    // No splitAreasChanged here, unlike in updateSplitWeight: the new sizes came from the splitter
    // itself.
    _areas = getWeights();
}

void WritePageVm::onWindowResize(int oldWidth, int newWidth)
{
    if (oldWidth <= 0 || newWidth <= 0 || oldWidth == newWidth)
        return;
    // Keeps the side columns at about the same pixel width. A share of 0.21 in a window 1000 wide
    // is 210 pixels; at 1500 wide the scale is 2/3 and the share becomes 0.14, again 210. Hidden
    // columns are rescaled too, so they fit when shown again.
    const double scale = double(oldWidth) / double(newWidth);
    storeDouble(WriteSettingKey::EditorSplitContents, storedContents() * scale);
    storeDouble(WriteSettingKey::EditorSplitPlugin, storedPlugin() * scale);
    if (_flags.contentsVisible || showPluginBar())
        updateSplitWeight();
}

// Search and quick input may be open together, but correction excludes both: opening it closes
// them, and opening either one closes it. The contents and plug-in cases flip their bar instead of
// just showing it.
void WritePageVm::showPanel(PanelName name)
{
    Flags next = _flags;
    switch (name) {
    case PanelName::quickInput:
        next.quickInputVisible = true;
        next.correctMode = false;
        break;
    case PanelName::contents:
        setShowContentsBar(!_flags.contentsVisible);
        emit pageRebuild();
        // Leaves before the publish below, because setShowContentsBar has already published its
        // own copy of the flags.
        return;
    case PanelName::search:
        next.searchMode = true;
        next.correctMode = false;
        break;
    case PanelName::correct:
        next.correctMode = true;
        next.searchMode = false;
        next.quickInputVisible = false;
        break;
    case PanelName::plugin:
        setShowPluginBar(!showPluginBar());
        emit pageRebuild();
        return;
    }
    publish(next);
    emit pageRebuild();
    // The strip takes room from the editor: the caret must not end up under it.
    if (name == PanelName::quickInput && _edit)
        _edit->visibleCaretOnScreen();
}

QCoro::Task<void> WritePageVm::hidePanel(PanelName name)
{
    switch (name) {
    case PanelName::quickInput: {
        Flags next = _flags;
        next.quickInputVisible = false;
        publish(next);
        break;
    }
    case PanelName::contents:
        setShowContentsBar(!_flags.contentsVisible);
        break;
    case PanelName::search: {
        if (_releaseKeyboard) {
            auto releasing = _releaseKeyboard();
            co_await std::move(releasing);
        }
        // The flags are copied after the wait, so changes made while the keyboard was being
        // released are not overwritten with older values.
        Flags next = _flags;
        next.searchMode = false;
        publish(next);
        break;
    }
    case PanelName::correct: {
        Flags next = _flags;
        next.correctMode = false;
        publish(next);
        break;
    }
    case PanelName::plugin:
        setShowPluginBar(!showPluginBar());
        break;
    }
    emit pageRebuild();
}

void WritePageVm::toggleFindPanel()
{
    if (_flags.searchMode)
        detachLogged(hidePanel(PanelName::search), QStringLiteral("WritePageVm.toggleFindPanel"));
    else
        showPanel(PanelName::search);
}

void WritePageVm::setSelectedWords(int words)
{
    if (words == _selectedWords)
        return;
    _selectedWords = words;
    emit selectedWordsChanged(words);
}

void WritePageVm::setSensitiveCount(int count)
{
    // Zero and negative counts both become none, so a step from 0 to -1 sends no signal.
    const std::optional<int> next = count > 0 ? std::optional<int>(count) : std::nullopt;
    if (next == _sensitiveCount)
        return;
    _sensitiveCount = next;
    emit sensitiveCountChanged();
}

void WritePageVm::checkGuide()
{
    // The key is written in dismissGuide and not here, so a guide left undismissed can come up
    // again with a new view model.
    if (_showGuide || kv().containsKey(guideKey))
        return;
    _showGuide = true;
    emit guideChanged();
}

void WritePageVm::dismissGuide()
{
    storeBool(guideKey, true);
    if (!_showGuide)
        return;
    _showGuide = false;
    emit guideChanged();
}

void WritePageVm::onWriteWords(bool typed)
{
    if (typed) {
        // The counters rise with each call, the signals do not: three typed keys before the frame
        // add 3 to both counters but send one wordsTicked and one statTicked.
        ++_wordsTick;
        _wordsTickHeld = true;
    }
    ++_statTick;
    // The counts, the panel's figures and the footer follow once the key's frame is out, once for all
    // the keys that came before.
    if (_ticksHeld)
        return;
    _ticksHeld = true;
    AfterFrame::run(this, [this] {
        // Cleared before the signals go out, so a slot that calls onWriteWords again schedules a
        // new run instead of being swallowed.
        _ticksHeld = false;
        // Reads and clears the mark in one step. Changes that were not typed send statTicked
        // alone.
        if (std::exchange(_wordsTickHeld, false))
            emit wordsTicked();
        emit statTicked();
    });
}

void WritePageVm::onChapterWords(std::int64_t words, std::optional<std::int64_t> chapterId)
{
    // Exactly 10000 words give no warning, 10001 do. Without a chapter id there is none either.
    static constexpr std::int64_t limit = 10000;
    // A chapter warned once is not warned again, and its keys no longer read the setting; a long
    // chapter not yet warned reads it with each key, so a warning turned back on takes effect at once.
    if (words <= limit || !chapterId || _warnedChapterId == chapterId || !WriteSetting::warnContentTooMany())
        return;
    // Holds just the latest warned chapter, so a warning for another one replaces it.
    _warnedChapterId = chapterId;
    emit contentTooMany();
}

void WritePageVm::onWarnAnswer(bool confirmed)
{
    // Refusing turns the warning off in the settings for all chapters; confirming changes nothing.
    if (!confirmed)
        detachLogged(WriteSetting::warnContentTooMany(false), QStringLiteral("WritePageVm.onWarnAnswer"));
}

void WritePageVm::onLazyCount(int lazy)
{
    if (lazy <= 0 || _lazyCount == lazy)
        return;
    // Remembered even while the warning is switched off, so turning it on does not warn until a
    // different count comes. A count of 0 is ignored above and does not reset this.
    _lazyCount = lazy;
    if (WriteSetting::writeLazyWarn())
        emit lazyWarning();
}
