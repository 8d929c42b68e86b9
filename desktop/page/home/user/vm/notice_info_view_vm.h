#pragma once

#include "entity/dto/notice_list_dto.h"
#include "page/base_view_model.h"
#include "util/app_enums.h"

#include <QList>

#include <vector>

class Scheduler;

// The notice list: the user's notices page by page, optionally narrowed to activity notices. A
// refresh answer replaces the list, a load-more answer is appended; an answer to a list the filter
// has since changed is dropped.
class NoticeInfoViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit NoticeInfoViewVm(QObject *parent = nullptr);
    explicit NoticeInfoViewVm(Scheduler &scheduler, QObject *parent = nullptr);

    QList<BaseModel *> createModels() override;
    void initState() override;

    const std::vector<NoticeListDto::Data> &noticeList() const { return _noticeList; }
    bool hasNext() const { return _hasNext; }
    qint64 page() const { return _page; }
    const QList<NoticeType> &kinds() const { return _kinds; }
    bool filtered() const { return !_kinds.isEmpty(); }

    QCoro::Task<> getNoticeList();
    // The next page, appended; true when it came. A page that did not come is asked again next time.
    QCoro::Task<bool> loadMoreNoticeList();
    void reset();
    // The filter button: activity notices only, or every kind again; then the first page.
    QCoro::Task<> toggleFilter();

signals:
    void changed();

private:
    Scheduler &_scheduler;
    std::vector<NoticeListDto::Data> _noticeList;
    bool _hasNext = false;
    qint64 _page = 1;
    QList<NoticeType> _kinds;
    quint64 _filterSerial = 0;
};
