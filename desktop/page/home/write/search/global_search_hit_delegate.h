#pragma once

#include "widget/rich_text/simple_rich_text_parser.h"

#include <QStyledItemDelegate>

// A row of the whole-text search's hit list, 60 high: the label on top, and below it the snippet
// (keyword in its colour, struck through once outdated) with the count of occurrences or "已失效" at
// the right; the selected row on the dialog background.
class GlobalSearchHitDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 60;

    explicit GlobalSearchHitDelegate(QObject *parent = nullptr);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintSnippet(QPainter *painter, const QRect &box, const QString &markup) const;

    SimpleRichTextParser _parser;
};
