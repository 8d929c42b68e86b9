#pragma once

// What the benchmarks that measure programs from the X server's side share: their own Xvfb, a home of
// its own for each started program, the monotonic clock, the load average, and a failure that ends the
// run through main's catch, so that the programs, their homes and the X server are ended and removed on
// the way out.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

extern char **environ;

inline long long monotonicNanos()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

struct BenchFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail(const std::string &message)
{
    throw BenchFailure(message);
}

// A null-ended argv over the strings, which must outlive it.
inline std::vector<char *> argvOf(std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (auto &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

inline double loadAverage()
{
    double load = 0;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

// The benchmark's own X server with one screen of `screen` ("WIDTHxHEIGHTxDEPTH"); ended with the
// benchmark.
class Xvfb
{
public:
    explicit Xvfb(const std::string &screen = "1280x1024x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            fail("pipe");
        std::vector<std::string> args {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
            "-nolisten", "tcp", "-noreset"};
        auto argv = argvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int error = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (error != 0) {
            close(fds[0]);
            fail("Xvfb could not be started (xvfb is in scripts/packages.txt)");
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            stop();
            fail("Xvfb gave no display number");
        }
        _display = ":" + number;
    }
    ~Xvfb() { stop(); }
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;
    const std::string &display() const { return _display; }

private:
    void stop()
    {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }

    pid_t _pid = 0;
    std::string _display;
};

// A home of its own for one started program, in a folder named after `prefix` under /tmp, removed with
// it.
class BenchHome
{
public:
    explicit BenchHome(const std::string &prefix)
    {
        // The runtime folder holds single-instance sockets, whose path may not be long.
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            fail("no temporary home");
        _root = pattern;
        for (const char *dir : {"r", "tmp", ".local/share", ".config", ".cache"})
            std::filesystem::create_directories(_root / dir);
        std::filesystem::permissions(
            _root / "r", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    }
    ~BenchHome()
    {
        std::error_code error;
        std::filesystem::remove_all(_root, error);
        if (error)
            std::fprintf(stderr, "%s: %s could not be removed: %s\n", program_invocation_short_name,
                _root.c_str(), error.message().c_str());
    }
    BenchHome(const BenchHome &) = delete;
    BenchHome &operator=(const BenchHome &) = delete;

    const std::filesystem::path &root() const { return _root; }

    // The caller's environment with this home, the display, no session bus (nothing the desktop would
    // start for one program lives on into the next) and the `extra` variables ("NAME=value").
    std::vector<std::string> environment(
        const std::string &display, const std::vector<std::string> &extra = {}) const
    {
        std::set<std::string> replaced {"HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
            "XDG_CACHE_HOME", "TMPDIR", "DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY",
            "DBUS_SESSION_BUS_ADDRESS"};
        for (const std::string &variable : extra)
            replaced.insert(variable.substr(0, variable.find('=')));
        std::vector<std::string> env;
        for (char **entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!replaced.count(text.substr(0, text.find('='))))
                env.push_back(text);
        }
        const std::string r = _root.string();
        env.insert(env.end(),
            {"HOME=" + r, "XDG_RUNTIME_DIR=" + r + "/r", "XDG_DATA_HOME=" + r + "/.local/share",
                "XDG_CONFIG_HOME=" + r + "/.config", "XDG_CACHE_HOME=" + r + "/.cache",
                "TMPDIR=" + r + "/tmp", "DISPLAY=" + display, "DBUS_SESSION_BUS_ADDRESS=disabled:"});
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

private:
    std::filesystem::path _root;
};

// A started program in a process group of its own, one of its output streams on a pipe whose text is
// kept in said() and, when asked, its stdin on another; what is left of the group is killed when it
// is dropped, so that a failed run leaves nothing behind.
class GroupProcess
{
public:
    struct Streams
    {
        int piped = 2; // the output stream on the pipe: 1 or 2
        std::string other = "/dev/null"; // the file the other output stream goes to, made afresh
        bool input = false; // stdin on a pipe too, else the benchmark's own
        size_t keep = 0; // the last bytes of output kept; 0: all
    };

    GroupProcess(std::vector<std::string> args, std::vector<std::string> env, Streams streams)
        : _keep(streams.keep)
    {
        int out[2] = {-1, -1};
        int in[2] = {-1, -1};
        if (pipe2(out, O_CLOEXEC) != 0 || (streams.input && pipe2(in, O_CLOEXEC) != 0))
            fail("pipe");
        auto argv = argvOf(args);
        auto envp = argvOf(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (streams.input)
            posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addopen(
            &actions, streams.piped == 1 ? 2 : 1, streams.other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, out[1], streams.piped);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        _startedAt = monotonicNanos();
        const int error
            = posix_spawn(&_pid, args[0].c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (streams.input)
            close(in[0]);
        _output = out[0];
        _input = in[1];
        if (error != 0) {
            closeAll();
            fail(args[0] + ": " + std::strerror(error));
        }
    }
    ~GroupProcess()
    {
        if (_running) {
            kill(-_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        closeAll();
    }
    GroupProcess(const GroupProcess &) = delete;
    GroupProcess &operator=(const GroupProcess &) = delete;

    pid_t pid() const { return _pid; }
    bool running() const { return _running; }
    int output() const { return _output; }
    int input() const { return _input; }
    long long startedAt() const { return _startedAt; }
    const std::string &said() const { return _said; }
    std::string tail() const { return _said.size() > 3000 ? _said.substr(_said.size() - 3000) : _said; }

    // Reads what the program wrote on the pipe; false when it closed it.
    bool readOutput()
    {
        char buffer[4096];
        const ssize_t n = ::read(_output, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        _said.append(buffer, size_t(n));
        if (_keep > 0 && _said.size() > 2 * _keep)
            _said.erase(0, _said.size() - _keep);
        return true;
    }

    // Waits up to `limitNs` for the program to end, reading its output on so that it never waits on a
    // full pipe; what else of its group is left is killed once it has ended. False when it had not.
    bool wait(long long limitNs, int &status)
    {
        const long long from = monotonicNanos();
        bool open = true;
        while (waitpid(_pid, &status, WNOHANG) == 0) {
            if (monotonicNanos() - from > limitNs)
                return false;
            pollfd fd {open ? _output : -1, POLLIN, 0};
            if (poll(&fd, 1, 20) > 0 && !readOutput())
                open = false;
        }
        _running = false;
        kill(-_pid, SIGKILL);
        return true;
    }

    // Kills the whole group at once and waits for the program.
    void killGroup(int &status)
    {
        kill(-_pid, SIGKILL);
        waitpid(_pid, &status, 0);
        _running = false;
    }

private:
    void closeAll()
    {
        for (int fd : {_output, _input}) {
            if (fd >= 0)
                close(fd);
        }
        _output = _input = -1;
    }

    size_t _keep = 0;
    pid_t _pid = 0;
    bool _running = true;
    int _output = -1;
    int _input = -1;
    long long _startedAt = 0;
    std::string _said;
};

// A connection to `display` whose server has every extension listed (each named for the failure); the
// run ends without them.
inline xcb_connection_t *connectWith(
    const std::string &display, std::initializer_list<std::pair<xcb_extension_t *, const char *>> extensions)
{
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        fail("no connection to " + display);
    }
    for (const auto &[extension, name] : extensions) {
        const xcb_query_extension_reply_t *data = xcb_get_extension_data(connection, extension);
        if (!data || !data->present) {
            xcb_disconnect(connection);
            fail(std::string("the X server has no ") + name + " extension");
        }
    }
    return connection;
}

// The code of DAMAGE's notify event on a connection that has the extension, its version agreed.
inline uint8_t damageNotifyEvent(xcb_connection_t *connection)
{
    const uint8_t event = xcb_get_extension_data(connection, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(connection,
        xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    return event;
}

// The atom of `name` on the connection's server.
inline xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The process a window says it belongs to (its _NET_WM_PID, given as `pidAtom`); 0 when it says none.
inline pid_t pidOfWindow(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
    free(reply);
    return pid;
}
