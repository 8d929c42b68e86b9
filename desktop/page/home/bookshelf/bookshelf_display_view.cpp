/*
 * Shows the shelf, or one group's books, as tiles and turns clicks and keys into actions.
 * ShelfItemView works out the tile layout and reports a row and a point; BookshelfDisplayView
 * looks the row up in its view model's items and opens a book, a group, a dialog or a menu. The
 * derived form supplies the delegate and the layout rule. A request to scroll to the end lives in
 * the route's view model: it causes a reload, itemsLoaded takes it, and scrollToEnd runs after a
 * short delay.
 */
#include "bookshelf_display_view.h"

#include "desktop/page/home/bookshelf/book_group_info_dialog.h"
#include "desktop/page/home/bookshelf/book_in_group_page.h"
#include "desktop/page/home/bookshelf/book_info_dialog.h"
#include "desktop/page/home/bookshelf/book_move_group_dialog.h"
#include "desktop/page/home/bookshelf/book_preview_page.h"
#include "desktop/page/home/bookshelf/book_profile_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/shelf_menu.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "desktop/page/home/bookshelf/vm/bookshelf_route_view_vm.h"
#include "desktop/page/home/bookshelf/vm/in_group_display_view_vm.h"
#include "tool/event/page_visible_notifier.h"
#include "tool/route/routes.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/dialog/confirm_dialog.h"
#include "widget/helper/book_helper.h"
#include "widget/page/page_sight.h"
#include "widget/scroll/thin_scroll_bar_style.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int padding = 20;

// Asks before the book goes to the trash; trashes it on "确定".
QCoro::Task<> confirmTrash(QPointer<BookshelfDisplayViewVm> vm, qint64 bookId)
{
    auto *dialog = new ConfirmDialog({QStringLiteral("删除书籍"),
        QStringLiteral("书籍删除后，可在书籍回收站内找回，默认保留30天，是否确认删除？")});
    const bool confirmed = co_await dialog->showSafe();
    // The view model may be destroyed while the dialog is open, so the pointer is tested after the
    // wait.
    if (!confirmed || !vm)
        co_return;
    co_await vm->trashBook(bookId);
}

} // namespace

ShelfItemView::ShelfItemView(std::function<GridTileLayout(double width)> layout, QWidget *parent)
    : QListView(parent)
    , _layoutRule(std::move(layout))
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(50);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not set
    // the cursor on hover.
    setMouseTracking(true);
    // Margins are set on the left and top alone; on the right the spacing kept after the last
    // column does that work.
    setViewportMargins(padding, padding, 0, 0);
    // The shelf's background shows behind the tiles.
    viewport()->setAutoFillBackground(false);
    // A handle in the theme's text colour over a clear groove: it stands out as the shelf's position in
    // either theme and moves with the shelf (the platform's bar drew a light handle on a grey groove).
    ThinScrollBarStyle::apply(this);
}

void ShelfItemView::relayoutTiles()
{
    // The columns fill the width; every tile keeps the spacing after it, so one stride is one cell
    // and the last column's spacing has to fit in the view too.
    // The item view lays out in the largest viewport less a scroll bar, shown or not.
    const double width = maximumViewportSize().width()
        - (style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, verticalScrollBar())
                ? 0
                : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()));
    // The first pass serves to find the spacing. With a width of 1000 and a spacing of 20 the
    // second pass gets 979, so the columns and the last gap take 999 and the row does not wrap.
    // The floor of 1 keeps a zero or negative width from the rule.
    const GridTileLayout first = _layoutRule(qMax(1.0, width));
    const double spacing = qMax<double>(padding, first.crossAxisStride - first.tileWidth);
    // A row that fills the bounds to the last pixel wraps in the item view: one pixel stays free.
    _layout = _layoutRule(qMax(1.0, width - spacing - 1));
    setGridSize(QSize(int(_layout.crossAxisStride), int(_layout.mainAxisStride)));
    if (auto *tiles = qobject_cast<BookshelfItemDelegate *>(itemDelegate()))
        tiles->setTileSize(QSizeF(_layout.tileWidth, _layout.tileHeight));
    doItemsLayout();
}

void ShelfItemView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    relayoutTiles();
}

// The press is taken without calling QListView, so a click does not move the current index; that
// stays with the keyboard.
void ShelfItemView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ShelfItemView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The model's last row keeps the arrow: with 5 rows, rows 0 to 3 show the hand.
    viewport()->setCursor(
        index.isValid() && index.row() < model()->rowCount() - 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->accept();
}

void ShelfItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void ShelfItemView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return;
    // The grid cell also holds the spacing after the tile, so the point is measured from the
    // tile's corner and a click past its width or height is dropped.
    const QRect tile = visualRect(index);
    const QPointF inTile = QPointF(at - tile.topLeft());
    if (inTile.x() > _layout.tileWidth || inTile.y() > _layout.tileHeight)
        return;
    emit tileClicked(index.row(), inTile, event->button(), event->globalPosition().toPoint());
}

void ShelfItemView::keyPressEvent(QKeyEvent *event)
{
    // Enter on the number pad carries KeypadModifier, so that modifier is masked out before the
    // test for none.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        // Holding the key down opens the tile once: the repeats are accepted but emit nothing.
        if (currentIndex().isValid() && !event->isAutoRepeat())
            emit tileActivated(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

// Keeps a reference to the route's view model, which has to outlive this view. The item view and
// delegate wait for initState, since createDelegate and layoutFor are virtual and cannot reach the
// derived form from this constructor.
BookshelfDisplayView::BookshelfDisplayView(BookshelfRouteViewVm &route, std::int64_t groupId, QWidget *parent)
    : StateOf<BookshelfDisplayViewVm>(parent)
    , _route(route)
    , _groupId(groupId)
    , _covers(new CoverCache(this))
{ }

// The state is disposed while this class's members still exist; the base destructor runs after
// they are gone.
BookshelfDisplayView::~BookshelfDisplayView()
{
    disposeState();
}

// vmType and vmTypeName make the same choice on _groupId, so a change to one of the three has to
// be made in all of them.
BaseViewModel *BookshelfDisplayView::createVM()
{
    if (_groupId != 0)
        return new InGroupDisplayViewVm(_route.pageVisible(), _groupId);
    return new BookshelfDisplayViewVm(_route.pageVisible());
}

std::type_index BookshelfDisplayView::vmType() const
{
    // The group page's display is registered apart from the shelf's below it.
    return _groupId != 0 ? std::type_index(typeid(InGroupDisplayViewVm)) : StateOf::vmType();
}

const char *BookshelfDisplayView::vmTypeName() const
{
    return _groupId != 0 ? InGroupDisplayViewVm::staticMetaObject.className() : StateOf::vmTypeName();
}

void BookshelfDisplayView::initState()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _view = new ShelfItemView([this](double width) { return layoutFor(width); }, this);
    _delegate = createDelegate(_covers);
    // setItemDelegate does not take ownership, so the item view is made the delegate's parent and
    // deletes it.
    _delegate->setParent(_view);
    _view->setItemDelegate(_delegate);
    vm()->items()->setCreateName(_delegate->createName());
    _view->setModel(vm()->items());
    layout->addWidget(_view);
    connect(_covers, &CoverCache::coverReady, _view->viewport(), qOverload<>(&QWidget::update));
    // What the shelf shows: its items loaded anew, a cover come, the shelf scrolled off its top or back.
    connect(_covers, &CoverCache::coverReady, this, [this] { PageSight::raise(this); });
    connect(vm(), &BookshelfDisplayViewVm::itemsLoaded, this, &BookshelfDisplayView::itemsLoaded);
    // The captured top holds the last reported state, so the values 5, 40, 0 after a start at the
    // top raise the sight twice, at 5 and at 0.
    connect(
        _view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, top = true](int value) mutable {
            if (top == (value == 0))
                return;
            top = value == 0;
            PageSight::raise(this);
        });
    // The reload reports back through itemsLoaded, which takes the request and starts the scroll.
    connect(&_route, &BookshelfRouteViewVm::scrollToEndRequested, this, [this] {
        // A hidden tab builds when it shows again, with the request still set.
        if (isMounted() && _route.pageVisible().value())
            vm()->refresh();
    });
    connect(_view, &ShelfItemView::tileClicked, this,
        [this](int row, QPointF inTile, Qt::MouseButton button, QPoint globalPosition) {
            // A right click opens the menu from anywhere on the tile, a left click from inside
            // optionsRect; other left clicks act on the tile itself.
            if (button == Qt::RightButton)
                showMenu(row, globalPosition);
            else if (button == Qt::LeftButton && _delegate->optionsRect().contains(inTile))
                showMenu(row, globalPosition);
            else if (button == Qt::LeftButton)
                tapTile(row, inTile);
        });
    connect(_view, &ShelfItemView::tileActivated, this, [this](int row) {
        // For the create tile tapTile wants a point inside createRect, and a key press has none,
        // so this case goes straight to createBook.
        if (vm()->items()->kind(row) == BookshelfItemModel::Kind::create)
            createBook();
        else
            tapTile(row, QPointF());
    });
    _menu = new ShelfMenu(this);
    _view->relayoutTiles();
}

void BookshelfDisplayView::applyTheme()
{
    if (_view)
        _view->viewport()->update();
}

void BookshelfDisplayView::tapTile(int row, QPointF inTile)
{
    const BookshelfItemModel &items = *vm()->items();
    switch (items.kind(row)) {
    case BookshelfItemModel::Kind::book: {
        const auto *book = items.book(row);
        vm()->openBook(book->id, book->writeChapterId);
        break;
    }
    case BookshelfItemModel::Kind::group:
        detachLogged(BookInGroupPage::goTo(*items.group(row)), QStringLiteral("BookInGroupPage.goto"));
        break;
    case BookshelfItemModel::Kind::create:
        // On the create tile a click beside createRect does nothing.
        if (_delegate->createRect().contains(inTile))
            createBook();
        break;
    case BookshelfItemModel::Kind::blank:
        break;
    }
}

void BookshelfDisplayView::createBook()
{
    auto *dialog = new BookProfileDialog(std::nullopt);
    dialog->open();
}

// Rows that are neither a book nor a group open no menu.
void BookshelfDisplayView::showMenu(int row, QPoint globalPosition)
{
    const BookshelfItemModel &items = *vm()->items();
    if (const auto *book = items.book(row))
        _menu->show(getBookOptions(*book), globalPosition);
    else if (const auto *group = items.group(row))
        _menu->show(getGroupBookOptions(*group), globalPosition);
}

MenuData BookshelfDisplayView::getBookOptions(const BookshelfBookVo &book)
{
    auto closing = [this](std::function<void()> action) { return _menu->closing(std::move(action)); };
    QPointer<BookshelfDisplayViewVm> model(vm());
    // The entries run later, when a reload may have replaced the row behind the reference, so the
    // lambdas keep their own copy of the book.
    const BookshelfBookVo copy = book;
    MenuData data;
    data.items = {
        {QStringLiteral("书籍设置"), std::nullopt, std::nullopt,
            closing([copy] { (new BookProfileDialog(copy))->open(); })},
        {QStringLiteral("书籍预览"), std::nullopt, std::nullopt, closing([copy] {
             detachLogged(
                 BookPreviewPage::goTo({copy.id, std::nullopt}), QStringLiteral("BookPreviewPage.goto"));
         })},
        {QStringLiteral("导出书籍"), std::nullopt, std::nullopt, closing([model, copy] {
             if (model)
                 detachLogged(BookHelper::exportBook(*model, copy.id, copy.name),
                     QStringLiteral("BookHelper.exportBook"));
         })},
        {QStringLiteral("书籍信息"), std::nullopt, std::nullopt,
            closing([copy] { (new BookInfoDialog(copy.id))->open(); })},
        {QStringLiteral("移至分组"), std::nullopt, std::nullopt,
            closing([copy] { (new BookMoveGroupDialog({copy}))->open(); })},
        {QStringLiteral("删除书籍"), themes::colorError(), std::nullopt, closing([model, copy] {
             detachLogged(confirmTrash(model, copy.id), QStringLiteral("BookshelfDisplayView.trash"));
         })},
    };
    return data;
}

MenuData BookshelfDisplayView::getGroupBookOptions(const BookshelfGroupVo &group)
{
    GroupVo plain;
    plain.id = group.id;
    plain.name = group.name;
    MenuData data;
    data.items = {
        {QStringLiteral("重命名"), std::nullopt, std::nullopt, _menu->closing([plain] {
             detachLogged(
                 BookGroupInfoDialog::showRename(plain), QStringLiteral("BookshelfDisplayView.rename"));
         })},
        {QStringLiteral("解散分组"), std::nullopt, std::nullopt, _menu->closing([plain] {
             detachLogged(
                 BookGroupInfoDialog::showDissolve(plain), QStringLiteral("BookshelfDisplayView.dissolve"));
         })},
    };
    return data;
}

bool BookshelfDisplayView::atTop() const
{
    return _view && _view->verticalScrollBar()->value() == 0;
}

void BookshelfDisplayView::itemsLoaded()
{
    PageSight::raise(this);
    // scrollToEnd reads the bar's maximum when the timer fires, so tiles laid out during the delay
    // count towards the end. With this view as context, the call is dropped if the view is
    // destroyed first.
    if (_route.takeScrollToEnd())
        QTimer::singleShot(scrollDelayMs, this, &BookshelfDisplayView::scrollToEnd);
}

void BookshelfDisplayView::scrollToEnd()
{
    QScrollBar *bar = _view->verticalScrollBar();
    // Two animations would both set the bar, so a running one is stopped first. It deletes itself
    // once stopped, and the QPointer then turns null.
    if (_scroll)
        _scroll->stop();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(bar->value());
    // The end is fixed here; a maximum that grows during the animation does not move it.
    animation->setEndValue(bar->maximum());
    animation->setDuration(scrollMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation, &QVariantAnimation::valueChanged, bar,
        [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    _scroll = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
