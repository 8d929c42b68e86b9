#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

class AppNetwork;

// The functions of the UI-side handler "Biz" that belong to the frame; the bridge's Biz handler
// hands them over:
//   "log" (level word, message): writes the line (CommonLog::writeForwarded; "缺少Log类型" otherwise),
//   "Toasts.showInfo" / "Toasts.showFail" (message): shows the toast on the UI thread,
//   "network.isConnected" / "network.isDisconnected": answered from the network state.
class FrameBizFunctions
{
public:
    explicit FrameBizFunctions(AppNetwork &network);

    static bool handles(const QString &function);
    QCoro::Task<nlohmann::ordered_json> execute(QString function, nlohmann::ordered_json params);

private:
    AppNetwork &_network;
};
