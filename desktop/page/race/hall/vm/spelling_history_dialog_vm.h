#pragma once

#include "entity/dto/spelling_record_data.h"
#include "page/base_view_model.h"

#include <vector>

class AppClock;
class SpellingApi;

// "历史战绩": the author's finished races page by page, page 1 again on each refresh. A failed page
// is asked again by the next load.
class SpellingHistoryDialogVm : public BaseViewModel
{
    Q_OBJECT

public:
    // The list's footer: ready to load more, loading, no further page, the last load failed.
    enum class LoadState { ready, loading, noMore, failed };

    // The program's race service and the system clock when none are given.
    explicit SpellingHistoryDialogVm(
        SpellingApi *api = nullptr, const AppClock *clock = nullptr, QObject *parent = nullptr);

    void initState() override;

    qint64 page() const { return _page; }
    bool noMore() const { return _noMore; }
    bool loading() const { return _loading; }
    LoadState loadState() const { return _loadState; }
    const std::vector<SpellingRecordData> &records() const { return _records; }

    QCoro::Task<> refreshRecords();
    QCoro::Task<> loadRecords();

    // "胜", "弃" or "完".
    static QString badgeText(const SpellingRecordData &record);
    // "字数赛" or "时间赛".
    static QString playText(const SpellingRecordData &record);
    // "1200字/1000字".
    static QString wordsText(const SpellingRecordData &record);
    // "MM-dd HH:mm" in the current year, else "yyyy-MM-dd HH:mm".
    QString timeText(qint64 startAtSeconds) const;

signals:
    void recordsChanged();

private:
    SpellingApi &api() const;

    SpellingApi *_api;
    const AppClock *_clock;
    qint64 _page = -1;
    bool _noMore = false;
    bool _loading = false;
    LoadState _loadState = LoadState::ready;
    std::vector<SpellingRecordData> _records;
};
