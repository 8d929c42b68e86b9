/*
 * Draws each row of the contents list in layers: ground, then content, then either a trailing
 * count or the row's buttons. State that belongs to the view, such as the hovered or lifted row,
 * is fetched through a callback at each paint and not stored here. Volume and chapter rows are
 * passed on to their own painters with the right edge their text must keep to, while the add row
 * is drawn here.
 */
#include "contents_item_delegate.h"

#include "chapter_item.h"
#include "contents_list_model.h"
#include "entity/vo/contents_chapter_vo.h"
#include "entity/vo/volume_vo.h"
#include "tool/theme/themes.h"
#include "volume_item.h"
#include "widget/icon/glyphs.h"
#include "widget/icon/icon_font.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

// Scales the colour's own opacity instead of replacing it: 0.5 with a factor of 0.3 gives 0.15.
QColor ContentsItemDelegate::withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

ContentsItemDelegate::ContentsItemDelegate(std::function<Look()> look, QObject *parent)
    : QStyledItemDelegate(parent)
    , _look(std::move(look))
{ }

QSize ContentsItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {option.rect.width(), rowHeight};
}

// A volume's list counts one entry more than is shown, so 6 entries give "5章" and an empty list
// "0章". A chapter without words shows "/", and other rows show nothing.
QString ContentsItemDelegate::trailingText(const ContentsVo *row, bool showWords)
{
    if (!showWords)
        return {};
    if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(row))
        return QStringLiteral("%1章").arg(std::max<qsizetype>(volume->chapters.size() - 1, 0));
    if (auto *chapter = dynamic_cast<const ContentsChapterSortVo *>(row))
        return chapter->wordCount > 0 ? QString::number(chapter->wordCount) : QStringLiteral("/");
    return {};
}

// The order of the tests matters: a guest sees Synced whatever the numbers say, and unknown state
// comes before any counting. After that 0 and 0 is Synced, 3 changes without conflict is Waiting,
// and a single conflict wins over any number of changes.
ContentsItemDelegate::SyncMark ContentsItemDelegate::syncMark(
    std::int64_t change, std::int64_t conflict, bool known, bool guest)
{
    if (guest)
        return SyncMark::Synced;
    if (!known)
        return SyncMark::Unknown;
    if (change == 0 && conflict == 0)
        return SyncMark::Synced;
    return conflict < 1 ? SyncMark::Waiting : SyncMark::Conflict;
}

void ContentsItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ContentsListModel *>(index.model());
    const ContentsVo *row = model ? model->row(index.row()) : nullptr;
    if (!row)
        return;
    const Look look = _look ? _look() : Look {};
    const bool lifted = look.liftedRow == index.row();
    const bool active = look.hoveredRow == index.row() || look.menuRow == index.row();
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Tested before the hover fill, so a dragged row keeps the plain ground. Its two shadows lie
    // outside its own rectangle, 10 pixels above and below, over the neighbouring rows.
    if (lifted) {
        painter->fillRect(rect, themes::colorBackground());
        QLinearGradient above(rect.topLeft() - QPoint(0, 10), rect.topLeft());
        above.setColorAt(0, QColor(0, 0, 0, 0));
        above.setColorAt(0.5, QColor(0, 0, 0, 15));
        above.setColorAt(1, QColor(0, 0, 0, 48));
        painter->fillRect(QRect(rect.left(), rect.top() - 10, rect.width(), 10), above);
        QLinearGradient below(rect.bottomLeft(), rect.bottomLeft() + QPoint(0, 10));
        below.setColorAt(0, QColor(0, 0, 0, 48));
        below.setColorAt(0.5, QColor(0, 0, 0, 15));
        below.setColorAt(1, QColor(0, 0, 0, 0));
        // rect.bottom() is the last pixel line inside the row, so the strip starts one further
        // down.
        painter->fillRect(QRect(rect.left(), rect.bottom() + 1, rect.width(), 10), below);
    } else if (active) {
        painter->fillRect(rect, themes::colorHover());
    }

    QFont font = option.font;
    font.setPixelSize(14);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const int right = rect.right() - 12;
    QString trailing = active ? QString() : trailingText(row, look.showWords);
    // An active row gives up its count for two button places, also where only one button is drawn.
    // In a row 300 wide starting at 0, right is 287, and a count 40 wide leaves the text up to
    // 239.
    const int trailingWidth = active ? 2 * buttonWidth : metrics.horizontalAdvance(trailing);

    const RowArea area {rect, metrics, right - trailingWidth - 8};
    if (auto *volume = dynamic_cast<const ContentsVolumeSortVo *>(row)) {
        VolumeItem::paint(*painter, area, *volume);
    } else if (auto *chapter = dynamic_cast<const ContentsChapterVo *>(row)) {
        ChapterItem::paint(*painter, area, *chapter, look.guest, lifted);
    } else if (auto *add = dynamic_cast<const ContentsChapterAddVo *>(row)) {
        const int indent = add->volume ? volumeIndent : rootIndent;
        painter->setPen(withAlpha(themes::colorIconActivate(), 0.3));
        const QRect text(rect.left() + indent, rect.top(), rect.width() - indent, rect.height());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("+ 新建章节"));
        // This row has neither count nor buttons, so it leaves early and must restore the painter
        // itself.
        trailing.clear();
        painter->restore();
        return;
    }

    const QRect end(right - trailingWidth, rect.top(), trailingWidth, rect.height());
    if (active) {
        // The volume's "add a chapter" and the row's "more" buttons.
        const auto button = [&](int left, uint glyph) {
            const QRectF box(left + (buttonWidth - buttonGlyph) / 2.0,
                end.top() + (end.height() - buttonGlyph) / 2.0, buttonGlyph, buttonGlyph);
            GlyphIcon::paintGlyph(*painter, box, glyph, themes::colorIconActivate());
        };
        // The buttons are only pictures; the list reports a click on them as an area of the row.
        if (dynamic_cast<const ContentsVolumeSortVo *>(row) != nullptr)
            button(end.left(), Glyphs::add);
        button(end.right() - buttonWidth, Glyphs::more);
    } else if (!trailing.isEmpty()) {
        painter->setPen(themes::colorTextDisable());
        painter->drawText(end, Qt::AlignVCenter | Qt::AlignRight, trailing);
    }
    painter->restore();
}
