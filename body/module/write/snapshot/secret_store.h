#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <optional>

// Keeps named secrets (the WebDAV password) out of the settings file: in the desktop's secret
// service where one answers, otherwise encrypted at rest (AES-GCM under a per-user key file, as the
// account tokens are) in "secrets.json" of the given folder. Each call runs off the UI thread; a
// secret service that does not answer within `systemWait` is given up for the life of the object
// and the encrypted file takes its place.
class SecretStore
{
public:
    static constexpr std::chrono::milliseconds defaultSystemWait {3000};

    explicit SecretStore(QString folder, std::chrono::milliseconds systemWait = defaultSystemWait);
    ~SecretStore();
    SecretStore(const SecretStore &) = delete;
    SecretStore &operator=(const SecretStore &) = delete;

    // What a look at the encrypted file found damaged and put right: the damaged files kept aside
    // (never written over), and the secrets that can no longer be opened, which are dropped so that
    // they read as none and are entered again. lostUnknown: the file itself could not be read, so
    // whatever it held is gone.
    struct Recovery
    {
        QStringList keptAside;
        QStringList lost;
        bool lostUnknown = false;

        bool lostAny() const { return lostUnknown || !lost.isEmpty(); }
    };
    // Looks the encrypted file and its key over (start-up does, once).
    QCoro::Task<Recovery> recoverFiles();

    QCoro::Task<std::optional<QString>> read(QString name);
    QCoro::Task<void> write(QString name, QString secret);
    QCoro::Task<void> remove(QString name);

    // Whether the last call reached the secret service (false: the encrypted file served).
    bool usedSystem() const { return _usedSystem; }

    // The process-wide store over the data folder.
    static SecretStore &instance();

private:
    enum class Op { read, write, remove };
    // The service's answer, or none when it did not answer in time (or is not there).
    QCoro::Task<std::optional<std::optional<QString>>> system(Op op, QString name, QString secret);

    QString _folder;
    std::chrono::milliseconds _systemWait;
    bool _systemGone = false;
    bool _usedSystem = false;
    // The file's reads and writes, one at a time in order.
    std::unique_ptr<QThreadPool> _filePool;
};
