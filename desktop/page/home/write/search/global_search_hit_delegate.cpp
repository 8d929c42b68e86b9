/*
 * Paints each hit as two lines of text, reading what it shows from the model's roles. paint()
 * draws the name on top, then measures the trailing text at the bottom right, so that
 * paintSnippet() gets only the width that is left. The snippet comes as inline markup; the parser
 * held by the delegate splits it into styled spans, which are drawn left to right until the room
 * runs out.
 */
#include "global_search_hit_delegate.h"

#include "desktop/page/home/write/search/vm/global_search_hit_model.h"
#include "tool/log/common_log.h"
#include "tool/theme/themes.h"
#include "util/app_exception.h"
#include "widget/rich_text/simple_rich_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QFont pixelFont(int pixels)
{
    QFont font = themes::bodyText1().font();
    font.setPixelSize(pixels);
    return font;
}

} // namespace

GlobalSearchHitDelegate::GlobalSearchHitDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , _parser(SimpleRichText::searchDelimiters.toString())
{ }

QSize GlobalSearchHitDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight);
}

void GlobalSearchHitDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The font and pen set below must not leak into whatever is drawn next with this painter. The
    // early return in paintSnippet() still comes back here, so restore() is reached.
    painter->save();
    const QRect row = option.rect;
    if (index.data(GlobalSearchHitModel::SelectedRole).toBool()) {
        QColor selected = themes::colorDialogBackground();
        selected.setAlphaF(0.6f);
        painter->fillRect(row, selected);
    }
    const QRect inner = row.adjusted(16, 10, -16, -10);
    const QFont font = pixelFont(12);
    const QFontMetrics metrics(font);
    painter->setFont(font);
    painter->setPen(themes::colorText());
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(QRect(inner.left(), inner.top(), inner.width(), metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(name, Qt::ElideRight, inner.width()));

    const QString trailing = index.data(GlobalSearchHitModel::TrailingRole).toString();
    const int trailingWidth = metrics.horizontalAdvance(trailing);
    // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1: with inner
    // covering 10 to 49 and a font 15 high, the line starts at 35 and ends at 49.
    const QRect bottom(inner.left(), inner.bottom() - metrics.height() + 1, inner.width(), metrics.height());
    painter->setPen(themes::colorTextDisable());
    painter->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, trailing);
    // The 8 pixels keep the snippet off the trailing text: one 30 wide takes 38 from the right.
    paintSnippet(painter, bottom.adjusted(0, 0, -(trailingWidth + 8), 0),
        index.data(GlobalSearchHitModel::SnippetRole).toString());
    painter->restore();
}

void GlobalSearchHitDelegate::paintSnippet(QPainter *painter, const QRect &box, const QString &markup) const
{
    std::vector<RichTextSpan> spans;
    try {
        spans = _parser.parse(markup);
    } catch (const AppException &error) {
        // Shown as it is, like the rich text does with markup it cannot read.
        CommonLog::logError(QStringLiteral("搜索摘要无法解析：") + error.message());
        spans = {RichTextSpan::plainRun(markup)};
    }
    int x = box.left();
    for (const RichTextSpan &span : spans) {
        QFont font = pixelFont(12);
        font.setStrikeOut(span.strikeOut);
        font.setBold(span.bold);
        // Measured per span, since a bold run is wider than a plain one and the next span starts
        // where this one ends.
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(span.attributes.color.value_or(themes::colorText()));
        QString text = span.text;
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Shrinks with each span drawn: in a box from 16 to 215, a first run of 150 leaves 49.
        const int room = box.right() - x;
        if (metrics.horizontalAdvance(text) > room) {
            painter->drawText(QRect(x, box.top(), room, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(text, Qt::ElideRight, room));
            // The cut span fills the rest of the row, so later spans are dropped.
            return;
        }
        painter->drawText(QRect(x, box.top(), room, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += metrics.horizontalAdvance(text);
    }
}
