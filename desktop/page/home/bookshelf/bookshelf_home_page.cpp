/*
 * Builds the bookshelf's front page: a header of tabs and buttons over a stack that holds the
 * shelf and, while its tab shows, the trash. createVM finds the route's view model and has to run
 * before initState, which builds the widgets and follows the page's own view model by signals.
 * Those signals swap the shelf's form, reload the views for another account or ask about moving
 * guest data. The menu's entries lead to dialogs, other pages and the import. Work that waits
 * holds its objects by QPointer, because the page can go in the meantime.
 */
#include "bookshelf_home_page.h"

#include "desktop/page/home/bookshelf/book_batch_page.h"
#include "desktop/page/home/bookshelf/book_group_edit_dialog.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/book_sort_page.h"
#include "desktop/page/home/bookshelf/bookshelf_grid_view.h"
#include "desktop/page/home/bookshelf/bookshelf_list_view.h"
#include "desktop/page/home/bookshelf/label_style.h"
#include "desktop/page/home/bookshelf/shelf_menu.h"
#include "desktop/page/home/bookshelf/view_book_trash.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_route_view_vm.h"
#include "model/sync_status/sync_island_model.h"
#include "module/sync/manager/sync_manager.h"
#include "page/view_model_registry.h"
#include "tool/storage/file_select.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/select_menu_panel.h"
#include "widget/button/stable_btn.h"
#include "widget/button/toggles.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/helper/book_helper.h"
#include "widget/page/page_sight.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A clickable label: the title tabs and the upload warning.
class TapLabel : public QLabel
{
public:
    TapLabel(const QString &text, std::function<void()> onTap)
        : QLabel(text)
        , _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// A header button: a small mark and its label.
class HeaderBtn : public StableBtn
{
public:
    HeaderBtn(QString text, QString mark)
        : _text(std::move(text))
        , _mark(std::move(mark))
    {
        setFixedSize(108, 32);
        // The label is painted by hand, so assistive tools learn it from the accessible name.
        setAccessibleName(_text);
    }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setPen(themes::colorText());
        painter.setFont(themes::button().font());
        painter.drawText(rect(), Qt::AlignCenter, _mark + QLatin1Char(' ') + _text);
    }

private:
    QString _text;
    QString _mark;
};

} // namespace

BookshelfHomePage::BookshelfHomePage(QWidget *parent)
    : StateOf<BookshelfHomePageVm>(parent)
{
    markAsPage();
}

BookshelfHomePage::~BookshelfHomePage()
{
    disposeState();
}

BaseViewModel *BookshelfHomePage::createVM()
{
    // The route's view model has to exist by now: its pageVisible is read at once, and showDisplay
    // builds the shelf's form on it.
    _route = findVM<BookshelfRouteViewVm>();
    return new BookshelfHomePageVm(_route->pageVisible());
}

void BookshelfHomePage::initState()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 24, 0);
    header->setSpacing(16);
    _shelfTitle = new TapLabel(QStringLiteral("书架"), [this] { selectTab(0); });
    _trashTitle = new TapLabel(QStringLiteral("回收站"), [this] { selectTab(1); });
    header->addWidget(_shelfTitle, 0, Qt::AlignBottom);
    header->addWidget(_trashTitle, 0, Qt::AlignBottom);
    header->addStretch();
    // A click does nothing while the gotoSyncCloud hook is unset.
    _upload = new TapLabel(QStringLiteral("有内容待上传"), [] {
        if (SyncIslandModel::hooks().gotoSyncCloud)
            SyncIslandModel::hooks().gotoSyncCloud();
    });
    // The signal connected below reports later changes; the state at the start is read here.
    _upload->setVisible(vm()->uploadPending());
    header->addWidget(_upload);

    _more = new HeaderBtn(QStringLiteral("更多操作"), QStringLiteral("≡"));
    MenuPanelOptions options;
    options.width = 180;
    options.position = MenuPosition::bottomAlignRight;
    QPointer<BookshelfHomePage> self(this);
    // The menu's content comes from a coroutine that may run after the page is gone; it then gives
    // an empty menu.
    _moreMenu = new AppMenuPanel(
        _more,
        [self]() -> QCoro::Task<MenuData> {
            if (!self)
                co_return MenuData {};
            co_return self->getMoreOptions();
        },
        options);
    _more->setOnPressed([this] { _moreMenu->onTap(); });
    header->addWidget(_moreMenu);
    _clear = new HeaderBtn(QStringLiteral("清空"), QStringLiteral("⌫"));
    _clear->setOnPressed([this] {
        if (_trash)
            detachLogged(_trash->clear(), QStringLiteral("ViewBookTrash.clear"));
    });
    header->addWidget(_clear);
    column->addLayout(header);

    _body = new QStackedWidget;
    column->addWidget(_body, 1);

    connect(vm(), &BookshelfHomePageVm::uploadPendingChanged, _upload, [this](bool pending) {
        _upload->setVisible(pending);
        PageSight::raise(this);
    });
    connect(vm(), &BookshelfHomePageVm::displayChanged, this, &BookshelfHomePage::showDisplay);
    connect(vm(), &BookshelfHomePageVm::accountChanged, this, &BookshelfHomePage::showAccount);
    connect(vm(), &BookshelfHomePageVm::guestDataFound, this,
        [this] { detachLogged(askGuestDataMove(), QStringLiteral("BookshelfHomePage.askGuestDataMove")); });
    // The display has to exist before selectTab, which makes it the stack's current widget.
    // selectTab also needs the menu and the clear button made above.
    showDisplay(vm()->display());
    selectTab(0);
}

// selectTab calls this too, so the titles swap styles with the tab: with tab 1 the trash title
// takes headline5 and the text colour, the shelf title subtitle1 and the disabled colour.
void BookshelfHomePage::applyTheme()
{
    styleLabel(_shelfTitle, _tab == 0 ? themes::headline5() : themes::subtitle1(),
        _tab == 0 ? themes::colorText() : themes::colorTextDisable());
    styleLabel(_trashTitle, _tab == 1 ? themes::headline5() : themes::subtitle1(),
        _tab == 1 ? themes::colorText() : themes::colorTextDisable());
    if (_upload) {
        QFont font = themes::caption().font();
        font.setUnderline(true);
        _upload->setFont(font);
        // Changing a copy of the label's palette leaves its other colours as they are.
        QPalette palette = _upload->palette();
        palette.setColor(QPalette::WindowText, themes::colorError());
        _upload->setPalette(palette);
    }
}

void BookshelfHomePage::selectTab(int tab)
{
    if (tab != 0 && tab != 1)
        return;
    _tab = tab;
    _moreMenu->setVisible(tab == 0);
    _clear->setVisible(tab == 1);
    // The trash view lives while its tab shows; coming back to it loads the list anew.
    if (tab == 1 && !_trash) {
        _trash = new ViewBookTrash;
        _body->addWidget(_trash);
        _trash->start();
    } else if (tab == 0 && _trash) {
        // The view leaves the stack and drops its state now, while the object itself goes when the
        // event loop runs again, so a call still running in it can finish.
        _body->removeWidget(_trash);
        _trash->disposeState();
        _trash->deleteLater();
        _trash = nullptr;
    }
    // The two branches have different pointer types, so one is cast to give the expression a
    // common type.
    _body->setCurrentWidget(tab == 0 ? static_cast<QWidget *>(_display) : _trash);
    applyTheme();
    PageSight::raise(this);
}

// True while the shelf tab shows and its list stands at the top; on the trash tab the answer is
// false wherever the shelf is scrolled.
bool BookshelfHomePage::showsOpening() const
{
    return _tab == 0 && _display && _display->atTop();
}

void BookshelfHomePage::showDisplay(BookDisplay display)
{
    // A switch of the form builds the other form anew, with a view model of its own.
    if (_display) {
        _body->removeWidget(_display);
        _display->disposeState();
        _display->deleteLater();
    }
    // A mode other than simple gives the list.
    if (display == BookDisplay::simple)
        _display = new BookshelfGridView(*_route);
    else
        _display = new BookshelfListView(*_route);
    _body->addWidget(_display);
    _display->start();
    // With the trash showing, the new form waits in the stack until selectTab(0) brings it up.
    if (_tab == 0)
        _body->setCurrentWidget(_display);
    PageSight::raise(this);
}

void BookshelfHomePage::showAccount()
{
    // The body's views stay (with their watchers); they load the current account's rows.
    if (_display)
        _display->vm()->refresh();
    // On the shelf tab there is no trash view to reload; choosing the trash tab later builds one.
    if (_trash)
        _trash->vm()->refresh();
}

MenuData BookshelfHomePage::getMoreOptions()
{
    QPointer<BookshelfHomePage> self(this);
    auto closing
        = [this](std::function<void()> action) { return ShelfMenu::closing(_moreMenu, std::move(action)); };
    MenuData data;
    data.items = {
        CustomMenuItem([self] {
            // The switch starts from the form in use when this entry is built; if the page is
            // already gone it starts switched off.
            const bool grid = self && self->vm()->grid();
            auto *toggle = new TextSwitch(QStringLiteral("简单排列"), grid, [self](bool value) {
                if (self)
                    detachLogged(self->vm()->onToggle(value), QStringLiteral("BookshelfHomePageVm.onToggle"));
            });
            // The menu stays open after a toggle: the switch shows the new form at once.
            if (self)
                connect(self->vm(), &BookshelfHomePageVm::gridChanged, toggle, &TextSwitch::setValue);
            return toggle;
        }),
        {QStringLiteral("新建书籍"), std::nullopt, std::nullopt,
            closing([] { (new BookProfileDialog(std::nullopt))->open(); })},
        {QStringLiteral("新建分组"), std::nullopt, std::nullopt,
            closing([] { BookGroupEditDialog::create()->open(); })},
        {QStringLiteral("书籍排序"), std::nullopt, std::nullopt,
            closing([] { detachLogged(BookSortPage::goTo(0), QStringLiteral("BookSortPage.goto")); })},
        {QStringLiteral("导入书籍"), std::nullopt, std::nullopt, closing([self] {
             detachLogged(self->importBooks(), QStringLiteral("BookshelfHomePage.importBooks"));
         })},
        {QStringLiteral("批量编辑"), std::nullopt, std::nullopt,
            closing([] { detachLogged(BookBatchPage::goTo(0), QStringLiteral("BookBatchPage.goto")); })},
    };
    return data;
}

QCoro::Task<> BookshelfHomePage::importBooks()
{
    QPointer<BookshelfHomePage> self(this);
    const QStringList extensions {QStringLiteral("txt"), QStringLiteral("docx")};
    auto picking = FileSelect::pick(extensions, true);
    const std::optional<QList<PickedFile>> picked = co_await std::move(picking);
    // After the wait the page may be gone, the picker may have given no value or the list may be
    // empty; each case ends the import quietly.
    if (!self || !picked || picked->isEmpty())
        co_return;
    QStringList paths;
    for (const PickedFile &file : *picked)
        paths << file.path;
    QPointer<BookshelfHomePageVm> model(vm());
    // On the worker the managers use.
    QPointer<ProcessUi> bridge(&syncManager().bridge());
    // The lambda holds QPointers and tests them when it runs, since the page's model or the bridge
    // may be gone by then.
    auto importing = [model, paths, bridge]() -> QCoro::Task<> {
        if (model && bridge)
            co_await BookHelper::importBook(*model, paths, *bridge);
    };
    // No wait lies between the test of self and this call, so model is still set here.
    co_await model->waiting(std::move(importing), QStringLiteral("正在解析书籍"));
}

QCoro::Task<> BookshelfHomePage::askGuestDataMove()
{
    // One question at a time: its answer moves whatever guest data is kept by then.
    if (_guestPrompt)
        co_return;
    QPointer<BookshelfHomePageVm> model(vm());
    StandardDialogOptions options;
    // A click outside the dialog does not dismiss it.
    options.barrierDismissible = false;
    auto *dialog = new ConfirmDialog(
        {QStringLiteral("发现单机数据"), QStringLiteral("单机模式存在书籍数据，是否将其迁移到当前账号？")},
        options);
    _guestPrompt = dialog;
    QPointer<BookshelfHomePage> self(this);
    const bool confirmed = co_await dialog->showSafe();
    // The page and its model are tested apart after the wait. Clearing the mark lets a later
    // guestDataFound ask again; until then the check at the top turns further calls away.
    if (self)
        self->_guestPrompt = nullptr;
    if (!model)
        co_return;
    // A refusal is passed on as well, so the model learns of either answer.
    co_await model->moveGuestData(confirmed);
}
