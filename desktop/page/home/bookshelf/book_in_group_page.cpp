/*
 * Shows the books of one group under a header with a back button and a menu. goTo passes the
 * group's id as page data, createVM turns it back into a number for the view model, and initState
 * builds the header and the list or grid for that group. The view model's groupChanged signal then
 * fills in the title. Menu entries are built afresh for each request and start their page or
 * dialog as detached work, so the menu does not wait for them.
 */
#include "book_in_group_page.h"

#include "desktop/page/home/bookshelf/book_batch_page.h"
#include "desktop/page/home/bookshelf/book_group_info_dialog.h"
#include "desktop/page/home/bookshelf/book_sort_page.h"
#include "desktop/page/home/bookshelf/bookshelf_grid_view.h"
#include "desktop/page/home/bookshelf/bookshelf_list_view.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/label_style.h"
#include "desktop/page/home/bookshelf/shelf_menu.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_route_view_vm.h"
#include "page/view_model_registry.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/select_menu_panel.h"
#include "widget/button/stable_btn.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The 120 x 36 framed "更多操作" button.
class HeaderBtnLayout : public StableBtn
{
public:
    HeaderBtnLayout()
    {
        setFixedSize(120, 36);
        setAccessibleName(QStringLiteral("更多操作"));
        setFeedbackRadius(4);
    }

protected:
    void paintContent(QPainter &painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(themes::colorDialogDivider());
        // Moving the edges in by half a unit puts a line one unit wide on pixel centres, so the
        // 120 by 36 button gets a sharp frame of 119 by 35 that is not clipped at its border.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setFont(themes::button().font());
        GlyphIcon::paintBesideText(
            painter, rect(), Glyphs::menu, 20, QStringLiteral("更多操作"), themes::colorText());
    }
};

// The way back to the shelf: the group mark and the group's name.
class GroupBackBtn : public StableBtn
{
public:
    explicit GroupBackBtn(QLabel *title)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *mark = new GlyphIcon(Glyphs::group, 28, QColor(), this);
        // A function is given instead of a fixed colour, so the mark can follow the theme's text
        // colour.
        mark->setColorSource([] { return themes::colorText(); });
        row->addWidget(mark);
        // Adding the label to this layout makes the button its parent, although the page created
        // it and keeps a pointer to it.
        row->addWidget(title);
        setCursor(Qt::PointingHandCursor);
    }
};

} // namespace

BookInGroupPage::BookInGroupPage(QWidget *parent)
    : StateOf<BookInGroupPageVm>(parent)
{
    markAsPage();
}

BookInGroupPage::~BookInGroupPage()
{
    // Called here and not left to the base destructor, while this class's own members still exist.
    disposeState();
}

QCoro::Task<> BookInGroupPage::goTo(const GroupVo &group)
{
    // Only the id is handed over. It is read before the first suspension, so the caller's group
    // need not outlive the call.
    auto opening = BookshelfRouteView::openForGroup(route, group.id);
    co_await std::move(opening);
}

BaseViewModel *BookInGroupPage::createVM()
{
    auto *route = findVM<BookshelfRouteViewVm>();
    // Page data that is no number converts to 0.
    return new BookInGroupPageVm(route->pageVisible(), pageData().toLongLong());
}

void BookInGroupPage::initState()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 48, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(25, 0, 32, 0);
    _title = new QLabel;
    _title->setTextFormat(Qt::PlainText);
    _back = new GroupBackBtn(_title);
    _back->setFixedHeight(44);
    // The callbacks below can be invoked when the page is already gone, so they hold this guarded
    // pointer and check it instead of capturing the page itself.
    QPointer<BookInGroupPage> self(this);
    _back->setOnPressed([self] {
        if (self)
            self->backAsync();
    });
    header->addWidget(_back);
    header->addStretch();
    _more = new HeaderBtnLayout;
    MenuPanelOptions options;
    options.width = 140;
    options.position = MenuPosition::bottomAlignRight;
    options.offset = QPointF(0, 8);
    _moreMenu = new AppMenuPanel(
        _more,
        [self]() -> QCoro::Task<MenuData> {
            // Without the page there is nothing to offer, so the menu gets empty data.
            if (!self)
                co_return MenuData {};
            co_return self->getMoreOptions(self->vm()->group());
        },
        options);
    _more->setOnPressed([self] {
        if (self)
            self->_moreMenu->onTap();
    });
    // The menu panel was built around the button, so the panel goes into the header in the
    // button's place.
    header->addWidget(_moreMenu);
    column->addLayout(header);

    auto &route = *findVM<BookshelfRouteViewVm>();
    const std::int64_t groupId = vm()->group().id;
    // The display mode is read once, while the page is being built: single gives the list and any
    // other mode the grid.
    if (BookInGroupPageVm::display() == BookDisplay::single)
        _display = new BookshelfListView(route, groupId);
    else
        _display = new BookshelfGridView(route, groupId);
    column->addWidget(_display, 1);
    _display->start();

    // In this page the title gets its text here and nowhere else, so it stays blank until the
    // first groupChanged and follows later renames the same way.
    connect(vm(), &BookInGroupPageVm::groupChanged, this, [this] { _title->setText(vm()->group().name); });
}

bool BookInGroupPage::escape()
{
    backAsync();
    return true;
}

void BookInGroupPage::applyTheme()
{
    styleLabel(_title, themes::headline5(), themes::colorText());
}

MenuData BookInGroupPage::getMoreOptions(const GroupVo &group)
{
    // Wraps an action together with the menu panel, so every entry below goes through the same
    // closing step.
    auto closing
        = [this](std::function<void()> action) { return ShelfMenu::closing(_moreMenu, std::move(action)); };
    // The entries run after this call has returned, when the reference may no longer be valid, so
    // each captures its own copy of the group.
    const GroupVo copy = group;
    MenuData data;
    data.items = {
        {QStringLiteral("组内排序"), std::nullopt, std::nullopt, closing([copy] {
             detachLogged(BookSortPage::goTo(copy.id), QStringLiteral("BookSortPage.goto"));
         })},
        {QStringLiteral("批量编辑"), std::nullopt, std::nullopt, closing([copy] {
             detachLogged(BookBatchPage::goTo(copy.id), QStringLiteral("BookBatchPage.goto"));
         })},
        {QStringLiteral("重命名分组"), std::nullopt, std::nullopt, closing([copy] {
             detachLogged(BookGroupInfoDialog::showRename(copy), QStringLiteral("BookInGroupPage.rename"));
         })},
        {QStringLiteral("解散分组"), std::nullopt, std::nullopt, closing([copy] {
             detachLogged(
                 BookGroupInfoDialog::showDissolve(copy), QStringLiteral("BookInGroupPage.dissolve"));
         })},
    };
    return data;
}
