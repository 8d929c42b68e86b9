/*
 * Builds the contents panel and links its list, delegate and menus to the view model. The list
 * reports clicks, drags and visible rows; the view turns them into view model calls, and those
 * that are tasks run detached under a name for the log. The delegate asks back for the current
 * look whenever it paints, so a change of look needs only a repaint. Menus are built afresh at
 * each opening from the current rows and from the actions the page has registered. Dialogs can
 * outlive the panel, so they reach the view model through a QPointer.
 */
#include "chapter_contents_view.h"

#include "contents_item_delegate.h"
#include "contents_list_model.h"
#include "contents_list_view.h"
#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/volume_vo.h"
#include "model/contents/contents_drop.h"
#include "module/account/master.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/dialog/text_input_dialog.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// A row menu; entries marked "danger" are drawn in the error colour.
class ContentsMenu : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    // The base class fills the option first, then the text roles are overridden, the highlighted
    // one included, so a marked entry keeps the error colour under the pointer. An action without
    // the property reads as false and stays as it is.
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        QMenu::initStyleOption(option, action);
        if (!action->property("danger").toBool())
            return;
        const QColor error = themes::colorError();
        for (QPalette::ColorRole role :
            {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
            option->palette.setColor(role, error);
    }
};

// The menu is the connection's context, so the callback goes away with the menu. The action is
// returned for callers that make it checkable or mark it as dangerous.
QAction *addEntry(QMenu *menu, const QString &text, std::function<void()> run)
{
    QAction *action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

} // namespace

ChapterContentsView::ChapterContentsView(
    std::int64_t bookId, bool background, ContentsChapterModel::WritingIdGetter writingId, QWidget *parent)
    : StateOf<ChapterContentsViewVm>(parent)
    , _bookId(bookId)
    , _background(background)
    , _writingId(std::move(writingId))
{
    // Comes last because createVM reads _bookId and _writingId, and initState reads _background.
    // Virtual calls made during this constructor resolve to this class, so a subclass's overrides
    // would not be reached from here.
    start();
}

ChapterContentsView::~ChapterContentsView()
{
    disposeState();
}

BaseViewModel *ChapterContentsView::createVM()
{
    return new ChapterContentsViewVm(_bookId, _writingId);
}

// The key is the entry's visible label and must match it exactly. A second call for the same label
// replaces the first, and an empty function counts as none. Menus look the action up while being
// built, so a change shows at the next opening.
void ChapterContentsView::setMenuAction(const QString &entry, std::function<void(std::int64_t id)> action)
{
    _menuActions.insert(entry, std::move(action));
}

void ChapterContentsView::initState()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 8, 0);
    headerLayout->setSpacing(8);
    _newChapter = new QPushButton(QStringLiteral("新建章"), header);
    _newChapter->setFixedSize(68, 28);
    _newVolume = new QPushButton(QStringLiteral("新建卷"), header);
    _newVolume->setFixedSize(68, 28);
    _menuButton = new QPushButton(header);
    _menuButton->setFixedSize(28, 28);
    GlyphIcon::onButton(_menuButton, Glyphs::more, 16, [] { return themes::colorIconActivate(); });
    _menuButton->setFlat(true);
    _menuButton->setToolTip(QStringLiteral("更多"));
    _menuButton->setAccessibleName(QStringLiteral("更多"));
    // A click leaves the keyboard where it was: a focused "新建章" would take the author's space bar.
    for (QPushButton *button : {_newChapter, _newVolume, _menuButton})
        button->setFocusPolicy(Qt::TabFocus);
    headerLayout->addWidget(_newChapter);
    headerLayout->addWidget(_newVolume);
    headerLayout->addStretch(1);
    headerLayout->addWidget(_menuButton);
    layout->addWidget(header);

    _divider = new QWidget(this);
    _divider->setFixedHeight(1);
    _divider->setVisible(!_background);
    layout->addWidget(_divider);
    layout->addSpacing(8);

    ChapterContentsViewVm *model = vm();
    _list = new ContentsListView(this);
    _listModel = new ContentsListModel(model->contents(), this);
    // The list and the delegate are both children of this view, so the delegate's callback may
    // still exist when the list is gone; it then returns a look without hovered, menu or lifted
    // row.
    QPointer<ContentsListView> list(_list);
    _delegate = new ContentsItemDelegate(
        [list, model] {
            ContentsItemDelegate::Look look;
            look.showWords = model->showWords();
            look.guest = Master::isAloneMode();
            if (list) {
                look.hoveredRow = list->hoveredRow();
                look.menuRow = list->menuRow();
                look.liftedRow = list->liftedRow();
            }
            return look;
        },
        this);
    // Connected before the model is set: the list reports its first visible rows as it lays them out.
    connect(_list, &ContentsListView::visibleRowsChanged, this,
        [model](int first, int last) { model->onObserveItem(first, last); });
    _list->setItemDelegate(_delegate);
    _list->setModel(_listModel);
    // The list asks these two callbacks during a drag: canLift decides from the current rows
    // whether a row may be picked up, and moveRow passes the move to the view model and hands its
    // answer back.
    _list->moveRow = [model](int from, int to) { return model->moveRow(from, to); };
    _list->canLift = [model](int row) { return contents_drop::canLift(model->contents()->contents(), row); };
    layout->addWidget(_list, 1);

    connect(_newChapter, &QPushButton::clicked, this, [model] {
        detachLogged(model->createChapterHere(), QStringLiteral("ChapterContentsView.newChapter"));
    });
    connect(_newVolume, &QPushButton::clicked, this, [this] { newVolume(); });
    connect(_menuButton, &QPushButton::clicked, this, [this] {
        // The point is the button's lower left corner, so the menu opens right under it. Row -1
        // means that no row is marked as the menu's owner.
        showMenu(createBookMenu(), _menuButton->mapToGlobal(QPoint(0, _menuButton->height())), -1);
    });
    connect(_list, &ContentsListView::rowClicked, this,
        [this](int row, ContentsListView::Area area, QPoint pos) { onRowClicked(row, int(area), pos); });
    // The new order is saved from here, when the drag has ended, and not from the moveRow
    // callback.
    connect(_list, &ContentsListView::dragFinished, this, [model] {
        detachLogged(model->saveContentsSort(), QStringLiteral("ChapterContentsView.saveContentsSort"));
    });
    connect(model->contents(), &ContentsChapterModel::scrollRequested, this,
        [this](int index, bool animated) { _list->scrollToRow(index, animated); });
    // Rows that came in while the page was still being built asked for their place with no list to
    // hear it: the list takes it now.
    if (const std::optional<int> writing = model->contents()->writingIndex())
        _list->scrollToRow(*writing, false);
}

// Besides the divider, the border of the new-volume button and the fill of the list depend on this
// flag, so the theme is applied again. An unchanged value does nothing.
void ChapterContentsView::setBackground(bool background)
{
    if (background == _background)
        return;
    _background = background;
    if (_divider)
        _divider->setVisible(!_background);
    applyTheme();
}

// Each widget is tested first, so a call before initState has built them does no harm. Calling it
// again is fine too: every colour is read anew from the theme.
void ChapterContentsView::applyTheme()
{
    if (_divider) {
        QPalette palette = _divider->palette();
        _divider->setAutoFillBackground(true);
        palette.setColor(QPalette::Window, themes::colorDivider());
        _divider->setPalette(palette);
    }
    if (_newVolume) {
        QColor border = themes::colorDivider();
        // Halves whatever opacity the divider colour has: an opaque one goes from 1.0 to 0.5 and
        // is written as #80 followed by its RGB digits. HexArgb is needed for this, since the
        // default name() leaves the alpha out.
        if (_background)
            border.setAlphaF(border.alphaF() * 0.5);
        _newVolume->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:4px;}")
                                      .arg(border.name(QColor::HexArgb)));
    }
    if (_list) {
        // Over a chosen background the column's translucent panel shows through the list.
        _list->viewport()->setAutoFillBackground(!_background);
        _list->viewport()->update();
    }
}

// Sends a click to what the row and the area stand for. The area travels as an int because the
// header only forward declares ContentsListView and so cannot name its nested enum. A row number
// with no row behind it is ignored.
void ChapterContentsView::onRowClicked(int row, int area, QPoint globalPos)
{
    ChapterContentsViewVm *model = vm();
    const ContentsVo *vo = _listModel->row(row);
    if (!vo)
        return;
    const auto where = ContentsListView::Area(area);
    // Tested before the kind of row, so the menu button never also folds a volume or opens a
    // chapter.
    if (where == ContentsListView::Area::MenuButton) {
        showMenu(createRowMenu(row), globalPos, row);
        return;
    }
    if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(vo)) {
        // Only the add button creates a chapter; a click elsewhere on the volume row expands or
        // folds it.
        if (where == ContentsListView::Area::AddButton)
            detachLogged(model->createChapter(volume->id), QStringLiteral("ChapterContentsView.addChapter"));
        else
            model->contents()->toggleVolume(row);
        return;
    }
    if (dynamic_cast<const ContentsChapterSortVo *>(vo)) {
        detachLogged(model->switchChapter(row), QStringLiteral("ChapterContentsView.switchChapter"));
        return;
    }
    // The id of an add row is used just as a volume's id is above: it tells createChapter where
    // the new chapter belongs.
    if (auto *add = dynamic_cast<const ContentsChapterAddVo *>(vo))
        detachLogged(model->createChapter(add->id), QStringLiteral("ChapterContentsView.addChapter"));
}

// Takes over the menu, which deletes itself on closing, so each call needs a freshly built one.
// The row stays marked while the menu is open, which keeps it drawn as active after the pointer
// has moved into the menu.
void ChapterContentsView::showMenu(QMenu *menu, QPoint globalPos, int row)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    _list->setMenuRow(row);
    QPointer<ContentsListView> list(_list);
    // popup() returns at once, so the mark cannot be cleared after it; it is cleared when the menu
    // hides. The menu row is set back to -1, and the list is tested because it may be gone by
    // then.
    connect(menu, &QMenu::aboutToHide, this, [list] {
        if (list)
            list->setMenuRow(-1);
    });
    menu->popup(globalPos);
}

// A menu entry cannot hold selectable text, so a label is wrapped in a QWidgetAction, which takes
// ownership of it. Plain text format keeps the content from being read as markup.
void ChapterContentsView::addMenuHeader(QMenu *menu, const QString &text)
{
    auto *label = new QLabel(text, menu);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(12, 6, 12, 6);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(label);
    menu->addAction(action);
    menu->addSeparator();
}

// A label with no registered action yields an empty function and adds nothing. The action is
// copied into the entry, so an open menu keeps the one it was built with even if the page
// registers another.
void ChapterContentsView::addPageEntry(QMenu *menu, const QString &entry, std::int64_t id)
{
    const auto action = _menuActions.value(entry);
    if (!action)
        return;
    addEntry(menu, entry, [action, id] { action(id); });
}

// The caller gets a new menu on each call, with statistics, order and check mark as they are at
// that moment. Since setting the panel as parent alone would keep it until the panel goes,
// showMenu makes it delete itself on closing.
QMenu *ChapterContentsView::createBookMenu()
{
    ChapterContentsViewVm *model = vm();
    auto *menu = new QMenu(this);
    menu->setFixedWidth(144);
    addMenuHeader(menu, model->bookStatistics());
    addPageEntry(menu, QStringLiteral("章节回收站"), _bookId);
    // The label names the order now in force, not the one a click leads to: while the contents are
    // reversed it reads "倒序排列", and choosing it flips the order.
    addEntry(menu, model->contents()->reverse() ? QStringLiteral("倒序排列") : QStringLiteral("正序排列"),
        [model] { model->toggleReverse(); });
    // Changes nothing itself; it only tells the author that chapters are sorted by dragging them.
    addEntry(menu, QStringLiteral("章节排序"), [] {
        auto *prompt = new PromptDialog(
            {QStringLiteral("章节排序"), QStringLiteral("在左侧的章节列表，直接长按拖动章节就可以啦~")},
            QStringLiteral("学到了"));
        detachLogged(prompt->show(), QStringLiteral("ChapterContentsView.sortPrompt"));
    });
    menu->addSeparator();
    addPageEntry(menu, QStringLiteral("章名格式"), _bookId);
    // No row is chosen here, so the id is 0; the row menus pass their volume's or chapter's id
    // under the same label.
    addPageEntry(menu, QStringLiteral("批量编辑"), 0);
    addPageEntry(menu, QStringLiteral("导入章节"), _bookId);
    addPageEntry(menu, QStringLiteral("全书排版"), _bookId);
    menu->addSeparator();
    QAction *words = addEntry(menu, QStringLiteral("显示章数/字数"), [this, model] {
        // The delegate reads showWords at each paint, so repainting the viewport is enough to show
        // or hide the counts.
        model->toggleShowWords();
        _list->viewport()->update();
    });
    words->setCheckable(true);
    // setChecked() emits toggled but not triggered, so setting the first state does not run the
    // entry.
    words->setChecked(model->showWords());
    return menu;
}

// Ids and names are copied out of the row before the entries are made, because the row object may
// be replaced or deleted while the menu is open; no entry may capture the row pointer. A row that
// is neither volume nor chapter gets an empty menu.
QMenu *ChapterContentsView::createRowMenu(int row)
{
    ChapterContentsViewVm *model = vm();
    auto *menu = new ContentsMenu(this);
    menu->setFixedWidth(128);
    const ContentsVo *vo = _listModel->row(row);
    if (auto *volume = dynamic_cast<const ContentsVolumeVo *>(vo)) {
        const std::int64_t id = volume->id;
        const QString name = volume->name;
        // The volume's list counts one entry more than is shown as chapters: 6 entries read "5章",
        // and an empty list gives 0 instead of -1.
        addMenuHeader(menu,
            QStringLiteral("%1章\n本卷 %2字")
                .arg(std::max<qsizetype>(volume->chapters.size() - 1, 0))
                .arg(volume->humanWords()));
        addEntry(menu, QStringLiteral("重命名"), [this, id, name] { renameVolume(id, name); });
        addPageEntry(menu, QStringLiteral("批量编辑"), id);
        menu->addSeparator();
        QAction *remove = addEntry(menu, QStringLiteral("删除卷"), [model, id] {
            detachLogged(model->deleteVolume(id), QStringLiteral("ChapterContentsView.deleteVolume"));
        });
        // Read by ContentsMenu::initStyleOption, so the mark has an effect only in that menu
        // class, not in the plain QMenu of the book menu.
        remove->setProperty("danger", true);
    } else if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(vo)) {
        const std::int64_t id = chapter->id;
        const std::int64_t volumeId = chapter->volumeId;
        const QString title = chapter->title;
        addMenuHeader(menu, QStringLiteral("%1字\n%2").arg(chapter->wordCount).arg(chapter->time()));
        // The chapter's own id goes along as the second argument, marking the place after which
        // the new one is made.
        addEntry(menu, QStringLiteral("本章后新建"), [model, volumeId, id] {
            detachLogged(
                model->createChapter(volumeId, id), QStringLiteral("ChapterContentsView.createAfter"));
        });
        menu->addSeparator();
        addEntry(menu, QStringLiteral("重命名"), [this, id, title] { renameChapter(id, title); });
        addPageEntry(menu, QStringLiteral("导出本章"), id);
        addPageEntry(menu, QStringLiteral("章节预览"), id);
        addPageEntry(menu, QStringLiteral("历史版本"), id);
        addPageEntry(menu, QStringLiteral("批量编辑"), id);
        menu->addSeparator();
        QAction *remove = addEntry(menu, QStringLiteral("删除本章"), [model, id] {
            detachLogged(model->deleteChapter(id), QStringLiteral("ChapterContentsView.deleteChapter"));
        });
        remove->setProperty("danger", true);
    }
    return menu;
}

// The dialog starts with the current name, and the view model's answer becomes the result of its
// submit. If the panel has gone in the meantime, the submit gives false and nothing is renamed.
void ChapterContentsView::renameVolume(std::int64_t volumeId, const QString &name)
{
    QPointer<ChapterContentsViewVm> model(vm());
    auto *dialog = new TextInputDialog({QStringLiteral("重命名分卷"), name,
        QStringLiteral("点此输入分卷名称"), 30, [model, volumeId](QString text) -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            // Captures live in the lambda object, not in the coroutine frame, so they are read
            // only before the co_await; keep it that way, as the dialog may be gone when the task
            // resumes.
            auto renaming = model->renameVolume(volumeId, std::move(text));
            const bool done = co_await std::move(renaming);
            co_return done;
        }});
    detachLogged(dialog->show(), QStringLiteral("ChapterContentsView.renameVolume"));
}

// Works as renameVolume does, with a limit of 40 instead of 30. Here too nothing captured is read
// after the co_await.
void ChapterContentsView::renameChapter(std::int64_t chapterId, const QString &title)
{
    QPointer<ChapterContentsViewVm> model(vm());
    auto *dialog = new TextInputDialog({QStringLiteral("重命名章节"), title,
        QStringLiteral("点此输入章节标题"), 40, [model, chapterId](QString text) -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            auto renaming = model->renameChapter(chapterId, std::move(text));
            const bool done = co_await std::move(renaming);
            co_return done;
        }});
    detachLogged(dialog->show(), QStringLiteral("ChapterContentsView.renameChapter"));
}

void ChapterContentsView::newVolume()
{
    // The page's own new-volume dialog, when it gives one.
    if (const auto action = _menuActions.value(QStringLiteral("新建卷"))) {
        // The page's action replaces the dialog below entirely, and gets the book's id since no
        // volume exists yet.
        action(_bookId);
        return;
    }
    // The same pattern as the rename dialogs, but starting from an empty name.
    QPointer<ChapterContentsViewVm> model(vm());
    auto *dialog = new TextInputDialog({QStringLiteral("新建分卷"), QString(),
        QStringLiteral("点此输入分卷名称"), 30, [model](QString text) -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            auto creating = model->createVolume(std::move(text));
            const bool done = co_await std::move(creating);
            co_return done;
        }});
    detachLogged(dialog->show(), QStringLiteral("ChapterContentsView.newVolume"));
}
