#pragma once

#include "util/app_enums.h"
#include "util/hook_bag.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

class AppApi;

// Uploads a picture of the author (a new avatar, a report screenshot) to the object store the app
// service names for it, with a credential issued for that one file, and answers the picture's
// address. Nothing is retried; every failure reaches the caller. Keeps no state between uploads.
class ResourceManager
{
public:
    // What the manager reaches outside itself. The program's own ones unless replaced.
    struct Services : HookBag
    {
        Services()
            : HookBag("ResourceManager::Services")
        { }

        Required<AppApi &()> api {this, "api"};
        // Empty: the system clock.
        Optional<QDateTime()> now {this, "now", [] { return QDateTime::currentDateTimeUtc(); }};
        int transferTimeoutMs = 60000;

        static Services standard();
    };

    // The largest file uploaded; a larger one fails before anything is sent.
    static constexpr qint64 maxUploadBytes = qint64(20) << 20;
    static QString tooLargeMessage();

    explicit ResourceManager(Services services = Services::standard());

    // The number the app service expects for a kind of resource: avatar 1, report 21.
    static qint64 typeCode(ResourceType type);
    // Throws AppException when the file is missing, unreadable or larger than maxUploadBytes.
    static void checkUploadSize(const QString &file);
    // The MIME type told to the store, from the file's extension.
    static QString contentType(const QString &file);

    // The address of the stored file: the credential's link followed directly by its object name.
    QCoro::Task<QString> upload(ResourceType type, QString file) const;

private:
    static QCoro::Task<QString> run(Services services, ResourceType type, QString file);

    Services _services;
};
