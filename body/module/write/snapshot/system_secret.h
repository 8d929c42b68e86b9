#pragma once

#include <optional>
#include <string>

// The desktop's secret service (libsecret over D-Bus), reached with blocking calls: run them off the
// UI thread. Each answers none when no service answers (none built in, no session bus, an error).
namespace system_secret {

// Whether the program was built with the secret service and a session bus is announced: cheap, loads
// nothing.
bool announced();
// Whether the program was built with the secret service, its library is installed and a session bus
// is announced.
bool available();
// The stored secret, an empty optional inside when there is none.
std::optional<std::optional<std::string>> lookup(const std::string &name);
std::optional<bool> store(const std::string &name, const std::string &secret);
std::optional<bool> clear(const std::string &name);

// The run-time name of the secret service's library ("secret-1"), for a test that opens another for
// the whole process until the tests' reset. A library is opened on its first use, once a name for the
// process; the reason it cannot be had is logged then.
void useLibrary(std::string name);

} // namespace system_secret
