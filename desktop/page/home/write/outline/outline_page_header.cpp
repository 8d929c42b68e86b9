/*
 * Builds the column and fixed-height header row shared by the outline pages; the page must not
 * have a layout yet, since QVBoxLayout installs itself on it.
 */
#include "desktop/page/home/write/outline/outline_page_header.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

QHBoxLayout *addOutlinePageHeader(QWidget *page, int leftMargin, QVBoxLayout **column)
{
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    auto *header = new QWidget(page);
    header->setFixedHeight(48);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(leftMargin, 0, 8, 0);
    pageColumn->addWidget(header);
    *column = pageColumn;
    return row;
}
