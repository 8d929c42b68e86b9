/*
 * Builds the panel beside the editor: a stack of pages and a narrow column of tabs that choose
 * between them. initState puts the general page at index 0, and the rest of the code counts on it
 * staying there; the outline, race and empty pages are appended when their tab needs them. A tab
 * click goes to the view model, whose tabsChanged signal runs buildTabs to remake the buttons and
 * pick the page. The live figure labels belong to the current general page, so refresh must forget
 * them before it builds a new one. Ticks of the writing statistics only rewrite the text of those
 * labels.
 */
#include "desktop/page/home/write/write_plugin_view.h"

#include "desktop/page/home/write/background/write_background.h"
#include "desktop/page/home/write/backup/write_data_backup_dialog.h"
#include "desktop/page/home/write/basic_container1.h"
#include "desktop/page/home/write/history/chapter_history_page.h"
#include "desktop/page/home/write/outline/outline_home_route.h"
#include "desktop/page/home/write/search/write_global_search_page.h"
#include "desktop/page/home/write/sensitive/write_sensitive_word_dialog.h"
#include "desktop/page/home/write/vm/write_page_vm.h"
#include "desktop/page/home/write/write_stat_view.h"
#include "desktop/page/race/room/spelling_race_follower.h"
#include "desktop/page/rooming/write_room_enter_dialog.h"
#include "desktop/page/rooming/write_room_surplus_view.h"
#include "module/spelling/spelling_room.h"
#include "module/write/engine/chapter_action_delegate.h"
#include "module/write/engine/module_composing.h"
#include "module/write/rooming/write_room.h"
#include "module/write/session/chapter_session.h"
#include "module/write/session/outline_session.h"
#include "module/write/session/writer_model.h"
#include "module/write/write_feature_registry.h"
#include "module/write/write_setting.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "tool/toast/toasts.h"
#include "util/app_exception.h"
#include "widget/display/number_animation.h"
#include "widget/display/outline_frame.h"
#include "widget/display/themed_text.h"
#include "widget/editor/edit_controller.h"
#include "widget/icon/glyphs.h"

#include <QCoroTask>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Minutes are not carried into hours: 75 gives "01 : 15" and 3725 gives "62 : 05". A negative
// count is shown as "00 : 00".
QString minutesSeconds(int seconds)
{
    const int s = qMax(0, seconds);
    return QStringLiteral("%1 : %2")
        .arg(s / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A one-pixel line in the divider colour.
QWidget *dividerLine(Qt::Orientation orientation, QWidget *parent)
{
    return ThemedText::divider(
        parent, [] { return WriteBackground::dividerColour(false); }, orientation == Qt::Vertical);
}

// Callers ask for the border when no background is stored. Both kinds get the same outer width,
// but their frame margins may differ, which is why columnWidth reads the margins instead of
// assuming them.
QFrame *box(bool bordered, QWidget *parent)
{
    QFrame *frame
        = bordered ? new OutlineFrame([] { return themes::colorDivider(); }, 4, parent) : new QFrame(parent);
    frame->setFixedWidth(92);
    return frame;
}

// The width a box's column gives the widgets it holds.
int columnWidth(const QFrame *frame, const QLayout *column)
{
    // Works before the first layout pass, because the fixed width from box() applies at once. If
    // the frame had margins of 1 and the layout margins of 9 on each side, 92 - 2 - 18 would leave
    // 72.
    const QMargins outer = frame->contentsMargins();
    const QMargins inner = column->contentsMargins();
    return frame->width() - outer.left() - outer.right() - inner.left() - inner.right();
}

// A figure that changes with every key takes a fixed place: the width its column gives it and the height
// of its text. A new count then repaints the label alone, where a label sized by its text would have the
// panel laid out again; the height moves only with a text of another height (one in another font).
void fitFigure(QLabel *figure)
{
    const int height = figure->sizeHint().height();
    // Both bounds are compared, so an update that keeps the text height touches no size
    // constraint.
    if (figure->minimumHeight() != height || figure->maximumHeight() != height)
        figure->setFixedHeight(height);
}

// The width is set once, when the figure is built; the height is fitted here and again by
// updateLiveFigures after each change of text.
void pinFigure(QLabel *figure, int width)
{
    figure->setFixedWidth(width);
    fitFigure(figure);
}

// Also makes the live figures themselves, with an empty text that updateLiveFigures fills in.
QLabel *caption(const QString &text, int pixels, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A square tool of the general tab's grid, two to a row.
void addTool(QGridLayout *grid, BasicContainer1 *tool, const QString &objectName)
{
    tool->setObjectName(objectName);
    // The count before adding is the new tool's index, filled row by row: with four tools present
    // the fifth gets index 4, so row 2, column 0. The order of the calls is therefore the order on
    // screen.
    const int index = grid->count();
    grid->addWidget(tool, index / 2, index % 2);
}

// Runs an action each time the pointer enters the watched widget.
class EnterWatcher : public QObject
{
public:
    // The watched widget becomes the parent, so the watcher needs no owner of its own and goes
    // when that widget is destroyed.
    EnterWatcher(QWidget *watched, std::function<void()> onEnter)
        : QObject(watched)
        , _onEnter(std::move(onEnter))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Enter)
            _onEnter();
        // False lets the event travel on, so the widget still handles its own Enter.
        return false;
    }

private:
    std::function<void()> _onEnter;
};

// The "历史版本" tool: the versions of the open chapter once it is saved. Offered for chapters only,
// so it is off while an outline is open.
QToolButton *historyTool(const QPointer<WritePageVm> &page, bool bordered, QWidget *parent)
{
    auto *button = new BasicContainer1(QStringLiteral("历史版本"), Glyphs::history, bordered, {}, parent);
    button->setObjectName(QStringLiteral("PluginHistory"));
    QPointer<WriterModel> book(page ? page->writerModel() : nullptr);
    // Only an open outline turns the button off. With no book or no open session it stays on, and
    // the click answers with the failure message instead.
    auto follow = [button, book] {
        button->setEnabled(!(book && qobject_cast<OutlineSession *>(book->sessionOpt())));
    };
    // A newly opened session changes the page; switching back to one already open does not, so
    // the state is read again whenever the pointer comes into the panel.
    if (book)
        QObject::connect(book, &WriterModel::pageChanged, button, follow);
    // The watcher sits on the parent page, not on the button, so the state is renewed before the
    // pointer has reached the tool.
    new EnterWatcher(parent, follow);
    follow();
    QObject::connect(button, &QToolButton::clicked, button, [book] {
        // The session is looked up at click time, so the enabled state need not be current: an
        // outline or a missing session both cast to null and end in the message.
        auto *chapter = book ? qobject_cast<ChapterSession *>(book->sessionOpt()) : nullptr;
        if (!chapter) {
            Toasts::showFail(QStringLiteral("编辑器未打开章节或大纲"));
            return;
        }
        detachLogged(
            ChapterHistoryPage::goToAfterSave(chapter, 0), QStringLiteral("WritePluginView.history"));
    });
    return button;
}

// Runs a chapter tool through the page's chapter hooks; with an outline or nothing open it fails
// with "请先打开章节" before anything is shown.
void withChapter(const QPointer<WritePageVm> &page, const std::function<void(ChapterActionDelegate &)> &run)
{
    ChapterActionDelegate *action = page ? page->chapterAction() : nullptr;
    if (!action)
        return;
    try {
        // Called for its exception alone; the chapter it returns is dropped. A throw here skips
        // run.
        action->chapter();
        run(*action);
    } catch (const AppException &e) {
        // An AppException thrown straight out of run ends in the same kind of message. Exceptions
        // of other types pass on to the caller.
        Toasts::showFail(e.message());
    }
}

} // namespace

// Lays out the empty shell only: the page stack takes all spare width, followed by the line and
// the tab column of fixed width. Pages, tabs and connections wait for initState, since they need
// the view model.
WritePluginView::WritePluginView(
    bool hasBackground, WritePageVm *writePageVm, EditController *controller, QWidget *parent)
    : StateOf<WritePluginViewVm>(parent)
    , _hasBackground(hasBackground)
    , _writePageVm(writePageVm)
    , _controller(controller)
    , _pages(new QStackedWidget(this))
    , _tabColumn(new QWidget(this))
    , _tabLayout(new QVBoxLayout(_tabColumn))
{
    setObjectName(QStringLiteral("PluginArea"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_pages, 1);
    _line = dividerLine(Qt::Vertical, this);
    _line->setObjectName(QStringLiteral("PluginTabLine"));
    // The line follows the same rule as the box borders and the dividers between tabs: drawn only
    // without a background.
    _line->setVisible(!hasBackground);
    row->addWidget(_line);
    _tabColumn->setFixedWidth(24);
    _tabLayout->setContentsMargins(0, 0, 0, 0);
    _tabLayout->setSpacing(0);
    row->addWidget(_tabColumn);
}

BaseViewModel *WritePluginView::createVM()
{
    return new WritePluginViewVm(_writePageVm);
}

// The key of everything that decides which boxes buildGeneral makes and how they look. A new
// setting that buildGeneral reads must be added here too, or refresh will take the old page for
// current and keep it.
QString WritePluginView::generalFrom(bool hasBackground)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(inRooming())
        .arg(hasBackground)
        .arg(WriteSetting::isDisplayWriteStat())
        .arg(WriteSetting::isDisplayWriteWords())
        .arg(WriteSetting::writeSpeedAnim());
}

void WritePluginView::refresh(bool hasBackground)
{
    // The swap below replaces the page at index 0, which exists only once initState has run.
    if (!isStarted())
        return;
    // The speed unit follows the writing clock even when the boxes stay.
    if (generalFrom(hasBackground) == _builtFrom) {
        updateLiveFigures();
        return;
    }
    _hasBackground = hasBackground;
    _line->setVisible(!hasBackground);
    QWidget *old = _pages->widget(0);
    const int shown = _pages->currentIndex();
    // buildLiveFigures appends to this list and updateLiveFigures wants exactly five entries; left
    // uncleared, the rebuilt page would bring it to ten and the figures would stop updating. The
    // old labels die with the old page.
    _figures.clear();
    _speedAnimation = nullptr;
    // The new page goes in at index 0 before the old one leaves, which pushes the old one to index
    // 1 for a moment. Removing it brings the later pages back to their former indexes, so the
    // remembered index fits again. buildGeneral also renews _builtFrom.
    _pages->insertWidget(0, buildGeneral());
    _pages->removeWidget(old);
    old->deleteLater();
    _pages->setCurrentIndex(shown);
    // The race panel is made again in the new look when its tab shows.
    dropRacePage();
    buildTabs();
    updateLiveFigures();
}

// Taking a page out of the stack does not delete it, hence the separate deleteLater. Clearing the
// pointer is what lets ensureRacePage make a new panel later. Does nothing when there is no race
// page.
void WritePluginView::dropRacePage()
{
    if (!_racePage)
        return;
    _pages->removeWidget(_racePage);
    _racePage->deleteLater();
    _racePage = nullptr;
}

// Found by the object name that buildGeneral gives the box, so the two strings must stay equal.
// Null when the general page is not built or the setting leaves the box out.
QWidget *WritePluginView::statBox() const
{
    return _pages->widget(0) ? _pages->widget(0)->findChild<QWidget *>(QStringLiteral("PluginTodayWords"))
                             : nullptr;
}

QWidget *WritePluginView::liveFiguresBox() const
{
    return _pages->widget(0) ? _pages->widget(0)->findChild<QWidget *>(QStringLiteral("PluginLiveFigures"))
                             : nullptr;
}

// The general page must be the first one added, as index 0 is how the other methods find it. The
// race follower is asked to announce its state last, when both of its signals are connected and
// the tabs exist.
void WritePluginView::initState()
{
    // The outline tab's page is made when that tab is first chosen.
    _pages->addWidget(buildGeneral());
    connect(vm(), &WritePluginViewVm::tabsChanged, this, &WritePluginView::buildTabs);
    if (_writePageVm) {
        // Every tick of the words is followed by one of the figures.
        connect(_writePageVm, &WritePageVm::statTicked, this, &WritePluginView::updateLiveFigures);
    }
    // A stay that begins or ends shows or hides its remaining goal.
    if (WriteRoom *room = roomingInstance())
        connect(room, &WriteRoom::stayChanged, this, [this] { refresh(_hasBackground); });
    // The race tab joins while a race of the open room runs past its countdown, and goes with it.
    _race = new SpellingRaceFollower(this);
    // The stale panel is dropped before the view model hears of the change, so a rebuild of the
    // tabs that follows cannot pick it again. While a race runs past its countdown the panel is
    // kept.
    connect(_race, &SpellingRaceFollower::raceChanged, this, [this](bool running, bool countingDown) {
        if (!running || countingDown)
            dropRacePage();
        vm()->onSpellingLifecycle(running, countingDown);
    });
    connect(_race, &SpellingRaceFollower::roomLeft, this, [this] {
        dropRacePage();
        vm()->onRoomLeave();
    });
    buildTabs();
    updateLiveFigures();
    _race->announce();
}

QWidget *WritePluginView::currentPage() const
{
    return _pages->currentWidget();
}

void WritePluginView::buildTabs()
{
    qDeleteAll(_tabButtons);
    _tabButtons.clear();
    // Deleted buttons have already left the layout, so this clears the divider lines and the
    // closing stretch. The stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = _tabLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<PluginTab> &tabs = vm()->tabs();
    for (int i = 0; i < tabs.size(); ++i) {
        // The line goes in front of each tab but the first, so three tabs get two lines.
        if (i > 0 && !_hasBackground)
            _tabLayout->addWidget(dividerLine(Qt::Horizontal, _tabColumn));
        auto *button = new QToolButton(_tabColumn);
        button->setText(tabs.at(i).name);
        button->setAutoRaise(true);
        button->setFixedSize(24, 52);
        QFont font = button->font();
        font.setPixelSize(12);
        button->setFont(font);
        // The chosen tab in the small-label colour (full), the others in the body-text colour (faint).
        const bool chosen = i == vm()->tabIndex();
        ThemedText::followColour(button, QPalette::ButtonText,
            [chosen] { return chosen ? themes::overline().color : themes::bodyText1().color; });
        // The index is captured by value and fits the tab list of this build only, which is one
        // reason the buttons are made anew whenever the tabs change.
        connect(button, &QToolButton::clicked, this, [this, i] { vm()->selectTab(i); });
        _tabLayout->addWidget(button);
        _tabButtons.append(button);
    }
    _tabLayout->addStretch();
    // Tabs without a page of their own here (the word race's panel) show an empty page.
    const QString &current = vm()->currentTab().id;
    // The general page is the default; the branches below replace it for the other tabs. When the
    // race tab is chosen but no race page can be had, its condition fails and control falls to the
    // last branch, which shows the empty page.
    QWidget *page = _pages->widget(0);
    if (current == WritePluginViewVm::outline) {
        // Made once and then kept, so going to another tab and back finds the same outline page.
        if (!_outlinePage) {
            _outlinePage = new OutlineHomeRoute(_writePageVm ? _writePageVm->param().bookId : 0, _pages);
            _pages->addWidget(_outlinePage);
        }
        page = _outlinePage;
    } else if (current == WritePluginViewVm::spelling && ensureRacePage()) {
        page = _racePage;
    } else if (current != WritePluginViewVm::general) {
        if (!_emptyPage) {
            _emptyPage = new QWidget(_pages);
            _emptyPage->setObjectName(QStringLiteral("PluginEmpty"));
            _pages->addWidget(_emptyPage);
        }
        page = _emptyPage;
    }
    _pages->setCurrentWidget(page);
}

QWidget *WritePluginView::ensureRacePage()
{
    // No room is open (any more): the tab shows the empty page until it goes with the leave.
    if (!_racePage && SpellingRoom::current()) {
        _racePage = SpellingRaceFollower::createPanel(_hasBackground, _pages);
        _pages->addWidget(_racePage);
    }
    // A panel made earlier is returned even if the room has closed since; null comes back only
    // when there is neither a panel nor an open room.
    return _racePage;
}

QWidget *WritePluginView::buildGeneral()
{
    // Recorded from the same state the page is built from, so the next refresh compares against
    // what is really on screen.
    _builtFrom = generalFrom(_hasBackground);
    auto *page = new QWidget(_pages);
    page->setObjectName(QStringLiteral("PluginGeneral"));
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 12, 0, 0);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    // Equal stretches on both sides keep the column centred however wide the panel is dragged.
    outer->addStretch();
    outer->addLayout(column);
    outer->addStretch();

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    column->addLayout(grid);
    // The tools hold a guarded pointer, so a click after the page's view model is gone finds null
    // and does nothing.
    QPointer<WritePageVm> pageVm(_writePageVm);
    const bool bordered = !_hasBackground;
    const auto tool = [grid, bordered, page](const QString &name, uint glyph, const QString &objectName,
                          std::function<void()> action) {
        addTool(grid, new BasicContainer1(name, glyph, bordered, std::move(action), page), objectName);
    };
    // The same import as the toolbar's.
    tool(QStringLiteral("导入文本"), Glyphs::importText, QStringLiteral("PluginImportText"), [pageVm] {
        if (pageVm)
            detachLogged(
                pageVm->engine().execute(WriteFeatureRegistry::feature(QStringLiteral("importText"))),
                QStringLiteral("WritePluginView.importText"));
    });
    tool(QStringLiteral("导出章节"), Glyphs::exportChapter, QStringLiteral("PluginExportChapter"),
        [pageVm] { withChapter(pageVm, [](ChapterActionDelegate &action) { action.onExportChapter(); }); });
    tool(QStringLiteral("章节预览"), Glyphs::preview, QStringLiteral("PluginPreviewChapter"), [pageVm] {
        withChapter(pageVm, [](ChapterActionDelegate &action) { action.onPreviewChapter(action.chapter()); });
    });
    tool(QStringLiteral("详细信息"), Glyphs::information, QStringLiteral("PluginChapterInfo"),
        [pageVm] { withChapter(pageVm, [](ChapterActionDelegate &action) { action.onShowChapterInfo(); }); });
    // Formatting needs no view model here, so it does not pass through withChapter and has to turn
    // the AppException into a message itself.
    tool(QStringLiteral("一键排版"), Glyphs::format, QStringLiteral("PluginFormat"), [] {
        try {
            ModuleComposing::format();
        } catch (const AppException &e) {
            Toasts::showFail(e.message());
        }
    });
    // Placed by the same arithmetic as addTool, since historyTool names its own button. Five tools
    // are in the grid by now, so it gets row 2, column 1.
    grid->addWidget(historyTool(_writePageVm, !_hasBackground, page), grid->count() / 2, grid->count() % 2);
    tool(QStringLiteral("敏感词检测"), Glyphs::sensitive, QStringLiteral("PluginSensitive"), [this] {
        detachLogged(WriteSensitiveWordDialog::showAfterSave(_controller),
            QStringLiteral("WritePluginView.openSensitive"));
    });
    tool(QStringLiteral("全文搜索"), Glyphs::globalSearch, QStringLiteral("PluginGlobalSearch"), [pageVm] {
        // The delegate is not used: withChapter serves as the check that a chapter is open. It has
        // also tested the page for null, so pageVm can be followed inside.
        withChapter(pageVm, [pageVm](ChapterActionDelegate &) {
            detachLogged(WriteGlobalSearchPage::openFor(pageVm->writerModel()),
                QStringLiteral("WritePluginView.openGlobalSearch"));
        });
    });
    tool(QStringLiteral("数据备份"), Glyphs::backup, QStringLiteral("PluginDataBackup"),
        [] { WriteDataBackupDialog::showPanel(); });
    tool(QStringLiteral("小黑屋"), Glyphs::writeRoom, QStringLiteral("PluginWriteRoom"),
        [] { WriteRoomEnterDialog::show(); });
    // Added only for a stay that has a goal, which is read once, here. A later change shows after
    // the stayChanged connection in initState has led refresh to build the page again.
    if (const WriteRoom *room = roomingInstance(); room && room->locking())
        column->addWidget(
            new WriteRoomSurplusView(_hasBackground, *room->locking(), page), 0, Qt::AlignHCenter);

    if (WriteSetting::isDisplayWriteStat()) {
        QFrame *stat = box(!_hasBackground, page);
        stat->setObjectName(QStringLiteral("PluginTodayWords"));
        auto *statColumn = new QVBoxLayout(stat);
        statColumn->setSpacing(4);
        statColumn->addWidget(caption(QStringLiteral("今日码字"), 11, stat));
        auto *today = new WriteStatView(_writePageVm, _controller, stat);
        today->pinWidth(columnWidth(stat, statColumn));
        // Inside this block the name page means the view model and hides the widget; after the
        // block it is the widget again, which buildLiveFigures receives.
        QPointer<WritePageVm> page(_writePageVm);
        // A function instead of a number, so the fee is read whenever it is asked for; it is 0
        // once the view model or the book is gone.
        today->setFeeSource(
            [page]() -> qint64 { return page && page->writerModel() ? page->writerModel()->fee() : 0; });
        statColumn->addWidget(today);
        column->addWidget(stat);
    }
    if (WriteSetting::isDisplayWriteWords())
        column->addWidget(buildLiveFigures(page));
    column->addStretch();
    return page;
}

// Fills _figures with one label per caption. updateLiveFigures addresses them by position, so the
// captions' order and number must change together with it.
QWidget *WritePluginView::buildLiveFigures(QWidget *page)
{
    QFrame *frame = box(!_hasBackground, page);
    frame->setObjectName(QStringLiteral("PluginLiveFigures"));
    auto *column = new QVBoxLayout(frame);
    column->setSpacing(0);
    const QStringList captions = {QStringLiteral("本次码字"), QStringLiteral("当前速度"),
        QStringLiteral("码字时长"), QStringLiteral("空闲时长"), QStringLiteral("摸鱼")};
    for (const QString &text : captions) {
        // The empty list marks the first caption, which gets no gap above it. This holds only
        // because the list is empty when the method starts.
        if (!_figures.isEmpty())
            column->addSpacing(figureSpacing);
        column->addWidget(caption(text, 11, frame));
        column->addSpacing(4);
        QLabel *figure = caption(QString(), 12, frame);
        // The speed counts to each new figure while the animation is on.
        if (text == captions.at(1) && WriteSetting::writeSpeedAnim() && _controller) {
            // The plain label is hidden, not left out: it keeps its place at index 1 of the list
            // and still receives the speed as text, while a hidden widget takes no room in the
            // layout.
            figure->hide();
            TextStyle style;
            style.size = 12;
            style.weight = 400;
            style.color = themes::colorText();
            _speedAnimation = new NumberAnimation(
                _controller->writeSpeedUnit(), _controller->writeSpeed(), 0, style, 1000, frame);
            _speedAnimation->setObjectName(QStringLiteral("PluginSpeedAnimation"));
            ThemedText::followColour(
                _speedAnimation, QPalette::WindowText, [] { return themes::colorText(); });
            _speedAnimation->setAlignment(Qt::AlignCenter);
            pinFigure(_speedAnimation, columnWidth(frame, column));
            column->addWidget(_speedAnimation);
        }
        pinFigure(figure, columnWidth(frame, column));
        column->addWidget(figure);
        _figures.append(figure);
    }
    return frame;
}

void WritePluginView::updateLiveFigures()
{
    // With the box switched off the list is empty, so each tick ends here. Any count but five
    // would make the fixed indexes below wrong.
    if (_figures.size() != 5 || !_controller)
        return;
    const EditController &c = *_controller;
    _figures[0]->setText(QString::number(c.writeWord()) + QStringLiteral("字"));
    _figures[1]->setText(QString::number(c.writeSpeed()) + c.writeSpeedUnit());
    // The animation stands in for the hidden label, so both get the same speed and unit on every
    // update.
    if (_speedAnimation) {
        _speedAnimation->setSuffix(c.writeSpeedUnit());
        _speedAnimation->setTarget(c.writeSpeed());
    }
    _figures[2]->setText(minutesSeconds(c.writeWork()));
    // A negative idle time shows a slash, while 0 is a real value and shows "00 : 00".
    _figures[3]->setText(c.writeFree() < 0 ? QStringLiteral("/") : minutesSeconds(c.writeFree()));
    // Here 0 also shows the slash; counting starts at "1次".
    _figures[4]->setText(
        c.writeLazy() < 1 ? QStringLiteral("/") : QString::number(c.writeLazy()) + QStringLiteral("次"));
    // The new texts must be in place first, since the height is taken from each label's size hint.
    for (QLabel *figure : std::as_const(_figures))
        fitFigure(figure);
    if (_speedAnimation)
        fitFigure(_speedAnimation);
}

// The five texts in caption order. The speed comes from its label even while that is hidden, so it
// is the latest value and not one the animation is passing through. Empty when the box is switched
// off.
QString WritePluginView::liveFiguresText() const
{
    QStringList texts;
    for (QLabel *figure : _figures)
        texts << figure->text();
    return texts.join(QLatin1Char('|'));
}
