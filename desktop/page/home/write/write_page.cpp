/*
 * Runs the book-writing page: a header over three resizable columns (contents tree, editor,
 * plug-in panel), with an optional find bar and one bottom panel around the editor. The view model
 * holds the flags, column weights and phrase list; its signals lead to methods that fit the
 * existing widgets to that state. Start-up wires the editor controller to the view model, builds
 * the widgets, connects them and only then opens the chapter. Callbacks that can outlive the page
 * hold guarded pointers and check them when they run. Work that reads chapters from the store
 * first waits for the editor's text to be saved.
 */
#include "desktop/page/home/write/write_page.h"

#include "desktop/page/home/bookshelf/book_preview_page.h"
#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/contents/chapter_contents_view.h"
#include "desktop/page/home/write/desktop_edit_controller.h"
#include "desktop/page/home/write/feature/desktop_chapter_action.h"
#include "desktop/page/home/write/feature/desktop_outline_action.h"
#include "desktop/page/home/write/feature/write_data_provider.h"
#include "desktop/page/home/write/feature/write_features.h"
#include "desktop/page/home/write/feature/write_fullscreen.h"
#include "desktop/page/home/write/history/chapter_history_page.h"
#include "desktop/page/home/write/history/chapter_trash_page.h"
#include "desktop/page/home/write/outline/book_composing_dialog.h"
#include "desktop/page/home/write/outline/write_words_info_dialog.h"
#include "desktop/page/home/write/proof/write_correct_view.h"
#include "desktop/page/home/write/setting/write_setting_dialog.h"
#include "desktop/page/home/write/vm/quick_input_rule.h"
#include "desktop/page/home/write/vm/write_words_text.h"
#include "desktop/page/home/write/volumes/book_volume_info_dialog.h"
#include "desktop/page/home/write/volumes/chapter_batch_dialog.h"
#include "desktop/page/home/write/volumes/chapter_export_dialog.h"
#include "desktop/page/home/write/volumes/chapter_name_format_dialog.h"
#include "desktop/page/home/write/volumes/chapter_volume_dialog.h"
#include "desktop/page/home/write/write_center_area.h"
#include "desktop/page/home/write/write_footer_bar.h"
#include "desktop/page/home/write/write_guide_tip.h"
#include "desktop/page/home/write/write_header_bar.h"
#include "desktop/page/home/write/write_plugin_view.h"
#include "desktop/page/home/write/write_quick_input_strip.h"
#include "desktop/page/home/write/write_search_view.h"
#include "desktop/page/home/write/write_sensitive_badge.h"
#include "desktop/page/home/write/write_shortcut_bar.h"
#include "desktop/page/home/write/write_splitter.h"
#include "desktop/tool/sound/sound_player.h"
#include "model/sync_status/sync_island_model.h"
#include "module/account/master.h"
#include "module/book/chapter_manager.h"
#include "module/hotkey/hotkeys.h"
#include "module/sound/sound_effect.h"
#include "module/write/app_write_words_env.h"
#include "module/write/engine/module_composing.h"
#include "module/write/feature/write_insert_divider.h"
#include "module/write/sensitive/simple_sensitive_detector.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_setting.h"
#include "module/write/write_shortcut_manager.h"
#include "module/write/write_words_collector.h"
#include "tool/app/app_services.h"
#include "tool/app/window_close_callbacks.h"
#include "tool/event/after_frame.h"
#include "tool/log/common_log.h"
#include "tool/resource/app_font_manager.h"
#include "tool/route/routes.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/display/themed_text.h"
#include "widget/editor/caretmend.h"
#include "widget/editor/edit_controller.h"
#include "widget/editor/editor.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"
#include "widget/sync_status/save_sync_indicator.h"

#include <QFrame>
#include <QKeySequence>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The write font ("system": the platform's default).
QString writeFontFamily()
{
    // Nothing stored and "system" both end as an empty string, so the editor is handed a single
    // value for "no family chosen".
    const QString family = loadWriteFontFamily().value_or(QString());
    return family == QStringLiteral("system") ? QString() : family;
}

// Makes one of the two arrow buttons that hide or show a side column. The icon is looked up again
// among the button's children when pointCollapse() turns it.
QToolButton *collapseButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(12, 24);
    // Not the divider's resize cursor while it rides on one.
    button->setCursor(Qt::PointingHandCursor);
    GlyphIcon::onButton(button, Glyphs::chevronLeft, 12, [] { return themes::colorIconActivate(); });
    return button;
}

// Points the collapse button's arrow towards where its column goes.
void pointCollapse(QToolButton *button, bool left)
{
    // A button without a glyph icon is left as it is.
    if (auto *icon = button->findChild<GlyphIcon *>())
        icon->setGlyph(left ? Glyphs::chevronLeft : Glyphs::chevronRight);
}

} // namespace

// Opens the page through the router. The chapter to open travels as the route's data, and
// createVM() unpacks it again from pageData(); the result is whatever the route returns once it is
// over.
QCoro::Task<QVariant> WritePage::go(WriteChapterParam param)
{
    auto opening = Routes::routeTo(route, QVariant::fromValue(param));
    QVariant result = co_await std::move(opening);
    co_return result;
}

// Only the controller is made here; the widgets wait for initState(), so until then the column,
// header and footer pointers have nothing to point at. The controller is a child of the page and
// therefore still exists while the destructor's body takes the editor apart.
WritePage::WritePage(std::optional<WriteChapterParam> param, QWidget *parent)
    : StateOf<WritePageVm>(parent)
    , _param(param)
    , _backdrop(this)
    , _controller(new DesktopEditController([this](int) { updateWriteData(); }, {}, this))
{
    markAsPage();
    setObjectName(QStringLiteral("WritePage"));
    _controller->setSensitiveDetectorFactory([] { return std::make_shared<SimpleSensitiveDetector>(); });
}

// The teardown is done by hand because Qt deletes child widgets only in the base destructor, after
// this class's own members are gone, and in the order of its child list rather than the order
// needed here.
WritePage::~WritePage()
{
    // The plug-in panel and the find bar let go of the editor before it goes; the open book ends
    // before the editor unbinds its sessions.
    delete _plugin;
    _plugin = nullptr;
    // The centre area exists only after buildPage(), so a page destroyed before it started skips
    // this step.
    if (_center)
        _center->setFindBar(nullptr);
    disposeState();
    delete _editor;
    _editor = nullptr;
    // Comes last: with the editor deleted, no widget is drawing or editing the sessions that are
    // dropped here. The controller itself goes later, with the page's other children.
    _controller->clearSessions();
}

EditController *WritePage::editController() const
{
    return _controller;
}

// The centre area has one place at the bottom, shared by the quick-input strip and the
// proof-reading panel. The cast tells which one is in it; null means the other one, or none.
WriteQuickInputStrip *WritePage::quickInputStrip() const
{
    return _center ? qobject_cast<WriteQuickInputStrip *>(_center->bottomPanel()) : nullptr;
}

WriteCorrectView *WritePage::correctView() const
{
    return _center ? qobject_cast<WriteCorrectView *>(_center->bottomPanel()) : nullptr;
}

WriteSearchView *WritePage::searchView() const
{
    return _center ? qobject_cast<WriteSearchView *>(_center->findBar()) : nullptr;
}

// The chapter to open is taken from the constructor if it was given there, else from the route's
// data, else it stays a default parameter. Page data of another type counts as no data.
BaseViewModel *WritePage::createVM()
{
    WriteChapterParam param;
    if (_param)
        param = *_param;
    else if (const QVariant data = pageData(); data.canConvert<WriteChapterParam>())
        param = data.value<WriteChapterParam>();
    auto *pageVm = new WritePageVm(param, _controller);
    pageVm->setActions(_controller, std::make_unique<DesktopChapterAction>(_controller),
        std::make_unique<DesktopOutlineAction>());
    // "导出备份" of the cannot-sync dialog exports that chapter (an outline has no export).
    if (WriterModel *model = pageVm->writerModel()) {
        // The model keeps this callback, so the controller is held by a guarded pointer. For an
        // outline session the cast yields null and nothing is exported.
        model->exportArticle = [controller = QPointer<EditController>(_controller)](ArticleSession *session) {
            if (auto *chapter = qobject_cast<ChapterSession *>(session))
                detachLogged(
                    DesktopChapterAction::exportChapter(controller, QPointer<ChapterSession>(chapter)),
                    QStringLiteral("WritePage.exportArticle"));
        };
    }
    return pageVm;
}

// Asked anew at each call and not cached, which lets applySettings() notice a background that was
// changed while the page is open.
bool WritePage::hasBackground() const
{
    return WriteBackground::hasBackground();
}

// The order matters: the controller's listeners are set before the editor exists, the widgets are
// built before the connections that use the centre area, and the model starts last, when the
// signals it may send have their receivers.
void WritePage::initState()
{
    WritePageVm *pageVm = vm();
    // There is no suspension point before the co_return, so the keyboard is dealt with in one go;
    // the task form only fits the type the view model expects.
    pageVm->setReleaseKeyboard([controller = QPointer<EditController>(_controller)]() -> QCoro::Task<void> {
        if (controller)
            controller->hideKeyboard();
        co_return;
    });
    pageVm->setResetWriteSpeed([controller = QPointer<EditController>(_controller)] {
        if (controller)
            controller->resetWriteSpeed();
    });
    _controller->setSelectChangeListener([pageVm](int words) { pageVm->setSelectedWords(words); });
    QPointer<EditController> controller(_controller);
    // Each report is passed on twice: first that words were written, then the controller's current
    // lazy figure, which needs the controller to be alive still.
    _controller->setWriteWordsListener([pageVm, controller](bool typed) {
        pageVm->onWriteWords(typed);
        if (controller)
            pageVm->onLazyCount(controller->writeLazy());
    });
    _controller->setHistoryListener([pageVm](bool undo, bool redo) { pageVm->setHistory(undo, redo); });
    _controller->setSensitiveListener([pageVm](int count) { pageVm->setSensitiveCount(count); });
    // The provider belongs to the page and starts with the current data; updateWriteData() later
    // puts newer data into it.
    _provider = new WriteDataProvider(this, pageVm->writeData());
    pageVm->engine().mountPageAction(this);
    WriteFeatures::buildWriteFeature();
    // The chapter's row is read while the widgets are made; it binds once the editor exists.
    if (WriterModel *model = pageVm->writerModel())
        model->readAhead();
    buildPage();
    connect(pageVm, &WritePageVm::pageRebuild, this, &WritePage::rebuild);
    // Qt calls the slots of one signal in the order they were connected, so a flag change lays the
    // page out first and hands the new data to the provider afterwards.
    connect(pageVm, &WritePageVm::flagsChanged, this, &WritePage::applyLayout);
    connect(pageVm, &WritePageVm::flagsChanged, this, &WritePage::updateWriteData);
    connect(pageVm, &WritePageVm::figuresChanged, this, &WritePage::updateFiguresAfterFrame);
    connect(pageVm, &WritePageVm::splitAreasChanged, this, &WritePage::applySplitAreas);
    connect(pageVm, &WritePageVm::selectedWordsChanged, this, &WritePage::updateFooter);
    connect(pageVm, &WritePageVm::wordsTicked, this, &WritePage::updateFooter);
    connect(pageVm, &WritePageVm::bookGone, this, [this] { backAsync(); });
    connect(pageVm, &WritePageVm::contentTooMany, this, &WritePage::warnContentTooMany);
    connect(pageVm, &WritePageVm::lazyWarning, this, [] {
        auto *prompt = new PromptDialog(
            {QStringLiteral("你又在摸鱼了"), QStringLiteral("啾啾啾，今天的稿子写完了吗？还不赶紧去码字！")},
            QStringLiteral("我马上写"));
        detachLogged(prompt->show(), QStringLiteral("WritePage.lazyWarning"));
    });
    if (WriterModel *model = pageVm->writerModel()) {
        QPointer<WriterModel> book(model);
        // Outlines report words through the same signal. For them the chapter id is left empty, so
        // their count is not booked under some chapter.
        connect(model, &WriterModel::editWordsChanged, this, [pageVm, book](std::int64_t words) {
            auto *chapter = book ? qobject_cast<ChapterSession *>(book->sessionOpt()) : nullptr;
            pageVm->onChapterWords(
                words, chapter ? std::optional<std::int64_t>(chapter->editId()) : std::nullopt);
        });
    }
    // Closing the window saves what the editor holds and files the typing gathered on this page first.
    QPointer<WriterModel> book(pageVm->writerModel());
    // The callback captures only guarded pointers and not the page, because saving is asynchronous
    // and the page may be gone before it ends.
    WindowCloseCallbacks::add(this, [controller, book]() { return flushOnWindowClose(controller, book); });
    // Both the shortcuts and the strip are built from the phrase list, so both are made again. The
    // strip is forced, as its own staleness check looks only at the font size.
    connect(pageVm, &WritePageVm::quickInputsChanged, this, [this] {
        bindEditorKeys();
        updateBottomPanel(true);
    });
    connect(pageVm, &WritePageVm::shortcutsChanged, this, &WritePage::bindEditorKeys);
    connect(pageVm, &WritePageVm::sensitiveCountChanged, this,
        [this] { _center->setSensitiveCount(vm()->sensitiveCount()); });
    connect(_center->sensitiveBadge(), &WriteSensitiveBadge::clicked, this, &WritePage::visitSensitive);
    connect(pageVm, &WritePageVm::guideChanged, this, &WritePage::updateGuide);
    // The writing features are built (above): the tip tells of the newer ones until dismissed.
    pageVm->checkGuide();
    // Called directly too, so that the tip matches the flag from the start even if the check above
    // sent no signal.
    updateGuide();

    bindEditorKeys();
    applyLayout();
    // The chapter opens while the page is laid out and shown, beside the contents rows (whose read
    // the tree started as it was made).
    if (WriterModel *model = pageVm->writerModel())
        model->start();
}

// Saves the open book first and then writes out the gathered typing. The pointers are taken by
// value, so they live in the coroutine's frame across the waits.
QCoro::Task<> WritePage::flushOnWindowClose(QPointer<EditController> controller, QPointer<WriterModel> book)
{
    if (book) {
        auto saving = book->saveAll();
        co_await std::move(saving);
    }
    // Checked after the wait above and not before it: the controller may have been destroyed while
    // the book was being saved.
    if (!controller)
        co_return;
    // An empty optional means there is no writing out to wait for.
    std::optional<QCoro::Task<void>> flushing = controller->flushWriteWords();
    if (flushing)
        co_await std::move(*flushing);
}

// Here the cancel button means "do not remind me again", so the answer carries a choice. With
// barrierDismissible off, a click beside the dialog does not count as one.
void WritePage::warnContentTooMany()
{
    StandardDialogOptions options;
    options.btnCancel = QStringLiteral("不再提醒");
    options.btnConfirm = QStringLiteral("知道了");
    options.barrierDismissible = false;
    auto *dialog = new ConfirmDialog(
        {QStringLiteral("字数过多"),
            QStringLiteral("章节内容过多，建议单章字数不超过1w字，字数过多易导致软件卡顿等问题。")},
        options);
    detachLogged(
        answerWarning(dialog, QPointer<WritePageVm>(vm())), QStringLiteral("WritePage.warnContentTooMany"));
}

QCoro::Task<> WritePage::answerWarning(ConfirmDialog *dialog, QPointer<WritePageVm> pageVm)
{
    auto asking = dialog->showSafe();
    const bool confirmed = co_await std::move(asking);
    // The page can be closed while the dialog is open; the answer is then dropped.
    if (pageVm)
        pageVm->onWarnAnswer(confirmed);
}

// Builds the widgets once. Later changes of theme, background or settings go through
// applySettings() and applyLayout(), which adjust these same widgets.
void WritePage::buildPage()
{
    const bool background = hasBackground();
    // The contents tree is made first, so that the read of the book's rows it starts runs while the
    // rest of the page is built; it joins its column below (where the tab order wants it).
    buildContents(background);
    // The column lies on the chosen background (painted by the page itself).
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new WriteHeaderBar(
        background, [] { Routes::routeBack(); }, [this] { vm()->onWriteSettingChange(); }, this);
    column->addWidget(_header);
    _header->addEntry(Glyphs::settings, QStringLiteral("设置"), [this] {
        detachLogged(openSetting(QPointer<WritePage>(this)), QStringLiteral("WritePage.openSetting"));
    });
    _indicator = new SaveSyncIndicator;
    _indicator->setObjectName(QStringLiteral("SaveIndicator"));
    _indicator->setAccessibleName(QStringLiteral("同步空间"));
    _indicator->setCursor(Qt::PointingHandCursor);
    // Stays hidden until updateFooter() finds a status to show.
    _indicator->hide();
    // While anything waits or failed, a tap opens the sync space; a synced state does nothing.
    connect(_indicator, &SaveSyncIndicator::tapped, this, [this] {
        if (_indicator->status() != IndicateStatus::synced && SyncIslandModel::hooks().gotoSyncCloud)
            SyncIslandModel::hooks().gotoSyncCloud();
    });
    _header->setIndicator(_indicator);
    auto *line = ThemedText::divider(this, [] { return themes::colorDialogDivider(); });
    line->setObjectName(QStringLiteral("HeaderLine"));
    line->setVisible(!background);
    _headerLine = line;
    column->addWidget(line);

    _splitter = new WriteSplitter(this);
    _splitter->setHandleWidth(dividerWidth);
    // Dragging a divider stops at a column's minimum width. A side column disappears only through
    // its toggle button or the view model's flags.
    _splitter->setChildrenCollapsible(false);
    column->addWidget(_splitter, 1);

    // The contents tree of the book takes this column.
    _contents = new QWidget(_splitter);
    _contents->setObjectName(QStringLiteral("ContentsArea"));
    _contents->setMinimumWidth(SplitWeights::contentsMinSize);
    auto *contentsLayout = new QVBoxLayout(_contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    // The order in which the columns are added is fixed: contents 0, centre 1, plug-in 2.
    // applySplitAreas() and the divider buttons in applyLayout() rely on these numbers.
    _splitter->addWidget(_contents);
    // Without a writer model there is no tree, and the column stays empty.
    if (_contentsView)
        contentsLayout->addWidget(_contentsView);

    _center = new WriteCenterArea(_splitter);
    _splitter->addWidget(_center);
    // The typing of each day goes to this device's typing record, which the writing figures read.
    _editor = new Editor(_controller, [](const QDateTime &day) -> std::shared_ptr<WriteWordsSink> {
        return WriteWordsCollector::create(day, appWriteWordsEnv());
    });
    // The input method's windows follow the caret through the caret plug-in, when it is loaded.
    _editor->setCaretmend(new Caretmend(AppServices::instance().caretChannel.get(), _editor));
    // Typing sounds when they are on as the page opens.
    if (SoundEffect::isEnableSoundEffect())
        _center->setEditor(new SoundPlayer(_editor));
    else
        _center->setEditor(_editor);
    _footer = new WriteFooterBar(background, [this] { WriteWordsInfoDialog::showFor(_controller); });
    _center->setFooter(_footer);
    _center->setHasBackground(background);

    _plugin = new WritePluginView(background, vm(), _controller, _splitter);
    _plugin->setMinimumWidth(SplitWeights::pluginMinSize);
    _plugin->start();
    _splitter->addWidget(_plugin);
    // Index 1 is the centre. It alone gets a stretch factor, so Qt gives it the spare width
    // whenever no explicit sizes are being set.
    _splitter->setStretchFactor(1, 1);

    _contentsToggle = collapseButton(this);
    _contentsToggle->setObjectName(QStringLiteral("ContentsToggle"));
    _contentsToggle->setToolTip(QStringLiteral("目录"));
    _contentsToggle->setAccessibleName(QStringLiteral("目录"));
    _pluginToggle = collapseButton(this);
    _pluginToggle->setObjectName(QStringLiteral("PluginToggle"));
    _pluginToggle->setToolTip(QStringLiteral("插件"));
    _pluginToggle->setAccessibleName(QStringLiteral("插件"));
    // The flag is changed first, then the weights are worked out, and rebuild() comes last because
    // its applyLayout() reads both.
    connect(_contentsToggle, &QToolButton::clicked, this, [this] {
        vm()->setShowContentsBar(!vm()->showContentsBar());
        vm()->updateSplitWeight();
        rebuild();
    });
    connect(_pluginToggle, &QToolButton::clicked, this, [this] {
        vm()->setShowPluginBar(!vm()->showPluginBar());
        vm()->updateSplitWeight();
        rebuild();
    });
    // Turns a drag into shares of the visible width. Sizes set by applySplitAreas() are skipped,
    // or a mere layout pass would be stored as the author's own choice.
    connect(_splitter, &QSplitter::splitterMoved, this, [this] {
        if (_applyingSplit)
            return;
        const QList<int> sizes = _splitter->sizes();
        double total = 0;
        QList<double> shown;
        for (int i = 0; i < sizes.size(); ++i) {
            if (_splitter->widget(i)->isVisible())
                total += sizes.at(i);
        }
        // No visible column has any width yet: there is nothing to share out, and the division
        // below would be by zero.
        if (total <= 0)
            return;
        // Hidden columns are left out of the list, so its length varies. Widths of 200, 600 and
        // 200 give 0.2, 0.6, 0.2; with the contents hidden, 750 and 250 give just 0.75 and 0.25.
        for (int i = 0; i < sizes.size(); ++i) {
            if (_splitter->widget(i)->isVisible())
                shown.append(sizes.at(i) / total);
        }
        vm()->onSplitDragged(shown);
    });
    // These three fill the finished widgets for the first time, so they have to stay after the
    // header, footer, columns and editor have been made.
    updateFooter();
    buildShortcuts();
    applySettings();
}

// Pushes the current theme, background and text settings into the widgets already there. It runs
// at the end of buildPage() and again at each rebuild(), so every step must be repeatable without
// piling up.
void WritePage::applySettings()
{
    if (!_center)
        return;
    const bool background = hasBackground();
    // The page keeps the theme's background under the translucent decoration, mixed into one fill
    // by its own paint.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, themes::colorBackground());
    setPalette(palette);
    // Qt would otherwise fill the widget with the palette's window colour before paintEvent()
    // draws the backdrop.
    setAutoFillBackground(false);
    _backdrop.setUnder(themes::colorBackground());
    // Its own paint covers it whole over an opaque theme colour: nothing beneath is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, themes::colorBackground().alpha() == 255);
    _backdrop.setBackground(WriteBackground::displayBackground(WriteBackground::nightBackground()));
    const QColor panel = WriteBackground::panelColour(background);
    WriteBackground::fillPanel(_header, panel);
    WriteBackground::fillPanel(_contents, panel);
    WriteBackground::fillPanel(_plugin, panel);
    _footer->setPanel(background, panel);
    if (WriteSearchView *bar = searchView())
        bar->setBarColour(panel);
    _headerLine->setVisible(!background);
    // With a background chosen, neither the header line nor the column dividers are drawn; an
    // empty colour stands for "no line".
    _splitter->setLineColor(background ? std::nullopt : std::optional<QColor>(themes::colorDialogDivider()));
    _header->refresh(background);
    _center->setHasBackground(background);
    if (_contentsView)
        _contentsView->setBackground(background);
    _plugin->refresh(background);
    // The strip draws its divider only without a background.
    if (_stripBackground && *_stripBackground != background)
        updateBottomPanel(true);
    // Empty on the first pass, so that pass only remembers the value. Later passes build the strip
    // again only if a background was added or removed in between.
    _stripBackground = background;
    // Over the night theme's own background the text takes the theme's colours, whatever the author chose.
    _editor->setThemeColour(WriteBackground::nightBackground());
    // Worked out after setThemeColour() because it is derived from the text colour then in force;
    // the other way round it would follow the previous colour.
    std::optional<EditorColors::TextShadow> shadow;
    if (const std::optional<FontShadow> stored = WriteSetting::fontShadow()) {
        const FontShadow::Shadow drawn = stored->getShadow(_editor->textColour());
        shadow = EditorColors::TextShadow {drawn.color, drawn.blurRadius, drawn.offset};
    }
    // With no stored shadow the value is empty, which also takes away one set on an earlier pass.
    _editor->setTextShadow(shadow);
    // Restyles every open area with the other text settings.
    _editor->setFontFamily(writeFontFamily());
}

// Tells the view model after the dialog has closed, whether or not anything was changed in it. The
// page is checked again then, as it may have been closed meanwhile.
QCoro::Task<> WritePage::openSetting(QPointer<WritePage> page)
{
    auto showing = WriteSettingDialog::showOn(WriteSettingDialog::basic);
    co_await std::move(showing);
    if (page)
        page->vm()->onWriteSettingChange();
}

WriteShortcutBar *WritePage::headerShortcuts() const
{
    return _header ? qobject_cast<WriteShortcutBar *>(_header->shortcutBar()) : nullptr;
}

WriteShortcutBar *WritePage::footerShortcuts() const
{
    return _footer ? qobject_cast<WriteShortcutBar *>(_footer->shortcutBar()) : nullptr;
}

// Makes both shortcut bars anew from the stored choice. An area without shortcuts gets a null bar
// in place of an empty one, which also removes the bar it had before.
void WritePage::buildShortcuts()
{
    if (!_header || !_footer)
        return;
    QPointer<WritePageVm> pageVm(vm());
    // Shared by both bars. It looks up the view model when a shortcut is used, and the feature's
    // id goes into the log text so a failure can be traced to it.
    auto run = [pageVm](const WriteFeaturePtr &feature) {
        if (pageVm)
            detachLogged(
                pageVm->engine().execute(feature), QStringLiteral("WritePage.execute ") + feature->id);
    };
    const QList<std::shared_ptr<Shortcut>> header = WriteShortcutManager::getShortcuts(DisplayArea::header);
    // Made inside their bars, so that the icons find the page's data when they are built.
    _header->setShortcutBar(header.isEmpty()
            ? nullptr
            : new WriteShortcutBar(header, this, run, WriteHeaderBar::barHeight, _header));
    const QList<std::shared_ptr<Shortcut>> footer = WriteShortcutManager::getShortcuts(DisplayArea::footer);
    _footer->setShortcutBar(footer.isEmpty()
            ? nullptr
            : new WriteShortcutBar(footer, this, run, WriteFooterBar::barHeight, _footer));
}

// Quietly does nothing until the page has started, since signals can arrive while it is still
// being set up; the provider already holds the data it was created with.
void WritePage::updateWriteData()
{
    if (_provider && isStarted())
        _provider->setData(vm()->writeData());
}

void WritePage::showPanel(PanelName name)
{
    vm()->showPanel(name);
}

QCoro::Task<void> WritePage::hidePanel(PanelName name)
{
    auto hiding = vm()->hidePanel(name);
    co_await std::move(hiding);
}

// The result tells the caller whether there was a full screen to leave, so an Escape not used here
// can be handled elsewhere.
bool WritePage::escape()
{
    return WriteFullscreen::leave(window());
}

void WritePage::updatePanel()
{
    vm()->updatePanel();
}

// Creates the contents tree and ties it to the book in both directions: the tree asks to open
// chapters, the model tells which one is chosen, shown or being created. With no model the tree
// stays null, and its users in this class check for that.
void WritePage::buildContents(bool background)
{
    WriterModel *model = vm()->writerModel();
    if (!model)
        return;
    QPointer<WriterModel> book(model);
    // Without a parent until buildPage() lays it into the contents column.
    _contentsView = new ChapterContentsView(
        vm()->param().bookId, background, [book] { return book ? book->editId() : 0; });
    ChapterContentsViewVm *contentsVm = _contentsView->vm();
    QPointer<WritePageVm> page(vm());
    // The view model is looked up when the author clicks a row, and a click that comes too late
    // does nothing. The variant below differs only in the last argument, which marks the chapter
    // as new.
    contentsVm->setOpenChapter([page](std::int64_t volumeId, std::int64_t chapterId) -> QCoro::Task<> {
        if (!page)
            co_return;
        auto opening = page->openChapter(volumeId, chapterId);
        co_await std::move(opening);
    });
    contentsVm->setOpenNewChapter([page](std::int64_t volumeId, std::int64_t chapterId) -> QCoro::Task<> {
        if (!page)
            co_return;
        auto opening = page->openChapter(volumeId, chapterId, true);
        co_await std::move(opening);
    });
    // Gives the volume of the chapter being edited, or 0 when an outline or nothing is open.
    contentsVm->setCurrentVolume([book]() -> std::int64_t {
        auto *chapter = book ? qobject_cast<ChapterSession *>(book->sessionOpt()) : nullptr;
        return chapter ? chapter->param().volumeId : 0;
    });
    // The tree counts the book's words after each reload; a chapter about to be created is shown.
    connect(
        contentsVm->contents(), &ContentsChapterModel::bookWordsChanged, model, [book](std::int64_t words) {
            if (book)
                book->onBookWordsChange(words);
        });
    // The open chapter is handed over next to the clicked one, as its text must be saved before
    // the history is shown. It is null while no chapter is open.
    _contentsView->setMenuAction(QStringLiteral("历史版本"), [book](std::int64_t chapterId) {
        auto *chapter = book ? qobject_cast<ChapterSession *>(book->sessionOpt()) : nullptr;
        detachLogged(
            ChapterHistoryPage::goToAfterSave(chapter, chapterId), QStringLiteral("WritePage.history"));
    });
    // The number a menu entry receives depends on the entry: a book id here, a chapter id for the
    // history entry above.
    _contentsView->setMenuAction(QStringLiteral("章节回收站"), [](std::int64_t bookId) {
        detachLogged(ChapterTrashPage::goTo(bookId), QStringLiteral("WritePage.chapterTrash"));
    });
    // A chapter the author makes from the tree wins over the page's own choice still being read.
    connect(contentsVm, &ChapterContentsViewVm::chapterCreating, model, &WriterModel::authorCreatingChapter);
    connect(
        contentsVm, &ChapterContentsViewVm::chapterCreatingEnded, model, &WriterModel::authorCreatingEnded);
    // The tree is guarded because the model calls back into it, and onCreateChapter below is a
    // plain function that no disconnect would clear.
    QPointer<ChapterContentsViewVm> tree(contentsVm);
    connect(model, &WriterModel::chapterCreating, this, [tree] {
        if (tree)
            tree->wantDisplayWriting();
    });
    // A chapter the writing tools make is brought into view the same way.
    model->onCreateChapter = [tree] {
        if (tree)
            tree->wantDisplayWriting();
    };
    // Rows listed before the page chose its chapter mark and show it once it is known.
    connect(model, &WriterModel::chapterChosen, this, [tree] {
        if (tree)
            tree->contents()->writingChosen();
    });
    connect(model, &WriterModel::chapterShown, this, [tree] {
        if (tree)
            tree->contents()->writingShown();
    });
    registerVolumeDialogs(contentsVm);
}

// Registers the menu entries that open dialogs. Those that read chapter text go through afterSave;
// creating a volume, importing and the name format open at once.
void WritePage::registerVolumeDialogs(ChapterContentsViewVm *contentsVm)
{
    QPointer<ChapterContentsViewVm> tree(contentsVm);
    QPointer<WriterModel> book(vm()->writerModel());
    // What the editor holds goes to the store first: the dialogs read chapters from there.
    auto afterSave = [book](std::function<void()> open) {
        // The inner coroutine captures nothing and takes the book and the follow-up as parameters.
        // Captures would vanish with this local lambda while the save is still running, whereas
        // parameters are kept in the coroutine's frame.
        auto saving = [](QPointer<WriterModel> writer, std::function<void()> then) -> QCoro::Task<> {
            // If the book is already gone the save is skipped, but the dialog still opens.
            if (writer) {
                auto saved = writer->saveAll();
                co_await std::move(saved);
            }
            then();
        };
        detachLogged(saving(book, std::move(open)), QStringLiteral("WritePage.saveBeforeDialog"));
    };
    _contentsView->setMenuAction(QStringLiteral("全书排版"), [afterSave](std::int64_t bookId) {
        afterSave([bookId] {
            auto *dialog = new BookComposingDialog(bookId);
            detachLogged(dialog->show(), QStringLiteral("WritePage.bookComposing"));
        });
    });
    _contentsView->setMenuAction(QStringLiteral("新建卷"), [tree](std::int64_t bookId) {
        // The new volume is created only through the tree, so a name confirmed after the tree has
        // gone is dropped.
        auto dialog = BookVolumeInfoDialog::forCreate(bookId, [tree](std::int64_t, QString name) {
            if (tree)
                detachLogged(tree->createVolume(std::move(name)), QStringLiteral("WritePage.createVolume"));
        });
        detachLogged(dialog.show(), QStringLiteral("WritePage.newVolume"));
    });
    _contentsView->setMenuAction(QStringLiteral("导入章节"), [tree](std::int64_t bookId) {
        detachLogged(ChapterVolumeDialog::startChapterImport(bookId, QPointer<BaseViewModel>(tree.data())),
            QStringLiteral("WritePage.importChapters"));
    });
    _contentsView->setMenuAction(QStringLiteral("章名格式"), [](std::int64_t) {
        detachLogged((new ChapterNameFormatDialog)->show(), QStringLiteral("WritePage.chapterNameFormat"));
    });
    // Taken once at registration, because the batch and preview entries are given a chapter id and
    // need the book's id as well.
    const std::int64_t bookId = vm()->param().bookId;
    _contentsView->setMenuAction(QStringLiteral("批量编辑"), [afterSave, bookId](std::int64_t id) {
        afterSave([bookId, id] {
            // An id of 0 means the entry was not chosen on a chapter, and the dialog then starts
            // with nothing selected.
            QList<std::int64_t> initial;
            if (id != 0)
                initial.append(id);
            detachLogged(
                (new ChapterBatchDialog(bookId, initial))->show(), QStringLiteral("WritePage.chapterBatch"));
        });
    });
    _contentsView->setMenuAction(QStringLiteral("导出本章"), [afterSave](std::int64_t chapterId) {
        afterSave([chapterId] {
            // Read inside the follow-up, after the save, so that title and word count are the
            // stored ones. The chapter may have been deleted by then, hence the message below.
            const std::optional<BookChapterPo> chapter = chapterManager().getChapter(chapterId);
            if (!chapter) {
                Toasts::showFail(QStringLiteral("章节不存在或已被删除"));
                return;
            }
            ChapterVo row;
            row.id = chapter->id;
            row.title = chapter->title;
            row.wordCount = chapter->wordCount;
            detachLogged((new ChapterExportDialog({row}))->show(), QStringLiteral("WritePage.exportChapter"));
        });
    });
    _contentsView->setMenuAction(QStringLiteral("章节预览"), [afterSave, bookId](std::int64_t chapterId) {
        afterSave([bookId, chapterId] {
            detachLogged(
                BookPreviewPage::goTo({bookId, chapterId}), QStringLiteral("WritePage.previewChapter"));
        });
    });
}

// Brings the whole page up to date without making its columns or editor again, so the open text
// stays where it is. Used by the toggle buttons and by the view model's rebuild signal.
void WritePage::rebuild()
{
    // The indicator takes the new theme's colours too.
    _indicatorShown.reset();
    // With the remembered state cleared, updateFooter() cannot take its early return and sets the
    // indicator again.
    updateFooter();
    applySettings();
    applyLayout();
    buildShortcuts();
    bindEditorKeys();
    if (_editor)
        _editor->updateState();
    BaseState::rebuild();
}

// Makes the tip fit the view model's flag and may be called repeatedly: a tip already shown is
// kept, and a null tip removes it.
void WritePage::updateGuide()
{
    if (!_center)
        return;
    if (!vm()->showGuide()) {
        _center->setGuideTip(nullptr);
        return;
    }
    if (!_center->guideTip())
        _center->setGuideTip(new WriteGuideTip([this] { vm()->dismissGuide(); }));
}

// Without an active input there is no text to jump in, so a click on the badge does nothing.
void WritePage::visitSensitive()
{
    if (_controller->inputOpt())
        _controller->magicController()->visitMagic();
}

// Fits the columns, toggle buttons, find bar and bottom panel to the view model's flags. It runs
// at start, on each flag change and at each rebuild, so widgets are created only where they are
// still absent.
void WritePage::applyLayout()
{
    if (!_center)
        return;
    WritePageVm *pageVm = vm();
    const WritePageVm::Flags &flags = pageVm->flags();
    const bool contentsShown = flags.contentsVisible;
    const bool pluginShown = pageVm->showPluginBar();
    _contents->setVisible(contentsShown);
    // The panel shown again starts over at its first tab, as a panel made anew would.
    if (pluginShown && _pluginLaidOut == false)
        _plugin->vm()->restartTabs();
    // Remembered so that the tabs restart only when the panel goes from hidden to shown, not on
    // each layout pass.
    _pluginLaidOut = pluginShown;
    _plugin->setVisible(pluginShown);
    _center->setSideColumns(contentsShown, pluginShown);
    // The arrow shows where a click sends the column. The contents go left, so when shown they get
    // the left arrow; the plug-in column goes right, which is why its flag is negated.
    pointCollapse(_contentsToggle, contentsShown);
    pointCollapse(_pluginToggle, !pluginShown);
    const int toggleOffset = flags.correctMode ? 139 : (flags.quickInputVisible ? 105 : 65);
    // Centre area and splitter get the same offset, so a button keeps its place when it moves from
    // the divider to the centre's edge.
    _center->setToggleOffset(toggleOffset);
    _splitter->setButtonOffset(toggleOffset);
    // A shown column's button rides on its divider (the contents column's on the one after it, the
    // plug-in column's on the one before it); a hidden column's sits at the centre area's edge.
    _splitter->setDividerButton(1, contentsShown ? _contentsToggle : nullptr);
    _splitter->setDividerButton(2, pluginShown ? _pluginToggle : nullptr);
    // The reverse of the two calls above: each button is held either by its divider or by the
    // centre area, never by both.
    _center->setToggles(contentsShown ? nullptr : _contentsToggle, pluginShown ? nullptr : _pluginToggle);

    if (flags.searchMode && !searchView()) {
        QPointer<WritePageVm> guard(pageVm);
        // Built only when search begins and no bar exists. Later layout passes keep the bar and
        // whatever was typed in it.
        _center->setFindBar(new WriteSearchView(
            WriteBackground::panelColour(hasBackground()), _controller,
            [guard] {
                if (guard)
                    detachLogged(
                        guard->hidePanel(PanelName::search), QStringLiteral("WriteSearchView.close"));
            },
            [guard](const QString &message) {
                if (guard)
                    guard->showFail(message);
            }));
    } else if (!flags.searchMode && searchView()) {
        _center->setFindBar(nullptr);
    }
    // Not forced, so an up-to-date strip is kept. The sizes follow last, once it is settled which
    // columns are visible.
    updateBottomPanel(false);
    applySplitAreas(pageVm->splitAreas());
}

// Decides what occupies the single place under the editor: strip, proof-reading panel or nothing.
// With force set, a strip that is wanted is made anew even if one is there; the proof-reading
// panel is never remade by it, since that would lose a running check.
void WritePage::updateBottomPanel(bool force)
{
    if (!_center)
        return;
    const WritePageVm::Flags &flags = vm()->flags();
    // The strip wins over the proof-reading panel when both are asked for.
    const bool strip = flags.quickInputVisible;
    const bool correct = !strip && flags.correctMode;
    // The strip is built again when its phrases or its font size changed.
    const bool stale
        = quickInputStrip() && quickInputStrip()->fontSize() != int(WriteSetting::quickInputFontSize());
    // The find bar or the strip puts a started proof-read aside instead of cancelling it.
    if ((strip || flags.searchMode) && correctView() && correctView()->started()) {
        // Hidden and given to the page, so it has an owner while outside the centre area. Say the
        // strip opens during a check: the panel waits here, and when the strip closes with the
        // proof-reading flag still on, a branch below puts it back with its results.
        _keptCorrect = qobject_cast<WriteCorrectView *>(_center->takeBottomPanel());
        _keptCorrect->hide();
        _keptCorrect->setParent(this);
    }
    if (strip && (force || stale || !quickInputStrip())) {
        QPointer<WritePage> self(this);
        // The phrase callback is guarded, since it can be called from the strip during teardown of
        // the page.
        _center->setBottomPanel(new WriteQuickInputStrip(vm(), hasBackground(),
                                    [self](const QString &phrase) {
                                        if (self)
                                            self->insertPhrase(phrase);
                                    }),
            WriteQuickInputStrip::stripHeight);
    } else if (correct && !correctView() && _keptCorrect) {
        WriteCorrectView *kept = _keptCorrect;
        // Cleared before the panel is shown again, so that its close callback treats it as a shown
        // panel and goes through the page's flags.
        _keptCorrect = nullptr;
        _center->setBottomPanel(kept, _correctPanelHeight);
    } else if (correct && !correctView()) {
        // A newly made panel starts at the overview height, whatever height an earlier one had
        // reached.
        _correctPanelHeight = WriteCorrectView::overviewHeight;
        QPointer<WritePage> self(this);
        QPointer<WritePageVm> pageVm(vm());
        // The close callback must know its own panel, which does not exist until the host has been
        // passed to it. This shared cell is captured empty and filled right after the panel is
        // made.
        auto made = std::make_shared<QPointer<WriteCorrectView>>();
        WriteCorrectView::Host host;
        host.close = [self, pageVm, made] {
            // A panel put aside goes by itself; a shown one through the page's flags.
            if (self && *made && self->_keptCorrect == *made) {
                self->_keptCorrect = nullptr;
                (*made)->deleteLater();
                self->_correctPanelHeight = WriteCorrectView::overviewHeight;
                return;
            }
            if (pageVm)
                detachLogged(pageVm->hidePanel(PanelName::correct), QStringLiteral("WriteCorrectView.close"));
        };
        host.resize = [self](int height) {
            if (!self)
                return;
            // Stored before the update is asked for, because the layout reads the height from here
            // when it sets the panel again.
            self->_correctPanelHeight = height;
            self->updatePanel();
        };
        host.panelColour = [] { return WriteBackground::panelColour(WriteBackground::hasBackground()); };
        auto *view = new WriteCorrectView(_controller, std::move(host));
        *made = view;
        _center->setBottomPanel(view, _correctPanelHeight);
    } else if (correct) {
        // The panel stays the same; only its height may have changed through host.resize.
        _center->setBottomPanel(_center->bottomPanel(), _correctPanelHeight);
    } else if (!strip && !correct && _center->bottomPanel()) {
        // Neither panel is wanted: the place is emptied and the next proof-read begins at the
        // overview height again.
        _center->setBottomPanel(nullptr, 0);
        _correctPanelHeight = WriteCorrectView::overviewHeight;
    }
}

// Activates the editor first, since clicking the strip may have taken the focus away, and only
// then checks for an input. A click with nowhere to write gets a message, while the quick-input
// keys stay silent.
void WritePage::insertPhrase(const QString &phrase)
{
    _controller->showKeyboard();
    if (!_controller->inputOpt()) {
        Toasts::showInfo(QStringLiteral("请激活光标再操作！"));
        return;
    }
    _controller->insertContent(phrase);
}

// Drops the page's shortcuts and binds them again from the current settings and phrases. The order
// of the calls is the order of precedence: find, save, composing, divider, then the phrases.
void WritePage::bindEditorKeys()
{
    if (!_center)
        return;
    // The old keys may be the sender of the key that asked for the new ones.
    for (QShortcut *old : std::as_const(_editorKeys)) {
        old->setEnabled(false);
        old->deleteLater();
    }
    _editorKeys.clear();
    QList<QKeyCombination> taken;
    auto bind = [this, &taken](QKeyCombination key, const QString &name, std::function<void()> action) {
        // Two enabled shortcuts with the same key are ambiguous to Qt and neither would fire
        // normally. The first one bound keeps the key and the later one is only logged.
        if (taken.contains(key)) {
            CommonLog::logWarn(QStringLiteral("WritePage.bindEditorKeys: ") + QKeySequence(key).toString()
                + QStringLiteral(" is taken, left out for ") + name);
            return;
        }
        taken.append(key);
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        // The keys work only while the focus is on this page or a widget inside it, so they do not
        // fire from other windows.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setObjectName(name);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
        _editorKeys.append(shortcut);
    };

    bind(QKeyCombination(Qt::ControlModifier, Qt::Key_F), QStringLiteral("find"), [this] {
        // Read before the toggle, which changes this very flag.
        const bool closing = vm()->flags().searchMode;
        vm()->toggleFindPanel();
        // The find key pressed in the bar closes it and gives the keyboard back to the editor.
        if (closing)
            _controller->showKeyboard();
    });
    bind(Hotkeys::getSingleActivator(hotkeys().saveChapter()), Hotkeys::saveChapterId,
        [this] { detachLogged(_controller->saveContent(), QStringLiteral("WritePage.saveKey")); });
    bind(Hotkeys::getSingleActivator(hotkeys().chapterComposing()), Hotkeys::chapterComposingId, [] {
        try {
            ModuleComposing::format();
        } catch (const AppException &e) {
            // Before the page is ready the editor is not mounted: the key does nothing.
            CommonLog::logDebug(QStringLiteral("WritePage.composingKey: ") + e.message());
        }
    });
    bind(Hotkeys::getSingleActivator(hotkeys().insertDivider()), Hotkeys::insertDividerId,
        [] { detachLogged(WriteInsertDivider::insertDivider(), QStringLiteral("WritePage.dividerKey")); });

    // The quick-input keys: digits 1 to 9 and then 0 (main row and keypad) for the first ten phrases
    // that exist, as the quick-input manager tells the author.
    const QStringList phrases = vm()->quickInputs();
    const Qt::KeyboardModifiers modifier = Hotkeys::quickInputQtModifier(hotkeys().quickInputModifier());
    const int count = qMin(int(phrases.size()), QuickInputRule::keyed);
    for (int i = 0; i < count; ++i) {
        // Follows the keyboard's digit row: index 0 gives 1, index 8 gives 9, and index 9 gives 10
        // % 10 = 0.
        const int digit = (i + 1) % 10;
        // Qt marks digits from the keypad with an extra modifier, so each phrase needs a second
        // combination to work from both places.
        for (const Qt::KeyboardModifiers keys : {modifier, modifier | Qt::KeypadModifier}) {
            bind(QKeyCombination(keys, Qt::Key(Qt::Key_0 + digit)), QStringLiteral("quickInput%1").arg(i),
                [this, i] {
                    // The list is read again at the key press, so the current phrase is inserted;
                    // the range check covers a list that has become shorter since the binding.
                    const QStringList now = vm()->quickInputs();
                    // Nothing to write into while no chapter or outline is shown.
                    if (i < now.size() && _controller->inputOpt())
                        _controller->insertContent(now.at(i));
                });
        }
    }
}

// Turns the weights of the visible columns into pixel widths. With 1000 pixels to share, weights
// of 0.2, 0.6 and 0.2 give 200, 600 and 200; a minimum of 240 for the first raises it to 240, and
// the splitter evens out the surplus.
void WritePage::applySplitAreas(const QList<SplitArea> &areas)
{
    if (!_splitter)
        return;
    // Dividers take no part in the sharing, and there is one fewer of them than there are areas.
    // Before the first layout the result can be zero or less, and nothing is set.
    const int total = _splitter->width() - dividerWidth * (int(areas.size()) - 1);
    if (total <= 0)
        return;
    // A column missing from the list keeps the size 0, so the order of the list does not matter,
    // only each area's kind.
    QList<int> sizes = {0, 0, 0};
    for (const SplitArea &area : areas) {
        const int index = area.kind == SplitArea::contents ? 0 : (area.kind == SplitArea::centre ? 1 : 2);
        sizes[index] = qMax(area.minSize, int(area.weight * total));
    }
    // Tells the splitterMoved handler that these sizes come from the page and are not to be
    // reported back as a drag.
    _applyingSplit = true;
    _splitter->setSizes(sizes);
    _applyingSplit = false;
}

void WritePage::updateFiguresAfterFrame()
{
    // Each key moves the counts and the save state: the panel's figures, the footer and the header
    // follow once the key's frame is out, once for every change before.
    if (_figuresHeld)
        return;
    _figuresHeld = true;
    AfterFrame::run(this, [this] {
        // Released before the updates run, so that a change signalled during them books another
        // frame and is not lost.
        _figuresHeld = false;
        updateWriteData();
        updateFooter();
    });
}

// Writes the word figures on every call, but touches the save indicator only when its state
// differs from the one last shown.
void WritePage::updateFooter()
{
    if (!_footer)
        return;
    const WriterModel *model = vm()->writerModel();
    if (!model) {
        // Without a book the figures are zero; the selection count is still the real one.
        _footer->setWordsText(WriteWordsText::footer(0, 0, vm()->selectedWords(), 0));
        return;
    }
    _footer->setWordsText(
        WriteWordsText::footer(model->bookWords(), model->editWords(), vm()->selectedWords(), model->fee()));
    // The indicator is rebuilt and the header placed again only when what it says changes: the
    // words tick with every keystroke.
    const std::optional<IndicateStatus> status = model->indicator();
    // The stand-alone mode is part of the comparison, so switching it refreshes the indicator even
    // when the save status is the same.
    const IndicatorShown shown {status, Master::isAloneMode()};
    if (_indicatorShown == shown)
        return;
    _indicatorShown = shown;
    // With no status the indicator keeps its last one and is merely hidden below.
    if (status)
        _indicator->setStatus(*status);
    _indicator->setVisible(status.has_value());
    _header->setIndicator(_indicator);
}

// Has to cover the whole rectangle: applySettings() may have told Qt that this widget paints
// itself opaquely, and anything left out would then show stale pixels.
void WritePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    _backdrop.paint(painter, rect());
}

void WritePage::resizeEvent(QResizeEvent *event)
{
    StateOf<WritePageVm>::resizeEvent(event);
    const int width = event->size().width();
    // Only a real change of width is reported, with the old and new values, such as 1200 and 1400.
    // The first resize has no earlier width, and a change of height alone leaves the columns'
    // shares untouched.
    if (isStarted() && _windowWidth > 0 && width != _windowWidth)
        vm()->onWindowResize(_windowWidth, width);
    // Updated after the report, which needs the previous width, and also before the page has
    // started, so that the first later resize has something to compare with.
    _windowWidth = width;
    if (isStarted())
        applySplitAreas(vm()->splitAreas());
}
