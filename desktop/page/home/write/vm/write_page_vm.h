#pragma once

#include "module/write/engine/write_engine.h"
#include "module/write/write_data.h"
#include "module/write/write_param.h"
#include "page/base_view_model.h"
#include "panel_name.h"
#include "split_weights.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ChapterActionDelegate;
class EditActions;
class OutlineActionDelegate;
class SessionEditor;
class WriterModel;

// The logic of the writing page: which panels show, the widths of its columns, the word figures of
// its bars and the ticks the live counters follow.
class WritePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    // The state the page layout and the toolbar icons read (the open request is filled in by
    // writeData).
    using Flags = WriteData;

    // The page's open request and its editor; the open book is made over them.
    WritePageVm(WriteChapterParam param = {}, SessionEditor *editor = nullptr, QObject *parent = nullptr);
    ~WritePageVm() override;

    const WriteChapterParam &param() const { return _param; }
    WriterModel *writerModel() const { return _model.get(); }

    // The page's editor and its chapter and outline hooks for the writing tools: the delegates serve
    // this page's book; all are mounted on the feature engine when the page is ready.
    void setActions(EditActions *edit, std::unique_ptr<ChapterActionDelegate> chapterAction,
        std::unique_ptr<OutlineActionDelegate> outlineAction);
    WriteEngine &engine() { return _engine; }
    // The page's chapter hooks (none before setActions).
    ChapterActionDelegate *chapterAction() const { return _chapterAction.get(); }
    // What the toolbar icons draw: the request of the article shown and the page's flags.
    WriteData writeData() const;

    // Mounts the writing tools, then loads the book and opens the page's chapter.
    void ready() override;
    void dispose() override;
    // Adds a phrase to the book's quick inputs; a refused phrase shows its toast and gives false.
    QCoro::Task<bool> createQuickInput(QString phrase);
    QStringList quickInputs() const;

    // The contents tree created a chapter: open it in the editor.
    // `created`: the author has just made the chapter, which opens ready to be named.
    QCoro::Task<bool> openChapter(std::int64_t volumeId, std::int64_t chapterId, bool created = false);

    const Flags &flags() const { return _flags; }
    void setHistory(bool canUndo, bool canRedo);

    // The contents tree: shown flag, stored.
    bool showContentsBar() const { return _flags.contentsVisible; }
    void setShowContentsBar(bool shown);
    // The plug-in panel: shown flag, stored.
    bool showPluginBar() const;
    void setShowPluginBar(bool shown);

    // The columns from the stored weights; updateSplitWeight publishes them.
    QList<SplitArea> getWeights() const;
    void updateSplitWeight();
    const QList<SplitArea> &splitAreas();
    // The plug-in panel's width for the outline (and word-race) tab, and for the general tab, when
    // the panel adapts its width.
    void resetPluginOutlineWeight();
    void resetPluginGeneralWeight();
    // The author dragged a divider: the shares of the shown columns, in order.
    void onSplitDragged(const QList<double> &weights);
    // The window changed width: the side columns keep their width in pixels.
    void onWindowResize(int oldWidth, int newWidth);

    // The panel host of the writing tools. Showing the quick-input strip scrolls the caret into view.
    void showPanel(PanelName name);
    // Hiding the find bar first waits until `releaseKeyboard` completes (the editor gave up the
    // keyboard).
    QCoro::Task<void> hidePanel(PanelName name);
    void updatePanel() { emit pageRebuild(); }
    void toggleFindPanel();
    // Set by the page: how the editor gives up the keyboard.
    void setReleaseKeyboard(std::function<QCoro::Task<void>()> release)
    {
        _releaseKeyboard = std::move(release);
    }

    // Set by the page: its editor counts the typing speed again in the stored unit.
    void setResetWriteSpeed(std::function<void()> reset) { _resetWriteSpeed = std::move(reset); }
    void resetWriteSpeed()
    {
        if (_resetWriteSpeed)
            _resetWriteSpeed();
    }

    // Live figures of the bars.
    int selectedWords() const { return _selectedWords; }
    void setSelectedWords(int words);
    std::optional<int> sensitiveCount() const { return _sensitiveCount; }
    void setSensitiveCount(int count);
    // The one-time guide tip: shown until the author dismissed it once.
    static inline const QString guideKey = QStringLiteral("GuideVersion106");
    bool showGuide() const { return _showGuide; }
    // Shows the tip when it was never dismissed.
    void checkGuide();
    // "知道了": the tip goes and stays away.
    void dismissGuide();
    int wordsTick() const { return _wordsTick; }
    int statTick() const { return _statTick; }
    // The editor's writing clock reported: typed words changed the count (true) or the clock ticked.
    void onWriteWords(bool typed);

    // A write setting changed: the read-while-typing speaker follows it, and the page is rebuilt.
    void onWriteSettingChange();
    // The hotkeys or the quick-input modifier changed: the page binds its keys again, and is rebuilt
    // when `state` is true.
    void refreshShortcuts(bool state = true);

    // The open chapter's word count changed: past 10,000 words the author is warned once per chapter
    // (while the warning is on). Outlines are never warned about.
    void onChapterWords(std::int64_t words, std::optional<std::int64_t> chapterId);
    // The author's answer to that warning: anything but the confirm turns it off.
    void onWarnAnswer(bool confirmed);
    // The editor's idle count; a new count above 0 warns while the idle warning is on.
    void onLazyCount(int lazy);

signals:
    // The book is gone (deleted or trashed, here or on another device): the page closes.
    void bookGone();
    // The figures of the bars changed (book or chapter words, fee, save state).
    void figuresChanged();
    void quickInputsChanged();
    void contentTooMany();
    void lazyWarning();
    void flagsChanged();
    void splitAreasChanged(const QList<SplitArea> &areas);
    void pageRebuild();
    void shortcutsChanged();
    void selectedWordsChanged(int words);
    void sensitiveCountChanged();
    void guideChanged();
    void wordsTicked();
    void statTicked();

private:
    void publish(const Flags &flags);

    WriteChapterParam _param;
    WriteEngine _engine;
    EditActions *_edit = nullptr;
    std::unique_ptr<ChapterActionDelegate> _chapterAction;
    std::unique_ptr<OutlineActionDelegate> _outlineAction;
    std::unique_ptr<WriterModel> _model;
    Flags _flags;
    std::optional<QList<SplitArea>> _areas;
    std::function<QCoro::Task<void>()> _releaseKeyboard;
    std::function<void()> _resetWriteSpeed;
    int _selectedWords = 0;
    std::optional<int> _sensitiveCount;
    bool _showGuide = false;
    std::optional<std::int64_t> _warnedChapterId;
    std::optional<int> _lazyCount;
    int _wordsTick = -1;
    int _statTick = -1;
    // Ticks counted whose signals wait for the key's frame to go out.
    bool _ticksHeld = false;
    bool _wordsTickHeld = false;
};
