#pragma once

#include <optional>
#include <string>

// The desktop's secret service (libsecret over D-Bus), reached with blocking calls: run them off the
// UI thread. Each answers none when no service answers (none built in, no session bus, an error).
namespace system_secret {

// The run-time name of the secret service's library, opened on first use (once a name for the
// process; the reason it cannot be had is logged then).
inline constexpr const char *libraryName = "secret-1";

// Whether the program was built with the secret service and a session bus is announced: cheap, loads
// nothing.
bool announced();
// Whether the program was built with the secret service, the named library is installed and a session
// bus is announced.
bool available(const char *library = libraryName);
// The stored secret, an empty optional inside when there is none.
std::optional<std::optional<std::string>> lookup(const std::string &name, const char *library = libraryName);
std::optional<bool> store(
    const std::string &name, const std::string &secret, const char *library = libraryName);
std::optional<bool> clear(const std::string &name, const char *library = libraryName);

} // namespace system_secret
