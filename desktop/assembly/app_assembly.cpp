#include "assembly/app_assembly.h"

#include "data/database/box/dataset.h"
#include "data/database/random_name/random_name_loader.h"
#include "data/database/user/user_database.h"
#include "data/database/write_record/write_record_manager.h"
#include "data/database/writer/writer_database_ui.h"
#include "entity/invalid_type.h"
#include "lifecycle/desktop_app_lifecycle.h"
#include "module/account/app_master_env.h"
#include "module/account/app_user_database_effects.h"
#include "module/account/app_write_record_env.h"
#include "module/account/master.h"
#include "module/account/master_api_account.h"
#include "module/write/sync/writer_document_types.h"
#include "platform/desktop_file_dialogs.h"
#include "tool/app/app_services.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/storage/local_value_storage.h"

#include <memory>

namespace {

// A token of this length or shorter is not a login; it may hold the reason the login ended.
constexpr qsizetype kSignedInLength = 50;

struct Assembly
{
    QPointer<DesktopAppLifecycle> lifecycle;
    AppUserDatabaseEffects userEffects;
    AppMasterEnv masterEnv;
    AppWriteRecordEnv writeRecordEnv;
    std::unique_ptr<WriteRecordManager> writeRecords;
    DesktopFileDialogs fileDialogs;
};

Assembly &assembly()
{
    static Assembly a;
    return a;
}

// Runs a job nobody waits for; its failure is logged under `where`.
template<typename T> void detach(QCoro::Task<T> task, QString where)
{
    [](QCoro::Task<T> running, QString name) -> QCoro::Task<> {
        QString failure;
        try {
            co_await std::move(running);
        } catch (const AppException &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!failure.isNull())
            CommonLog::logError(name + QStringLiteral(":") + failure);
    }(std::move(task), std::move(where));
}

qint64 storedMasterUid()
{
    return kv().readInt(QStringLiteral("MasterUid"), 0);
}

void fillMasterHooks(AppMasterEnv::Hooks &hooks)
{
    hooks.onMasterStatus = [](bool loggedIn) {
        if (auto *lifecycle = assembly().lifecycle.data())
            lifecycle->onMasterStatus(loggedIn);
    };
    hooks.showTokenInvalid = []() -> QCoro::Task<void> {
        QPointer<DesktopAppLifecycle> lifecycle = assembly().lifecycle;
        if (lifecycle)
            co_await lifecycle->showTokenInvalid();
    };
    hooks.showPrompt = [](const QString &title, const QString &text) {
        if (auto *lifecycle = assembly().lifecycle.data())
            detach(lifecycle->showPrompt(title, text), QStringLiteral("Master.showPrompt"));
    };
}

void fillServices(AppServices &services)
{
    // Stage 2, in this order: an upgrade of the account file may send the program back to the
    // guest, and the writer database opens for the uid stored after that.
    services.datasetInit = []() -> QCoro::Task<> {
        Dataset::init(storage().dataDir());
        co_return;
    };
    services.userDatabaseInit = []() -> QCoro::Task<> {
        UserDatabase::init(storage().dataDir(), assembly().userEffects);
        co_return;
    };
    services.writerDatabaseInit = []() -> QCoro::Task<> {
        WriterDatabaseUi::init(storage().dataDir(), storedMasterUid());
        co_return;
    };
    // Stage 3: the account, then the REST client that signs its calls with it.
    services.masterInit = []() -> QCoro::Task<> {
        co_await Master::init();
        // The client's setup is installed once per process; a later start keeps it.
        static const bool apiInstalled = [] {
            MasterApiAccount::installApi();
            return true;
        }();
        Q_UNUSED(apiInstalled);
    };

    services.masterUid = [] { return int(Master::uid()); };
    services.masterIsUserLogged = [] { return Master::isUserLogged(); };
    services.masterName = [] { return Master::name(); };
    services.masterInvalidReason = [] {
        const QString token = Master::token();
        if (token.size() > kSignedInLength)
            return InvalidType(InvalidType::none).name();
        return InvalidType::parse(token).name();
    };
    services.masterShutdownService
        = [] { detach(Master::shutdownService(), QStringLiteral("Master.shutdownService")); };

    services.loadRandomNames = [] {
        detach(RandomNameLoader::loadOnce(storage().dataDir()), QStringLiteral("RandomNameLoader.loadOnce"));
    };
    services.writeRecordCheck = [] {
        Assembly &a = assembly();
        if (!a.writeRecords)
            a.writeRecords = std::make_unique<WriteRecordManager>(a.writeRecordEnv);
        a.writeRecords->enableCheckWriteRecordModify();
    };
}

} // namespace

void AppAssembly::install(DesktopAppLifecycle *lifecycle)
{
    Assembly &a = assembly();
    a.lifecycle = lifecycle;
    FileDialogs::install(&a.fileDialogs);
    // The marks of the document types are built once per thread.
    static const bool documentTypes = [] {
        WriterDocumentTypes::init();
        return true;
    }();
    Q_UNUSED(documentTypes);
    fillMasterHooks(a.masterEnv.hooks());
    Master::setEnv(&a.masterEnv);
    fillServices(AppServices::instance());
}

WriteRecordManager *AppAssembly::writeRecords()
{
    return assembly().writeRecords.get();
}

void AppAssembly::shutdown()
{
    assembly().writeRecords.reset();
    WriterDatabaseUi::closeAll();
    UserDatabase::closeDb();
}
