/*
 * Shows the trashed books of the view model as a grid of tiles and offers to restore or delete
 * them. The row model and the delegate read the view model's list directly, so a booksChanged
 * signal only has to reset the rows. A click is matched to a book by its row and opens the menu,
 * whose actions carry the book's id back to the view model. Deleting for good, one book or all of
 * them, first waits for a confirmation dialog.
 */
#include "view_book_trash.h"

#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_item_delegate.h"
#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/row_count_model.h"
#include "desktop/page/home/bookshelf/shelf_menu.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/dialog/confirm_dialog.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr qreal trashLineHeight = 22;

// A trashed book: cover, name, word total, and "剩余保留<days>天" beside the options icon.
class BookTrashItem : public QStyledItemDelegate
{
public:
    BookTrashItem(ViewBookTrashVm *vm, CoverCache *covers, ShelfItemView *view)
        : QStyledItemDelegate(view)
        , _vm(vm)
        , _covers(covers)
        , _view(view)
    { }

    static QRectF optionsRect(QSizeF tile)
    {
        // In tile coordinates, and used both for painting the icon and for testing clicks, so the
        // two stay in step. A tile of 138 by 265 has it from x 114 to 138 and y 243 to 265.
        return QRectF(tile.width() - 24, tile.height() - trashLineHeight, 24, trashLineHeight);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSizeF(_view->tileLayout().tileWidth, _view->tileLayout().tileHeight).toSize();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row model adds an empty row after the last book; it has no record to read and stays
        // unpainted.
        if (index.row() >= _vm->books().size())
            return;
        const BookTrashVo &book = _vm->books()[index.row()];
        const QRectF tile(
            option.rect.topLeft(), QSizeF(_view->tileLayout().tileWidth, _view->tileLayout().tileHeight));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The cover takes what three text lines and two gaps of 4 leave. In a tile 265 high it is
        // 265 - 66 - 8 = 191 high, the name starts at 195, the words at 217 and the days at 243.
        // Very low tiles get a cover of height 0 instead of a negative one.
        const QRectF cover(
            tile.left(), tile.top(), tile.width(), qMax<qreal>(0, tile.height() - 3 * trashLineHeight - 8));
        _covers->paint(*painter, cover, book.cover.path, 6);
        BookshelfItemDelegate::paintText(*painter,
            QRectF(tile.left(), cover.bottom() + 4, tile.width(), trashLineHeight), book.name,
            themes::subtitle1().font(), themes::colorText());
        QString words = book.words;
        // Only the figure is shown in the tile, so the label in front of it is cut from this copy;
        // the record keeps its text.
        words.remove(QStringLiteral("书籍字数："));
        BookshelfItemDelegate::paintText(*painter,
            QRectF(tile.left(), cover.bottom() + 4 + trashLineHeight, tile.width(), trashLineHeight), words,
            themes::caption().font(), themes::colorTextDisable());
        BookshelfItemDelegate::paintText(*painter,
            QRectF(tile.left(), tile.bottom() - trashLineHeight, tile.width() - 24, trashLineHeight),
            QStringLiteral("剩余保留%1天").arg(book.days), themes::caption().font(),
            themes::colorTextDisable());
        BookshelfItemDelegate::paintOptions(*painter, optionsRect(tile.size()).translated(tile.topLeft()));
        painter->restore();
    }

private:
    ViewBookTrashVm *_vm;
    CoverCache *_covers;
    ShelfItemView *_view;
};

} // namespace

ViewBookTrash::ViewBookTrash(BookManager *books, QWidget *parent)
    : StateOf<ViewBookTrashVm>(parent)
    , _books(books)
    , _covers(new CoverCache(this))
{ }

ViewBookTrash::~ViewBookTrash()
{
    // Done in this destructor's body, while the members of this class still exist; they are gone
    // by the time the base destructor runs.
    disposeState();
}

BaseViewModel *ViewBookTrash::createVM()
{
    return new ViewBookTrashVm(_books);
}

void ViewBookTrash::initState()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _view = new ShelfItemView([](double width) {
        // The last value is the tile's width divided by its height, 138 / 265 or about 0.52.
        const SliverGridDelegateWithMaxCrossAxisExtent rule {
            maxTileWidth, spacing, spacing, maxTileWidth / tileHeight};
        return rule.getLayout(width);
    });
    ViewBookTrashVm *model = vm();
    // Both functions look into the view model at each call, so nothing is copied here. The name
    // function needs no range check, since RowCountModel asks it only for rows below the count.
    _rows = new RowCountModel([model] { return int(model->books().size()); },
        [model](int row) { return model->books()[row].name; }, this);
    _view->setItemDelegate(new BookTrashItem(model, _covers, _view));
    _view->setModel(_rows);
    layout->addWidget(_view);
    _menu = new ShelfMenu(this);
    connect(_covers, &CoverCache::coverReady, _view->viewport(), qOverload<>(&QWidget::update));
    connect(model, &ViewBookTrashVm::booksChanged, _rows, &RowCountModel::reload);
    connect(_view, &ShelfItemView::tileClicked, this,
        [this](int row, QPointF inTile, Qt::MouseButton button, QPoint globalPosition) {
            // The empty end row can be clicked too but has no book.
            if (row >= vm()->books().size())
                return;
            const QSizeF tile(_view->tileLayout().tileWidth, _view->tileLayout().tileHeight);
            // A right click opens the menu anywhere on the tile, a left click only on the options
            // icon.
            if (button == Qt::RightButton
                || (button == Qt::LeftButton && BookTrashItem::optionsRect(tile).contains(inTile)))
                _menu->show(getBookTrashOptions(vm()->books()[row]), globalPosition);
        });
    _view->relayoutTiles();
}

void ViewBookTrash::applyTheme()
{
    // The view is null until initState() has run. A repaint is enough, because the delegate reads
    // fonts and colours from the theme while painting.
    if (_view)
        _view->viewport()->update();
}

MenuData ViewBookTrash::getBookTrashOptions(const BookTrashVo &book)
{
    QPointer<ViewBookTrash> self(this);
    // The actions keep the id, not the reference: the list may have been reloaded by the time an
    // entry is chosen.
    const std::int64_t bookId = book.id;
    MenuData data;
    data.items = {
        {QStringLiteral("恢复"), std::nullopt, std::nullopt, _menu->closing([self, bookId] {
             if (self)
                 detachLogged(self->vm()->recover(bookId), QStringLiteral("ViewBookTrashVm.recover"));
         })},
        {QStringLiteral("彻底删除"), themes::colorError(), std::nullopt, _menu->closing([self, bookId] {
             if (self)
                 detachLogged(self->confirmDelete(bookId), QStringLiteral("ViewBookTrash.delete"));
         })},
    };
    return data;
}

QCoro::Task<> ViewBookTrash::confirmDelete(std::int64_t bookId)
{
    // The page can go away while the dialog is open, so after the wait only this guarded pointer
    // is used, never a member.
    QPointer<ViewBookTrashVm> model(vm());
    auto *dialog = new ConfirmDialog(
        {QStringLiteral("彻底删除"), QStringLiteral("书籍彻底删除后，将无法恢复，是否确认删除？")});
    const bool confirmed = co_await dialog->showSafe();
    if (!confirmed || !model)
        co_return;
    auto removing = model->remove(QList<std::int64_t> {bookId});
    co_await std::move(removing);
}

QCoro::Task<> ViewBookTrash::clear()
{
    QPointer<ViewBookTrashVm> model(vm());
    if (model->books().isEmpty()) {
        model->showInfo(QStringLiteral("回收站非常干净哦~"));
        co_return;
    }
    auto *dialog = new ConfirmDialog({QStringLiteral("清空回收站"),
        QStringLiteral("书籍彻底删除后，将无法恢复，是否确认清空回收站，删除全部书籍？")});
    const bool confirmed = co_await dialog->showSafe();
    if (!confirmed || !model)
        co_return;
    // The ids are read after the answer, so what is removed is the list as it stands then, not as
    // it was when the question appeared.
    auto removing = model->remove(model->listedIds());
    co_await std::move(removing);
}
