/*
 * Assembles the REST client: one HTTP client with its interceptor stages, a service per base
 * address and an API object on top of each. The process-wide instance is made on first use from a
 * factory that must be installed beforehand; installing only stores the factory, and instance()
 * runs it. Wrappers constructed directly don't touch that factory.
 */
#include "data/api/api_wrapper.h"

#include "data/api/app_api.h"
#include "data/api/interceptor/api_log_interceptor.h"
#include "data/api/interceptor/life_interceptor.h"
#include "data/api/interceptor/sign_interceptor.h"
#include "data/api/interceptor/token_interceptor.h"
#include "data/api/spelling_api.h"
#include "data/api/sync_api.h"
#include "data/api/writer_api.h"

namespace {

QString withPrefix(QString host, const QString &prefix)
{
    host = host.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QLatin1Char('/') + prefix;
}

QString syncAddress(const ApiSetup &config)
{
    const QString app = withPrefix(config.appHost, QString());
    const QString own = config.syncHost.trimmed();
    if (own.isEmpty())
        return app;
    const QUrl url(own);
    if (url.isRelative())
        return QUrl(app).resolved(url).toString();
    return own;
}

std::function<ApiSetup()> &setupFactory()
{
    // A function-local static exists from its first use, so installing doesn't depend on the
    // initialization order of other globals.
    static std::function<ApiSetup()> factory;
    return factory;
}

} // namespace

ApiWrapper::ApiWrapper(ApiSetup setup, QObject *parent)
    : BaseApiWrapper(std::move(setup), parent)
{
    build(httpClient());
}

ApiWrapper::~ApiWrapper() = default;

void ApiWrapper::build(ApiHttpClient *client)
{
    const ApiSetup &config = setup();
    // The order of these calls is the order in which the stages run. When a request stage
    // resolves, the later ones and the network are skipped, so moving a stage changes what the
    // others see.
    client->addInterceptor(std::make_unique<LifeInterceptor>(config));
    client->addInterceptor(std::make_unique<SignInterceptor>(config));
    client->addInterceptor(std::make_unique<TokenInterceptor>(config, client->options()));
    if (config.debug) {
        // The lambda keeps its own copy of the setup, so logging holds no reference into this
        // wrapper.
        ApiSetup logSetup = config;
        client->addInterceptor(std::make_unique<ApiLogInterceptor>(
            [logSetup](const QString &block) { logSetup.info(block); }, client->options().connectTimeoutMs,
            client->options().sendTimeoutMs, client->options().receiveTimeoutMs));
    }
    _appService = std::make_unique<ApiService>(*this, withPrefix(config.appHost, QString()));
    _writerService
        = std::make_unique<ApiService>(*this, withPrefix(config.appHost, QStringLiteral("writer/")));
    _spellingService
        = std::make_unique<ApiService>(*this, withPrefix(config.appHost, QStringLiteral("spelling/")));
    _syncService = std::make_unique<ApiService>(*this, syncAddress(config));
    // The API objects are handed references to the services, so the services have to be created
    // first.
    _app = std::make_unique<AppApi>(*this, *_appService);
    _writer = std::make_unique<WriterApi>(*this, *_writerService);
    _spelling = std::make_unique<SpellingApi>(*this, *_spellingService);
    _sync = std::make_unique<SyncApi>(*this, *_syncService);
}

bool ApiWrapper::isInstalled()
{
    return static_cast<bool>(setupFactory());
}

void ApiWrapper::installSetup(std::function<ApiSetup()> setup)
{
    auto &factory = setupFactory();
    // A second installation ends the program, since an instance may already have been built from
    // the first factory.
    if (factory)
        qFatal("ApiWrapper: the setup is already installed");
    factory = std::move(setup);
}

ApiWrapper &ApiWrapper::instance()
{
    // Made once per process from the setup installed once (tests build their own clients).
    static ApiWrapper *wrapper = [] {
        auto &factory = setupFactory();
        if (!factory)
            qFatal("ApiWrapper: used before its setup was installed");
        // The wrapper is never deleted, so references to it stay valid until the process ends. The
        // factory must not call instance() itself, because this static is still being initialized.
        return new ApiWrapper(factory());
    }();
    return *wrapper;
}
