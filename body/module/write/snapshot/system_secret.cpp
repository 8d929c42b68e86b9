// No Qt here: glib's headers use the words Qt defines as macros.
#undef signals
#undef slots
#undef emit

#include "module/write/snapshot/system_secret.h"

#include <cstdlib>

#if CORVANE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace system_secret {

#if CORVANE_LIBSECRET
namespace {

const SecretSchema *schema()
{
    static const SecretSchema value = {"com.zerapond.corvane.Secret", SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}}, 0, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

// The service's answer to a store or clear call; none when it failed.
std::optional<bool> answer(gboolean done, GError *error)
{
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return done != 0;
}

} // namespace
#endif

bool available()
{
#if CORVANE_LIBSECRET
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus && *bus;
#else
    return false;
#endif
}

std::optional<std::optional<std::string>> lookup(const std::string &name)
{
#if CORVANE_LIBSECRET
    if (!available())
        return std::nullopt;
    GError *error = nullptr;
    gchar *secret = secret_password_lookup_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!secret)
        return std::optional<std::string>();
    std::string value(secret);
    secret_password_free(secret);
    return std::optional<std::string>(std::move(value));
#else
    (void)name;
    return std::nullopt;
#endif
}

std::optional<bool> store(const std::string &name, const std::string &secret)
{
#if CORVANE_LIBSECRET
    if (!available())
        return std::nullopt;
    GError *error = nullptr;
    const gboolean done = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, name.c_str(),
        secret.c_str(), nullptr, &error, "name", name.c_str(), nullptr);
    return answer(done, error);
#else
    (void)name;
    (void)secret;
    return std::nullopt;
#endif
}

std::optional<bool> clear(const std::string &name)
{
#if CORVANE_LIBSECRET
    if (!available())
        return std::nullopt;
    GError *error = nullptr;
    const gboolean done
        = secret_password_clear_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
    return answer(done, error);
#else
    (void)name;
    return std::nullopt;
#endif
}

} // namespace system_secret
