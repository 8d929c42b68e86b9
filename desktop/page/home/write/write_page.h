#pragma once

#include "desktop/page/home/write/background/write_background_painter.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "module/write/session/indicate_status.h"
#include "module/write/write_page_action.h"
#include "widget/page/base_state.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>
#include <utility>

class ConfirmDialog;
class Editor;
class EditController;
class ChapterContentsView;
class ChapterContentsViewVm;
class SaveSyncIndicator;
class QToolButton;
class WriteCenterArea;
class WriteDataProvider;
class WriteShortcutBar;
class WriteFooterBar;
class WriteHeaderBar;
class WriterModel;
class WritePluginView;
class WriteSearchView;
class WriteSplitter;
class QShortcut;
class WriteQuickInputStrip;
class WriteCorrectView;

// The writing page ("/write_page"): the header across the top and, below it, the contents column,
// the centre area with the editor and its bars, and the plug-in panel, in one split view whose
// column widths the author drags and the page remembers. The writing tools reach its panels.
class WritePage
    : public StateOf<WritePageVm>
    , public WritePageAction
{
    Q_OBJECT

public:
    static inline const QString route = QStringLiteral("/write_page");
    static constexpr int dividerWidth = 11;

    // Opens the page for the request; completes when the page is left.
    static QCoro::Task<QVariant> go(WriteChapterParam param);

    // Opened by its route with the request as route data, or with the request given here.
    explicit WritePage(std::optional<WriteChapterParam> param = std::nullopt, QWidget *parent = nullptr);
    ~WritePage() override;

    EditController *editController() const;
    Editor *editor() const { return _editor; }
    WriteHeaderBar *header() const { return _header; }
    WriteFooterBar *footer() const { return _footer; }
    WriteCenterArea *centerArea() const { return _center; }
    WriteSearchView *searchView() const;
    WriteQuickInputStrip *quickInputStrip() const;
    // The proof-reading panel while it is shown.
    WriteCorrectView *correctView() const;
    WritePluginView *pluginView() const { return _plugin; }
    QWidget *contentsArea() const { return _contents; }
    ChapterContentsView *contentsView() const { return _contentsView; }
    SaveSyncIndicator *saveIndicator() const { return _indicator; }
    WriteSplitter *splitter() const { return _splitter; }
    // The collapse buttons: on their column's divider while it is shown, at the centre area's edge
    // while it is hidden.
    QToolButton *contentsToggle() const { return _contentsToggle; }
    QToolButton *pluginToggle() const { return _pluginToggle; }
    // What lies behind the whole page (the stored background).
    const WriteBackgroundPainter &backdrop() const { return _backdrop; }
    QWidget *headerLine() const { return _headerLine; }

    // The feature toolbars (none while a list is empty) and the data their icons draw.
    WriteShortcutBar *headerShortcuts() const;
    WriteShortcutBar *footerShortcuts() const;
    WriteDataProvider *writeDataProvider() const { return _provider; }
    // The key combinations bound in the editor area, in binding order.
    QList<QShortcut *> editorKeys() const { return _editorKeys; }

    void rebuild() override;

    // The panel host of the writing tools.
    void showPanel(PanelName name) override;
    QCoro::Task<void> hidePanel(PanelName name) override;
    void updatePanel() override;

    // Escape leaves full screen.
    bool escape() override;

protected:
    BaseViewModel *createVM() override;
    void initState() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildPage();
    void buildContents(bool background);
    // The contents tree's entries that open the volume and chapter dialogs.
    void registerVolumeDialogs(ChapterContentsViewVm *contentsVm);
    void applyLayout();
    // The background, the panels over it, the header's choosers, the plug-in panel's boxes and the
    // editor's text, all from the stored settings.
    void applySettings();
    void applySplitAreas(const QList<SplitArea> &areas);
    void updateFooter();
    // The footer, the save state and the panel's figures, after the frame being drawn.
    void updateFiguresAfterFrame();
    // Shows or removes the one-time guide tip as the view model says.
    void updateGuide();
    // Takes the editor to a marked sensitive word.
    void visitSensitive();
    void updateBottomPanel(bool force);
    // Both toolbars from the stored lists, with new slots.
    void buildShortcuts();
    void updateWriteData();
    // Ctrl+F, the save, layout and divider hotkeys and the quick-input keys; a combination that an
    // earlier one already holds is left out.
    void bindEditorKeys();
    static QCoro::Task<> openSetting(QPointer<WritePage> page);
    void insertPhrase(const QString &phrase);
    void warnContentTooMany();
    static QCoro::Task<> answerWarning(ConfirmDialog *dialog, QPointer<WritePageVm> pageVm);
    static QCoro::Task<> flushOnWindowClose(QPointer<EditController> controller, QPointer<WriterModel> book);
    bool hasBackground() const;

    std::optional<WriteChapterParam> _param;
    WriteBackgroundPainter _backdrop;
    EditController *_controller;
    SaveSyncIndicator *_indicator = nullptr;
    // What the indicator was last given: its status, and whether the program runs alone.
    using IndicatorShown = std::pair<std::optional<IndicateStatus>, bool>;
    std::optional<IndicatorShown> _indicatorShown;
    ChapterContentsView *_contentsView = nullptr;
    Editor *_editor = nullptr;
    WriteHeaderBar *_header = nullptr;
    QWidget *_headerLine = nullptr;
    WriteSplitter *_splitter = nullptr;
    QWidget *_contents = nullptr;
    WriteCenterArea *_center = nullptr;
    WriteFooterBar *_footer = nullptr;
    WritePluginView *_plugin = nullptr;
    // Whether the last layout showed the plug-in panel (none before the first).
    std::optional<bool> _pluginLaidOut;
    QToolButton *_contentsToggle = nullptr;
    QToolButton *_pluginToggle = nullptr;
    QList<QShortcut *> _editorKeys;
    WriteDataProvider *_provider = nullptr;
    int _windowWidth = 0;
    // The proof-reading panel's height: the overview's until a proof-read has finished.
    int _correctPanelHeight = 74;
    // A started proof-reading panel put aside while the find bar or the quick-input strip is shown:
    // its paid job runs on and its results come back with it.
    QPointer<WriteCorrectView> _keptCorrect;
    bool _applyingSplit = false;
    // Whether the figures' update waits for the frame being drawn.
    bool _figuresHeld = false;
    // The background the quick-input strip was built with.
    std::optional<bool> _stripBackground;
};
