#pragma once

#include "page/base_view_model.h"
#include "util/app_enums.h"

#include <memory>

class PageVisibleNotifier;
class SyncStatusMonitor;
class TaskManager;

// The bookshelf page's header: the display mode (list or grid, stored under "BookDisplay") and
// whether local changes still wait for upload.
class BookshelfHomePageVm : public BaseViewModel
{
    Q_OBJECT

public:
    explicit BookshelfHomePageVm(PageVisibleNotifier &pageVisible, QObject *parent = nullptr);
    ~BookshelfHomePageVm() override;

    void initState() override;
    void ready() override;
    void dispose() override;

    bool grid() const { return _grid; }
    BookDisplay display() const { return _display; }
    bool uploadPending() const { return _uploadPending; }

    // Shows the shelf as a grid (true) or a list, stores the mode and tells every shelf view.
    QCoro::Task<> onToggle(bool grid);
    // The sync watcher's answer whether every change is synced.
    void onSyncStatus(bool synced);

signals:
    void gridChanged(bool grid);
    void displayChanged(BookDisplay display);
    void uploadPendingChanged(bool pending);

private:
    PageVisibleNotifier &_pageVisible;
    std::unique_ptr<SyncStatusMonitor> _syncMonitor;
    std::function<void()> _eventBookDisplayChange;
    bool _grid = false;
    BookDisplay _display = BookDisplay::single;
    bool _uploadPending = false;
};
