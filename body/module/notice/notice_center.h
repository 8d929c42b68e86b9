#pragma once

#include "entity/dto/notice_board_dto.h"
#include "util/hook_bag.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

class AppApi;

// How many notices of the user are unread, and the notice board: server-made pop-ups (a prompt, a
// confirmation or the home page's picture notice) that may carry links. The count is kept under the
// setting "NoticeCnt" across runs and sent on countChanged at every change. One for the program,
// on the UI thread.
class NoticeCenter : public QObject
{
    Q_OBJECT

public:
    // What the centre reaches outside itself. The program's own ones unless replaced.
    struct Services : HookBag
    {
        Services()
            : HookBag("NoticeCenter::Services")
        { }

        Required<AppApi &()> api {this, "api"};
        Required<QCoro::Task<bool>()> isConnected {this, "isConnected"};
        // Complete with true, false, or none when closed without a button.
        Required<QCoro::Task<std::optional<bool>>(
            QString title, QString content, QString btn, bool dismissible)>
            showPrompt {this, "showPrompt"};
        Required<QCoro::Task<std::optional<bool>>(
            QString title, QString content, QString btnCancel, QString btnConfirm, bool dismissible)>
            showConfirm {this, "showConfirm"};
        Required<void(const QString &link)> openLink {this, "openLink"};

        static Services standard();
    };

    static NoticeCenter &instance();

    explicit NoticeCenter(Services services, QObject *parent = nullptr);

    // A fetched notice list clears the count.
    void watch(AppApi &app);
    // The picture notice of the home page; none registered: such entries are ignored.
    void setHomeNoticeHook(std::function<void(const NoticeBoardDto &)> hook)
    {
        _homeNotice = std::move(hook);
    }

    int count();
    // Reloads the count from the server's notice profile (only while connected).
    QCoro::Task<> refresh();
    // A pushed number of new notices.
    void receiveNoticeCnt(int added);
    // No unread notices (logout, the notice list fetched).
    void clean();
    // The program starts with a signed-in account.
    QCoro::Task<> onMasterStartup();
    // An account has logged in: the count now, the board a second later.
    void onMasterLogin();
    // Fetches and shows the notice board; a failed fetch fails it and shows nothing.
    QCoro::Task<> refreshNoticeBoard();
    // Shows pushed entries.
    void showNoticeBoard(const std::vector<NoticeBoardDto> &entries);

    static constexpr int loginBoardDelayMs = 1000;

signals:
    void countChanged(int count);

private:
    void setCount(int count);
    void showEntries(const std::vector<NoticeBoardDto> &entries, const QString &where);
    QCoro::Task<> showEntry(NoticeBoardDto entry);
    QCoro::Task<> showPrompt(NoticeBoardDto entry);
    QCoro::Task<> showConfirm(NoticeBoardDto entry);

    Services _services;
    std::function<void(const NoticeBoardDto &)> _homeNotice;
    std::optional<int> _count;
};
