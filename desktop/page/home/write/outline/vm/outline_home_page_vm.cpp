/*
 * Keeps the outline list of one book, narrowed by an optional type and ordered by a sort mode kept
 * in local storage. The first load, a chosen type, a chosen sort entry and a change reported by
 * the document monitor all end in refresh, which queries the manager and then signals the page.
 * The monitor exists from initState until dispose.
 */
#include "desktop/page/home/write/outline/vm/outline_home_page_vm.h"

#include "module/book/outline_manager.h"
#include "module/sync/manager/doc_status_monitor.h"
#include "module/write/sync/doc_book_outline.h"
#include "tool/storage/local_value_storage.h"
#include "tool/tasks/detach_logged.h"

#include <QPointer>

const QList<OutlineTypeFilter> &OutlineTypeFilter::all()
{
    static const QList<OutlineTypeFilter> filters {
        {std::nullopt, QStringLiteral("全部")},
        {1, QStringLiteral("书籍概要")},
        {2, QStringLiteral("情节大纲")},
        {3, QStringLiteral("人物大纲")},
        {0, QStringLiteral("其它大纲")},
    };
    return filters;
}

OutlineHomePageVm::OutlineHomePageVm(std::int64_t bookId, PageVisibleNotifier &pageVisible,
    OutlineManager &outlines, Scheduler &scheduler, QObject *parent)
    : BaseViewModel(false, parent)
    , _bookId(bookId)
    , _pageVisible(pageVisible)
    , _outlineManager(outlines)
    , _scheduler(scheduler)
{
    // A stored mode outside 1 to 4 becomes 1, so that mode minus 1 stays a valid index into
    // sortNames: a stored 7 gives mode 1, entry 0.
    const qint64 mode = kv().optInt(sortKey, 1);
    _sortMode = mode >= 1 && mode <= 4 ? int(mode) : 1;
}

OutlineHomePageVm::~OutlineHomePageVm() = default;

const QStringList &OutlineHomePageVm::sortNames()
{
    static const QStringList names {QStringLiteral("名称正序"), QStringLiteral("名称倒序"),
        QStringLiteral("创建时间正序"), QStringLiteral("创建时间倒序")};
    return names;
}

void OutlineHomePageVm::initState()
{
    BaseViewModel::initState();
    // The monitor's callback holds a guarded pointer, which turns null once this object is
    // destroyed.
    QPointer<OutlineHomePageVm> self(this);
    _monitor = std::make_unique<DocStatusMonitor>(
        _pageVisible,
        [self] {
            if (self)
                self->refresh();
        },
        QList<DocType> {DocType::change(DocBookOutline::documentType, DocBookOutline::marks())}, std::nullopt,
        std::chrono::seconds(1), _scheduler);
}

void OutlineHomePageVm::ready()
{
    list(std::nullopt);
}

void OutlineHomePageVm::list(std::optional<std::int64_t> type)
{
    _type = type;
    refresh();
}

void OutlineHomePageVm::refresh()
{
    // When the query throws, the previous list stays and outlinesChanged is not emitted.
    try {
        _outlines = _outlineManager.listOutlineVo(_bookId, _type, _sortMode);
    } catch (const AppException &error) {
        showFail(error.message());
        return;
    }
    emit outlinesChanged();
}

void OutlineHomePageVm::onSelectOutlineType(const QString &name)
{
    // The position is the mode: "创建时间正序" at index 2 is stored as 3, so reordering the names would
    // change what stored modes mean.
    const qsizetype index = sortNames().indexOf(name);
    if (index < 0)
        return;
    _sortMode = int(index) + 1;
    detachLogged(kv().setInt(sortKey, _sortMode), QStringLiteral("OutlineHomePageVm.onSelectOutlineType"));
    refresh();
}

void OutlineHomePageVm::dispose()
{
    if (_monitor) {
        _monitor->dispose();
        _monitor.reset();
    }
    BaseViewModel::dispose();
}
