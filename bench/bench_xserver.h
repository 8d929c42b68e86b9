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
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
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
