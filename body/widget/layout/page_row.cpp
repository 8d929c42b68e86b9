/*
 * Builds row widgets around a horizontal layout without margins; labelled starts from make and
 * fills the row. The rows are created without a parent, so the caller has to put them into a
 * layout or delete them.
 */
#include "widget/layout/page_row.h"

#include "widget/display/themed_text.h"

#include <QHBoxLayout>
#include <QLabel>

namespace PageRow {

QWidget *make(QHBoxLayout *&layout, int spacing, int height)
{
    auto *row = new QWidget;
    if (height > 0)
        row->setFixedHeight(height);
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return row;
}

QWidget *labelled(const QString &label, QWidget *value, QWidget *trailing, int labelWidth, int height)
{
    QHBoxLayout *layout = nullptr;
    QWidget *row = make(layout, 12);
    row->setMinimumHeight(height);
    QLabel *name = ThemedText::text(label, 13);
    name->setFixedWidth(labelWidth);
    layout->addWidget(name);
    // Without a value a stretch takes its room, which keeps trailing at the right edge.
    if (value)
        layout->addWidget(value, 1);
    else
        layout->addStretch(1);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

} // namespace PageRow
