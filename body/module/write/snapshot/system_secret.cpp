#include "module/write/snapshot/system_secret.h"

#include <cstdlib>

#if CORVANE_LIBSECRET
#include "tool/log/common_log.h"
#include "util/global_slate.h"

#include <QLibrary>
#include <QStringList>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

// glib's headers use the words Qt defines as macros.
#undef signals
#undef slots
#undef emit
#include <libsecret/secret.h>
#endif

namespace system_secret {

#if CORVANE_LIBSECRET
namespace {

const char *const defaultLibrary = "secret-1";

const SecretSchema *schema()
{
    static const SecretSchema value = {"com.zerapond.corvane.Secret", SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}}, 0, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

// The secret service's library, opened on first use so that it and the GIO stack behind it stay out
// of the program's start. Null members when it is not installed.
struct Library
{
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_password_free) free = nullptr;
    decltype(&g_error_free) freeError = nullptr;

    bool loaded() const { return lookup && store && clear && free && freeError; }
};

template<typename Function>
void bind(QLibrary &handle, const char *name, Function &into, QStringList &missing)
{
    into = reinterpret_cast<Function>(handle.resolve(name));
    if (!into)
        missing << QString::fromLatin1(name);
}

Library load(const char *name)
{
    Library made;
    QLibrary handle(QString::fromUtf8(name), 0);
    if (!handle.load()) {
        CommonLog::logError(QStringLiteral("SystemSecret: the secret service library could not be loaded: %1")
                                .arg(handle.errorString()));
        return made;
    }
    QStringList missing;
    bind(handle, "secret_password_lookup_sync", made.lookup, missing);
    bind(handle, "secret_password_store_sync", made.store, missing);
    bind(handle, "secret_password_clear_sync", made.clear, missing);
    bind(handle, "secret_password_free", made.free, missing);
    bind(handle, "g_error_free", made.freeError, missing);
    if (!missing.isEmpty()) {
        CommonLog::logError(QStringLiteral("SystemSecret: %1 lacks %2")
                                .arg(handle.fileName(), missing.join(QStringLiteral(", "))));
        return Library();
    }
    return made;
}

// The name in use and the libraries opened, each once a name for the process: one that cannot be
// had is tried, and its reason logged, once. Never freed: a service call left hanging on a pool
// thread may still read its functions while the process exits.
struct Libraries
{
    std::mutex lock;
    std::string name = defaultLibrary;
    std::map<std::string, Library, std::less<>> opened;
};

Libraries &libraries()
{
    static auto *const made = new Libraries;
    static const GlobalSlate::Member joined("system_secret.library", [] {
        const std::lock_guard guard(made->lock);
        made->name = defaultLibrary;
    });
    return *made;
}

// The library of the name in use, opened on its first use.
const Library &library()
{
    Libraries &all = libraries();
    const std::lock_guard guard(all.lock);
    auto found = all.opened.find(all.name);
    if (found == all.opened.end())
        found = all.opened.emplace(all.name, load(all.name.c_str())).first;
    return found->second;
}

// The library when the service can be asked, else null.
const Library *ready()
{
    if (!announced())
        return nullptr;
    const Library &functions = library();
    return functions.loaded() ? &functions : nullptr;
}

// The service's answer to a store or clear call; none when it failed.
std::optional<bool> answer(const Library &functions, gboolean done, GError *error)
{
    if (error) {
        functions.freeError(error);
        return std::nullopt;
    }
    return done != 0;
}

} // namespace
#endif

bool announced()
{
#if CORVANE_LIBSECRET
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus && *bus;
#else
    return false;
#endif
}

bool available()
{
#if CORVANE_LIBSECRET
    return ready() != nullptr;
#else
    return false;
#endif
}

std::optional<std::optional<std::string>> lookup(const std::string &name)
{
#if CORVANE_LIBSECRET
    const Library *functions = ready();
    if (!functions)
        return std::nullopt;
    GError *error = nullptr;
    gchar *secret = functions->lookup(schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) {
        functions->freeError(error);
        return std::nullopt;
    }
    if (!secret)
        return std::optional<std::string>();
    std::string value(secret);
    functions->free(secret);
    return std::optional<std::string>(std::move(value));
#else
    (void)name;
    return std::nullopt;
#endif
}

std::optional<bool> store(const std::string &name, const std::string &secret)
{
#if CORVANE_LIBSECRET
    const Library *functions = ready();
    if (!functions)
        return std::nullopt;
    GError *error = nullptr;
    const gboolean done = functions->store(schema(), SECRET_COLLECTION_DEFAULT, name.c_str(), secret.c_str(),
        nullptr, &error, "name", name.c_str(), nullptr);
    return answer(*functions, done, error);
#else
    (void)name;
    (void)secret;
    return std::nullopt;
#endif
}

std::optional<bool> clear(const std::string &name)
{
#if CORVANE_LIBSECRET
    const Library *functions = ready();
    if (!functions)
        return std::nullopt;
    GError *error = nullptr;
    const gboolean done = functions->clear(schema(), nullptr, &error, "name", name.c_str(), nullptr);
    return answer(*functions, done, error);
#else
    (void)name;
    return std::nullopt;
#endif
}

void useLibrary(std::string name)
{
#if CORVANE_LIBSECRET
    Libraries &all = libraries();
    const std::lock_guard guard(all.lock);
    all.name = std::move(name);
#else
    (void)name;
#endif
}

} // namespace system_secret
