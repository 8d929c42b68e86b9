/*
 * Holds one group for its page and keeps it current. Once the page is ready, a monitor tied to the
 * page's visibility and to this group's id calls refresh(), which reads the group anew and either
 * publishes it through groupChanged() or closes the page.
 */
#include "book_in_group_page_vm.h"

#include "module/book/book_group_manager.h"
#include "module/helper/setting_helper.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/write/sync/doc_book_group.h"
#include "tool/log/common_log.h"

BookInGroupPageVm::BookInGroupPageVm(PageVisibleNotifier &pageVisible, std::int64_t groupId, QObject *parent)
    : BaseViewModel(false, parent)
    , _pageVisible(pageVisible)
{
    // Until the first successful refresh() the group carries only its id, which is what refresh()
    // and the monitor look it up by.
    _group.id = groupId;
}

BookInGroupPageVm::~BookInGroupPageVm() = default;

BookDisplay BookInGroupPageVm::display()
{
    return SettingHelper::getBookDisplayActivated();
}

void BookInGroupPageVm::ready()
{
    BaseViewModel::ready();
    _monitor = std::make_unique<DocStatusMonitor>(
        _pageVisible, [this] { refresh(); },
        QList<DocType> {DocType::change(DocBookGroup::documentType, DocBookGroup::marks())},
        QList<std::int64_t> {_group.id});
    refresh();
}

void BookInGroupPageVm::refresh()
{
    if (_closing)
        return;
    std::optional<GroupVo> group;
    try {
        group = bookGroupManager().getGroupVo(_group.id);
    } catch (...) {
        CommonLog::logError(
            QStringLiteral("BookInGroupPageVm.refresh:") + errorText(std::current_exception()));
        // A failed read keeps the last known group and the page stays open; only an empty result
        // counts as a group that is gone.
        return;
    }
    if (!group) {
        // Set before back(), so a further notice while the page is closing returns at the top and
        // does not go back twice.
        _closing = true;
        back();
        return;
    }
    _group = *group;
    emit groupChanged();
}

void BookInGroupPageVm::dispose()
{
    if (_monitor)
        _monitor->dispose();
    BaseViewModel::dispose();
}
