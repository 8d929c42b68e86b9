#pragma once

#include "entity/vo/outline_vo.h"
#include "page/base_view_model.h"
#include "tool/event/scheduler.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class DocStatusMonitor;
class OutlineManager;
class PageVisibleNotifier;

// A type chip of the outline list; no type shows every type.
struct OutlineTypeFilter
{
    std::optional<std::int64_t> type;
    QString name;

    // "全部", "书籍概要", "情节大纲", "人物大纲", "其它大纲", in this order.
    static const QList<OutlineTypeFilter> &all();
};

// The outline list of a book: filtered by type, sorted by the stored mode, reloaded while the page is
// visible whenever an outline changes (a change while hidden reloads once when it shows again).
class OutlineHomePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    static inline const QString sortKey = QStringLiteral("OutlineHomeSort");

    OutlineHomePageVm(std::int64_t bookId, PageVisibleNotifier &pageVisible, OutlineManager &outlines,
        Scheduler &scheduler = Scheduler::system(), QObject *parent = nullptr);
    ~OutlineHomePageVm() override;

    // The sort menu's entries; mode n is entry n - 1.
    static const QStringList &sortNames();

    std::int64_t bookId() const { return _bookId; }
    const QList<OldOutlineVo> &outlines() const { return _outlines; }
    std::optional<std::int64_t> typeFilter() const { return _type; }
    int sortMode() const { return _sortMode; }
    // The type a new outline gets: the chosen chip's, "其它大纲" under "全部".
    std::int64_t newOutlineType() const { return _type.value_or(0); }

    void initState() override;
    void ready() override;
    // Sets the type filter and reloads.
    void list(std::optional<std::int64_t> type);
    void refresh() override;
    // The sort menu's entry of the current mode.
    int preSelectOutlineType() const { return _sortMode - 1; }
    // An entry of the sort menu: stores its mode and reloads; any other name does nothing.
    void onSelectOutlineType(const QString &name);
    void dispose() override;

signals:
    void outlinesChanged();

private:
    std::int64_t _bookId;
    PageVisibleNotifier &_pageVisible;
    OutlineManager &_outlineManager;
    Scheduler &_scheduler;
    std::unique_ptr<DocStatusMonitor> _monitor;
    QList<OldOutlineVo> _outlines;
    std::optional<std::int64_t> _type;
    int _sortMode = 1;
};
