/*
 * Each call on a named secret first asks the desktop's secret service through system(), then does
 * its file work as a job on a pool of one thread. read() stops at the service when the secret is
 * found there, while write() and remove() go on to the file in either case, so that no older copy
 * stays in it. The three share _systemGone: once it is set, they go straight to the file.
 * recoverFiles() deals with the file and its key alone.
 */
#include "module/write/snapshot/secret_store.h"

#include "data/database/user/token_cipher.h"
#include "module/write/snapshot/system_secret.h"
#include "tool/log/common_log.h"
#include "tool/storage/local_file_storage.h"
#include "tool/tasks/background.h"
#include "util/app_exception.h"
#include "util/damaged_file.h"
#include "util/global_slate.h"
#include "util/safe_save.h"
#include "util/utf8_text.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

namespace {

const QString secretsFile = QStringLiteral("secrets.json");
const QString keyFile = QStringLiteral("secret.key");

// The secrets of the file. A file that is not a JSON object (damaged) is kept aside, never written
// over, and reads as none.
QJsonObject readSecrets(const QString &path, QString *keptAside = nullptr)
{
    QFile file(path);
    // A missing file simply means no secrets, but one that cannot be opened throws: taken as
    // empty, it would be replaced by the next write with that write's entry alone.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("无法读取密码文件"));
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        return document.object();
    const QString aside = DamagedFile::keepAside(path);
    // Going on with an empty set here would let the caller's writeSecrets() replace the damaged
    // file, so the call fails instead.
    if (aside.isEmpty())
        throw AppException(QStringLiteral("密码文件已损坏且无法另存：") + path);
    CommonLog::logWarn(QStringLiteral("SecretStore: the secret file was damaged, kept as ") + aside);
    if (keptAside)
        *keptAside = aside;
    return {};
}

// Replaces the whole file, so callers pass the full set from readSecrets() with their change made
// in it. SafeSave::write answers with an error text, empty on success.
void writeSecrets(const QString &path, const QJsonObject &secrets)
{
    const QString failure = SafeSave::write(path, QJsonDocument(secrets).toJson(QJsonDocument::Compact),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!failure.isEmpty())
        throw AppException(QStringLiteral("无法写入密码文件：") + failure);
}

} // namespace

SecretStore::SecretStore(QString folder, std::chrono::milliseconds systemWait)
    : _folder(std::move(folder))
    , _systemWait(systemWait)
    , _filePool(std::make_unique<QThreadPool>())
{
    // With one thread, each job's read, change and write-back ends before the next job starts; two
    // at once could lose an entry. The thread does not expire when idle.
    _filePool->setMaxThreadCount(1);
    _filePool->setExpiryTimeout(-1);
}

SecretStore::~SecretStore() = default;

SecretStore &SecretStore::instance()
{
    // In the data folder of the first use after a start (or a reset).
    static GlobalSlate::Lazy<SecretStore> store("SecretStore");
    return store.get(storage().dataDir());
}

// The outer optional tells whether the service answered, the inner one holds the secret. A lookup
// that was answered but found no entry gives a filled outer and an empty inner optional; a
// successful write or remove gives the same.
QCoro::Task<std::optional<std::optional<QString>>> SecretStore::system(Op op, QString name, QString secret)
{
    if (_systemGone || !system_secret::announced())
        co_return std::nullopt;
    // The job works on copies and holds no pointer to the store, since after a timeout it may
    // outlive this call.
    const std::string key = name.toStdString();
    const std::string value = secret.toStdString();
    // The blocking call runs on a thread of its own; one that hangs is left behind, not waited for.
    auto job = [op, key, value]() -> std::optional<std::optional<QString>> {
        switch (op) {
        case Op::read: {
            const auto found = system_secret::lookup(key);
            if (!found)
                return std::nullopt;
            if (!*found)
                return std::optional<QString>();
            return std::optional<QString>(utf8_text::decode(**found));
        }
        case Op::write:
            // A refused store counts as no answer, so that write() puts the secret in the file.
            if (system_secret::store(key, value).value_or(false))
                return std::optional<QString>();
            return std::nullopt;
        case Op::remove:
            if (system_secret::clear(key))
                return std::optional<QString>();
            return std::nullopt;
        }
        return std::nullopt;
    };
    auto future = QtFuture::makeReadyFuture(0).then(QtFuture::Launch::Async, [job](int) { return job(); });
    QFutureWatcher<std::optional<std::optional<QString>>> watcher;
    watcher.setFuture(future);
    if (!future.isFinished()) {
        auto finished = qCoro(&watcher, &QFutureWatcherBase::finished, _systemWait);
        const auto arrived = co_await std::move(finished);
        // The wait ran out. With the default, this call has waited 3000 ms and its caller goes on
        // to the file; later calls return at the top without waiting.
        if (!arrived) {
            _systemGone = true;
            co_return std::nullopt;
        }
    }
    // The job has finished on both ways to this line, so result() does not block.
    std::optional<std::optional<QString>> answer = future.result();
    if (!answer)
        _systemGone = true;
    co_return answer;
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString name)
{
    const auto fromSystem = co_await system(Op::read, name, QString());
    // Only a secret that was found ends the call here. No answer and an answer without an entry
    // both go on to the file, which may hold a secret the service did not take.
    if (fromSystem && *fromSystem) {
        _usedSystem = true;
        co_return **fromSystem;
    }
    _usedSystem = false;
    const QString folder = _folder;
    auto job = [folder, name]() -> std::optional<QString> {
        const QJsonObject secrets = readSecrets(QDir(folder).filePath(secretsFile));
        // The name is looked up before the cipher is built, because building it can put a new key
        // in place of a damaged one.
        if (!secrets.contains(name))
            return std::nullopt;
        const TokenCipher cipher(QDir(folder).filePath(keyFile));
        const QString stored = secrets.value(name).toString();
        if (!TokenCipher::isProtected(stored))
            return std::nullopt; // never written by us in clear; a tampered entry is not a password
        const QString plain = cipher.unprotect(stored);
        if (plain.isEmpty())
            return std::nullopt;
        return plain;
    };
    auto reading = runInBackground(std::move(job), _filePool.get());
    const std::optional<QString> secret = co_await std::move(reading);
    co_return secret;
}

QCoro::Task<void> SecretStore::write(QString name, QString secret)
{
    const auto stored = co_await system(Op::write, name, secret);
    _usedSystem = stored.has_value();
    const QString folder = _folder;
    const bool inSystem = _usedSystem;
    // The file keeps the secret only when the service did not take it; otherwise an older copy goes.
    auto job = [folder, name, secret, inSystem] {
        const QString path = QDir(folder).filePath(secretsFile);
        QJsonObject secrets = readSecrets(path);
        if (inSystem) {
            // There is no older copy to drop, so the file is not rewritten.
            if (!secrets.contains(name))
                return;
            secrets.remove(name);
        } else {
            const TokenCipher cipher(QDir(folder).filePath(keyFile));
            // Without a usable key the write fails rather than storing the secret in clear.
            if (!cipher.isReady())
                throw AppException(QStringLiteral("无法加密保存密码"));
            secrets.insert(name, cipher.protect(secret));
        }
        writeSecrets(path, secrets);
    };
    auto writing = runInBackground(std::move(job), _filePool.get());
    co_await std::move(writing);
}

// The file's entry goes whatever the service answered, as read() would otherwise still find it
// there.
QCoro::Task<void> SecretStore::remove(QString name)
{
    const auto cleared = co_await system(Op::remove, name, QString());
    _usedSystem = cleared.has_value();
    const QString folder = _folder;
    auto job = [folder, name] {
        const QString path = QDir(folder).filePath(secretsFile);
        QJsonObject secrets = readSecrets(path);
        if (!secrets.contains(name))
            return;
        secrets.remove(name);
        writeSecrets(path, secrets);
    };
    auto removing = runInBackground(std::move(job), _filePool.get());
    co_await std::move(removing);
}

// Runs on the file pool like the other calls, so none of their file jobs can fall between its
// check and its rewrite.
QCoro::Task<SecretStore::Recovery> SecretStore::recoverFiles()
{
    const QString folder = _folder;
    auto job = [folder]() -> Recovery {
        Recovery recovery;
        const QString keyPath = QDir(folder).filePath(keyFile);
        const QString path = QDir(folder).filePath(secretsFile);
        QString aside;
        QJsonObject secrets = readSecrets(path, &aside);
        // The set is empty in this case, so the loop below has no names to report; lostUnknown
        // stands in for them.
        if (!aside.isEmpty()) {
            recovery.keptAside << aside;
            recovery.lostUnknown = true;
        }
        std::optional<TokenCipher> cipher;
        // With no key file the cipher stays empty, and each entry then fails the test in the loop
        // and is listed as lost.
        if (QFileInfo::exists(keyPath)) {
            cipher.emplace(keyPath); // a damaged key goes aside here, a new one takes its place
            if (!cipher->keptAside().isEmpty())
                recovery.keptAside << cipher->keptAside();
        }
        // What can no longer be opened (the key gone, replaced or other, the entry damaged) is no
        // password: the entries go, the file as it was stays aside.
        for (auto it = secrets.begin(); it != secrets.end();) {
            const QString stored = it.value().toString();
            if (cipher && TokenCipher::isProtected(stored) && !cipher->isUnreadable(stored)) {
                ++it;
                continue;
            }
            recovery.lost << it.key();
            it = secrets.erase(it);
        }
        // The file is kept aside before the smaller set is written. If A can be opened and B
        // cannot, the old file with both stays aside and the new one holds A; if neither can, no
        // new file is written.
        if (!recovery.lost.isEmpty()) {
            const QString kept = DamagedFile::keepAside(path);
            if (kept.isEmpty())
                throw AppException(QStringLiteral("密码文件无法另存：") + path);
            recovery.keptAside << kept;
            if (!secrets.isEmpty())
                writeSecrets(path, secrets);
        }
        return recovery;
    };
    auto checking = runInBackground(std::move(job), _filePool.get());
    Recovery recovery = co_await std::move(checking);
    for (const QString &name : std::as_const(recovery.lost))
        CommonLog::logWarn(QStringLiteral("SecretStore: the stored secret ") + name
            + QStringLiteral(" could not be opened; it must be entered again"));
    co_return recovery;
}
