/*
 * Seals a drawing into a self-describing text, compares later drawings with it, and keeps a
 * separate record of wrong tries. store and check do the slow hashing in the background through
 * seal and matches. check neither looks at the wait nor counts the result: the caller asks
 * waitLeftMs beforehand and reports the outcome with recordFailure or recordSuccess.
 */
#include "module/helper/gesture_lock.h"

#include "tool/storage/local_value_storage.h"
#include "tool/storage/setting_keys.h"
#include "tool/tasks/background.h"
#include "tool/time/app_clock.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
constexpr int hashBytes = 32;

// The commas keep different sequences apart: 1, 12 and 11, 2 would both read "112" without them. A
// change to this form would make stored patterns stop matching.
QByteArray sequenceBytes(const QList<int> &drawing)
{
    QByteArray bytes;
    for (int point : drawing) {
        if (!bytes.isEmpty())
            bytes += ',';
        bytes += QByteArray::number(point);
    }
    return bytes;
}

// Answers an empty array when the hashing fails; seal and matches both test for that.
QByteArray derive(const QByteArray &salt, const QList<int> &drawing, int rounds)
{
    const QByteArray secret = sequenceBytes(drawing);
    QByteArray out(hashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
        reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), rounds, EVP_sha256(),
        hashBytes, reinterpret_cast<unsigned char *>(out.data()));
    if (ok != 1)
        return {};
    return out;
}

// The count of wrong drawings in a row and the time until which drawing waits.
struct Failures
{
    qint64 count = 0;
    qint64 untilMs = 0;
};

// The record reads "<count>:<time>", for example "3:0". A missing record or one without exactly
// two parts counts as no failures and no wait.
Failures readFailures()
{
    const QStringList parts = kv().readString(setting_keys::authLock(), QString()).split(QLatin1Char(':'));
    Failures failures;
    if (parts.size() == 2) {
        failures.count = parts[0].toLongLong();
        failures.untilMs = parts[1].toLongLong();
    }
    return failures;
}

const AppClock &clockOr(const AppClock *clock)
{
    return clock ? *clock : *AppClock::system();
}

} // namespace

bool GestureLock::isSet()
{
    return !kv().readString(setting_keys::gestureLock(), QString()).isEmpty();
}

QString GestureLock::seal(const QList<int> &drawing)
{
    QByteArray salt(saltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), saltBytes) != 1)
        throw std::runtime_error("no random bytes for the pattern's salt");
    const QByteArray hash = derive(salt, drawing, iterations);
    if (hash.isEmpty())
        throw std::runtime_error("the pattern could not be hashed");
    return QStringList {scheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
        QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

// Repeats the derivation with the salt and rounds from the stored text. The base 64 alphabet has
// no "$", so the split is unambiguous.
bool GestureLock::matches(const QString &stored, const QList<int> &drawing)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != scheme)
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    // A text with fewer rounds than ours was not made here.
    if (!ok || rounds < iterations || rounds > 10 * iterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != hashBytes)
        return false;
    const QByteArray hash = derive(salt, drawing, rounds);
    // The size test catches a failed derivation before the bytes are read; CRYPTO_memcmp takes the
    // same time wherever the first difference lies.
    return hash.size() == hashBytes && CRYPTO_memcmp(hash.constData(), expected.constData(), hashBytes) == 0;
}

QCoro::Task<> GestureLock::store(QList<int> drawing)
{
    // The drawing is copied into the closure, so the background work does not depend on this
    // coroutine's variables.
    auto sealing = [drawing] { return seal(drawing); };
    const QString sealed = co_await runInBackground(std::move(sealing));
    co_await kv().setString(setting_keys::gestureLock(), sealed);
    co_await kv().remove(setting_keys::authLock());
}

QCoro::Task<bool> GestureLock::check(QList<int> drawing)
{
    const QString stored = kv().readString(setting_keys::gestureLock(), QString());
    if (stored.isEmpty())
        co_return false;
    auto comparing = [stored, drawing] { return matches(stored, drawing); };
    const bool same = co_await runInBackground(std::move(comparing));
    co_return same;
}

QCoro::Task<> GestureLock::remove()
{
    co_await kv().remove(setting_keys::gestureLock());
    co_await kv().remove(setting_keys::authLock());
}

qint64 GestureLock::waitLeftMs(const AppClock *clock)
{
    const Failures failures = readFailures();
    const qint64 left = failures.untilMs - clockOr(clock).nowMs();
    // A time further away than one wait was not set by this program's clock.
    return left > 0 ? std::min(left, waitMs) : 0;
}

QCoro::Task<> GestureLock::recordFailure(const AppClock *clock)
{
    Failures failures = readFailures();
    failures.count += 1;
    if (failures.count >= triesBeforeWait) {
        // The count starts again with the wait, so five more wrong drawings are needed for the
        // next one: a fourth failure stores "4:…", the fifth "0:<now + 30000>".
        failures.count = 0;
        failures.untilMs = clockOr(clock).nowMs() + waitMs;
    }
    const QString text
        = QString::number(failures.count) + QLatin1Char(':') + QString::number(failures.untilMs);
    co_await kv().setString(setting_keys::authLock(), text);
}

QCoro::Task<> GestureLock::recordSuccess()
{
    co_await kv().remove(setting_keys::authLock());
}
