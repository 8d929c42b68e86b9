#include "module/write/sync/work/ui_sync_cloud_link.h"

#include "module/write/sync/handler/ui_tasks.h"
#include "tool/tasks/detach_logged.h"
#include "util/message_text.h"

namespace {

using Json = nlohmann::ordered_json;

QCoro::Task<Json> ask(QString handler, QString function, Json params = Json::array())
{
    auto asking = uiTask(std::move(handler), std::move(function), std::move(params));
    Json answer = co_await std::move(asking);
    co_return answer;
}

std::int64_t integerOr(const Json &value, std::int64_t fallback)
{
    return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

} // namespace

QCoro::Task<bool> UiSyncCloudLink::isNetworkConnected()
{
    auto asking = ask(QStringLiteral("Biz"), QStringLiteral("network.isConnected"));
    const Json answer = co_await std::move(asking);
    co_return answer.is_boolean() && answer.get<bool>();
}

QCoro::Task<bool> UiSyncCloudLink::isSyncConnected()
{
    auto asking = ask(QStringLiteral("Biz"), QStringLiteral("SyncManager.isSyncConnected"));
    const Json answer = co_await std::move(asking);
    co_return answer.is_boolean() && answer.get<bool>();
}

QCoro::Task<> UiSyncCloudLink::sendSyncData(bool toServer, int id, QByteArray bytes, std::int64_t uid)
{
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    Json body = Json::binary(std::vector<std::uint8_t>(data, data + bytes.size()));
    auto sending = ask(QStringLiteral("Pusher"), QStringLiteral("sendSyncData"),
        Json::array({toServer, id, std::move(body), uid}));
    co_await std::move(sending);
}

QCoro::Task<int> UiSyncCloudLink::onlineDeviceCount()
{
    auto asking = ask(QStringLiteral("Pusher"), QStringLiteral("onlineDeviceCount"));
    const Json answer = co_await std::move(asking);
    co_return int(integerOr(answer, -1));
}

QCoro::Task<SyncCloudLink::Account> UiSyncCloudLink::account()
{
    auto vip = ask(QStringLiteral("Master"), QStringLiteral("vipTypeValue"));
    auto space = ask(QStringLiteral("Master"), QStringLiteral("sulCloudSize"));
    const Json vipType = co_await std::move(vip);
    const Json cloudSize = co_await std::move(space);
    co_return Account {integerOr(vipType, 1), integerOr(cloudSize, 0)};
}

void UiSyncCloudLink::showInfo(const QString &message)
{
    detachLogged(ask(QStringLiteral("Biz"), QStringLiteral("Toasts.showInfo"),
                     Json::array({message_text::from(message)})),
        QStringLiteral("UiSyncCloudLink.showInfo"));
}
