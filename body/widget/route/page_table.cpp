/*
 * Finds a page by exact name; the pointer returned refers into the table's own list, so adding a
 * page may invalidate it.
 */
#include "widget/route/page_table.h"

const PageDefinition *PageTable::find(const QString &name) const
{
    for (const auto &page : _pages) {
        if (page.name == name)
            return &page;
    }
    return nullptr;
}
