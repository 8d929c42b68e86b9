#pragma once

#include "entity/vo/bookshelf_vo.h"
#include "page/base_view_model.h"
#include "util/app_enums.h"

#include <cstdint>
#include <memory>

class DocStatusMonitor;
class PageVisibleNotifier;

// The group page: the group's name kept current; the page closes itself once the group is gone
// (dissolved here or on another device).
class BookInGroupPageVm : public BaseViewModel
{
    Q_OBJECT

public:
    BookInGroupPageVm(PageVisibleNotifier &pageVisible, std::int64_t groupId, QObject *parent = nullptr);
    ~BookInGroupPageVm() override;

    const GroupVo &group() const { return _group; }
    // The shelf's stored display mode, read when the page is built.
    static BookDisplay display();

    void ready() override;
    void refresh() override;
    void dispose() override;

signals:
    void groupChanged();

private:
    PageVisibleNotifier &_pageVisible;
    GroupVo _group;
    std::unique_ptr<DocStatusMonitor> _monitor;
    bool _closing = false;
};
