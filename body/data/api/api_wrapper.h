#pragma once

#include "data/api/api_service.h"
#include "data/api/base_api_wrapper.h"

#include <functional>
#include <memory>

class AppApi;
class WriterApi;
class SpellingApi;
class SyncApi;

// The REST client of the program: the HTTP client with its stages (cache, signing, token and, in
// debug mode, the request log) and the wrappers of the app, writer, word-race and sync services. The
// sync service's address is its own setting: absolute as it is, relative to the app host, or the
// app host when empty.
class ApiWrapper : public BaseApiWrapper
{
public:
    explicit ApiWrapper(ApiSetup setup, QObject *parent = nullptr);
    ~ApiWrapper() override;

    AppApi &app() const { return *_app; }
    WriterApi &writer() const { return *_writer; }
    SpellingApi &spelling() const { return *_spelling; }
    ApiService &syncService() const { return *_syncService; }
    SyncApi &sync() const { return *_sync; }

    // The process-wide client, built on first use from the setup that the program installs first.
    static ApiWrapper &instance();
    // Installs how the process-wide client is built; a second installation is a programming error.
    static void installSetup(std::function<ApiSetup()> setup);
    // Whether the program's setup is installed (start-up installs it with the account).
    static bool isInstalled();

private:
    void build(ApiHttpClient *client);

    std::unique_ptr<ApiService> _appService;
    std::unique_ptr<ApiService> _writerService;
    std::unique_ptr<ApiService> _spellingService;
    std::unique_ptr<ApiService> _syncService;
    std::unique_ptr<AppApi> _app;
    std::unique_ptr<WriterApi> _writer;
    std::unique_ptr<SpellingApi> _spelling;
    std::unique_ptr<SyncApi> _sync;
};

// The process-wide REST client.
inline ApiWrapper &api()
{
    return ApiWrapper::instance();
}
