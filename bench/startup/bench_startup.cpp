// Start-up: exec → the first painted frame of the home page, in a real window, beside a minimal Qt
// program (a QTreeView beside a QPlainTextEdit, startup_baseline) started and measured the same way in
// the same run.
//
// The benchmark starts its own Xvfb (1280x1024x24) and watches the screen's root window: the time a
// window of the started process is mapped is when the author first sees it. Both programs, started
// with CORVANE_FIRST_FRAME=1, write "corvane-first-frame monotonic_ns=… cpu_ns=…" to stderr once
// their first frame is on screen (the program: the home page's first frame), with the process's CPU
// time by then. Figures per start: exec → first frame, CPU by the first frame, and mapped → first
// frame, the time the window was on screen without the frame (blank). Then each process is ended by
// SIGTERM, as the system ends it, and awaited.
//
// Three kinds of start, interleaved so that all meet the same load: the program's later start (a home
// that one full start, waited for to its end, has set up: the author's every day), its first start
// in a fresh home, and the baseline. Medians, with the spread.
//
//   bench_startup [runs]     (default 7; the programs are found from the benchmark's own folder in the build)
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;

long long monotonicNanos()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "bench_startup: %s\n", message.c_str());
    std::exit(1);
}

std::vector<char *> argvOf(std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (auto &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// The benchmark's own X server; ended with the benchmark.
class Xvfb
{
public:
    Xvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            fail("pipe");
        std::vector<std::string> args {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
            "1280x1024x24", "-nolisten", "tcp", "-noreset"};
        auto argv = argvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            fail("Xvfb could not be started (xvfb is in scripts/packages.txt)");
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            fail("Xvfb gave no display number");
        _display = ":" + number;
    }
    ~Xvfb()
    {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    const std::string &display() const { return _display; }

private:
    pid_t _pid = 0;
    std::string _display;
};

// The root window's map events, with the process each mapped window belongs to.
class MapWatch
{
public:
    explicit MapWatch(const std::string &display)
    {
        _connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(_connection))
            fail("no connection to " + display);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            _connection, xcb_intern_atom(_connection, 0, sizeof(name) - 1, name), nullptr);
        _pidAtom = atom ? atom->atom : XCB_ATOM_NONE;
        free(atom);
        xcb_flush(_connection);
    }
    ~MapWatch() { xcb_disconnect(_connection); }

    int fd() const { return xcb_get_file_descriptor(_connection); }

    // Reads what has arrived; the first window of `pid` mapped sets `mappedAt` to `now`.
    void read(pid_t pid, long long now, std::optional<long long> &mappedAt)
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !mappedAt) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (pidOf(map->window) == pid)
                    mappedAt = now;
            }
            free(event);
        }
        if (xcb_connection_has_error(_connection))
            fail("the X connection broke");
    }

private:
    pid_t pidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(_connection,
            xcb_get_property(_connection, 0, window, _pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    xcb_connection_t *_connection;
    xcb_atom_t _pidAtom;
};

struct Home
{
    fs::path root;

    static Home make()
    {
        // The runtime folder holds the single-instance socket, whose path may not be long.
        std::string pattern = "/tmp/corvane-startup-XXXXXX";
        if (!mkdtemp(pattern.data()))
            fail("no temporary home");
        Home home {pattern};
        for (const char *dir : {"r", "tmp", ".local/share", ".config", ".cache"})
            fs::create_directories(home.root / dir);
        fs::permissions(home.root / "r", fs::perms::owner_all, fs::perm_options::replace);
        return home;
    }
    // False while something the program started (a desktop helper) still writes in it.
    bool remove() const
    {
        std::error_code error;
        fs::remove_all(root, error);
        return !error;
    }
    fs::path data() const { return root / ".local/share/corvane"; }

    std::vector<std::string> environment(const std::string &display) const
    {
        static const std::map<std::string, bool> replaced {{"HOME", true}, {"XDG_RUNTIME_DIR", true},
            {"XDG_DATA_HOME", true}, {"XDG_CONFIG_HOME", true}, {"XDG_CACHE_HOME", true}, {"TMPDIR", true},
            {"DISPLAY", true}, {"QT_QPA_PLATFORM", true}, {"WAYLAND_DISPLAY", true},
            {"CORVANE_FIRST_FRAME", true}};
        std::vector<std::string> env;
        for (char **entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!replaced.count(text.substr(0, text.find('='))))
                env.push_back(text);
        }
        const std::string r = root.string();
        env.insert(env.end(),
            {"HOME=" + r, "XDG_RUNTIME_DIR=" + r + "/r", "XDG_DATA_HOME=" + r + "/.local/share",
                "XDG_CONFIG_HOME=" + r + "/.config", "XDG_CACHE_HOME=" + r + "/.cache",
                "TMPDIR=" + r + "/tmp", "DISPLAY=" + display, "CORVANE_FIRST_FRAME=1"});
        return env;
    }
};

struct Start
{
    double frameMs = 0; // exec → first frame
    double cpuMs = 0; // CPU time of the process by the first frame
    double blankMs = 0; // mapped → first frame
};

class Runner
{
public:
    explicit Runner(const Xvfb &x)
        : _display(x.display())
        , _watch(x.display())
    { }

    // Starts `program` in `home`, waits for its first frame, then ends it.
    Start measure(const std::string &program, const Home &home)
    {
        pid_t pid = spawn(program, home);
        Start start;
        std::optional<long long> mappedAt;
        std::string output;
        bool reported = false;
        while (!reported) {
            pollfd fds[2] {{_watch.fd(), POLLIN, 0}, {_stderr, POLLIN, 0}};
            if (poll(fds, 2, remainingMs(pid, program, output)) < 0 && errno != EINTR)
                fail("poll");
            const long long now = monotonicNanos();
            _watch.read(pid, now, mappedAt);
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                char buffer[4096];
                const ssize_t n = ::read(_stderr, buffer, sizeof buffer);
                if (n <= 0)
                    fail(program + " ended before its first frame:\n" + tail(output));
                keep(output, buffer, n);
                long long frameAt = 0, cpu = 0;
                const size_t at = output.find("corvane-first-frame ");
                if (at != std::string::npos && output.find('\n', at) != std::string::npos
                    && std::sscanf(output.c_str() + at, "corvane-first-frame monotonic_ns=%lld cpu_ns=%lld",
                           &frameAt, &cpu)
                        == 2) {
                    // The map event may still be queued behind the report.
                    _watch.read(pid, now, mappedAt);
                    if (!mappedAt)
                        fail(program + " reported a frame without a mapped window");
                    start.frameMs = double(frameAt - _startedAt) / 1e6;
                    start.cpuMs = double(cpu) / 1e6;
                    start.blankMs = double(frameAt - *mappedAt) / 1e6;
                    reported = true;
                }
            }
        }
        end(pid);
        return start;
    }

    // Starts the program in `home` and ends it once its start-up has finished: the worker is ready
    // and the first start's random names are in. The files are read again only when the program has
    // changed something in its data folders.
    void setUp(const std::string &program, const Home &home)
    {
        const int changes = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (changes < 0)
            fail("inotify");
        const pid_t pid = spawn(program, home);
        const auto finished = [&] {
            // Watched before they are read, so that no change after the read goes unseen.
            for (const fs::path &dir : {home.data().parent_path(), home.data(), home.data() / "log"})
                inotify_add_watch(changes, dir.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
            std::string settings, logs;
            slurp(home.data() / "settings.json", settings);
            std::error_code error;
            for (const auto &file : fs::directory_iterator(home.data() / "log", error))
                slurp(file.path(), logs);
            return settings.find("\"init_random_name\"") != std::string::npos
                && logs.find("异步任务已就绪") != std::string::npos;
        };
        std::string output;
        while (!finished()) {
            pollfd fds[2] {{changes, POLLIN, 0}, {_stderr, POLLIN, 0}};
            if (poll(fds, 2, remainingMs(pid, program, output)) < 0 && errno != EINTR)
                fail("poll");
            char buffer[4096];
            while (::read(changes, buffer, sizeof buffer) > 0) { }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::read(_stderr, buffer, sizeof buffer);
                if (n <= 0)
                    fail(program + " ended during its first start:\n" + tail(output));
                keep(output, buffer, n);
            }
        }
        close(changes);
        end(pid);
    }

private:
    // A start that shows no first frame (its failure screen stays open) ends the run instead of
    // hanging it.
    int remainingMs(pid_t pid, const std::string &program, const std::string &output) const
    {
        constexpr long long limitNs = 60'000'000'000LL;
        const long long left = limitNs - (monotonicNanos() - _startedAt);
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            fail(program + " showed no first frame within 60 s:\n" + tail(output));
        }
        return int(left / 1'000'000) + 1;
    }

    // Only the end of the program's output is ever shown; the report line is short.
    static void keep(std::string &output, const char *buffer, ssize_t n)
    {
        output.append(buffer, size_t(n));
        if (output.size() > 16384)
            output.erase(0, output.size() - 8192);
    }

    static void slurp(const fs::path &path, std::string &into)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        into += text.str();
    }

    static std::string tail(const std::string &text)
    {
        return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
    }

    pid_t spawn(const std::string &program, const Home &home)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            fail("pipe");
        std::vector<std::string> args {program};
        auto argv = argvOf(args);
        std::vector<std::string> env = home.environment(_display);
        auto envp = argvOf(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        pid_t pid = 0;
        _program = program;
        _startedAt = monotonicNanos();
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (error != 0)
            fail(program + ": " + std::strerror(error));
        _stderr = fds[0];
        return pid;
    }

    // Ends the process as the system does and waits for it; one that hangs on the way out is killed
    // after a minute and reported.
    void end(pid_t pid)
    {
        kill(pid, SIGTERM);
        const long long asked = monotonicNanos();
        int status = 0;
        bool open = true;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            // Its output is read on, so that it never waits on a full pipe.
            pollfd fd {open ? _stderr : -1, POLLIN, 0};
            char buffer[4096];
            if (poll(&fd, 1, 50) > 0 && ::read(_stderr, buffer, sizeof buffer) <= 0)
                open = false;
            if (monotonicNanos() - asked > 60'000'000'000LL) {
                std::fprintf(stderr, "bench_startup: pid %d did not end on SIGTERM; killed\n", int(pid));
                kill(pid, SIGKILL);
            }
        }
        close(_stderr);
        _stderr = -1;
        // A program without a handler of its own (the baseline) ends by the signal itself.
        const bool clean = WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGTERM;
        if (!clean) {
            ++_uncleanEnds;
            std::fprintf(stderr, "bench_startup: %s ended %s %d on SIGTERM\n", _program.c_str(),
                WIFSIGNALED(status) ? "by signal" : "with status",
                WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        }
    }

public:
    int uncleanEnds() const { return _uncleanEnds; }

private:
    std::string _display;
    std::string _program;
    int _uncleanEnds = 0;
    MapWatch _watch;
    int _stderr = -1;
    long long _startedAt = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> column(const std::vector<Start> &starts, double Start::*field)
{
    std::vector<double> values;
    for (const Start &start : starts)
        values.push_back(start.*field);
    return values;
}

void print(const char *name, const std::vector<Start> &starts)
{
    std::printf("%-34s", name);
    for (double Start::*field : {&Start::frameMs, &Start::cpuMs, &Start::blankMs}) {
        const std::vector<double> values = column(starts, field);
        std::printf(" %8.1f (%6.1f-%6.1f)", median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end()));
    }
    std::printf("\n");
}

double ratio(const std::vector<Start> &ours, const std::vector<Start> &theirs, double Start::*field)
{
    return median(column(ours, field)) / median(column(theirs, field));
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string app = (here / CORVANE_APP_PATH).lexically_normal().string();
    const std::string baseline = (here / STARTUP_BASELINE_PATH).lexically_normal().string();
    std::signal(SIGPIPE, SIG_IGN);

    Xvfb x;
    Runner runner(x);
    const Home daily = Home::make();
    runner.setUp(app, daily);

    std::vector<Start> later, first, minimal;
    std::vector<Home> leftovers;
    for (int run = 0; run < runs; ++run) {
        later.push_back(runner.measure(app, daily));
        minimal.push_back(runner.measure(baseline, daily));
        const Home fresh = Home::make();
        first.push_back(runner.measure(app, fresh));
        if (!fresh.remove())
            leftovers.push_back(fresh);
    }
    leftovers.push_back(daily);
    for (const Home &home : leftovers) {
        if (!home.remove())
            std::fprintf(stderr, "bench_startup: %s could not be removed\n", home.root.c_str());
    }

    double load = 0;
    if (FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    std::printf(
        "start-up: %d starts of each kind on Xvfb %s (1280x1024x24), interleaved; load average %.1f\n", runs,
        x.display().c_str(), load);
    std::printf("  program %s\n  baseline %s\n", app.c_str(), baseline.c_str());
    std::printf("medians in ms (min-max)             exec -> first frame     CPU by first frame   mapped -> "
                "first frame\n");
    print("corvane, later start", later);
    print("corvane, first start (new home)", first);
    print("minimal Qt (tree + plain text)", minimal);
    std::printf("starts that did not end cleanly on SIGTERM: %d\n", runner.uncleanEnds());
    std::printf("later start / minimal Qt: exec -> first frame %.2f, CPU %.2f\n",
        ratio(later, minimal, &Start::frameMs), ratio(later, minimal, &Start::cpuMs));
    return 0;
}
