#pragma once

#include "page/base_view_model.h"
#include "tool/event/event_monitor.h"
#include "tool/event/events.h"
#include "util/app_enums.h"

#include <memory>

class PageVisibleNotifier;
class SyncStatusMonitor;
class TaskManager;

// The bookshelf page's header: the display mode (list or grid, stored under "BookDisplay") and
// whether local changes still wait for upload; and the offer to move the guest's books into the
// account after a sign-in that kept them.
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
    // The login handler (throttled, held while the tab is hidden): the page shows the current
    // account; a login that kept the guest's books offers their move.
    void onMasterStatus(const EventMasterStatus &event);
    // Moves the kept guest books into the account behind the waiting dialog (a failure is shown as a
    // toast and the books stay kept), or with accept false only closes the kept guest database.
    QCoro::Task<> moveGuestData(bool accept);

signals:
    void gridChanged(bool grid);
    void displayChanged(BookDisplay display);
    void uploadPendingChanged(bool pending);
    // The account changed: the page shows the current account's books.
    void accountChanged();
    // The page asks the author whether to move the guest's books.
    void guestDataFound();

private:
    PageVisibleNotifier &_pageVisible;
    std::unique_ptr<SyncStatusMonitor> _syncMonitor;
    std::unique_ptr<EventMonitor<EventMasterStatus>> _accountMonitor;
    std::function<void()> _eventBookDisplayChange;
    bool _grid = false;
    BookDisplay _display = BookDisplay::single;
    bool _uploadPending = false;
};
