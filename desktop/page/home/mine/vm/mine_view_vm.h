#pragma once

#include "entity/vip_type.h"
#include "page/base_view_model.h"
#include "tool/event/events.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class AppVersionModel;
class PageVisibleNotifier;
class Scheduler;
class SequenceChangeMonitor;
class SyncManager;

// The settings tab: the account column (header, cloud-space card, membership row), the panel of the
// right pane, the cache size and the update check. Follows every account change and the cloud
// sequence; the cache size is counted again each time the tab shows.
class MineViewVm : public BaseViewModel
{
    Q_OBJECT

public:
    // The program's sync manager and timers unless given.
    explicit MineViewVm(
        SyncManager *sync = nullptr, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~MineViewVm() override;

    QList<BaseModel *> createModels() override;
    void initState() override;
    void ready() override;
    void refresh() override;
    void dispose() override;

    AppVersionModel *versionModel() const;

    void initUserInfo();
    QCoro::Task<> initCloudSize();
    QCoro::Task<> refreshCache();
    QCoro::Task<> clearCache();
    QCoro::Task<> checkUpdate();
    void routerUserInfoPage();
    void gotoVipPage();
    void routerAccountBindPage();
    void routerNightModelPage();
    void routerWriteRoomRescueDialog();
    void routerSyncCloudPage();
    void routerAboutUsPage();
    void unregister();

    bool isLogged() const { return _isLogged; }
    bool isAlone() const { return _isAlone; }
    // User mode and signed in: an account (not the guest) with a valid login.
    bool isUserLogged() const { return !_isAlone && _isLogged; }
    VipType vipType() const { return _vipType; }
    const QString &cloudSizeText() const { return _cloudSizeText; }
    double cloudSizeRatio() const { return _cloudSizeRatio; }
    const QString &userName() const { return _userName; }
    MineRightView rightView() const { return _rightView; }
    void setRightView(MineRightView view);
    const QString &cacheSizeText() const { return _cacheSizeText; }
    PageVisibleNotifier &pageVisible() const { return *_pageVisible; }

    // "12.5M/1G": the sizes without their blanks.
    static QString cloudText(std::int64_t usage, std::int64_t total);

signals:
    void rightViewChanged(MineRightView view);
    // The membership prompt and the write-room rescue dialog are the screen's to show.
    void vipUpgradeRequested();
    void writeRoomRescueRequested();

private:
    void openSignIn();

    SyncManager *_sync;
    Scheduler *_scheduler;
    std::unique_ptr<PageVisibleNotifier> _pageVisible;
    std::unique_ptr<SequenceChangeMonitor> _sequenceChangeMonitor;
    std::function<void()> _eventMineRightChange;
    std::function<void()> _eventMasterStatus;
    std::function<void()> _eventMasterInfo;
    quint64 _cloudTickets = 0;
    quint64 _cloudApplied = 0;

    bool _isLogged = false;
    bool _isAlone = true;
    VipType _vipType;
    QString _cloudSizeText = QStringLiteral("0/0M");
    double _cloudSizeRatio = 0;
    QString _userName = QStringLiteral("未登录");
    MineRightView _rightView = MineRightView::empty;
    QString _cacheSizeText;
};
