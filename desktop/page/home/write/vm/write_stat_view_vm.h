#pragma once

#include "page/base_view_model.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DocStatusMonitor;

// Today's words of the plug-in panel: today's recorded count of every device plus the words typed
// on this page that are not yet in the record. Reloads when a write record changes.
class WriteStatViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    // Today's recorded words of every device.
    using TodayWords = std::function<QCoro::Task<qint64>()>;

    // `unrecordedWords`: the words typed in this editor today that today's record does not hold yet
    // (they reach it only when the editor's run is committed); `todayWords`: today's record (the
    // account's writing statistics when none).
    explicit WriteStatViewVm(
        std::function<int()> unrecordedWords, TodayWords todayWords = {}, QObject *parent = nullptr);
    ~WriteStatViewVm() override;

    void initState() override;
    void dispose() override;
    // Reads today's record again (the monitor runs it at start and after write-record changes).
    void refresh() override;
    QCoro::Task<void> reload();

    // None until today's record was read.
    std::optional<qint64> recorded() const { return _recorded; }
    // What the box shows: none until loaded.
    std::optional<qint64> words() const;

signals:
    void recordedChanged();

private:
    std::function<int()> _unrecordedWords;
    TodayWords _todayWords;
    std::unique_ptr<DocStatusMonitor> _monitor;
    std::optional<qint64> _recorded;
    quint64 _loadId = 0;
};
