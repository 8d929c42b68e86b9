/*
 * Paints a shelf tile in list form: a framed card with a cover on the left, text lines beside it
 * and a button-like label at the bottom right. Books, groups and the create tile share paintCard
 * and paintLabel and differ in their text and cover. The rectangle methods answer relative to the
 * tile's own corner, so the paint methods translate them by the tile's top left before drawing.
 */
#include "book_list_item.h"

#include "desktop/page/home/bookshelf/vm/bookshelf_item_model.h"
#include "tool/theme/themes.h"

#include <QPainter>

namespace {

constexpr qreal inset = 16;
constexpr qreal listLineHeight = 24;
const QSizeF coverSize(78, 104);
const QSizeF createCoverSize(120, 160);

} // namespace

QRectF BookListItem::optionsRect() const
{
    // Starts at 12, 4 left of the common inset, and ends 16 above the tile's bottom, level with
    // the lower edge of the label.
    return QRectF(inset - 4, tileSize().height() - inset - 28, 32, 28);
}

QRectF BookListItem::labelRect() const
{
    const QSizeF tile = tileSize();
    return QRectF(tile.width() - inset - 96, tile.height() - inset - 32, 96, 32);
}

QString BookListItem::createName() const
{
    return QStringLiteral("创建书籍");
}

QRectF BookListItem::createRect() const
{
    // Here the create area is just the label, the same box paintCreate fills, whereas the grid
    // form uses the whole tile.
    return labelRect();
}

void BookListItem::paintCard(QPainter &painter, const QRectF &tile)
{
    // Half a unit in on each side keeps the one-unit frame on pixel centres and inside the tile.
    const QRectF card = tile.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(themes::colorDialogDivider(), 1));
    painter.setBrush(themes::colorBackground());
    painter.drawRoundedRect(card, 8, 8);
}

void BookListItem::paintLabel(QPainter &painter, const QRectF &box, const QString &text, bool filled)
{
    painter.save();
    QColor tint = themes::colorPrimary();
    painter.setPen(Qt::NoPen);
    // The unfilled form uses the primary colour at 12 percent opacity as background with primary
    // text; the filled form uses it in full with white text.
    if (!filled)
        tint.setAlphaF(0.12);
    painter.setBrush(tint);
    painter.drawRoundedRect(box, 4, 4);
    // Restored before the text is drawn, so the missing pen and the tint stay confined to the box.
    painter.restore();
    paintText(painter, box, text, themes::button().font(),
        filled ? QColor(Qt::white) : themes::colorPrimary(), Qt::AlignCenter);
}

void BookListItem::paintBook(
    QPainter &painter, const QRectF &tile, const BookshelfItemModel &model, int row) const
{
    const auto *book = model.book(row);
    paintCard(painter, tile);
    const QRectF cover(tile.topLeft() + QPointF(inset, inset), coverSize);
    paintCover(painter, cover, book->cover.path, 4);
    // The text starts 16 + 78 + 12 = 106 from the tile's left edge and ends 16 before its right
    // edge, so a tile 400 wide leaves 278 for the lines.
    const qreal left = cover.right() + 12;
    const qreal width = tile.right() - inset - left;
    // The order sets the look: the first entry gets the title font and colour, the rest the
    // caption style. Four lines of 24 take 96 and so fit beside the cover of 104.
    const QString lines[] = {book->name, book->words, book->lastEdit, book->lastWrite};
    for (int i = 0; i < 4; ++i) {
        const QRectF line(left, cover.top() + i * listLineHeight, width, listLineHeight);
        paintText(painter, line, lines[i], i == 0 ? themes::subtitle1().font() : themes::caption().font(),
            i == 0 ? themes::colorText() : themes::colorTextDisable());
    }
    paintOptions(painter, optionsRect().translated(tile.topLeft()));
    paintLabel(painter, labelRect().translated(tile.topLeft()), QStringLiteral("继续码字"), false);
}

void BookListItem::paintGroup(
    QPainter &painter, const QRectF &tile, const BookshelfItemModel &model, int row) const
{
    const auto *group = model.group(row);
    paintCard(painter, tile);
    const QRectF box(tile.topLeft() + QPointF(inset, inset), coverSize);
    paintGroupCovers(painter, box, model, row, 16);
    // Uses the same offsets as paintBook, so names line up when books and groups share a column.
    const qreal left = box.right() + 12;
    const qreal width = tile.right() - inset - left;
    paintText(painter, QRectF(left, box.top(), width, listLineHeight), group->name,
        themes::subtitle1().font(), themes::colorText());
    paintText(painter, QRectF(left, box.top() + listLineHeight, width, listLineHeight),
        QStringLiteral("包含书籍：") + QString::number(group->bookCount) + QStringLiteral("本"),
        themes::caption().font(), themes::colorTextDisable());
    paintOptions(painter, optionsRect().translated(tile.topLeft()));
    paintLabel(painter, labelRect().translated(tile.topLeft()), QStringLiteral("查看分组"), false);
}

void BookListItem::paintCreate(QPainter &painter, const QRectF &tile) const
{
    paintCard(painter, tile);
    // A tile lower than 192 cannot hold the 160 high cover between its two insets, so the cover
    // shrinks to the room left and keeps 3:4. A tile 176 high gives 144 by 108 wide.
    const QSizeF size = tile.height() - 2 * inset < createCoverSize.height()
        ? QSizeF((tile.height() - 2 * inset) * 3 / 4, tile.height() - 2 * inset)
        : createCoverSize;
    const QRectF cover(tile.topLeft() + QPointF(inset, inset), size);
    paintCover(painter, cover, QString(), 4);
    const qreal left = cover.right() + 12;
    const qreal width = tile.right() - inset - left;
    paintText(painter, QRectF(left, cover.top(), width, listLineHeight), QStringLiteral("新建书籍"),
        themes::subtitle1().font(), themes::colorText());
    paintText(painter, QRectF(left, cover.top() + listLineHeight, width, listLineHeight),
        QStringLiteral("点击下方按钮"), themes::caption().font(), themes::colorTextDisable());
    paintText(painter, QRectF(left, cover.top() + 2 * listLineHeight, width, listLineHeight),
        QStringLiteral("快速创建书籍，开始码字"), themes::caption().font(), themes::colorTextDisable());
    // The text comes from createName and the box from labelRect, which createRect also returns, so
    // the painted label matches what the class reports.
    paintLabel(painter, labelRect().translated(tile.topLeft()), createName(), true);
}
