#pragma once

#include "data/api/api_wrapper.h"
#include "module/account/master_api_account.h"
#include "testkit/app_service/fake_app_service.h"

#include <QDir>

// The fake app service of a whole test binary: the program's REST client is made once per process,
// so the first call sets it up to talk to this fake (device "3:1:<device>", the cache in a folder
// of that name under the temporary folder, the client's request log on with `requestLog`).
inline FakeAppService &processAppService(const QString &device, bool requestLog = false)
{
    static FakeAppService *service = [device, requestLog] {
        auto *fake = new FakeAppService;
        static MasterApiAccount account;
        const QString base = fake->base();
        ApiWrapper::installSetup([base, device, requestLog] {
            ApiSetup setup;
            setup.appHost = base;
            setup.device = QStringLiteral("3:1:") + device;
            setup.cacheDir = QDir::temp().filePath(QStringLiteral("corvane_%1_cache").arg(device));
            setup.debug = requestLog;
            setup.account = &account;
            setup.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("书房电脑"); };
            return setup;
        });
        return fake;
    }();
    return *service;
}
