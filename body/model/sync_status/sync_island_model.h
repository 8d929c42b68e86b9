#pragma once

#include "tool/device/app_network.h"
#include "util/hook_bag.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CloudSyncEvent;
class Scheduler;
class SyncManager;

// What the floating sync indicator shows, from the sync manager's reports: nothing while all is
// quiet, a progress capsule once a sync run has lasted 3333 ms, an error capsule after a failed run
// (until the next run starts) and an offline badge 3 s after the push service went away.
class SyncIslandModel : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds offlineDelay {3000};
    static constexpr std::chrono::milliseconds capsuleDelay {3333};
    static constexpr std::chrono::milliseconds successHold {2000};

    enum class Face { Nothing, Offline, Error, Progress };

    struct Progress
    {
        QString name;
        QString detail;
        // 0 to 100; none while the progress is not measured.
        std::optional<double> percent;
    };

    // Where the capsules lead; the program fills them in where it is assembled.
    struct Hooks : HookBag
    {
        Hooks()
            : HookBag("SyncIslandModel::Hooks")
        { }

        Required<void()> gotoLogin {this, "gotoLogin"};
        Required<void()> gotoSyncCloud {this, "gotoSyncCloud"};
        // Asks the push connection to connect again.
        Required<void()> reconnect {this, "reconnect"};
        // Why the push connection is down, in the author's words ("推送连接失败：TLS握手失败");
        // empty while it is not known.
        Optional<QString()> pushFailure {this, "pushFailure", [] { return QString(); }};
    };
    static Hooks &hooks();

    // Registers with the manager (a known push-service state is told at once).
    explicit SyncIslandModel(SyncManager &manager, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~SyncIslandModel() override;

    // The face to show; a progress counts only once its capsule has appeared.
    Face face() const;
    const std::optional<Progress> &progress() const { return _progress; }
    bool progressVisible() const { return _progress && _capsuleVisible; }
    const QString &errorTitle() const { return _errorTitle; }
    const QString &errorMessage() const { return _errorMessage; }
    bool offline() const { return _offline; }
    // The whole text of what the island shows, for its tooltip: the title and, on the next line, the
    // detail (the error's message, the progress's detail, why the push connection is down).
    QString toolTip() const;

    // The network monitor the offline badge asks (the program's unless set).
    void useNetwork(AppNetwork *network) { _network = network; }

    // Clicks on the capsules.
    void clickProgress();
    void clickError();
    // `hide` and `show` hide the island around the question.
    void clickOffline(std::function<void()> hide, std::function<void()> show);

    // The listener calls (public for the listener that relays them).
    void onServiceConnect(bool connected);
    void onSyncStart();
    void onWaitOther();
    void onSendProgress(std::int64_t total, std::int64_t done);
    void onDownloadStart();
    void onParseProgress(std::int64_t total, std::int64_t current);
    void onDownloadStop();
    void onUploadStart(int kind);
    void onUploadCommit();
    void onUploadStop(int kind);
    void onSyncSuccess();
    void onSyncFail(const QString &title, const QString &message);

signals:
    void changed();

private:
    // Which question the offline badge asks: the account is not signed in, the network is down, or
    // only the push connection is.
    enum class OfflineCase { signedOut, networkDown, pushDown };
    OfflineCase offlineCase() const;

    void setProgress(std::optional<Progress> progress);
    void cancel(quint64 &timer);

    SyncManager &_manager;
    Scheduler *_scheduler;
    QPointer<AppNetwork> _network;
    std::shared_ptr<CloudSyncEvent> _listener;
    std::optional<Progress> _progress;
    // Counts the progresses made by runs; a delayed step checks it is still the same run.
    std::int64_t _run = 0;
    bool _capsuleVisible = false;
    quint64 _capsuleTimer = 0;
    quint64 _holdTimer = 0;
    QString _errorTitle;
    QString _errorMessage;
    bool _hasError = false;
    bool _offline = false;
    quint64 _offlineTimer = 0;
    std::optional<std::pair<std::int64_t, QString>> _cacheTotal;
};
