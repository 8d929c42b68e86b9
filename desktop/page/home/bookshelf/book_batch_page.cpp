/*
 * Shows the books of one group as tiles to pick from, and moves or deletes the picked ones. The
 * view model holds the books and the selection; a click toggles a row there, and its changed
 * signal brings redraw(), which reloads the rows and sets or clears the actions of the two
 * buttons. Those actions start coroutines that wait for a dialog, during which the page may be
 * closed, so they hold guarded pointers and do not touch the page afterwards.
 */
#include "book_batch_page.h"

#include "desktop/page/home/bookshelf/book_move_group_dialog.h"
#include "desktop/page/home/bookshelf/bookshelf_display_view.h"
#include "desktop/page/home/bookshelf/bookshelf_route_view.h"
#include "desktop/page/home/bookshelf/cover_cache.h"
#include "desktop/page/home/bookshelf/hint_bar.h"
#include "desktop/page/home/bookshelf/row_count_model.h"
#include "desktop/page/home/bookshelf/shelf_text_btn.h"
#include "tool/tasks/detach_logged.h"
#include "tool/theme/themes.h"
#include "widget/button/stable_btn.h"
#include "widget/dialog/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A book of the batch: its tile, veiled with the selection mark while selected.
class BatchItem : public QStyledItemDelegate
{
public:
    // The view owns the delegate. The view model and the tile painter are borrowed, and both must
    // live as long as tiles are painted.
    BatchItem(BookBatchPageVm *vm, const BookTilePainter &tiles, ShelfItemView *view)
        : QStyledItemDelegate(view)
        , _vm(vm)
        , _tiles(tiles)
        , _view(view)
    { }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Rounded to whole pixels for the view, while paint() uses the exact size.
        return QSizeF(_view->tileLayout().tileWidth, _view->tileLayout().tileHeight).toSize();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The book list can shrink before redraw() reloads the rows, so the view may ask for a row
        // that is gone.
        if (index.row() >= _vm->books().size())
            return;
        const BookshelfBookVo *book = _vm->books()[index.row()].get();
        const QRectF tile(
            option.rect.topLeft(), QSizeF(_view->tileLayout().tileWidth, _view->tileLayout().tileHeight));
        // Drawn from the bottom up: the book, the veil over its cover, then the mark, which the
        // veil must not darken.
        _tiles.paintBook(*painter, tile, *book);
        const QRectF cover = BookTilePainter::coverRect(tile);
        const bool selected = _vm->isSelected(book);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QPainterPath veil;
            veil.addRoundedRect(cover, 6, 6);
            // Alpha 77 of 255 is black at about 30 percent.
            painter->fillPath(veil, QColor(0, 0, 0, 77));
        }
        // The mark: a 20 px circle in a 32 x 32 box 4 from the cover's bottom right corner.
        const QRectF box(cover.right() - 4 - 32, cover.bottom() - 4 - 32, 32, 32);
        // For a cover ending at (120, 160) the box starts at (84, 124) and its centre is (100,
        // 140), so the circle runs from (90, 130) to (110, 150).
        const QRectF mark = QRectF(0, 0, 20, 20).translated(box.center() - QPointF(10, 10));
        painter->setPen(QPen(Qt::white, 1.5));
        painter->setBrush(selected ? themes::colorIconSelect() : QColor(0, 0, 0, 60));
        painter->drawEllipse(mark);
        if (selected) {
            // The tick is two strokes from the centre: down to its low point at (-1, 4), then up
            // to the right.
            painter->drawLine(mark.center() + QPointF(-5, 0), mark.center() + QPointF(-1, 4));
            painter->drawLine(mark.center() + QPointF(-1, 4), mark.center() + QPointF(5, -3));
        }
        painter->restore();
    }

private:
    BookBatchPageVm *_vm;
    const BookTilePainter &_tiles;
    ShelfItemView *_view;
};

} // namespace

BookBatchPage::BookBatchPage(QWidget *parent)
    : StateOf<BookBatchPageVm>(parent)
    , _covers(new CoverCache(this))
    , _tiles(_covers)
{
    markAsPage();
}

BookBatchPage::~BookBatchPage()
{
    // Done here, while the members of this class still exist; in a base destructor they would
    // already be gone.
    disposeState();
}

QCoro::Task<> BookBatchPage::goTo(std::int64_t groupId)
{
    auto opening = BookshelfRouteView::openForGroup(route, groupId);
    co_await std::move(opening);
}

BaseViewModel *BookBatchPage::createVM()
{
    // Page data that is not a number gives group id 0.
    return new BookBatchPageVm(pageData().toLongLong());
}

void BookBatchPage::initState()
{
    setAutoFillBackground(true);
    QHBoxLayout *row = addHintBar(this, QStringLiteral("*点击选择书籍，分组不支持批量编辑（不展示）"));
    _move = new ShelfTextBtn(QStringLiteral("移至分组"));
    _delete = new ShelfTextBtn(QStringLiteral("删除"));
    // The button callbacks keep this guarded pointer instead of the page, so a call after the page
    // is deleted does nothing.
    QPointer<BookBatchPage> self(this);
    _done = new ModalBtn(QStringLiteral("完成"), true, [self] {
        if (self)
            self->backAsync();
    });
    _done->setFixedSize(100, 36);
    row->addWidget(_move);
    row->addWidget(_delete);
    row->addWidget(_done);

    _view = new ShelfItemView([](double width) {
        // The last value is the width to height ratio of a tile at its full width.
        const SliverGridDelegateWithMaxCrossAxisExtent rule {
            maxTileWidth, spacing, spacing, maxTileWidth / tileHeight};
        return rule.getLayout(width);
    });
    BookBatchPageVm *model = vm();
    // Both functions read the view model's list at each call and keep no copy, so the view model
    // must outlive the rows.
    _rows = new RowCountModel([model] { return int(model->books().size()); },
        [model](int row) { return model->books()[row]->name; }, this);
    _view->setItemDelegate(new BatchItem(model, _tiles, _view));
    _view->setModel(_rows);
    layout()->addWidget(_view);
    // Covers can arrive after their tiles were painted, so each arrival repaints the viewport.
    // qOverload<> picks the update() without arguments.
    connect(_covers, &CoverCache::coverReady, _view->viewport(), qOverload<>(&QWidget::update));
    connect(
        _view, &ShelfItemView::tileClicked, this, [this](int row, QPointF, Qt::MouseButton button, QPoint) {
            if (button == Qt::LeftButton)
                vm()->toggle(row);
        });
    connect(model, &BookBatchPageVm::changed, this, &BookBatchPage::redraw);
    // The first call sets the buttons and rows to the present state, without waiting for a change.
    redraw();
    _view->relayoutTiles();
}

void BookBatchPage::applyTheme()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, themes::colorDialogBackground());
    setPalette(palette);
    // The button colours are set in redraw(), so a theme change has to pass through it.
    redraw();
}

void BookBatchPage::redraw()
{
    // A theme may be applied before initState() has made the view, the rows and the buttons.
    if (!_view)
        return;
    // Reloading the rows can move the view, so the position is put back afterwards. If fewer rows
    // remain, the scroll bar limits the value to its new range.
    const int scroll = _view->verticalScrollBar()->value();
    _rows->reload();
    _view->verticalScrollBar()->setValue(scroll);
    QPointer<BookBatchPage> self(this);
    if (vm()->isSelect()) {
        _move->setOnPressed([self] {
            if (self)
                detachLogged(self->moveSelection(), QStringLiteral("BookBatchPage.move"));
        });
        _delete->setOnPressed([self] {
            if (self)
                detachLogged(self->trashSelection(), QStringLiteral("BookBatchPage.trash"));
        });
    } else {
        // With nothing selected the actions are emptied, so neither dialog can be opened for an
        // empty selection.
        _move->setOnPressed({});
        _delete->setOnPressed({});
    }
    _move->setColor(themes::colorBtnActivate());
    _delete->setColor(themes::colorError());
}

QCoro::Task<> BookBatchPage::moveSelection()
{
    QPointer<BookBatchPageVm> model(vm());
    // Taken before the dialog opens, so onMoved() gets the very books the dialog was given, even
    // if the selection changes meanwhile.
    const QList<BookBatchPageVm::BookPtr> selection = model->selection();
    QList<BookVo> books;
    for (const auto &book : selection)
        books.append(*book);
    auto *dialog = new BookMoveGroupDialog(books);
    auto showing = dialog->show();
    const QVariant moved = co_await std::move(showing);
    // The view model may be gone after the wait. A dialog closed without an answer gives an
    // invalid value, which reads as false and changes nothing.
    if (!model || !moved.toBool())
        co_return;
    model->onMoved(selection);
}

QCoro::Task<> BookBatchPage::trashSelection()
{
    QPointer<BookBatchPageVm> model(vm());
    auto *dialog = new ConfirmDialog({QStringLiteral("删除书籍"),
        QStringLiteral("书籍删除后，可在书籍回收站内找回，默认保留30天，是否确认删除？")});
    auto asking = dialog->showSafe();
    const bool confirmed = co_await std::move(asking);
    // The view model is checked after the wait here too. Unlike moveSelection(), no list is kept:
    // trash() is called without one.
    if (!confirmed || !model)
        co_return;
    auto trashing = model->trash();
    co_await std::move(trashing);
}
